"""Other desktops than Xvfb with openbox, each a real compositor run headless by the test.

- MutterSession: GNOME's own compositor (mutter) as a headless Wayland display server with
  Xwayland, as Debian's default GNOME session runs: an X display and a Wayland socket at once.
- WestonSession: weston's headless backend, a Wayland display and nothing else.
Both live in the test's private runtime directory and are stopped with everything they
started when the session closes.
"""
import glob
import os
import re
import shutil
import signal
import subprocess
import tempfile

from xsession import Managed, Quiz, XSession, wait_for


def _stop_group(proc):
    if proc.poll() is None:
        try:
            os.killpg(proc.pid, signal.SIGTERM)
            proc.wait(5)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
        except ProcessLookupError:
            pass


def session_free_env():
    """This process's environment without the session it may run in (its display, Qt's
    settings, its session manager): for a compositor of the tests' own and its clients."""
    return {k: v for k, v in os.environ.items()
            if not k.startswith(("QT_", "XDG_SESSION", "WAYLAND", "SESSION_MANAGER", "DISPLAY", "XAUTHORITY"))}


class MutterSession(XSession):
    def __init__(self, size=(1600, 1200)):
        super().__init__(window_manager=True, size=size)
        self.extra_env = {}

    def start(self):
        os.chmod(self.tmp, 0o700)
        log_path = os.path.join(self.tmp, "mutter.log")
        env = session_free_env()
        env.update(XDG_RUNTIME_DIR=self.tmp, HOME=self.tmp)
        with open(log_path, "wb") as log:
            proc = subprocess.Popen(
                ["mutter", "--wayland", "--headless", "--virtual-monitor", f"{self.size[0]}x{self.size[1]}",
                 "--sm-disable"],
                env=env, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        self.procs.append(proc)
        self.mutter = proc

        def announced():
            """Mutter's X displays (public, then for session services), its Wayland socket and
            the authority file of its Xwayland, once it has said them all."""
            if proc.poll() is not None:
                raise AssertionError("mutter ended early")
            with open(log_path, errors="replace") as f:
                log = f.read()
            x11 = re.search(r"Using public X11 display (:\d+), \(using (:\d+) for managed services\)", log)
            wayland = re.search(r"Using Wayland display name '([^']+)'", log)
            auth = glob.glob(os.path.join(self.tmp, ".mutter-Xwaylandauth.*"))
            return (x11.groups(), wayland.group(1), auth[0]) if x11 and wayland and auth else None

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

    def close(self):
        if getattr(self, "mutter", None):
            _stop_group(self.mutter)  # and the command it started
        super().close()

    def env(self, **extra):
        return super().env(**{**self.extra_env, **extra})

    def launch(self, binary, *args, preexec_fn=None, **env):
        return XwaylandQuiz(self, binary, env, args, preexec_fn)


class XwaylandQuiz(Quiz):
    def painted(self, x=50, y=400):
        # Xwayland's root window holds no picture of its windows: read the window's own.
        raw = subprocess.run(["import", "-window", self.window, "-crop", f"1x1+{x}+{y}", "-depth", "8", "rgb:-"],
                             env=self.session.env(), capture_output=True, timeout=30).stdout
        return len(raw) == 3 and sum(raw) > 0


class KwinWaylandSession(XSession):
    """KDE Plasma 6's compositor on Wayland, headless (a virtual output), with Xwayland: the
    default of Debian 13's KDE. The X display it gives its session is the quiz's."""

    def __init__(self, size=(1600, 1200)):
        super().__init__(window_manager=True, size=size)
        self.extra_env = {}

    def start(self):
        os.chmod(self.tmp, 0o700)
        env_file = os.path.join(self.tmp, "session.env")
        env = session_free_env()
        env.update(XDG_RUNTIME_DIR=self.tmp, HOME=self.tmp, NO_AT_BRIDGE="1", KWIN_COMPOSE="Q")
        session = f"sh -c 'echo \"$DISPLAY $XAUTHORITY\" > {env_file}; exec sleep 3600'"
        with open(os.path.join(self.tmp, "kwin.log"), "wb") as log:
            proc = subprocess.Popen(
                ["dbus-run-session", "--", "kwin_wayland", "--virtual", "--xwayland", "--socket", "quiz-kwin",
                 "--width", str(self.size[0]), "--height", str(self.size[1]), "--exit-with-session", session],
                env=env, stdout=log, stderr=subprocess.STDOUT, start_new_session=True, cwd=self.tmp)
        self.procs.append(proc)
        self.kwin = proc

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
        wait_for(lambda: "window id" in self.xprop_root("_NET_SUPPORTING_WM_CHECK"), timeout=30,
                 what="kwin on its Xwayland display")

    def close(self):
        if getattr(self, "kwin", None):
            _stop_group(self.kwin)
        super().close()

    def env(self, **extra):
        return super().env(**{**self.extra_env, **extra})

    def launch(self, binary, *args, preexec_fn=None, **env):
        return XwaylandQuiz(self, binary, env, args, preexec_fn)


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

    def close(self):
        if self.proc:
            _stop_group(self.proc)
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
        (path,) = glob.glob(os.path.join(self.tmp, "wayland-screenshot-*.png"))
        return Image.open(path).convert("RGB")

    def env(self, **extra):
        env = session_free_env()
        env.update(XDG_RUNTIME_DIR=self.tmp, HOME=self.tmp, WAYLAND_DISPLAY=self.socket, LANG="C.UTF-8")
        env.update(extra)
        return {k: v for k, v in env.items() if v is not None}
