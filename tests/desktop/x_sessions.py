"""X sessions: a private X server (Xvfb) with one of the window managers of school Linux
desktops, or none; the quiz started in one, driven with real X clients (xdotool, XTest keys
through python-xlib, xwininfo, xprop) and read back from the server.

A window manager counts as ready only once it has framed a probe window (frame_probe) and
announced itself on the root window (_NET_SUPPORTING_WM_CHECK, where programs look for one):
one that has just announced itself may not manage a window mapped yet (openbox never maps one
mapped in that gap; fluxbox answers no frame request), and fluxbox under load frames windows
before it announces itself (1 start in 15 with both cores busy), to programs then no window
manager at all."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import design  # noqa: E402
from processes import Managed, stop_group, wait_for  # noqa: E402

TITLE = design.TITLE
DESIGN_FRAME = design.FRAME
# The window managers of school Linux desktops, each headless on Xvfb with what it needs there.
WINDOW_MANAGERS = {
    "openbox": (["openbox", "--sm-disable"], {}),
    "metacity": (["metacity", "--no-composite", "--sm-disable"], {}),  # GNOME Flashback
    "marco": (["dbus-run-session", "--", "marco", "--no-composite", "--sm-disable"], {}),  # MATE
    # KDE Plasma on X11 and Xfce, each on a session bus of its own: the services they have the
    # bus start (kded, xfconfd) end with it instead of outliving the X server.
    # KDE_DEBUG keeps KDE's crash handler out, which would start kwin again when it loses its
    # display, on the next session's server.
    "kwin_x11": (["dbus-run-session", "--", "kwin_x11"],
                 {"KWIN_COMPOSE": "N", "QT_QPA_PLATFORM": "xcb", "KDE_DEBUG": "1"}),
    "xfwm4": (["dbus-run-session", "--", "xfwm4", "--compositor=off"], {}),
    "icewm": (["icewm"], {}),
    "fluxbox": (["fluxbox"], {}),
}


FRAME_PROBE = os.environ.get("QUIZ_FRAME_PROBE", "")


def wait_until_framing(env, what, proc=None, timeout=90.0):
    """Waits until the window manager of the X display in `env` frames a probe window. Each
    try maps a new window, the later ones waiting longer: a window mapped before the window
    manager manages windows may never be framed at all."""
    if not os.access(FRAME_PROBE, os.X_OK):
        raise RuntimeError("QUIZ_FRAME_PROBE does not name the frame_probe program")
    deadline = time.monotonic() + timeout
    attempt = 2.0
    while True:
        if proc is not None and proc.poll() is not None:
            raise AssertionError(f"{what} ended with status {proc.returncode} before it framed a window")
        left = deadline - time.monotonic()
        if left <= 0:
            raise AssertionError(f"timed out waiting for {what} to frame a window")
        probe = subprocess.run([FRAME_PROBE, str(int(min(attempt, left) * 1000))], env=env,
                               capture_output=True, text=True, timeout=left + 30)
        if probe.returncode == 0:
            wait_for(lambda: announced(env), timeout=max(left, 1.0),
                     what=f"{what} to announce itself on the root window (_NET_SUPPORTING_WM_CHECK)")
            return
        if probe.returncode != 1:
            raise AssertionError(f"frame_probe on {what}: {probe.stderr.strip()}")
        attempt *= 2


def announced(env):
    """Whether a window manager has announced itself as EWMH has it: the root window names a
    window of its own that names itself the same way."""
    def check(*where):
        out = subprocess.run(["xprop", *where, "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True,
                             text=True, timeout=30).stdout
        found = re.search(r"window id # (0x[0-9a-f]+)", out)
        return found and found.group(1)
    window = check("-root")
    return bool(window) and check("-id", window) == window


class XSession(Managed):
    def __init__(self, window_manager=True, depth=24, size=(1280, 1024), dpi=None):
        # True means openbox; a name, one of WINDOW_MANAGERS; False, none at all.
        self.window_manager = "openbox" if window_manager is True else window_manager
        self.depth = depth
        self.size = size
        self.dpi = dpi
        self.procs = []
        self.display = None
        self.tmp = tempfile.mkdtemp(prefix="quiz-x-")

    # -- lifetime -------------------------------------------------------------------------
    def start(self):
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
             f"{self.size[0]}x{self.size[1]}x{self.depth}", "-nolisten", "tcp", "-noreset",
             "-dpi", "96"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(xvfb)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        if self.dpi:
            subprocess.run(["xrdb", "-merge"], input=f"Xft.dpi: {self.dpi}\n", text=True,
                           env=self.env(), check=True)
        if self.window_manager:
            command, extra = WINDOW_MANAGERS[self.window_manager]
            # The window manager stays off the accessibility bus: a GTK one would otherwise
            # start a bus of its own and name it on the root window, where screen readers look.
            wm = subprocess.Popen(command, env=self.env(NO_AT_BRIDGE="1", GTK_A11Y="none", **extra),
                                  stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, start_new_session=True)
            self.procs.append(wm)
            self.wm = wm
            wait_until_framing(self.env(), self.window_manager, wm)

    def close(self):
        # The window manager and whatever it started first, while its display still stands.
        if getattr(self, "wm", None):
            stop_group(self.wm)
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        self.procs.clear()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def env(self, **extra):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "XDG_SESSION", "WAYLAND", "SESSION_MANAGER"))}
        env.update(DISPLAY=self.display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=self.tmp,
                   HOME=self.tmp, LANG="C.UTF-8")
        env.update(extra)
        return {k: v for k, v in env.items() if v is not None}  # None takes a variable out

    # -- X clients ------------------------------------------------------------------------
    def run(self, *args, check=True):
        return subprocess.run(list(args), env=self.env(), check=check, capture_output=True,
                              text=True, timeout=30).stdout

    def window_info(self, window, *flags):
        """What xwininfo says of a window (an id), by its names: "Map State", "Width" and so on."""
        out = self.run("xwininfo", "-id", str(window), *flags)
        return dict(re.findall(r"^\s*([A-Za-z -]+):\s+(.+)$", out, re.M))

    def client_geometry(self, window):
        """A window's (x, y, width, height), its place on the screen, as the X server has it."""
        i = self.window_info(window)
        return (int(i["Absolute upper-left X"]), int(i["Absolute upper-left Y"]),
                int(i["Width"]), int(i["Height"]))

    def xprop_root(self, prop):
        return self.run("xprop", "-root", prop, check=False)

    def xdotool(self, *args):
        return self.run("xdotool", *args)

    # The keys a combination such as "shift+F10" names first, as a keyboard's left-hand keys.
    MODIFIER_KEYS = {"shift": "Shift_L", "ctrl": "Control_L", "alt": "Alt_L", "super": "Super_L"}

    def press(self, *combinations, delay=0.04):
        """Presses each combination ("Tab", "shift+F10") as a user does on a keyboard: the keys
        that carry its keysyms, held down in order and let go in reverse, through XTest.
        xdotool would add the modifiers that it reads the keysym's level to need, and the
        keymaps of some X servers (unstable's) give F10's first level to Alt."""
        from Xlib import XK, X
        from Xlib import display as xdisplay
        from Xlib.ext import xtest
        # python-xlib takes the authority file from this process's environment.
        authority = self.env().get("XAUTHORITY")
        saved = os.environ.get("XAUTHORITY")
        if authority:
            os.environ["XAUTHORITY"] = authority
        try:
            conn = xdisplay.Display(self.display)
        finally:
            if saved is None:
                os.environ.pop("XAUTHORITY", None)
            else:
                os.environ["XAUTHORITY"] = saved
        try:
            for combination in combinations:
                names = combination.split("+")
                codes = []
                for name in names:
                    name = self.MODIFIER_KEYS.get(name.lower(), name)
                    keysym = XK.string_to_keysym(name)
                    code = conn.keysym_to_keycode(keysym) if keysym else 0
                    if not code:
                        raise AssertionError(f"no key carries {name!r} on {self.display}")
                    codes.append(code)
                # Held for a moment, as a finger holds a key (and as xdotool does: half the
                # delay down, half up).
                for code in codes:
                    xtest.fake_input(conn, X.KeyPress, code)
                    conn.sync()
                time.sleep(delay / 2)
                for code in reversed(codes):
                    xtest.fake_input(conn, X.KeyRelease, code)
                    conn.sync()
                time.sleep(delay / 2)
        finally:
            conn.close()

    def screenshot(self):
        """The whole screen as rows of (r, g, b) tuples."""
        w, h = self.size
        raw = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"],
                             env=self.env(), check=True, capture_output=True, timeout=30).stdout
        assert len(raw) == w * h * 3, len(raw)
        return Image(w, h, raw)

    # -- the program ----------------------------------------------------------------------
    def launch(self, binary, *args, preexec_fn=None, **env):
        return Quiz(self, binary, env, args, preexec_fn)


class Image:
    def __init__(self, width, height, raw):
        self.width, self.height, self.raw = width, height, raw

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.raw[i:i + 3])

    def crop(self, x, y, w, h):
        rows = [self.raw[((y + r) * self.width + x) * 3:((y + r) * self.width + x + w) * 3]
                for r in range(h)]
        return Image(w, h, b"".join(rows))


class Quiz:
    def __init__(self, session, binary, env, args=(), preexec_fn=None):
        self.session = session
        self.log_path = os.path.join(session.tmp, f"quiz-{len(session.procs)}.log")
        self.log = open(self.log_path, "wb")
        self.proc = subprocess.Popen([binary, *args], env=session.env(**env), stdout=self.log,
                                     stderr=subprocess.STDOUT, start_new_session=True,
                                     preexec_fn=preexec_fn)
        self.log.close()
        session.procs.append(self.proc)
        # Bounds for a loaded machine: a start takes a fraction of a second when idle.
        self.window = wait_for(self._find_window, timeout=30, what="the quiz window")
        wait_for(lambda: self.mapped(), timeout=30,
                 what=lambda: f"the window to be mapped: {self.info().get('Map State')}")
        # Input sent before the first paint can be lost; wait until the picture shows.
        wait_for(self.painted, timeout=30, what="the window's first paint")

    def _find_window(self):
        out = subprocess.run(["xdotool", "search", "--all", "--pid", str(self.proc.pid), "--name", f"^{TITLE}$"],
                             env=self.session.env(), capture_output=True, text=True).stdout.split()
        if self.proc.poll() is not None:
            raise AssertionError(f"quiz exited early with {self.proc.returncode}")
        return out[0] if out else None

    def xprop(self, prop):
        return self.session.run("xprop", "-id", self.window, prop)

    def info(self, *flags):
        return self.session.window_info(self.window, *flags)

    def mapped(self):
        try:
            return self.info().get("Map State") == "IsViewable"
        except subprocess.CalledProcessError:  # the window is gone
            return False

    def painted(self, x=50, y=400):
        """Whether a client pixel that the window paints light is no longer an unpainted black."""
        cx, cy, w, h = self.client_geometry()
        x, y = min(x, w - 1), min(y, h - 1)
        raw = subprocess.run(["import", "-window", "root", "-crop", f"1x1+{cx + x}+{cy + y}", "-depth", "8", "rgb:-"],
                             env=self.session.env(), capture_output=True, timeout=30).stdout
        return len(raw) == 3 and sum(raw) > 0

    def client_geometry(self):
        return self.session.client_geometry(self.window)

    def frame_geometry(self):
        x, y, w, h = self.client_geometry()
        extents = re.findall(r"\d+", self.xprop("_NET_FRAME_EXTENTS").split("=")[-1]) \
            if self.session.window_manager else []
        left, right, top, bottom = (int(v) for v in extents) if len(extents) == 4 else (0, 0, 0, 0)
        return (x - left, y - top, w + left + right, h + top + bottom)

    def placement(self):
        return f"frame {self.frame_geometry()}, client {self.client_geometry()}"

    def placed_holding_the_controls(self):
        """The frame at its designed place, and a client that holds the controls' 713 by 721:
        the designed 723 by 756 outside, grown only where the frame would cut into them."""
        fx, fy, fw, fh = self.frame_geometry()
        _, _, cw, ch = self.client_geometry()
        return (fx, fy) == DESIGN_FRAME[:2] and cw >= 713 and ch >= 721 and \
            (fw, fh) == (max(DESIGN_FRAME[2], fw - cw + 713), max(DESIGN_FRAME[3], fh - ch + 721))

    def click(self, x, y):
        """Clicks at a point of the client area."""
        cx, cy, _, _ = self.client_geometry()
        self.session.xdotool("mousemove", str(cx + x), str(cy + y), "click", "1")

    def key(self, *keys):
        """Types keys into whatever has the keyboard focus, through the X server."""
        self.session.press(*keys)

    def focus(self):
        self.session.xdotool("windowactivate", "--sync", self.window)
        wait_for(lambda: self.session.run("xdotool", "getactivewindow", check=False).strip() == self.window,
                 what="the window to be active")

    def wake_ups(self):
        """How often the process's threads have been put on a CPU so far: schedstat's count
        of time slices, which a single wake-up raises, however little it does."""
        total = 0
        for task in os.listdir(f"/proc/{self.proc.pid}/task"):
            try:
                with open(f"/proc/{self.proc.pid}/task/{task}/schedstat") as f:
                    total += int(f.read().split()[2])
            except (FileNotFoundError, ProcessLookupError):  # a thread that has just ended
                pass
        return total

    def wait_quiet(self, seconds):
        """Waits until the process has not woken for `seconds`."""
        last = (time.monotonic(), self.wake_ups())

        def quiet():
            nonlocal last
            now = (time.monotonic(), self.wake_ups())
            if now[1] != last[1]:
                last = now
            return now[0] - last[0] >= seconds
        wait_for(quiet, timeout=30, interval=0.1, what=f"the quiz to sleep for {seconds} s")

    def alive(self):
        return self.proc.poll() is None

    def wait(self, timeout=10):
        return self.proc.wait(timeout)

    def signal(self, number):
        os.kill(self.proc.pid, number)


class SessionTestCase(unittest.TestCase):
    """Tests sharing one X session with openbox; each start of the quiz is stopped after its test."""

    binary = None

    @classmethod
    def setUpClass(cls):
        cls.x = XSession().__enter__()
        cls.addClassCleanup(cls.x.close)

    def start(self, *args, preexec_fn=None, **env):
        quiz = self.x.launch(self.binary, *args, preexec_fn=preexec_fn, **env)
        self.addCleanup(lambda: quiz.alive() and (quiz.proc.kill(), quiz.wait()))
        return quiz
