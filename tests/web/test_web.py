"""The quiz in a web browser, as a student meets it: the folder scripts/web-build.sh makes,
served on 127.0.0.1, in headless Chromium driven through the DevTools protocol; its drawing
compared with the Linux quiz's window on Xvfb.

    test_web.py BINARY DIST [Class.test ...]

BINARY is the Linux quiz of the same Qt (the Debian 13 build), DIST the web folder.
"""
import gzip
import io
import os
import re
import subprocess
import sys
import tarfile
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


def wait_result(quiz, *lines):
    """Waits until the result box reads these lines and nothing else."""
    wait_for(lambda: (quiz.result() or "").splitlines() == list(lines), timeout=20,
             what=lambda: f"the result box to read {lines}: {quiz.result()!r}")


_BROWSER = []


def browser():
    """The one Chromium of the file's tests, started at the first: each test opens its own tabs
    and closes them."""
    if not _BROWSER:
        _BROWSER.append(Browser())
    return _BROWSER[0]


def tearDownModule():
    while _BROWSER:
        _BROWSER.pop().close()


class WebTestCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server(DIST).__enter__()
        cls.browser = browser()

    @classmethod
    def tearDownClass(cls):
        cls.server.__exit__(None, None, None)

    def open(self, **options):
        quiz = WebQuiz(self.browser, self.server.url, **options)
        self.addCleanup(self.browser.close_page, quiz.page)
        return quiz


class Checking(WebTestCase):
    """A check as a student makes it: by mouse, by the keyboard alone, by touch."""

    def test_by_mouse(self):
        quiz = self.open()
        # Every question right but the fourth; then the fourth right too.
        for question in range(5):
            quiz.click(*design.on_text(design.option(question, 0)))
        quiz.click(*design.centre(design.CONTROLS["Button1"]))
        wait_result(quiz, design.result_line(4))
        quiz.click(*design.on_text(design.option(3, 3)))
        quiz.click(*design.centre(design.CONTROLS["Button1"]))
        wait_result(quiz, design.result_line(4), design.result_line(5))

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
        wait_result(quiz, design.result_line(2))
        quiz.key("Space")
        wait_result(quiz, design.result_line(2), design.result_line(2))
        self.assertEqual(quiz.focused(), ("button", "Проверить"))

    def test_by_touch(self):
        quiz = self.open(width=1280, height=800, touch=True)
        for question, index in enumerate(design.KEY):
            quiz.tap(*design.on_text(design.option(question, index)))
        quiz.tap(*design.centre(design.CONTROLS["Button1"]))
        wait_result(quiz, design.result_line(5))


def linux_client():
    """The Linux quiz's client as it first shows, drawn by the same Qt: on Xvfb at 96 dpi with
    openbox, the window active, the focus on «Закрыть», once it has not changed for a second."""
    with XSession(dpi=96) as x:
        x.xdotool("mousemove", "0", "0")  # the pointer away, lighting up nothing
        quiz = x.launch(BINARY)
        quiz.focus()

        def client():
            cx, cy, _, _ = quiz.client_geometry()
            return x.screenshot().crop(cx, cy, *design.CLIENT).raw
        raw = wait_steady(client, hold=1.0, timeout=60, what="the Linux window to stop changing")
    return Image.frombytes("RGB", design.CLIENT, raw)


class Look(WebTestCase):
    def test_the_client_is_the_linux_window(self):
        quiz = self.open()
        wait_for(lambda: quiz.focused() == ("button", "Закрыть"), what="the focus at start")
        web = wait_steady(lambda: quiz.client_picture().tobytes(), hold=1.0, timeout=60,
                          what="the page to stop changing")
        web = Image.frombytes("RGB", design.CLIENT, web)
        linux = linux_client()
        # The one difference: text is blended into a backing store of another pixel format
        # (RGBA8888 in the page, premultiplied ARGB32 on X11), whose rounding leaves some of
        # the letters' anti-aliased pixels one level of 255 apart (143 pixels, all of them grey
        # levels within the option texts and captions, on Debian 13). Any other difference, a
        # letter, a line or a colour, is more than one level somewhere.
        difference = ImageChops.difference(web, linux)
        largest = max(max(channel) for channel in zip(*difference.getdata()))
        self.assertLessEqual(largest, 1, f"the page's client differs from the Linux window within "
                                         f"{difference.getbbox()} (left, top, right, bottom)")


class Density(WebTestCase):
    def test_drawn_at_the_pages_device_pixel_ratio(self):
        """Browser zoom and a high-density screen are the page's device pixel ratio: the canvas
        holds a device pixel for each, so Qt draws the text at that resolution rather than the
        browser enlarging a 96 dpi picture; the layout stays the designed one."""
        for scale in (1.25, 1.5, 2):
            with self.subTest(scale=scale):
                quiz = self.open(scale=scale)
                size = quiz.page.evaluate(f"(() => {{ const c = {SHADOW}.querySelector('.qt-window canvas');"
                                          " const r = c.getBoundingClientRect();"
                                          " return [c.width, c.height, r.width, r.height]; })()")
                self.assertEqual(size[:2], [round(design.CLIENT[0] * scale), round(design.CLIENT[1] * scale)])
                for css, designed in zip(size[2:], design.CLIENT):
                    self.assertAlmostEqual(css, designed, delta=0.5)


class SmallPages(WebTestCase):
    """Where the page is smaller than the quiz (a laptop's browser, a tablet, a phone), it
    scrolls, and every control is reached: by the keyboard, which scrolls to the focus, and by
    touch."""

    def test_keyboard_on_a_laptop(self):
        quiz = self.open(width=1366, height=657)  # 1366x768, less the browser's bars and the panel
        self.assertGreater(quiz.page.evaluate("document.scrollingElement.scrollHeight"), 657)
        quiz.key(*["Tab"] * 6)
        wait_for(lambda: quiz.focused() == ("button", "Проверить"), what=lambda: f"the focus: {quiz.focused()}")
        rect = quiz.page.evaluate(f"(() => {{ const b = {SHADOW}.querySelector('[role=button][aria-label=Проверить]')"
                                  ".getBoundingClientRect(); return [b.top, b.bottom]; })()")
        self.assertTrue(0 <= rect[0] and rect[1] <= 657, f"«Проверить» out of view: {rect}")
        quiz.key("Enter")
        wait_result(quiz, design.result_line(0))

    def test_touch_on_a_tablet_and_a_phone(self):
        for width, height in ((1280, 800), (390, 844)):
            with self.subTest(size=(width, height)):
                quiz = self.open(width=width, height=height, touch=True)
                for question, index in enumerate(design.KEY):
                    quiz.tap(*design.on_text(design.option(question, index)))
                quiz.tap(*design.centre(design.CONTROLS["Button1"]))
                wait_result(quiz, design.result_line(5))


class Accessibility(WebTestCase):
    """What a screen reader reads of the page, with no hidden button to find first: Chromium's
    accessibility tree, which screen readers are given."""

    def test_questions_options_buttons_and_the_result_box_in_the_keyboards_order(self):
        quiz = self.open()
        quiz.click(*design.on_text(design.option(1, 2)))
        wait_for(lambda: (quiz.node("radio", design.QUESTIONS[1][1][2]) or Node({})).props.get("checked") == "true",
                 what="the chosen option to read as checked")
        tree = quiz.tree()
        self.assertEqual((tree[0].role, tree[0].name), ("RootWebArea", "Интерфейсы"))  # the tab's title
        self.assertFalse([n for n in tree if "Screen Reader" in n.name], "Qt's hidden button is in the tree")
        region = [n for n in tree if n.role == "region"]
        self.assertEqual([n.name for n in region], ["Тест"])
        controls = [n for n in tree if n.role in ("button", "radiogroup", "radio", "textbox") and n.name]
        expected = [("button", "Закрыть")]
        for caption, options in design.QUESTIONS:
            expected += [("radiogroup", caption)] + [("radio", text) for text in options]
        expected += [("button", "Проверить"), ("textbox", "Результаты проверки")]
        self.assertEqual([(n.role, n.name) for n in controls], expected)
        # Each question holds its four options, which say whether they are chosen and where.
        by_id = {n.raw["nodeId"]: n for n in tree}
        for group in (n for n in controls if n.role == "radiogroup"):
            radios = [by_id[c] for c in group.raw.get("childIds", []) if c in by_id and by_id[c].role == "radio"]
            self.assertEqual(len(radios), 4, group.name)
            for i, radio in enumerate(radios):
                self.assertEqual(radio.raw.get("description", {}).get("value"), f"Вариант {i + 1} из 4")
        checked = [n.name for n in controls if n.role == "radio" and n.props.get("checked") == "true"]
        self.assertEqual(checked, [design.QUESTIONS[1][1][2]])
        self.assertEqual([n.name for n in tree if n.props.get("focusable") and n.role == "radio"],
                         [text for _, options in design.QUESTIONS for text in options])

    def test_each_new_line_is_announced_while_the_focus_stays_on_the_button(self):
        quiz = self.open()
        quiz.click(*design.centre(design.CONTROLS["Button1"]))
        live = f"{SHADOW}.querySelector('[aria-live=polite]')"
        for presses in (1, 2):
            if presses == 2:
                quiz.page.evaluate(f"window.lastAnnouncement = {live}.firstChild")
                quiz.key("Enter")
            wait_result(quiz, *[design.result_line(0)] * presses)
            wait_for(lambda: quiz.focused() == ("button", "Проверить"), what=lambda: f"the focus: {quiz.focused()}")
            statuses = [n for n in quiz.tree() if n.role == "status"]
            self.assertEqual(len(statuses), 1)
            self.assertEqual(statuses[0].props.get("live"), "polite")
            wait_for(lambda: quiz.page.evaluate(f"{live}.textContent") == design.result_line(0),
                     what="the line in the live region")
        # The same line again is a new node, which a screen reader announces again.
        self.assertFalse(quiz.page.evaluate(f"window.lastAnnouncement === {live}.firstChild"))

    def test_a_screen_readers_click_chooses_and_presses(self):
        """A screen reader activates a control by clicking its element: an option is chosen, a
        button pressed, and the focus goes there."""
        quiz = self.open()
        for question, index in enumerate(design.KEY):
            text = design.QUESTIONS[question][1][index]
            quiz.page.evaluate(f"{SHADOW}.querySelector('[role=radio][aria-label=\"{text}\"]').click()")
        quiz.page.evaluate(f"{SHADOW}.querySelector('[role=button][aria-label=Проверить]').click()")
        wait_result(quiz, design.result_line(5))
        wait_for(lambda: quiz.focused() == ("button", "Проверить"), what=lambda: f"the focus: {quiz.focused()}")


class Promises(WebTestCase):
    """What the desktop program promises holds in the page: it asks for nothing beyond its own
    files, stores nothing, and needs no cross-origin isolation (one thread)."""

    def test_no_request_beyond_its_files_nothing_stored_one_thread(self):
        quiz = self.open()
        for question in range(5):
            quiz.click(*design.on_text(design.option(question, 1)))
        quiz.click(*design.centre(design.CONTROLS["Button1"]))
        wait_result(quiz, design.result_line(0))
        quiz.page.send("Page.reload")
        wait_for(quiz.shown, timeout=60, interval=0.1, what="the quiz to show again")
        requested = [e["params"]["request"]["url"] for e in quiz.page.events("Network.requestWillBeSent")]
        self.assertTrue(requested)
        # (Qt's title-bar icons are data: addresses, the page's own memory, not requests.)
        requested = [url for url in requested if not url.startswith("data:")]
        self.assertEqual({url for url in requested if not url.startswith(self.server.url)}, set())
        self.assertEqual({url[len(self.server.url):] for url in requested}, PAGE_FILES)
        self.assertEqual(quiz.page.send("Network.getCookies")["cookies"], [])
        stored = quiz.page.evaluate("""(async () => [localStorage.length, sessionStorage.length,
            (await indexedDB.databases()).length, (await caches.keys()).length,
            (await navigator.serviceWorker.getRegistrations()).length])()""")
        self.assertEqual(stored, [0, 0, 0, 0, 0])
        self.assertFalse(quiz.page.evaluate("crossOriginIsolated"))
        workers = [t for t in self.browser.browser.send("Target.getTargets")["targetInfos"] if "worker" in t["type"]]
        self.assertEqual(workers, [])


class Folder(unittest.TestCase):
    """What a teacher copies to a web server: the page's files, precompressed beside themselves,
    the licences, and the sources a statically linked Qt asks to be offered with it."""

    def test_files_precompressed_licences_and_sources(self):
        for name in PAGE_FILES:
            with open(os.path.join(DIST, name), "rb") as f:
                plain = f.read()
            with open(os.path.join(DIST, name + ".gz"), "rb") as f:
                self.assertEqual(gzip.decompress(f.read()), plain, name + ".gz")
            unbrotli = subprocess.run(["brotli", "-d", "-c", os.path.join(DIST, name + ".br")], capture_output=True,
                                      check=True).stdout
            self.assertEqual(unbrotli, plain, name + ".br")
        licences = set(os.listdir(os.path.join(DIST, "licenses")))
        self.assertLessEqual({"interfaces-quiz.txt", "LGPL-3.0-only.txt", "GPL-3.0-only.txt", "qt6-base-copyright.txt",
                              "libjpeg-turbo-LICENSE.md", "fonts-liberation-copyright.txt",
                              "emscripten-copyright.txt"}, licences)
        sources = os.path.join(DIST, "sources")
        for package in ("qt6-base", "libjpeg-turbo"):
            dsc = [f for f in os.listdir(sources) if f.startswith(package + "_") and f.endswith(".dsc")]
            self.assertEqual(len(dsc), 1, package)
            with open(os.path.join(sources, dsc[0])) as f:
                files = re.findall(r"^ [0-9a-f]{32} \d+ (\S+)$", f.read(), re.M)
            self.assertTrue(files)
            for name in files:
                self.assertTrue(os.path.isfile(os.path.join(sources, name)), name)
        tarball = [f for f in os.listdir(sources) if f.startswith("interfaces-quiz-") and f.endswith(".tar.gz")]
        self.assertEqual(len(tarball), 1)
        with tarfile.open(os.path.join(sources, tarball[0])) as tar:
            names = {name.split("/", 1)[-1] for name in tar.getnames()}
        self.assertLessEqual({"CMakeLists.txt", "ui/main.cpp", "scripts/web-build.sh", "assets/background.jpg"}, names)

    def test_the_download_is_what_the_readme_says(self):
        """The README tells a teacher how much a student's browser downloads, gzipped and brotli.

        Its figures are rounded to a tenth of a megabyte, and the program's bytes move a little
        with each change of its code: within 0.1 MB the sentence still holds."""
        with open(os.path.join(HERE, "..", "..", "README.md")) as f:
            readme = " ".join(f.read().split())
        said = re.search(r"It downloads (\d+\.\d) MB \(gzipped; (\d+\.\d) MB where", readme)
        self.assertIsNotNone(said, "the README's sentence on the download")
        for extension, figure in (("gz", said[1]), ("br", said[2])):
            total = sum(os.path.getsize(os.path.join(DIST, f"{name}.{extension}")) for name in PAGE_FILES)
            self.assertLessEqual(abs(total / 1e6 - float(figure)), 0.1, f"{extension}: {total} bytes")

    def test_served_precompressed(self):
        """A server that sends the .gz files as they are (Content-Encoding: gzip) serves the quiz."""
        with Server(DIST, gzip=True) as server:
            quiz = WebQuiz(browser(), server.url)
            self.addCleanup(browser().close_page, quiz.page)
            encodings = [e["params"]["response"]["headers"].get("Content-Encoding")
                         for e in quiz.page.events("Network.responseReceived")
                         if e["params"]["response"]["url"].endswith(".wasm")]
            self.assertEqual(encodings, ["gzip"])
            quiz.click(*design.centre(design.CONTROLS["Button1"]))
            wait_result(quiz, design.result_line(0))


class OwnComputer(unittest.TestCase):
    def test_pythons_web_server_in_the_folder(self):
        """As a teacher tries it at home: python3 -m http.server in the folder."""
        server = subprocess.Popen([sys.executable, "-u", "-m", "http.server", "0", "--bind", "127.0.0.1"], cwd=DIST,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        try:
            port = re.search(r"port (\d+)", server.stdout.readline()).group(1)
            quiz = WebQuiz(browser(), f"http://127.0.0.1:{port}/")
            self.addCleanup(browser().close_page, quiz.page)
            quiz.click(*design.centre(design.CONTROLS["Button1"]))
            wait_result(quiz, design.result_line(0))
        finally:
            server.terminate()
            server.wait()


class Refusals(unittest.TestCase):
    """The page says in one line why it cannot start: a browser without WebAssembly, or the
    folder opened from a file rather than from a web server."""

    def status_of(self, url, before=None):
        page = browser().page()
        self.addCleanup(browser().close_page, page)
        page.send("Page.enable")
        if before:
            page.send("Page.addScriptToEvaluateOnNewDocument", source=before)
        page.send("Page.navigate", url=url)
        status = "document.getElementById('status')"
        wait_for(lambda: page.evaluate(f"{status} && !{status}.hidden && {status}.textContent"), timeout=30,
                 what="the page's line")
        wait_steady(lambda: page.evaluate(f"{status}.textContent"), hold=1.0, what="the line to stay")
        return page.evaluate(f"{status}.textContent")

    def test_without_webassembly(self):
        with Server(DIST) as server:
            line = self.status_of(server.url + "index.html", before="delete window.WebAssembly")
            self.assertIn("нужен браузер с WebAssembly", line)

    def test_from_a_file(self):
        self.assertIn("с веб-сервера, а не из файла", self.status_of(f"file://{DIST}/index.html"))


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
