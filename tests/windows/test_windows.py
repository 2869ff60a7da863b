"""The Windows program under Wine on a private X server (Xvfb), driven from outside with real X
clients as a user would drive it, Wine drawing the Windows frame itself as Windows does:
  test_windows.py OUTDIR
where OUTDIR is what scripts/windows-build.sh made (the unpacked folder and the installer).
WINEPREFIX names a Wine prefix to copy for each test; each test's is thrown away after it.
The quiz's fonts are Windows' Arial; Wine has none, so the prefix's Arial is Liberation Sans,
the Linux window's face."""
import os
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))

from processes import wait_for, wait_steady  # noqa: E402
from x_sessions import DESIGN_FRAME, TITLE, XSession  # noqa: E402

OUT = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else ""
TEMPLATE_PREFIX = os.environ.get("WINEPREFIX", "")
RESULT = "Ответил верно на {} из 5-и вопросов"
CHECK_BUTTON = (356, 692)  # middle of "Проверить", in the client
CLOSE_BUTTON = (653, 28)  # middle of "Закрыть"


class WineSession(XSession):
    """An X server with no window manager, and a Wine prefix of its own in which Wine draws
    each window's frame (Decorated=N) and Arial is Liberation Sans."""

    def __init__(self):
        super().__init__(window_manager=False, size=(1280, 1024))
        self.prefix = os.path.join(self.tmp, "wine")

    def start(self):
        super().start()
        # A copy of the prefix in hard links, but for its registry files, which Wine rewrites
        # in place: the 700 MB of Windows' own DLLs are only read.
        subprocess.run(["cp", "-al", TEMPLATE_PREFIX, self.prefix], check=True)
        for name in os.listdir(self.prefix):
            if name.endswith(".reg"):
                path = os.path.join(self.prefix, name)
                os.unlink(path)
                shutil.copy2(os.path.join(TEMPLATE_PREFIX, name), path)
        self.wine("reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Decorated", "/t", "REG_SZ", "/d", "N", "/f")
        for face in ("Arial", "MS Sans Serif"):
            self.wine("reg", "add", r"HKCU\Software\Wine\Fonts\Replacements", "/v", face, "/t", "REG_SZ",
                      "/d", "Liberation Sans", "/f")

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env(), capture_output=True)
        subprocess.run(["wineserver", "-w"], env=self.env(), capture_output=True, timeout=60)
        super().close()

    def env(self, **extra):
        return super().env(WINEPREFIX=self.prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
                           QT_QPA_PLATFORM=None, **extra)

    def wine(self, *args, timeout=120):
        return subprocess.run(["wine", *args], env=self.env(), capture_output=True, timeout=timeout)

    def windows_path(self, path):
        return "Z:" + path.replace("/", "\\")

    def drive_c(self, *parts):
        return os.path.join(self.prefix, "drive_c", *parts)

    def start_quiz(self, program):
        proc = subprocess.Popen(["wine", program], env=self.env(), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        self.procs.append(proc)
        return proc

    def quiz_window(self, proc=None):
        def find():
            if proc is not None and proc.poll() is not None:
                raise AssertionError(f"the quiz ended with status {proc.returncode}")
            found = self.run("xdotool", "search", "--onlyvisible", "--name", f"^{TITLE}$", check=False).split()
            return found[0] if found else None
        return wait_for(find, timeout=60, what="the quiz window")

    def geometry(self, window):
        out = self.run("xwininfo", "-id", window)
        values = dict(re.findall(r"^\s*([A-Za-z -]+):\s+(.+)$", out, re.M))
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def clipboard(self):
        return self.run("xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING", check=False)


@unittest.skipUnless(OUT and TEMPLATE_PREFIX, "needs OUTDIR and WINEPREFIX from scripts/windows-build.sh")
class WindowsProgram(unittest.TestCase):
    def setUp(self):
        self.x = WineSession()
        self.x.start()
        self.addCleanup(self.x.close)
        self.exe = os.path.join(OUT, "interfaces-quiz", "interfaces-quiz.exe")

    def shown(self, program=None):
        proc = self.x.start_quiz(program or self.exe)
        window = self.x.quiz_window(proc)
        # Placed and painted: the frame Wine draws (its title bar's colour) and the designed
        # rectangle, held.
        wait_steady(lambda: self.x.geometry(window), lambda g: g == DESIGN_FRAME,
                    what=lambda: f"the window at {DESIGN_FRAME}")
        return proc, window

    def frame(self, window):
        """Wine's frame: its borders and title bar, the client's offset in the window."""
        x, y, w, h = self.x.geometry(window)
        return x, y

    def client_point(self, window, point):
        # Wine's own frame around a Windows 10 style window: 4 pixels a side, and a title bar
        # that makes the top 23 (WINE's default metrics, as the Windows build's docs measure).
        x, y = self.frame(window)
        return x + 4 + point[0], y + 23 + point[1]

    def click(self, window, point):
        self.x.xdotool("mousemove", *map(str, self.client_point(window, point)), "click", "1")

    def result_lines(self, window):
        """The result box's text as the clipboard gets it: Tab to the box, select all, copy."""
        self.x.press("Tab")  # from «Проверить», the box is next
        self.x.press("ctrl+a", "ctrl+c")
        return wait_for(lambda: self.x.clipboard().strip(), what="the result box's text on the clipboard")

    def test_window_is_placed_at_its_designed_rectangle(self):
        proc, window = self.shown()
        self.assertIsNone(proc.poll())

    def test_a_check_by_keyboard_then_by_mouse(self):
        proc, window = self.shown()
        # A click on the picture, which takes no focus, makes the window the active one, as
        # Windows' own window manager does; with no X window manager Wine takes keys only then.
        self.click(window, (50, 400))
        # The focus starts on «Закрыть»; each question: Tab to it, Space chooses its first option.
        for _ in range(5):
            self.x.press("Tab", "space")
        self.x.press("Tab", "space")  # «Проверить»
        # The fourth question's answer is its fourth option: four of five.
        self.assertEqual(self.result_lines(window), RESULT.format(4))
        # The mouse: «Проверить» again, a second line.
        self.click(window, CHECK_BUTTON)
        self.x.press("Tab")  # from «Проверить» the box is next
        self.x.press("ctrl+a", "ctrl+c")
        wait_for(lambda: self.x.clipboard().strip().splitlines() == [RESULT.format(4)] * 2,
                 what=lambda: f"two result lines, not {self.x.clipboard()!r}")
        self.assertIsNone(proc.poll())

    def test_close_hides_and_a_close_request_ends_it_with_status_0(self):
        proc, window = self.shown()
        self.click(window, CLOSE_BUTTON)
        wait_for(lambda: not self.x.run("xdotool", "search", "--onlyvisible", "--name", f"^{TITLE}$",
                                        check=False).split(), what="the window hidden")
        self.assertIsNone(proc.poll(), "«Закрыть» hides the window; it does not end the program")
        # taskkill without /F asks each top-level window to close, as Windows' does.
        self.x.wine("taskkill", "/im", "interfaces-quiz.exe")
        self.assertEqual(proc.wait(30), 0)

    def test_the_end_of_the_session_ends_it_with_status_0(self):
        proc, window = self.shown()
        # What Windows sends at a log-off: WM_QUERYENDSESSION, then WM_ENDSESSION.
        self.x.wine("wineboot", "--end-session")
        self.assertEqual(proc.wait(30), 0)

    def test_installer_installs_starts_and_uninstalls(self):
        setup = os.path.join(OUT, "interfaces-quiz-setup.exe")
        self.assertEqual(self.x.wine(setup, "/S", "/CurrentUser").returncode, 0)
        users = self.x.drive_c("users")
        user = next(u for u in os.listdir(users) if u not in ("Public", "public"))
        installed = os.path.join(users, user, "AppData", "Local", "Programs", "Interfaces Quiz")
        shortcut = os.path.join(users, user, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu",
                                "Programs", "Интерфейсы.lnk")
        wait_for(lambda: os.path.exists(shortcut), what="the Start menu entry")
        unpacked = sorted(os.path.relpath(os.path.join(d, f), os.path.join(OUT, "interfaces-quiz"))
                          for d, _, files in os.walk(os.path.join(OUT, "interfaces-quiz")) for f in files)
        present = sorted(os.path.relpath(os.path.join(d, f), installed)
                         for d, _, files in os.walk(installed) for f in files)
        self.assertEqual(present, sorted(unpacked + ["uninstall.exe"]))

        # The entry starts the installed program.
        windows_shortcut = "C:\\" + os.path.relpath(shortcut, self.x.drive_c()).replace("/", "\\")
        starter = subprocess.Popen(["wine", "start", windows_shortcut], env=self.x.env(),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        self.x.procs.append(starter)
        window = self.x.quiz_window()
        wait_steady(lambda: self.x.geometry(window), lambda g: g == DESIGN_FRAME, what="the installed quiz")
        self.x.wine("taskkill", "/im", "interfaces-quiz.exe")
        wait_for(lambda: not self.x.run("xdotool", "search", "--name", f"^{TITLE}$", check=False).split(),
                 timeout=30, what="the installed quiz to end")

        # The uninstaller runs from a copy of itself and ends before it is done: its work is
        # done when the folder has gone.
        self.x.wine(os.path.join(installed, "uninstall.exe"), "/S", "/CurrentUser")
        wait_for(lambda: not os.path.exists(installed), timeout=60, what="the installed folder removed")
        self.assertFalse(os.path.exists(shortcut))
        query = self.x.wine("reg", "query",
                            r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\InterfacesQuiz")
        self.assertNotEqual(query.returncode, 0, "the uninstall entry is gone")


if __name__ == "__main__":
    from runner import main
    main()
