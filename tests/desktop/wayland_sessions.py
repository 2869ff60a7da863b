"""Wayland sessions, each headless in a private runtime directory: GNOME's compositor (mutter)
and KDE Plasma's (kwin_wayland), each with Xwayland, as their desktops run, and weston alone,
a Wayland display and nothing else."""
import errno
import glob
import os
import re
import shutil
import signal
import subprocess
import tempfile
import unittest

from processes import Managed, session_free_env, stop_group, wait_for, wait_steady
from x_sessions import Quiz, XSession, wait_until_framing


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
