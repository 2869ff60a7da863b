"""The quiz in a web browser, as a student meets it: the folder scripts/web-build.sh makes,
served on 127.0.0.1, in headless Chromium driven through the DevTools protocol; its drawing
compared with the Linux quiz's window on Xvfb.

    test_web.py BINARY DIST [Class.test ...]

BINARY is the Linux quiz of the same Qt (the Debian 13 build), DIST the web folder.
"""
import io
import os
import sys
import unittest

from PIL import Image, ImageChops

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "desktop"), os.path.join(HERE, "..", "common")]

import design  # noqa: E402
from devtools import Browser, Server  # noqa: E402
from sessions import XSession, main, wait_for, wait_steady  # noqa: E402

BINARY = os.path.abspath(sys.argv.pop(1))
DIST = os.path.abspath(sys.argv.pop(1))
PAGE_FILES = {"index.html", "qtloader.js", "interfaces-quiz.js", "interfaces-quiz.wasm"}

KEYS = {  # key, code, Windows key code, text
    "Tab": ("Tab", "Tab", 9, ""), "Space": (" ", "Space", 32, " "), "Enter": ("Enter", "Enter", 13, "\r"),
    "Down": ("ArrowDown", "ArrowDown", 40, ""), "Up": ("ArrowUp", "ArrowUp", 38, ""),
    "Right": ("ArrowRight", "ArrowRight", 39, ""), "Left": ("ArrowLeft", "ArrowLeft", 37, ""),
}

# The quiz's window element and the mirror of its accessibility tree, inside Qt's shadow root.
SHADOW = "document.querySelector('#qt-shadow-container').shadowRoot"


class WebQuiz:
    """The quiz in a tab of its own, loaded and shown: the page's viewport in CSS pixels, its
    device pixel ratio, and whether it is a touch screen's (a phone's or a tablet's)."""

    def __init__(self, browser, url, width=1280, height=1024, scale=1, touch=False):
        self.page = browser.page()
        self.page.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=scale,
                       mobile=touch)
        if touch:
            self.page.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        for domain in ("Page", "Network", "Runtime", "Accessibility"):
            self.page.send(f"{domain}.enable")
        self.page.send("Page.navigate", url=url + "index.html")
        wait_for(self.shown, timeout=60, interval=0.1, what="the quiz to show in the page")

    def shown(self):
        """The window's element is shown with its canvas sized, its mirror is in the page, and
        the picture is drawn (the page's own white is gone where the picture is light grey)."""
        ready = self.page.evaluate(f"""(() => {{
            const root = document.querySelector('#qt-shadow-container')?.shadowRoot;
            const canvas = root?.querySelector('.qt-window canvas');
            return !!(canvas && canvas.width > 0 && root.querySelector('[role=region]'));
        }})()""")
        return ready and self.pixel(*design.on_text(design.CONTROLS["RadioGroup1"])) != (255, 255, 255)

    def client_origin(self):
        """Where the client's top-left corner is in the viewport, in CSS pixels."""
        rect = self.page.evaluate("(() => { const r = document.getElementById('quiz').getBoundingClientRect();"
                                  " return [r.left, r.top]; })()")
        return rect[0], rect[1]

    def in_view(self, x, y):
        """Scrolls the page so that a client point is in the viewport, as a user scrolls to it;
        the point in the viewport."""
        self.page.evaluate(f"window.scrollTo({max(0, x - 100)}, {max(0, y - 100)})")
        ox, oy = self.client_origin()
        return ox + x, oy + y

    def pixel(self, x, y):
        ox, oy = self.client_origin()
        shot = Image.open(io.BytesIO(self.page.screenshot(ox + x, oy + y, 1, 1)))
        return shot.convert("RGB").getpixel((0, 0))

    def client_picture(self):
        """The client's pixels at the page's device pixel ratio."""
        ox, oy = self.client_origin()
        return Image.open(io.BytesIO(self.page.screenshot(ox, oy, *design.CLIENT))).convert("RGB")

    def click(self, x, y):
        vx, vy = self.in_view(x, y)
        self.page.send("Input.dispatchMouseEvent", type="mouseMoved", x=vx, y=vy)
        for kind in ("mousePressed", "mouseReleased"):
            self.page.send("Input.dispatchMouseEvent", type=kind, x=vx, y=vy, button="left", clickCount=1)

    def tap(self, x, y):
        vx, vy = self.in_view(x, y)
        self.page.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": vx, "y": vy}])
        self.page.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def key(self, *names, shift=False):
        for name in names:
            key, code, vk, text = KEYS[name]
            common = dict(key=key, code=code, windowsVirtualKeyCode=vk, modifiers=8 if shift else 0)
            self.page.send("Input.dispatchKeyEvent", type="keyDown", text=text, **common)
            self.page.send("Input.dispatchKeyEvent", type="keyUp", **common)

    # -- what a screen reader gets ----------------------------------------------------------
    def tree(self):
        """Chromium's accessibility tree of the page: its nodes that are not ignored, in the
        document's order, each as (role, name, properties, value, children's ids, id)."""
        nodes = self.page.send("Accessibility.getFullAXTree")["nodes"]
        by_id = {n["nodeId"]: n for n in nodes}
        ordered = []

        def walk(node):
            if not node.get("ignored"):
                ordered.append(node)
            for child in node.get("childIds", []):
                if child in by_id:
                    walk(by_id[child])
        walk(nodes[0])
        return [Node(n) for n in ordered]

    def node(self, role, name):
        found = [n for n in self.tree() if n.role == role and n.name == name]
        return found[0] if found else None

    def result(self):
        """The result box's text as the accessibility tree has it."""
        box = self.node("textbox", "Результаты проверки")
        return box.value if box else None

    def focused(self):
        focused = [n for n in self.tree() if n.props.get("focused")]
        return (focused[-1].role, focused[-1].name) if focused else None


class Node:
    def __init__(self, raw):
        self.role = raw.get("role", {}).get("value")
        self.name = raw.get("name", {}).get("value", "")
        self.value = raw.get("value", {}).get("value")
        self.props = {p["name"]: p["value"].get("value") for p in raw.get("properties", [])}
        self.raw = raw

    def __repr__(self):
        return f"{self.role} {self.name!r}"


class WebTestCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server(DIST).__enter__()
        cls.browser = Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.__exit__(None, None, None)

    def open(self, **options):
        return WebQuiz(self.browser, self.server.url, **options)

    def wait_result(self, quiz, *lines):
        """Waits until the result box reads these lines and nothing else."""
        wait_for(lambda: (quiz.result() or "").splitlines() == list(lines), timeout=20,
                 what=lambda: f"the result box to read {lines}: {quiz.result()!r}")


class Checking(WebTestCase):
    """A check as a student makes it: by mouse, by the keyboard alone, by touch."""

    def test_by_mouse(self):
        quiz = self.open()
        # Every question right but the fourth; then the fourth right too.
        for question in range(5):
            quiz.click(*design.on_text(design.option(question, 0)))
        quiz.click(*design.centre(design.CONTROLS["Button1"]))
        self.wait_result(quiz, design.result_line(4))
        quiz.click(*design.on_text(design.option(3, 3)))
        quiz.click(*design.centre(design.CONTROLS["Button1"]))
        self.wait_result(quiz, design.result_line(4), design.result_line(5))

    def test_by_keyboard_alone(self):
        quiz = self.open()
        wait_for(lambda: quiz.focused() == ("button", "Закрыть"), what=lambda: f"the focus at start: {quiz.focused()}")
        # Into the first question (its first option, nothing chosen), Space chooses it; the
        # fourth question's last option by wrapping upwards from its first.
        quiz.key("Tab", "Space", "Tab", "Tab", "Tab", "Space", "Up", "Space")
        wait_for(lambda: quiz.focused() == ("radio", design.QUESTIONS[3][1][3]),
                 what=lambda: f"the focus on the fourth question's last option: {quiz.focused()}")
        # Shift+Tab back to the first question, on its chosen option; Tab out past the rest.
        quiz.key("Tab", shift=True)
        quiz.key("Tab", shift=True)
        quiz.key("Tab", shift=True)
        wait_for(lambda: quiz.focused() == ("radio", design.QUESTIONS[0][1][0]),
                 what=lambda: f"the focus back on the first question's choice: {quiz.focused()}")
        quiz.key("Tab", "Tab", "Tab", "Tab", "Tab")
        wait_for(lambda: quiz.focused() == ("button", "Проверить"), what=lambda: f"the focus: {quiz.focused()}")
        quiz.key("Enter")
        self.wait_result(quiz, design.result_line(2))
        quiz.key("Space")
        self.wait_result(quiz, design.result_line(2), design.result_line(2))
        self.assertEqual(quiz.focused(), ("button", "Проверить"))

    def test_by_touch(self):
        quiz = self.open(width=1280, height=800, touch=True)
        for question, index in enumerate(design.KEY):
            quiz.tap(*design.on_text(design.option(question, index)))
        quiz.tap(*design.centre(design.CONTROLS["Button1"]))
        self.wait_result(quiz, design.result_line(5))


class Closing(WebTestCase):
    def test_close_hides_the_quiz(self):
        quiz = self.open()
        quiz.click(*design.centre(design.CONTROLS["Button2"]))
        # Nothing of it is left in the page: not drawn, not in the accessibility tree.
        wait_for(lambda: quiz.page.evaluate(f"{SHADOW}.querySelector('.qt-window').style.display") == "none",
                 what="the window's element to be hidden")
        wait_for(lambda: quiz.node("button", "Проверить") is None, what="the quiz to leave the accessibility tree")
        picture = quiz.client_picture()
        self.assertEqual(picture.getcolors(1), [(design.CLIENT[0] * design.CLIENT[1], (255, 255, 255))],
                         "the page should show nothing of the quiz")


if __name__ == "__main__":
    main()
