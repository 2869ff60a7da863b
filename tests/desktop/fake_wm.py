"""A window manager the test plays itself, to make what real ones do now and then happen on cue.

It runs on a thread of the test process with an X connection of its own (python-xlib). It
takes SubstructureRedirect on the root, announces itself as an EWMH window manager
(_NET_SUPPORTING_WM_CHECK on the root and on its own check window, _NET_SUPPORTED with
_NET_REQUEST_FRAME_EXTENTS and _NET_FRAME_EXTENTS), grants every ConfigureRequest as asked,
maps on MapRequest and never reparents: the client stands on the root where the window
manager puts it, and the frame is what _NET_FRAME_EXTENTS says. What it does past that is
chosen when it is made:

- `frame`: the extents (left, right, top, bottom) it answers a frame request with and sets
  before mapping a window, as openbox does; with None, no frame is told until `set_frame`.
- `size_after_map`: a (width, height) it gives a window right after mapping it, as a window
  manager does that sends a client back to its size from before it was placed.
- `map_windows`: False has it leave every window after its probe unmapped, its map request
  noted in `refused` and not granted.
- `stale_configure`: True has it answer no frame request, and on a map request first tell
  the window, in a ConfigureNotify of its own, the size it was created at, then its frame,
  both at once, as openbox does on a busy machine when it reparents a window it read before
  the client's last resize reached the server. The test may change it between windows.
- `refuse_resize_once`: True has it turn down the first request to resize each window it has
  mapped, answering with a synthetic ConfigureNotify of the unchanged geometry, as ICCCM asks
  of a window manager that grants nothing (and all a client of fluxbox sees of a request it
  grants: Qt drops the real ConfigureNotify that fluxbox's synthetic one follows). Later
  requests are granted.
- `answer_late_once`: True has it answer the first request to move or resize each window it
  has mapped twice, as a busy window manager may: at once with a synthetic ConfigureNotify of
  the unchanged geometry, and a second later by granting it. What the window asks in between
  is granted after that.

Every configure request it is sent is kept in `requests`, as (window id, what was asked), each
one turned down in `turned_down` likewise and each answered late in `answered_late`, and each
window's size at its creation in `created`.

It counts as started once it has managed a probe window: mapped it on request and set its
WM_STATE. Everything the test asks of it (`set_frame`) is done on its own thread.
"""
import os
import queue
import select
import threading
import time

from Xlib import X, Xatom, display, error
from Xlib.protocol import event as xevent

from sessions import Managed, wait_for

SUPPORTED = ("_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK", "_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS")
NORMAL_STATE = 1


class FakeWindowManager(Managed):
    def __init__(self, display_name, frame=None, size_after_map=None, map_windows=True, stale_configure=False,
                 refuse_resize_once=False, answer_late_once=False):
        self.display_name = display_name
        self.frame = frame
        self.size_after_map = size_after_map
        self.map_windows = map_windows
        self.stale_configure = stale_configure
        self.refuse_resize_once = refuse_resize_once
        self.answer_late_once = answer_late_once
        self.answered_late = []  # (window id, {field: value}) of each request answered late
        self.turned_down = []  # (window id, {field: value}) of each request turned down
        self._first_unanswered = set()  # mapped, its first request not yet turned down or answered late
        self.created = {}  # each top-level window's size when it was created
        self.requests = []  # (window id, {field: value}) of each configure request, in order
        self.managed = []  # the windows it has mapped on request, in order
        self.refused = []  # the windows whose map request it left unanswered
        self._probed = False
        self.failure = None  # an X error it did not expect, or what ended its thread
        self._commands = queue.Queue()
        self._stop = threading.Event()
        self._thread = None
        self._display = None
        self._wake = None

    # -- lifetime, on the test's thread ---------------------------------------------------
    def start(self):
        d = self._display = display.Display(self.display_name)
        root = d.screen().root
        refused = error.CatchError(error.BadAccess)
        root.change_attributes(event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask, onerror=refused)
        d.sync()
        if refused.get_error():
            raise RuntimeError(f"another window manager runs on {self.display_name}")
        d.set_error_handler(self._x_error)
        self._atoms = {name: d.intern_atom(name) for name in SUPPORTED + ("WM_STATE", "_NET_WM_NAME", "UTF8_STRING")}
        check = root.create_window(-100, -100, 1, 1, 0, X.CopyFromParent)
        for window in (root, check):
            window.change_property(self._atoms["_NET_SUPPORTING_WM_CHECK"], Xatom.WINDOW, 32, [check.id])
        check.change_property(self._atoms["_NET_WM_NAME"], self._atoms["UTF8_STRING"], 8, b"fake_wm")
        root.change_property(self._atoms["_NET_SUPPORTED"], Xatom.ATOM, 32, [self._atoms[n] for n in SUPPORTED])
        d.sync()
        self._wake = os.pipe()
        self._thread = threading.Thread(target=self._run, name="fake window manager", daemon=True)
        self._thread.start()
        self._wait_managing()

    def close(self):
        self._stop.set()
        if self._wake:
            os.write(self._wake[1], b"x")
        if self._thread:
            self._thread.join(10)
            if self._thread.is_alive():
                raise AssertionError("the fake window manager's thread did not end")
        if self._display:
            self._display.close()
            self._display = None
        if self._wake:
            for fd in self._wake:
                os.close(fd)
            self._wake = None
        if self.failure:
            raise AssertionError(f"the fake window manager failed: {self.failure!r}")

    def _wait_managing(self):
        """Maps a probe window from a connection of its own and waits until it has been managed:
        mapped, which only this window manager can do now, and its WM_STATE set."""
        d = display.Display(self.display_name)
        try:
            wm_state = d.intern_atom("WM_STATE")
            probe = d.screen().root.create_window(0, 0, 64, 64, 0, X.CopyFromParent)
            probe.set_wm_name("window manager probe")
            probe.map()
            d.flush()

            def managed():
                self._check_alive()
                return probe.get_attributes().map_state == X.IsViewable and \
                    probe.get_full_property(wm_state, X.AnyPropertyType) is not None
            wait_for(managed, timeout=20, what="the fake window manager to manage a probe window")
            self._probed = True
            probe.destroy()
            d.sync()
        finally:
            d.close()

    def _check_alive(self):
        if self.failure:
            raise AssertionError(f"the fake window manager failed: {self.failure!r}")
        if not self._thread.is_alive():
            raise AssertionError("the fake window manager's thread ended")

    # -- what the test asks ---------------------------------------------------------------
    def set_frame(self, window, extents):
        """Tells the frame of `window` (an id): sets its _NET_FRAME_EXTENTS."""
        self._call(self._set_extents, int(str(window), 0), extents)

    def _call(self, function, *args):
        done = threading.Event()
        outcome = {}
        self._commands.put((function, args, done, outcome))
        os.write(self._wake[1], b"x")
        wait_for(lambda: done.is_set() or self._check_alive(), timeout=20,
                 what="the fake window manager to carry out a request")
        if "error" in outcome:
            raise outcome["error"]
        return outcome.get("value")

    # -- its own thread -------------------------------------------------------------------
    def _run(self):
        d = self._display
        try:
            while not self._stop.is_set():
                self._run_commands()
                if d.pending_events():
                    self._handle(d.next_event())
                    continue
                d.flush()
                ready, _, _ = select.select([d.fileno(), self._wake[0]], [], [], 1.0)
                if self._wake[0] in ready:
                    os.read(self._wake[0], 4096)
        except Exception as e:  # told to the test by the next request or check
            self.failure = e

    def _run_commands(self):
        while True:
            try:
                function, args, done, outcome = self._commands.get_nowait()
            except queue.Empty:
                return
            try:
                outcome["value"] = function(*args)
                self._display.sync()
            except Exception as e:
                outcome["error"] = e
            done.set()

    def _x_error(self, err, request):
        # A window may be gone by the time it is answered; anything else is a fault.
        if not isinstance(err, (error.BadWindow, error.BadDrawable)):
            self.failure = err

    def _set_extents(self, window_id, extents):
        window = self._display.create_resource_object("window", window_id)
        window.change_property(self._atoms["_NET_FRAME_EXTENTS"], Xatom.CARDINAL, 32, list(extents))

    def _tell_unchanged(self, window):
        """A synthetic ConfigureNotify of the window's geometry as it is (ICCCM's answer to a
        request that changes nothing)."""
        now = window.get_geometry()
        window.send_event(xevent.ConfigureNotify(window=window, event=window, above_sibling=X.NONE,
                                                 x=now.x, y=now.y, width=now.width, height=now.height,
                                                 border_width=0, override=0),
                          event_mask=X.StructureNotifyMask)

    def _handle(self, event):
        if event.type == X.CreateNotify:
            self.created[event.window.id] = (event.width, event.height)
        elif event.type == X.DestroyNotify:  # its id may come back, for another client's window
            self.created.pop(event.window.id, None)
            self._first_unanswered.discard(event.window.id)
        elif event.type == X.MapRequest:
            window = event.window
            if self._probed and not self.map_windows:
                self.refused.append(window.id)
                return
            if self.stale_configure and window.id in self.created:
                width, height = self.created[window.id]
                now = window.get_geometry()
                window.send_event(xevent.ConfigureNotify(window=window, event=window, above_sibling=X.NONE,
                                                         x=now.x, y=now.y, width=width, height=height,
                                                         border_width=0, override=0),
                                  event_mask=X.StructureNotifyMask)
            if self.frame:
                self._set_extents(window.id, self.frame)
            window.change_property(self._atoms["WM_STATE"], self._atoms["WM_STATE"], 32, [NORMAL_STATE, X.NONE])
            window.map()
            if self.size_after_map:
                width, height = self.size_after_map
                window.configure(width=width, height=height)
            self.managed.append(window.id)
            self._first_unanswered.add(window.id)
        elif event.type == X.ConfigureRequest:
            fields = {"x": X.CWX, "y": X.CWY, "width": X.CWWidth, "height": X.CWHeight,
                      "border_width": X.CWBorderWidth}
            granted = {name: getattr(event, name) for name, bit in fields.items() if event.value_mask & bit}
            if event.value_mask & X.CWStackMode:
                granted["stack_mode"] = event.stack_mode
                if event.value_mask & X.CWSibling:
                    granted["sibling"] = event.sibling
            self.requests.append((event.window.id, granted))
            window = event.window
            first = window.id in self._first_unanswered and any(
                field in granted for field in ("x", "y", "width", "height"))
            if first and (self.refuse_resize_once and ("width" in granted or "height" in granted)
                          or self.answer_late_once):
                self._first_unanswered.discard(window.id)
                try:
                    self._tell_unchanged(window)
                except (error.BadWindow, error.BadDrawable):  # gone in the meantime
                    return
                if self.refuse_resize_once:
                    self.turned_down.append((window.id, granted))
                    return
                self.answered_late.append((window.id, granted))
                self._display.flush()
                time.sleep(1)  # busy: what the window asks meanwhile waits in the queue
            if granted:
                event.window.configure(**granted)
        elif event.type == X.ClientMessage and event.client_type == self._atoms["_NET_REQUEST_FRAME_EXTENTS"]:
            if self.frame and not self.stale_configure:
                self._set_extents(event.window.id, self.frame)
