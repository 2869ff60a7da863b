"""What a Windows screen reader gets of the Windows program through UI Automation, read by a UI
Automation client of the project's own (tests/windows/uia_client.cpp), as Narrator and NVDA read
it: under Debian 13's Wine 10, whose UI Automation answers a client (Debian 12's Wine 8 does
not), on a private X server.
  test_uia.py OUTDIR WINDOW-RECTS
OUTDIR is what scripts/windows-build.sh made, WINDOW-RECTS the build's helper that reads a
window's rectangles as Windows has them. The client is built here with Debian 13's MinGW-w64,
whose headers have UI Automation's client interfaces (Debian 12's have none).
What Wine 10 does not answer (control patterns, notification events) is the build-time test
tst_uiautomation's, on the program's side."""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))

from processes import wait_for  # noqa: E402
from x_sessions import DESIGN_FRAME, TITLE, design  # noqa: E402

import wine_session  # noqa: E402

OUT = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else ""
WINDOW_RECTS = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else ""
CLIENT_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "uia_client.cpp")

# UI Automation's control types (UIA_*ControlTypeId).
BUTTON, EDIT, RADIO_BUTTON, TEXT, GROUP = 50000, 50004, 50013, 50020, 50026


@unittest.skipUnless(OUT and WINDOW_RECTS, "needs OUTDIR and the rectangles' helper from scripts/windows-build.sh")
class ScreenReader(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # A prefix of this Wine's own, made once: the build's is Wine 8's.
        cls.scratch = tempfile.mkdtemp(prefix="quiz-uia-")
        cls.addClassCleanup(subprocess.run, ["rm", "-rf", cls.scratch])
        cls.client = os.path.join(cls.scratch, "uia_client.exe")
        subprocess.run(["x86_64-w64-mingw32-g++-posix", "-O2", "-Wall", "-Wextra", "-Werror", "-municode", "-static",
                        "-o", cls.client, CLIENT_SOURCE, "-lole32", "-loleaut32", "-luuid"], check=True)
        cls.template = os.path.join(cls.scratch, "prefix")
        env = dict(os.environ, WINEPREFIX=cls.template, WINEDEBUG="-all",
                   WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
        env.pop("DISPLAY", None)
        subprocess.run(["wineboot", "-i"], env=env, check=True, capture_output=True, timeout=300)
        subprocess.run(["wineserver", "-w"], env=env, check=True, timeout=120)

    def setUp(self):
        self.x = wine_session.WineSession(self.template, WINDOW_RECTS)
        self.addCleanup(self.x.close)
        self.x.start()
        proc = self.x.start_quiz(os.path.join(OUT, "interfaces-quiz", "interfaces-quiz.exe"))
        self.window = self.x.quiz_window(proc)
        wait_for(lambda: self.x.client_geometry(self.window) == DESIGN_FRAME, what=f"the window at {DESIGN_FRAME}")

    def activate(self):
        """No X window manager runs: a click on the picture makes the window active, as a
        student's first click or the taskbar would, and the window gives «Закрыть» the focus."""
        x, y = self.client_origin()
        self.x.xdotool("mousemove", str(x + 40), str(y + 400), "click", "1")

    def client_origin(self):
        rects = wait_for(self.x.rects, what="the window's rectangles")
        return rects[1][:2]

    def listen(self, seconds, then=None):
        """The client's lines: the tree and the focus, then the events while `then` runs."""
        out = os.path.join(self.x.tmp, "uia.txt")
        with open(out, "w") as f:
            client = subprocess.Popen(["wine", self.client, TITLE, str(seconds)], env=self.x.env(), stdout=f,
                                      stderr=subprocess.DEVNULL, start_new_session=True)
        self.x.procs.append(client)

        def lines():
            with open(out, encoding="utf-8") as f:
                return [line.rstrip("\n").split("\t") for line in f]
        wait_for(lambda: ["listening"] in lines(), timeout=60, what=lambda: f"the client listening: {lines()}")
        if then:
            then()
        self.assertEqual(client.wait(seconds + 60), 0, lines())
        return lines()

    @staticmethod
    def events(lines, kind):
        return [line[1] for line in lines if line[0] == kind]

    def test_the_tree_is_the_window_as_designed(self):
        """Each control with its type, name and rectangle: each question a group named by its
        caption holding its four options as radio buttons, in order."""
        lines = self.listen(1)
        left, top = self.client_origin()
        elements = [(int(kind), name, (int(l) - left, int(t) - top, int(r) - int(l), int(b) - int(t)))
                    for _, kind, name, l, t, r, b, _focusable, _focused in (line for line in lines if line[0] == "element")]
        named = {name: (kind, rect) for kind, name, rect in elements if name}

        def near(rect, designed, slack):
            return all(abs(a - b) <= slack for a, b in zip(rect, designed))

        for control, kind, name, slack in [
                ("Button2", BUTTON, "Закрыть", 0), ("Button1", BUTTON, "Проверить", 0),
                ("memo1", EDIT, "Результаты проверки", 0),
                # Sized to their text, as on Linux: a pixel or two off the design.
                ("Label1", TEXT, design.TEXTS[0], 2), ("Label2", TEXT, design.TEXTS[1], 2),
                ("Label3", TEXT, design.TEXTS[2], 2)]:
            with self.subTest(control=control):
                self.assertIn(name, named)
                self.assertEqual(named[name][0], kind)
                self.assertTrue(near(named[name][1], design.CONTROLS[control], slack),
                                f"{named[name][1]} against {design.CONTROLS[control]}")
        for question, (caption, options) in enumerate(design.QUESTIONS):
            with self.subTest(question=caption):
                at = next(i for i, element in enumerate(elements) if element[1] == caption)
                kind, _, rect = elements[at]
                self.assertEqual(kind, GROUP)
                self.assertEqual(rect, design.CONTROLS[f"RadioGroup{question + 1}"])
                held = elements[at + 1:at + 5]
                self.assertEqual([(k, n) for k, n, _ in held], [(RADIO_BUTTON, option) for option in options])
                tops = []
                for _, _, (x, y, w, h) in held:
                    self.assertEqual((x, w), (rect[0] + design.OPTION_LEFT, design.OPTION_SIZE[0]))
                    self.assertTrue(rect[1] < y and y + h <= rect[1] + rect[3])
                    tops.append(y)
                self.assertEqual(tops, sorted(tops))

    def test_the_focus_starts_on_close_follows_each_tab_and_each_check_changes_the_text(self):
        """The focus starts on «Закрыть»; each Tab moves it on through
        the five questions (each its first option, none chosen), «Проверить», the result box and
        back, a focus-changed event at each; Space on «Проверить», twice, changes the result
        box's text each time, the focus staying there."""
        order = [options[0] for _, options in design.QUESTIONS] + ["Проверить", "Результаты проверки", "Закрыть"]

        def tabs():
            self.activate()
            for _ in order:
                self.x.press("Tab")
        lines = self.listen(10, then=tabs)
        # Wine 10 gives the focused element without its name (GetFocusedElement), and the
        # window has its focus on «Закрыть» before the client asks: where the focus starts shows
        # in where the first Tab takes it, the first question, which follows «Закрыть» only.
        self.assertEqual(self.events(lines, "focus-changed"), order, lines)

        def checks():
            for _ in range(6):  # from «Закрыть» to «Проверить»
                self.x.press("Tab")
            self.x.press("space")
            self.x.press("space")
        lines = self.listen(10, then=checks)
        self.assertEqual(self.events(lines, "text-changed"), ["Результаты проверки", "Результаты проверки"])
        self.assertEqual(self.events(lines, "focus-changed")[-1], "Проверить")


if __name__ == "__main__":
    from runner import main
    main()
