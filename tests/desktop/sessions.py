"""The desktops the tests run the quiz on, and the quiz run in them.

What the tests know of each window manager and compositor lives here: how it starts, and how
it is known ready. A window manager counts as ready only once it has framed a probe window
(frame_probe): one that has just announced itself on the root window may not manage a window
mapped yet (openbox never maps one mapped in that gap; fluxbox answers no frame request).

- XSession: a private X server (Xvfb) with one of the window managers of WINDOW_MANAGERS, or
  none at all.
- MutterSession: GNOME's compositor (mutter) as a headless Wayland display server with
  Xwayland, as Debian's default GNOME session runs: an X display and a Wayland socket at once.
- KwinWaylandSession: KDE Plasma's compositor on Wayland, headless, with Xwayland.
- WestonSession: weston's headless backend, a Wayland display and nothing else.

Every session starts its servers on display numbers and sockets of its own, in a private
runtime directory, and everything started here is stopped again when the session closes,
whatever the outcome.
"""
import atexit
import errno
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

TITLE = "Тест"
DESIGN_FRAME = (274, 127, 723, 756)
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


def wait_for(predicate, timeout=10.0, interval=0.02, what="condition"):
    """Polls until `predicate` returns something true and returns it. `what` names what is
    waited for; a callable is asked at the time-out, so that it tells the state then."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what() if callable(what) else what}")
        time.sleep(interval)


def wait_steady(read, accept=bool, hold=1.0, timeout=30.0, interval=0.05, what="a steady state"):
    """Polls `read` until what it returns is accepted and has stayed the same for `hold`
    seconds, and returns it: a window that is right for a moment and then moves on does not
    pass, nor one read before its window manager is done with it. `what` as for wait_for;
    the time-out also tells the last value read."""
    deadline = time.monotonic() + timeout
    since = last = None
    while True:
        value = read()
        now = time.monotonic()
        if not accept(value):
            since = None
        elif since is None or value != last:
            since = now
        elif now - since >= hold:
            return value
        last = value
        if now > deadline:
            raise AssertionError(f"timed out waiting for {what() if callable(what) else what} to hold "
                                 f"for {hold} s; last read: {value!r}")
        time.sleep(interval)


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
            return
        if probe.returncode != 1:
            raise AssertionError(f"frame_probe on {what}: {probe.stderr.strip()}")
        attempt *= 2


def can_start(*command):
    """Whether this machine can start a program at all; (False, why) where it cannot, as a
    file capability in a sandbox without it makes the exec itself fail."""
    try:
        subprocess.run(list(command), capture_output=True, timeout=30)
    except OSError as e:
        return False, f"{command[0]} cannot be started here: {e.strerror}"
    except subprocess.TimeoutExpired:
        pass
    return True, ""


class _Result(unittest.TextTestResult):
    """Notes which tests did run something: a test passes, or a part of it (a subtest) does.
    unittest counts a test whose every subtest was skipped as run; this does not."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.ran = set()

    def addSuccess(self, test):
        super().addSuccess(test)
        self.ran.add(test.id())

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        if err is None:
            self.ran.add(test.id())

    def addExpectedFailure(self, test, err):
        super().addExpectedFailure(test, err)
        self.ran.add(test.id())


def _private_accessibility_bus():
    """Gives the services that a session bus of the run's own starts (dbus-run-session, where
    no runtime directory is set) a runtime directory of their own. Without one, AT-SPI's bus
    launcher puts the accessibility bus at one path for every session of the user,
    ~/.cache/at-spi/bus: a test run started beside this one takes that path over, and every
    program started here from then on joins the other run's bus, unseen by this run's tests.
    A desktop session has a runtime directory of its own and is left as it is."""
    if os.environ.get("XDG_RUNTIME_DIR") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        return
    runtime = tempfile.mkdtemp(prefix="quiz-session-")
    atexit.register(shutil.rmtree, runtime, ignore_errors=True)
    subprocess.run(["dbus-update-activation-environment", f"XDG_RUNTIME_DIR={runtime}"], check=True,
                   capture_output=True, timeout=30)


def _note_skips(result):
    """Adds each skip, with its reason, to the file QUIZ_SKIP_LOG names: CTest shows a test file
    that passed with a test skipped in it as passed, and keeps its output to itself."""
    path = os.environ.get("QUIZ_SKIP_LOG")
    if not path or not result.skipped:
        return
    with open(path, "a", encoding="utf-8") as log:
        for test, reason in result.skipped:
            log.write(f"{os.path.basename(sys.argv[0])} {test.id()}: {' '.join(reason.split())}\n")


def main():
    """unittest's main, with a status CTest reads: 1 where a test failed or none was found,
    77, CTest's skip, where every test found was skipped; skips are listed on the output and
    in QUIZ_SKIP_LOG. The run's accessibility bus is its own."""
    _private_accessibility_bus()
    program = unittest.main(exit=False, testRunner=unittest.TextTestRunner(resultclass=_Result, verbosity=2))
    result = program.result
    _note_skips(result)
    if not result.wasSuccessful():
        sys.exit(1)
    if not result.testsRun:
        print("no test ran", file=sys.stderr)
        sys.exit(1)
    if not result.ran:
        sys.exit(77)
    sys.exit(0)


def stop_group(proc, timeout=5.0):
    """Ends a process started in a session of its own and everything in its process group,
    and waits until all of it is gone: a window manager left behind, or one that restarts
    itself when its display goes (kwin), would manage the windows of the next session given
    the same display number."""
    def group_alive():
        try:
            os.killpg(proc.pid, 0)
            return True
        except ProcessLookupError:
            return False
        except PermissionError:  # a process of the group that changed its user
            return True
    if proc.poll() is None or group_alive():
        for sig in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.killpg(proc.pid, sig)
            except ProcessLookupError:
                break
            deadline = time.monotonic() + timeout
            while time.monotonic() < deadline:
                proc.poll()  # reaps the leader
                if not group_alive():
                    break
                time.sleep(0.05)
            else:
                continue
            break
    if proc.poll() is None:
        proc.wait()


class Managed:
    """A `with` block around start() and close(); close() also cleans up a failed start."""

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()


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
        out = self.session.run("xwininfo", "-id", self.window, *flags)
        values = dict(re.findall(r"^\s*([A-Za-z -]+):\s+(.+)$", out, re.M))
        return values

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
        i = self.info()
        return (int(i["Absolute upper-left X"]), int(i["Absolute upper-left Y"]),
                int(i["Width"]), int(i["Height"]))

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

def session_free_env():
    """This process's environment without the session it may run in (its display, Qt's
    settings, its session manager): for a compositor of the tests' own and its clients."""
    return {k: v for k, v in os.environ.items()
            if not k.startswith(("QT_", "XDG_SESSION", "WAYLAND", "SESSION_MANAGER", "DISPLAY", "XAUTHORITY"))}


class XwaylandSession(XSession):
    """A Wayland compositor run headless with Xwayland: the quiz runs on its X display, with
    the environment the compositor gives its session. `compositor` is its process, stopped
    with everything it started; `name`, the compositor's, is the session's window manager."""

    name = None

    def __init__(self, size=(1600, 1200)):
        super().__init__(window_manager=self.name, size=size)
        self.extra_env = {}
        self.compositor = None

    def close(self):
        if self.compositor:
            stop_group(self.compositor)
        super().close()

    def env(self, **extra):
        return super().env(**{**self.extra_env, **extra})

    def launch(self, binary, *args, preexec_fn=None, **env):
        return XwaylandQuiz(self, binary, env, args, preexec_fn)


class MutterSession(XwaylandSession):
    name = "mutter"

    def start(self):
        os.chmod(self.tmp, 0o700)
        log_path = os.path.join(self.tmp, "mutter.log")
        env = session_free_env()
        env.update(XDG_RUNTIME_DIR=self.tmp, HOME=self.tmp)
        command = ["mutter", "--wayland", "--headless", "--virtual-monitor", f"{self.size[0]}x{self.size[1]}"]
        # No session manager to join; mutter 51 has no session management and no such option.
        helped = subprocess.run(["mutter", "--help"], env=env, capture_output=True, text=True, timeout=30)
        if "--sm-disable" in helped.stdout + helped.stderr:
            command.append("--sm-disable")
        with open(log_path, "wb") as log:
            proc = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        self.procs.append(proc)
        self.compositor = proc

        def announced():
            """Mutter's X displays (public, then for session services), its Wayland socket and
            the authority file of its Xwayland, once it has said them all."""
            with open(log_path, errors="replace") as f:
                log = f.read()
            if proc.poll() is not None:
                raise AssertionError(f"mutter ended early with status {proc.returncode}:\n{log[-3000:]}")
            # The services' display is ":1" up to mutter 48, "unix:/tmp/.X11-unix/X1" in 51.
            x11 = re.search(r"Using public X11 display (:\d+), \(using (?:unix:/tmp/\.X11-unix/X|:)(\d+) "
                            r"for managed services\)", log)
            wayland = re.search(r"Using Wayland display name '([^']+)'", log)
            auth = glob.glob(os.path.join(self.tmp, ".mutter-Xwaylandauth.*"))
            return ((x11.group(1), ":" + x11.group(2)), wayland.group(1), auth[0]) if x11 and wayland and auth \
                else None

        displays, wayland, auth = wait_for(announced, timeout=30, interval=0.1, what="mutter's displays")
        self.extra_env = {"XAUTHORITY": auth, "WAYLAND_DISPLAY": wayland}

        # Mutter takes a display number by its lock file alone, so where another X server on
        # the machine holds that number's abstract socket, the public display reaches that
        # server: take whichever of the two is this session's own, known by its screen size.
        def own_display():
            for display in displays:
                self.display = display
                out = subprocess.run(["xdpyinfo"], env=self.env(), capture_output=True, text=True).stdout
                if f"dimensions:    {self.size[0]}x{self.size[1]} pixels" in out:
                    return display
            return None

        self.display = wait_for(own_display, timeout=30, interval=0.2, what="mutter's Xwayland")
        wait_until_framing(self.env(), f"{self.name} on its Xwayland display", proc)

class XwaylandQuiz(Quiz):
    def painted(self, x=50, y=400):
        # Xwayland's root window holds no picture of its windows: read the window's own.
        raw = subprocess.run(["import", "-window", self.window, "-crop", f"1x1+{x}+{y}", "-depth", "8", "rgb:-"],
                             env=self.session.env(), capture_output=True, timeout=30).stdout
        return len(raw) == 3 and sum(raw) > 0


def _start_error(program):
    """Why `program --version` does not run here: (errno, text), or None where it runs."""
    try:
        run = subprocess.run([program, "--version"], capture_output=True, text=True, timeout=30)
    except OSError as e:
        return e.errno, e.strerror
    except subprocess.TimeoutExpired:
        return None
    if run.returncode != 0:
        return None, f"--version ended with status {run.returncode}: {run.stderr.strip()[-300:]}"
    return None


def _refused_capabilities(program):
    """The file capabilities of `program` that the capability bounding set of this process
    lacks, by name: the kernel refuses to execute a program given capabilities it cannot
    grant (EPERM)."""
    try:
        data = os.getxattr(program, "security.capability")
    except OSError:
        return ""
    # struct vfs_cap_data: magic, then permitted and inheritable, low 32 bits and high.
    permitted = int.from_bytes(data[4:8], "little")
    if len(data) >= 16:
        permitted |= int.from_bytes(data[12:16], "little") << 32
    with open("/proc/self/status") as f:
        bounding = int(re.search(r"^CapBnd:\s*([0-9a-f]+)", f.read(), re.M).group(1), 16)
    refused = permitted & ~bounding
    if not refused:
        return ""
    # capsh comes with libcap2-bin, which kwin-wayland depends on to set its capability.
    decoded = subprocess.run(["capsh", f"--decode={refused:x}"], capture_output=True, text=True).stdout
    return decoded.strip().partition("=")[2] or f"{refused:#x}"


class KwinWaylandSession(XwaylandSession):
    """KDE Plasma's compositor on Wayland (Plasma 5.27 in Debian 12, 6 in Debian 13, where it
    is KDE's default), headless (a virtual output), with Xwayland. The X display it gives its
    session is the quiz's."""

    name = "kwin_wayland"

    def program(self):
        """The kwin_wayland to start. Debian's package gives it the file capability
        cap_sys_resource where setcap succeeds and installs it without where it fails: it runs
        either way. A sandbox whose bounding set lacks the capability cannot execute the
        installed file at all (EPERM); there a copy without the capability runs, named
        kwin_wayland as kwin's own Qt platform plugin requires. The test skips only where
        neither can be started, and fails where kwin_wayland is not installed: it is in
        packages-test.txt."""
        installed = shutil.which("kwin_wayland")
        if installed is None:
            raise AssertionError("kwin_wayland is not installed (packages-test.txt lists kwin-wayland)")
        error = _start_error(installed)
        if error is None:
            return installed
        refused = _refused_capabilities(installed)
        if error[0] != errno.EPERM or not refused:
            raise AssertionError(f"{installed} cannot be started: {error[1]}")
        copy = os.path.join(self.tmp, "bin", "kwin_wayland")
        os.makedirs(os.path.dirname(copy), exist_ok=True)
        shutil.copy(installed, copy)  # its contents and mode, not its extended attributes
        copy_error = _start_error(copy)
        if copy_error is not None:
            raise unittest.SkipTest(
                f"{installed} has the file capability {refused}, which this sandbox's capability bounding "
                f"set lacks, so it cannot be executed ({error[1]}); a copy without the capability cannot "
                f"be started either: {copy_error[1]}")
        return copy

    def start(self):
        os.chmod(self.tmp, 0o700)
        kwin = self.program()
        env_file = os.path.join(self.tmp, "session.env")
        env = session_free_env()
        env.update(XDG_RUNTIME_DIR=self.tmp, HOME=self.tmp, NO_AT_BRIDGE="1", KWIN_COMPOSE="Q")
        session = f"sh -c 'echo \"$DISPLAY $XAUTHORITY\" > {env_file}; exec sleep 3600'"
        with open(os.path.join(self.tmp, "kwin.log"), "wb") as log:
            proc = subprocess.Popen(
                ["dbus-run-session", "--", kwin, "--virtual", "--xwayland", "--socket", "quiz-kwin",
                 "--width", str(self.size[0]), "--height", str(self.size[1]), "--exit-with-session", session],
                env=env, stdout=log, stderr=subprocess.STDOUT, start_new_session=True, cwd=self.tmp)
        self.procs.append(proc)
        self.compositor = proc

        def announced():
            if proc.poll() is not None:
                raise AssertionError("kwin_wayland ended early")
            if not os.path.exists(env_file):
                return None
            with open(env_file) as f:
                values = f.read().split()
            return values or None

        values = wait_for(announced, timeout=60, interval=0.1, what="kwin_wayland's Xwayland")
        self.display = values[0]
        self.extra_env = {"WAYLAND_DISPLAY": "quiz-kwin"}
        if len(values) > 1:
            self.extra_env["XAUTHORITY"] = values[1]
        wait_until_framing(self.env(), f"{self.name} on its Xwayland display", proc)

class OnXwaylandDesktop:
    """The test for a desktop of a Wayland compositor with Xwayland, for a unittest.TestCase
    that names the desktop's `session` class and the quiz's `binary`: started with the
    session's environment as it is, the quiz chooses X11, stands at its designed place
    holding every control (taller where the desktop's title bar takes more than the designed
    756 leave), ends on SIGTERM and says nothing on the way."""

    session = None
    binary = None

    def test_chooses_x11_and_stands_at_its_designed_place_holding_every_control(self):
        with self.session() as x:
            self.assertIn("WAYLAND_DISPLAY", x.env())
            quiz = x.launch(self.binary, QT_QPA_PLATFORM=None)
            wait_steady(quiz.placed_holding_the_controls,
                        what=lambda: f"the frame at its place, the client holding the controls: {quiz.placement()}")
            quiz.signal(signal.SIGTERM)
            self.assertEqual(quiz.wait(), 0)
            with open(quiz.log_path) as f:
                self.assertEqual(f.read(), "")


class WestonSession(Managed):
    """A Wayland display alone: weston's headless backend, no X server."""

    def __init__(self, size=(1600, 1200)):
        self.size = size
        self.tmp = tempfile.mkdtemp(prefix="quiz-weston-")
        self.socket = "quiz-wayland"
        self.proc = None
        self.log = None

    def start(self):
        os.chmod(self.tmp, 0o700)
        self.log = open(os.path.join(self.tmp, "weston.log"), "wb")
        self.proc = subprocess.Popen(
            # Drawn in software (pixman), with the screenshot protocol (--debug) on.
            ["weston", "--backend=headless-backend.so", "--use-pixman", "--debug", f"--socket={self.socket}",
             f"--width={self.size[0]}", f"--height={self.size[1]}", "--idle-time=0"],
            env={**session_free_env(), "XDG_RUNTIME_DIR": self.tmp}, stdout=self.log,
            stderr=subprocess.STDOUT, start_new_session=True, cwd=self.tmp)
        wait_for(lambda: os.path.exists(os.path.join(self.tmp, self.socket)), timeout=30,
                 interval=0.1, what="weston's socket")

        # Ready once it shows its output: a screenshot of the output's size comes back.
        def shows():
            if self.proc.poll() is not None:
                raise AssertionError(f"weston ended with status {self.proc.returncode}")
            try:
                return self.screenshot().size == self.size
            except (subprocess.CalledProcessError, ValueError):
                return False
        wait_for(shows, timeout=60, interval=0.2, what="weston to show its output")

    def close(self):
        if self.proc:
            stop_group(self.proc)
        if self.log:
            self.log.close()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def screenshot(self):
        """The whole output as a Pillow image, taken by weston-screenshooter."""
        from PIL import Image
        for old in glob.glob(os.path.join(self.tmp, "wayland-screenshot-*.png")):
            os.remove(old)
        subprocess.run(["weston-screenshooter"], env=self.env(), cwd=self.tmp, check=True, timeout=30,
                       capture_output=True)
        (path,) = glob.glob(os.path.join(self.tmp, "wayland-screenshot-*.png")) or [None]
        if path is None:
            raise ValueError("weston-screenshooter left no picture")
        return Image.open(path).convert("RGB")

    def env(self, **extra):
        env = session_free_env()
        env.update(XDG_RUNTIME_DIR=self.tmp, HOME=self.tmp, WAYLAND_DISPLAY=self.socket, LANG="C.UTF-8")
        env.update(extra)
        return {k: v for k, v in env.items() if v is not None}

    def quiz_env(self, **extra):
        """The environment for the quiz itself: in the sanitizer build, with the libraries it
        closes kept mapped (tests/common/keep_modules.c), which only the quiz is given."""
        preload = os.environ.get("QUIZ_WAYLAND_PRELOAD")
        return self.env(**({"LD_PRELOAD": preload} if preload else {}), **extra)
