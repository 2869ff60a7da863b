"""A private X server (Xvfb) with an optional window manager (openbox), and the quiz run in it.

Every test file starts its own server on a display number Xvfb picks itself, and everything
started here is stopped again when the session closes, whatever the outcome.
"""
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

TITLE = "Тест"
DESIGN_FRAME = (274, 127, 723, 756)
# The window managers of school Linux desktops, each headless on Xvfb with what it needs there.
WINDOW_MANAGERS = {
    "openbox": (["openbox", "--sm-disable"], {}),
    "metacity": (["metacity", "--no-composite", "--sm-disable"], {}),  # GNOME Flashback
    # KDE Plasma on X11 and Xfce, each on a session bus of its own: the services they have the
    # bus start (kded, xfconfd) end with it instead of outliving the X server.
    "kwin_x11": (["dbus-run-session", "--", "kwin_x11"], {"KWIN_COMPOSE": "N", "QT_QPA_PLATFORM": "xcb"}),
    "xfwm4": (["dbus-run-session", "--", "xfwm4", "--compositor=off"], {}),
    "icewm": (["icewm"], {}),
    "fluxbox": (["fluxbox"], {}),
}


def wait_for(predicate, timeout=10.0, interval=0.02, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(interval)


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
            wait_for(lambda: "window id" in self.xprop_root("_NET_SUPPORTING_WM_CHECK"), timeout=30,
                     what=self.window_manager)

    def close(self):
        wm = getattr(self, "wm", None)
        if wm and wm.poll() is None:
            try:  # and whatever it started (kwin its helpers)
                os.killpg(wm.pid, 15)
            except ProcessLookupError:
                pass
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
        self.window = wait_for(self._find_window, what="the quiz window")
        wait_for(lambda: self.mapped(), what="the window to be mapped")
        # Input sent before the first paint can be lost; wait until the picture shows.
        wait_for(self.painted, what="the window's first paint")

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

    def click(self, x, y):
        """Clicks at a point of the client area."""
        cx, cy, _, _ = self.client_geometry()
        self.session.xdotool("mousemove", str(cx + x), str(cy + y), "click", "1")

    def key(self, *keys):
        """Types keys into whatever has the keyboard focus, through the X server."""
        self.session.xdotool("key", "--delay", "40", *keys)

    def focus(self):
        self.session.xdotool("windowactivate", "--sync", self.window)
        wait_for(lambda: self.session.run("xdotool", "getactivewindow", check=False).strip() == self.window,
                 what="the window to be active")

    def cpu_ticks(self):
        with open(f"/proc/{self.proc.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime + stime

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
