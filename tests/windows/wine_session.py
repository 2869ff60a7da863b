"""Wine on a private X server (Xvfb), as the Windows program's tests run it: a prefix of the
session's own, copied from a template prefix, one Wine server for the session, Wine drawing each
window's frame itself, Arial as Liberation Sans."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))

from processes import wait_for  # noqa: E402
from x_sessions import TITLE, XSession  # noqa: E402


class WineSession(XSession):
    """An X server with no window manager, and a Wine prefix of its own in which Wine draws
    each window's frame (Decorated=N) and Arial is Liberation Sans. A work area (x, y, width,
    height) smaller than the screen is told as a desktop's taskbar tells it, in the root's
    _NET_WORKAREA, which Wine takes for Windows' own work area."""

    def __init__(self, template, window_rects, size=(1280, 1024), dpi=96, work_area=None, window_metrics=None):
        super().__init__(window_manager=False, size=size)
        self.template = template
        self.window_rects = window_rects
        self.prefix = os.path.join(self.tmp, "wine")
        self.logpixels = dpi
        self.work_area = work_area
        # Windows' frame metrics (HKCU\Control Panel\Desktop\WindowMetrics), where not Wine's own.
        self.window_metrics = window_metrics or {}

    def start(self):
        super().start()
        if self.work_area:
            self.run("xprop", "-root", "-f", "_NET_WORKAREA", "32cccc", "-set", "_NET_WORKAREA",
                     ", ".join(map(str, self.work_area)))
        # A copy of the prefix in hard links, but for its registry files, which Wine rewrites
        # in place: the 700 MB of Windows' own DLLs are only read.
        subprocess.run(["cp", "-al", self.template, self.prefix], check=True)
        for name in os.listdir(self.prefix):
            if name.endswith(".reg"):
                path = os.path.join(self.prefix, name)
                os.unlink(path)
                shutil.copy2(os.path.join(self.template, name), path)
        # One server for the session, kept until close(): no wine command then meets a server
        # that is on its way out, and the settings go in with one command.
        subprocess.run(["wineserver", "-p"], env=self.env(), check=True, timeout=60)
        settings = os.path.join(self.tmp, "settings.reg")
        with open(settings, "w", encoding="ascii", newline="\r\n") as f:
            f.write("REGEDIT4\n\n"
                    "[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\n\"Decorated\"=\"N\"\n\n"
                    # Windows' display scaling: 100 % is 96 dpi, 125 % 120, 150 % 144.
                    f"[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n\"LogPixels\"=dword:{self.logpixels:08x}\n\n"
                    "[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\n"
                    "\"Arial\"=\"Liberation Sans\"\n\"MS Sans Serif\"=\"Liberation Sans\"\n\n"
                    "[HKEY_CURRENT_USER\\Control Panel\\Desktop\\WindowMetrics]\n" +
                    "".join(f'"{name}"="{value}"\n' for name, value in self.window_metrics.items()))
        # The session's first command starts Wine's own services, and on a loaded machine regedit
        # has once ended with 1 meanwhile, nothing said: the import, the same each time, is made
        # again until it takes.
        deadline = time.monotonic() + 120
        while (done := self.wine("regedit", "/S", self.windows_path(settings))).returncode != 0:
            if time.monotonic() > deadline:
                raise RuntimeError(f"regedit did not take the session's settings (status {done.returncode}): "
                                   f"{done.stderr.decode(errors='replace')}")
            time.sleep(1)

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env(), capture_output=True)
        subprocess.run(["wineserver", "-w"], env=self.env(), capture_output=True, timeout=60)
        super().close()

    def env(self, **extra):
        # winemenubuilder off: an installer's Start menu entries stay in the prefix, and none
        # reaches the menus of the desktop the test runs on.
        return super().env(WINEPREFIX=self.prefix, WINEDEBUG="-all",
                           WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d", QT_QPA_PLATFORM=None, **extra)

    def wine(self, *args, timeout=120):
        # The output goes to files, not pipes: the first wine command starts Wine's own
        # services, which live on with the server and hold what they were given open, so a
        # pipe would never be read to its end.
        with tempfile.TemporaryFile(dir=self.tmp) as out, tempfile.TemporaryFile(dir=self.tmp) as err:
            done = subprocess.run(["wine", *args], env=self.env(), stdout=out, stderr=err, timeout=timeout)
            out.seek(0)
            err.seek(0)
            return subprocess.CompletedProcess(done.args, done.returncode, out.read(), err.read())

    def windows_path(self, path):
        return "Z:" + path.replace("/", "\\")

    def drive_c(self, *parts):
        return os.path.join(self.prefix, "drive_c", *parts)

    def start_quiz(self, program):
        proc = subprocess.Popen(["wine", program], env=self.env(), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        self.procs.append(proc)
        return proc

    def quiz_windows(self, visible_only=True):
        """The X windows with the quiz's title: shown ones, or hidden ones too."""
        return self.run("xdotool", "search", *(["--onlyvisible"] if visible_only else []), "--name", f"^{TITLE}$",
                        check=False).split()

    def quiz_window(self, proc=None):
        def find():
            if proc is not None and proc.poll() is not None:
                raise AssertionError(f"the quiz ended with status {proc.returncode}")
            found = self.quiz_windows()
            return found[0] if found else None
        return wait_for(find, timeout=60, what="the quiz window")

    def rects(self):
        """The quiz window's rectangle and its client's as Windows has them: (x, y, w, h) each."""
        done = self.wine(self.window_rects, TITLE)
        if done.returncode != 0:
            return None
        values = tuple(int(v) for v in done.stdout.split())
        return values[:4], values[4:]

    def client_image(self, client):
        """The screen's pixels in `client` (x, y, width, height), as a PIL image."""
        from PIL import Image
        shot = self.screenshot()
        x, y, width, height = client
        return Image.frombytes("RGB", (shot.width, shot.height), shot.raw).crop((x, y, x + width, y + height))

    def clipboard(self):
        return self.run("xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING", check=False)
