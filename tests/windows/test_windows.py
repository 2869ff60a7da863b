"""The Windows program under Wine on a private X server (Xvfb), driven from outside with real X
clients as a user would drive it, Wine drawing the Windows frame itself as Windows does:
  test_windows.py OUTDIR
where OUTDIR is what scripts/windows-build.sh made (the unpacked folder and the installer).
WINEPREFIX names a Wine prefix to copy for each test; each test's is thrown away after it.
The quiz's fonts are Windows' Arial; Wine has none, so the prefix's Arial is Liberation Sans,
the Linux window's face."""
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))

from processes import wait_for, wait_steady  # noqa: E402
from x_sessions import DESIGN_FRAME, design  # noqa: E402

import wine_session  # noqa: E402

OUT = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else ""
TEMPLATE_PREFIX = os.environ.get("WINEPREFIX", "")
# The build's helper that reads a window's rectangles as Windows has them (tests/windows/window_rects.c).
WINDOW_RECTS = os.path.join(os.environ.get("QUIZ_WINDOWS_BUILD", os.path.join(os.path.dirname(
    os.path.abspath(__file__)), "..", "..", "build-windows")), "window_rects.exe")
# The build's helper that tells where GDI puts each text's ink (tests/windows/text_ink.c).
TEXT_INK = os.path.join(os.path.dirname(WINDOW_RECTS), "text_ink.exe")
ASSET = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "background.jpg")
# The Linux window, with its frame, as the README shows it.
LINUX_WINDOW = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "screenshot.png")
# The controls' rectangles in the client at 96 dpi (x, y, width, height), as the window's
# design has them; the picture is the client's whole 713 by 721 below them.
CONTROLS = design.CONTROLS
CHECK_BUTTON = design.CHECK_BUTTON
CLOSE_BUTTON = design.CLOSE_BUTTON


def files_below(folder, relative_to=None):
    """Every file below FOLDER, its path relative to RELATIVE_TO (FOLDER itself by default), sorted."""
    return sorted(os.path.relpath(os.path.join(d, f), relative_to or folder)
                  for d, _, names in os.walk(folder) for f in names)


def WineSession(**options):
    """A Wine session on a private X server, its prefix a copy of the build's."""
    return wine_session.WineSession(TEMPLATE_PREFIX, WINDOW_RECTS, **options)


@unittest.skipUnless(OUT and TEMPLATE_PREFIX, "needs OUTDIR and WINEPREFIX from scripts/windows-build.sh")
class WindowsProgram(unittest.TestCase):
    def setUp(self):
        self.x = WineSession()
        self.addCleanup(self.x.close)
        self.x.start()
        self.exe = os.path.join(OUT, "interfaces-quiz", "interfaces-quiz.exe")

    def shown(self, program=None):
        proc = self.x.start_quiz(program or self.exe)
        window = self.x.quiz_window(proc)
        # Placed and painted: the frame Wine draws (its title bar's colour) and the designed
        # rectangle, held.
        wait_steady(lambda: self.x.client_geometry(window), lambda g: g == DESIGN_FRAME,
                    what=lambda: f"the window at {DESIGN_FRAME}")
        return proc, window

    def frame(self, window):
        """Wine's frame: its borders and title bar, the client's offset in the window."""
        x, y, w, h = self.x.client_geometry(window)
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

    @unittest.skipUnless(os.path.exists(WINDOW_RECTS), f"needs {WINDOW_RECTS} from scripts/windows-build.sh")
    def test_the_layout_follows_display_scaling_and_stays_in_the_work_area(self):
        # Windows' display scaling grows the controls with the text, as a denser screen does
        # on Linux, at the designed place where the screen has room for them; a budget
        # laptop's 1366x768 screen keeps the whole window, moved up, and at 125 % cuts it to
        # the screen's height. The client is the picture's 713 by 721 scaled as the text is:
        # 16 pixels high at 120 dpi, 20 at 144, against the designed 13: the client sizes the
        # Linux program has at those densities. The work area is the whole screen where no
        # taskbar is told (Wine shows none of its own here); above a taskbar 40 pixels high the
        # window stands in what is left, as high as that, and scrolls.
        taskbar = (0, 0, 1366, 728)
        cases = [  # dpi, screen, work area (None: the screen), the window's rectangle (None: at its
            # place, as big as it needs), client size (its height None: cut to the work area's)
            (120, (1920, 1080), None, None, (878, 887)),
            (144, (2560, 1440), None, None, (1097, 1109)),
            (96, (1366, 768), None, (274, 12, 723, 756), None),
            (120, (1366, 768), None, None, (878, None)),
            (96, (1366, 768), taskbar, (274, 0, 723, 728), None),
        ]
        for dpi, screen, work_area, window_rect, client_size in cases:
            with self.subTest(dpi=dpi, screen=screen, work_area=work_area):
                x = WineSession(size=screen, dpi=dpi, work_area=work_area)
                try:
                    x.start()
                    proc = x.start_quiz(self.exe)
                    x.quiz_window(proc)
                    work_x, work_y, work_width, work_height = work_area or (0, 0) + screen

                    def right(rects):
                        if rects is None:
                            return False
                        outer, client = rects
                        in_work_area = outer[0] >= work_x and outer[1] >= work_y and \
                            outer[0] + outer[2] <= work_x + work_width and outer[1] + outer[3] <= work_y + work_height
                        if window_rect:
                            return in_work_area and outer == window_rect
                        width, height = client_size
                        if height is None:  # cut to the work area's height
                            return in_work_area and client[2] == width and (outer[0], outer[1], outer[3]) == (
                                DESIGN_FRAME[0], work_y, work_height)
                        return in_work_area and client[2:] == client_size and outer[:2] == DESIGN_FRAME[:2]
                    wait_steady(x.rects, accept=right, timeout=60,
                                what=f"at {dpi} dpi on {screen}, work area {work_area}: the window "
                                     f"{window_rect or 'at its place'}, a client of {client_size}")
                finally:
                    x.close()

    @unittest.skipUnless(os.path.exists(TEXT_INK), f"needs {TEXT_INK} from scripts/windows-build.sh")
    def test_every_letter_is_drawn(self):
        # Each text of the window on a plain background, at 100, 125 and 150 % scaling, against
        # the same text drawn by Windows' own text drawing (GDI) in the same Wine, at the pixel
        # size whose ink is as wide as the window's (11 at 100 %; text_ink.exe): each run of
        # columns that GDI inks, a letter or letters that touch, meets ink in the window too,
        # from the text's first ink on, where the run before met it or a little to the right. The subtitle stands on the picture and is
        # left out. (At 11 pixels Wine drew «Назначение шины PCI» without its I, where the
        # window's text was not anti-aliased.)
        from PIL import Image

        # (text, its band in the client at 96 dpi: left, top, right, bottom; bold), by font
        # (The developer's line grows with its text beyond its designed 119 pixels at 125 %.)
        items = {"window": [(design.TEXTS[2], (8, 8, 139, 21), 0)], "title": [], "buttons": []}
        for question, (caption, options) in enumerate(design.QUESTIONS):
            left, top, width, _ = CONTROLS[f"RadioGroup{question + 1}"]
            items["window"].append((caption, (left + 4, top, left + width, top + 14), 0))
            for index, text in enumerate(options):
                x, y, w, h = design.option(question, index)
                items["window"].append((text, (x + 16, y, x + w, y + h), 0))  # past the circle
        x, y, w, h = CONTROLS["Label1"]
        items["title"].append((design.TEXTS[0], (x, y, x + w + 2, y + h), 1))
        for name, text in (("Button1", "Проверить"), ("Button2", "Закрыть")):
            x, y, w, h = CONTROLS[name]
            items["buttons"].append((text, (x + 4, y + 8, x + w - 4, y + h - 8), 0))  # inside the border
        sizes = range(8, 48)

        def inked(image, band, scale):
            """Whether each column of the band, from its first ink on, holds a pixel darker than
            the band's background."""
            left, top, right, bottom = (int(v * scale) for v in band)
            pixels = image.load()
            background = max(sum(pixels[left, y]) for y in range(top, bottom)) / 3
            # (The group's frame, 80 levels below its face, is not ink.)
            columns = [any(sum(pixels[x, y]) / 3 < background - 100 for y in range(top, bottom))
                       for x in range(left, right)]
            return columns[columns.index(True):] if True in columns else []

        def width(columns):
            return len(columns) - columns[::-1].index(True) if True in columns else 0

        def runs(columns):
            found, start = [], None
            for x, ink in enumerate(columns + [False]):
                if ink and start is None:
                    start = x
                elif not ink and start is not None:
                    found.append((start, x))
                    start = None
            return found

        for dpi, screen in ((96, (1280, 1024)), (120, (1920, 1080)), (144, (2560, 1440))):
            with self.subTest(dpi=dpi):
                x = WineSession(size=screen, dpi=dpi)
                try:
                    x.start()
                    x.quiz_window(x.start_quiz(self.exe))
                    # Drawn and still: the client's rectangle held, then its pixels.
                    client = wait_steady(lambda: x.rects() and x.rects()[1], accept=bool, timeout=60,
                                         what="the window's client")

                    image = Image.frombytes("RGB", tuple(client[2:]), wait_steady(
                        lambda: x.client_image(client).tobytes(), timeout=60, what="the client drawn"))
                    listed = [(kind, text, size, bold) for kind, texts in items.items()
                              for text, _, bold in texts for size in sizes]
                    request = os.path.join(x.tmp, "texts.txt")
                    with open(request, "w", encoding="utf-8") as f:
                        f.writelines(f"Arial\t{size}\t{bold}\t{text}\n" for _, text, size, bold in listed)
                    done = x.wine(TEXT_INK, x.windows_path(request))
                    self.assertEqual(done.returncode, 0)
                    gdi = dict(zip(((kind, text, size) for kind, text, size, _ in listed),
                                   ([c == "1" for c in line] for line in done.stdout.decode().splitlines())))
                finally:
                    x.close()
                scale = client[2] / design.CLIENT[0]
                for kind, texts in items.items():
                    window = {text: inked(image, band, scale) for text, band, _ in texts}
                    size = min(sizes, key=lambda size: sum(abs(width(gdi[kind, text, size]) - width(columns))
                                                           for text, columns in window.items()))
                    for text, columns in window.items():
                        drawn_by_gdi = gdi[kind, text, size]
                        drawn_by_gdi = drawn_by_gdi[drawn_by_gdi.index(True):]
                        # Run by run, the window's ink meets GDI's from where the last run met it to
                        # three pixels right of there: the window lays a text out a little wider
                        # (by 3 pixels over «Разработчик Тарлин Н.» at 120 dpi).
                        lost, offset, ink = [], 0, runs(columns)
                        for a, b in runs(drawn_by_gdi):
                            met = [c for c, d in ink if c <= b + offset + 3 and d >= a + offset]
                            if met:
                                offset = met[0] - a if -1 <= met[0] - a - offset <= 3 else offset
                            else:
                                lost.append((a, b))
                        self.assertEqual(lost, [], f"at {dpi} dpi, {size} px: «{text}» has no ink where GDI "
                                                   f"draws its columns {lost}")

    @unittest.skipUnless(os.path.exists(WINDOW_RECTS), f"needs {WINDOW_RECTS} from scripts/windows-build.sh")
    def test_windows_10_and_11_frames_hold_the_whole_client(self):
        # Windows 10 and 11 report the same frame metrics at 100 %: a border of 1 and a padded
        # border of 4 (a resize frame 8 pixels a side with them) and a caption 22 pixels high
        # (31 on top), in WindowMetrics' units of -15 a pixel; they differ in what the window
        # manager draws over it (11's rounded corners), not in the rectangles. That frame is
        # thicker than the design's (723 by 756 around 713 by 721): the outer rectangle grows
        # just enough for the whole client, at its place as Windows counts it (the frame's
        # top-left), and on a 1366x768 screen moves up to keep every control in view. Wine's
        # own, thinner frame (4 a side, 23 on top) holds the designed outer rectangle, its
        # client 715 by 729 (the other cases of this file).
        metrics = {"BorderWidth": "-15", "PaddedBorderWidth": "-60", "CaptionHeight": "-330", "CaptionWidth": "-330"}
        cases = [  # screen, the window's outer rectangle, its client's size
            ((1280, 1024), (DESIGN_FRAME[0], DESIGN_FRAME[1], 729, 760), (713, 721)),
            ((1366, 768), (DESIGN_FRAME[0], 8, 729, 760), (713, 721)),
        ]
        for screen, outer, client in cases:
            with self.subTest(screen=screen):
                x = WineSession(size=screen, window_metrics=metrics)
                try:
                    x.start()
                    x.quiz_window(x.start_quiz(self.exe))
                    wait_steady(x.rects, accept=lambda rects: rects is not None and rects[0] == outer and
                                rects[1][2:] == client, timeout=60,
                                what=lambda: f"on {screen} with Windows 10's frame: the window at {outer}, "
                                             f"its client {client}; it has {x.rects()}")
                finally:
                    x.close()

    @unittest.skipUnless(os.path.exists(WINDOW_RECTS), f"needs {WINDOW_RECTS} from scripts/windows-build.sh")
    def test_the_client_is_the_linux_windows_but_for_the_controls_own_drawing(self):
        # The Linux window as the README shows it (docs/screenshot.png: Liberation Sans, Qt's
        # Fusion style). Outside the controls' rectangles, where the picture shows, every pixel
        # is the Linux window's: nothing of a control strays out, and libjpeg-turbo for
        # Windows, built from Debian's source, decodes the picture as Debian's does. Inside
        # them Windows' own style draws the buttons and the question groups (their face
        # another grey), and Windows' text rendering the letters: those pixels may differ. But
        # each control is drawn there (most of its rectangle is not the picture; the subtitle,
        # text on the picture itself, aside), and each text's background is the Linux one's.
        from PIL import Image, ImageChops, ImageDraw
        picture = Image.open(ASSET)
        picture.draft(None, None)  # full size, no reduced-size decoding
        picture = picture.convert("RGB")
        size = (713, 721)  # the client's part the picture fills, the JPEG's top left
        picture = picture.crop((0, 0) + size)
        mask = Image.new("L", size, 255)  # where no control covers the picture
        for left, top, w, h in CONTROLS.values():
            ImageDraw.Draw(mask).rectangle((left, top, left + w - 1, top + h - 1), fill=0)
        black = Image.new("RGB", size)

        def uncovered(image):
            return Image.composite(image, black, mask).tobytes()

        def unlike(a, b):
            """How many pixels of two images differ."""
            r, g, b_ = ImageChops.difference(a, b).split()
            return a.width * a.height - ImageChops.lighter(ImageChops.lighter(r, g), b_).histogram()[0]

        # Where the Linux window's client stands inside openbox's frame: where the picture
        # left of the question groups is the JPEG's.
        window = Image.open(LINUX_WINDOW).convert("RGB")
        strip = (0, 80, 144, 665)
        want = picture.crop(strip).tobytes()
        at = next(((dx, dy) for dy in range(window.height - size[1] + 1) for dx in range(window.width - size[0] + 1)
                   if window.crop((dx + strip[0], dy + strip[1], dx + strip[2], dy + strip[3])).tobytes() == want),
                  None)
        self.assertIsNotNone(at, "the Linux window's client is not found in docs/screenshot.png")
        linux = window.crop((at[0], at[1], at[0] + size[0], at[1] + size[1]))

        self.shown()
        _, (cx, cy, _, _) = wait_steady(self.x.rects, accept=lambda r: r is not None, what="the window's rectangles")

        def state():
            image = self.x.client_image((cx, cy) + tuple(size))
            strays = uncovered(image) != uncovered(linux)
            undrawn, backgrounds = [], []
            for name, (left, top, w, h) in CONTROLS.items():
                box = (left, top, left + w, top + h)
                if name != "Label2" and unlike(image.crop(box), picture.crop(box)) < w * h // 2:
                    undrawn.append(name)
                if name.startswith(("Label", "memo")):
                    colours = [max(part.crop(box).getcolors(w * h))[1] for part in (image, linux)]
                    if colours[0] != colours[1]:
                        backgrounds.append((name, *colours))
            return strays, undrawn, backgrounds
        # The first paint may still be on its way: the state awaited is the whole client drawn.
        wait_steady(state, accept=lambda found: found == (False, [], []), timeout=30,
                    what="the Linux window's pixels outside the controls, each control drawn, the texts' "
                         "backgrounds the Linux ones (any pixel astray, controls not drawn, backgrounds apart)")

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
        self.assertEqual(self.result_lines(window), design.result_line(4))
        # The mouse: «Проверить» again, a second line.
        self.click(window, CHECK_BUTTON)
        self.x.press("Tab")  # from «Проверить» the box is next
        self.x.press("ctrl+a", "ctrl+c")
        wait_for(lambda: self.x.clipboard().strip().splitlines() == [design.result_line(4)] * 2,
                 what=lambda: f"two result lines, not {self.x.clipboard()!r}")
        self.assertIsNone(proc.poll())

    def test_close_hides_and_a_close_request_ends_it_with_status_0(self):
        proc, window = self.shown()
        self.click(window, CLOSE_BUTTON)
        wait_for(lambda: not self.x.quiz_windows(), what="the window hidden")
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
        """For the user who runs it, and for all users: where each puts the program, its Start
        menu entry and its uninstall entry, as Windows has them."""
        users = self.x.drive_c("users")
        user = next(u for u in os.listdir(users) if u not in ("Public", "public"))
        start_menu = os.path.join("Microsoft", "Windows", "Start Menu", "Programs", "Интерфейсы.lnk")
        modes = {
            "CurrentUser": (os.path.join(users, user, "AppData", "Local", "Programs", "Interfaces Quiz"),
                            os.path.join(users, user, "AppData", "Roaming", start_menu), "HKCU"),
            "AllUsers": (self.x.drive_c("Program Files", "Interfaces Quiz"),
                         self.x.drive_c("ProgramData", start_menu), "HKLM"),
        }
        setup = os.path.join(OUT, "interfaces-quiz-setup.exe")
        unpacked = files_below(os.path.join(OUT, "interfaces-quiz"))
        for mode, (installed, shortcut, hive) in modes.items():
            with self.subTest(mode=mode):
                # No quiz is open, so the window found below is the one the entry starts.
                self.assertEqual(self.x.quiz_windows(visible_only=False), [])
                self.assertEqual(self.x.wine(setup, "/S", f"/{mode}").returncode, 0)
                wait_for(lambda: os.path.exists(shortcut), what=f"the Start menu entry ({mode})")
                self.assertEqual(files_below(installed), sorted(unpacked + ["uninstall.exe"]))
                key = rf"{hive}\Software\Microsoft\Windows\CurrentVersion\Uninstall\InterfacesQuiz"
                entry = self.x.wine("reg", "query", key, "/v", "UninstallString")
                self.assertEqual(entry.returncode, 0, f"the uninstall entry in {hive}")
                # What Windows' settings run to uninstall it: "C:\...\uninstall.exe" /MODE.
                found = re.search(r'REG_SZ\s+"([^"]+)"\s*(.*?)\s*$', entry.stdout.decode(errors="replace"), re.M)
                self.assertIsNotNone(found, "the uninstall command")
                uninstaller, arguments = found.group(1), found.group(2).split()

                # The entry starts the installed program.
                windows_shortcut = "C:\\" + os.path.relpath(shortcut, self.x.drive_c()).replace("/", "\\")
                starter = subprocess.Popen(["wine", "start", windows_shortcut], env=self.x.env(),
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                           start_new_session=True)
                self.x.procs.append(starter)
                window = self.x.quiz_window()
                wait_steady(lambda: self.x.client_geometry(window), lambda g: g == DESIGN_FRAME,
                            what="the installed quiz")
                self.x.wine("taskkill", "/im", "interfaces-quiz.exe")
                wait_for(lambda: not self.x.quiz_windows(visible_only=False), timeout=30,
                         what="the installed quiz to end")

                # The uninstall entry's command, silently. The uninstaller runs from a copy of
                # itself and ends before it is done: its work is done when the folder, the
                # Start menu entry and the uninstall entry have gone.
                self.x.wine(uninstaller, *arguments, "/S")
                wait_for(lambda: not os.path.exists(installed), timeout=60, what="the installed folder removed")
                wait_for(lambda: not os.path.exists(shortcut), what="the Start menu entry removed")
                wait_for(lambda: self.x.wine("reg", "query", key).returncode != 0, what="the uninstall entry removed")

    def uninstall_entries(self):
        """The uninstall entries of the machine's programs, as Windows' settings list them:
        {key: {value: data}}, read from reg's export (UTF-16), where the console would lose the
        Cyrillic."""
        exported = os.path.join(self.x.tmp, "uninstall.reg")
        done = self.x.wine("reg", "export", r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall",
                           self.x.windows_path(exported), "/y")
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
        with open(exported, encoding="utf-16") as f:
            text = f.read()
        entries = {}
        for key, body in re.findall(r"^\[[^\]]*\\Uninstall\\([^\]]+)\]\n(.*?)(?=^\[|\Z)", text, re.M | re.S):
            entries[key] = dict(re.findall(r'^"([^"]+)"="([^"]*)"', body, re.M))
        return entries

    def quiz_entries(self):
        return {key: values for key, values in self.uninstall_entries().items()
                if values.get("DisplayName") == "Интерфейсы"}

    def test_the_msi_installs_for_the_machine_replaces_an_older_one_and_uninstalls(self):
        """As school IT deploys it: msiexec /i ... /qn installs it in Program Files with its Start
        menu entry «Интерфейсы»; a newer version installed over an older leaves one copy; the
        entry starts the installed quiz; msiexec /x ... /qn removes every file and entry."""
        msi = os.path.join(OUT, "interfaces-quiz.msi")
        installed = self.x.drive_c("Program Files", "Interfaces Quiz")
        unpacked = files_below(os.path.join(OUT, "interfaces-quiz"))
        # A per-machine entry is All Users' on Windows; Wine's msiexec puts it in the user's.
        users = self.x.drive_c("users")
        user = next(u for u in os.listdir(users) if u not in ("Public", "public"))
        start_menu = os.path.join("Microsoft", "Windows", "Start Menu", "Programs", "Интерфейсы.lnk")
        shortcuts = [self.x.drive_c("ProgramData", start_menu), os.path.join(users, user, "AppData", "Roaming", start_menu)]

        def shortcut():
            found = [path for path in shortcuts if os.path.exists(path)]
            return found[0] if len(found) == 1 else None

        # An older release, made from the same folder as the build makes its own.
        older = os.path.join(self.x.tmp, "interfaces-quiz-0.9.0.msi")
        subprocess.run([os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                                     "windows-msi.sh"), os.path.join(OUT, "interfaces-quiz"), "0.9.0", older],
                       check=True, capture_output=True)
        for package, version in ((older, "0.9.0"), (msi, None)):
            with self.subTest(version=version or "this build's"):
                done = self.x.wine("msiexec", "/i", self.x.windows_path(package), "/qn", timeout=300)
                self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
                self.assertEqual(files_below(installed), unpacked)
                self.assertIsNotNone(shortcut(), "one Start menu entry «Интерфейсы»")
                entries = self.quiz_entries()
                self.assertEqual(len(entries), 1, f"one installed copy: {entries}")
                (entry,) = entries.values()
                if version:
                    self.assertEqual(entry.get("DisplayVersion"), version)
                else:
                    self.assertNotEqual(entry.get("DisplayVersion"), "0.9.0")
        self.assertEqual(self.x.quiz_windows(visible_only=False), [])
        windows_shortcut = "C:\\" + os.path.relpath(shortcut(), self.x.drive_c()).replace("/", "\\")
        starter = subprocess.Popen(["wine", "start", windows_shortcut], env=self.x.env(),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        self.x.procs.append(starter)
        window = self.x.quiz_window()
        wait_steady(lambda: self.x.client_geometry(window), lambda g: g == DESIGN_FRAME, what="the installed quiz")
        self.x.wine("taskkill", "/im", "interfaces-quiz.exe")
        wait_for(lambda: not self.x.quiz_windows(visible_only=False), timeout=30, what="the installed quiz to end")

        done = self.x.wine("msiexec", "/x", self.x.windows_path(msi), "/qn", timeout=300)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
        wait_for(lambda: not os.path.exists(installed), timeout=60,
                 what=lambda: f"the installed folder removed: left {files_below(installed)} in "
                              f"{[d for d, _, _ in os.walk(installed)]}")
        self.assertFalse(any(os.path.exists(path) for path in shortcuts), "the Start menu entry removed")
        self.assertEqual(self.quiz_entries(), {})

    def test_the_zip_unpacked_elsewhere_runs(self):
        """The zip holds the folder, file for file, and the quiz runs from wherever it is
        unpacked (here a folder on drive C:, as from a USB stick), with nothing but what the
        zip brings."""
        import zipfile
        files = files_below(os.path.join(OUT, "interfaces-quiz"), OUT)
        stick = self.x.drive_c("stick")
        with zipfile.ZipFile(os.path.join(OUT, "interfaces-quiz-windows-x64.zip")) as archive:
            self.assertEqual(sorted(n for n in archive.namelist() if not n.endswith("/")), files)
            for name in files:
                with open(os.path.join(OUT, name), "rb") as f:
                    self.assertEqual(archive.read(name), f.read(), name)
            archive.extractall(stick)
        proc, _ = self.shown(os.path.join(stick, "interfaces-quiz", "interfaces-quiz.exe"))
        self.assertIsNone(proc.poll())


@unittest.skipUnless(OUT, "needs OUTDIR from scripts/windows-build.sh")
class WhatTheLicencesAsk(unittest.TestCase):
    """Qt is LGPL 3: its DLLs come beside the program, where a user can replace them, and the
    source they were built from comes with them."""

    def test_the_program_loads_qt_from_the_dlls_beside_it(self):
        folder = os.path.join(OUT, "interfaces-quiz")
        dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", os.path.join(folder, "interfaces-quiz.exe")],
                              capture_output=True, text=True, check=True).stdout
        imported = {line.split(":", 1)[1].strip() for line in dump.splitlines() if "DLL Name:" in line}
        for dll in ("Qt6Core.dll", "Qt6Gui.dll", "Qt6Widgets.dll", "libjpeg-62.dll"):
            with self.subTest(dll=dll):
                self.assertIn(dll, imported)
                self.assertTrue(os.path.isfile(os.path.join(folder, dll)))

    def test_the_sources_of_the_libraries_are_whole(self):
        """Qt's and libjpeg-turbo's Debian source packages, each file their .dsc names there,
        with the size and checksum it names."""
        import hashlib
        sources = os.path.join(OUT, "sources")
        dscs = sorted(f for f in os.listdir(sources) if f.endswith(".dsc"))
        # Of the versions the DLLs were built from: the machine's own Qt and libjpeg-turbo,
        # whose source packages scripts/windows-build.sh takes.
        built = {name: subprocess.run(["dpkg-query", "-W", "-f=${source:Version}", package], capture_output=True,
                                      text=True, check=True).stdout.split(":")[-1]
                 for name, package in (("libjpeg-turbo", "libjpeg62-turbo-dev"), ("qt6-base", "qt6-base-dev"))}
        self.assertEqual(dscs, [f"{name}_{version}.dsc" for name, version in sorted(built.items())])
        for dsc in dscs:
            with self.subTest(dsc=dsc):
                with open(os.path.join(sources, dsc), encoding="utf-8") as f:
                    listed = re.search(r"^Checksums-Sha256:\n((?: .*\n)+)", f.read(), re.M)
                self.assertIsNotNone(listed, "the .dsc names its files")
                for sha256, size, name in (line.split() for line in listed.group(1).splitlines()):
                    path = os.path.join(sources, name)
                    with open(path, "rb") as f:
                        digest = hashlib.file_digest(f, "sha256").hexdigest()
                    self.assertEqual((os.path.getsize(path), digest), (int(size), sha256), name)


if __name__ == "__main__":
    from runner import main
    main()
