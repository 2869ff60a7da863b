"""The quiz on the desktops and screens students' computers have, each a real server.

Run inside `dbus-run-session`: the controls' places on screen and the result box's text are
read through AT-SPI with pyatspi, as a screen reader reads them; frames with xwininfo and
xprop; colours from screenshots.
"""
import contextlib
import os
import re
import signal
import subprocess
import sys
import unittest
import warnings

import pyatspi

from accessible import application
from sessions import DESIGN_FRAME, MutterSession, OnXwaylandDesktop, WestonSession, XSession, main, wait_for, \
    wait_steady
import design  # noqa: E402 (found through sessions)

warnings.filterwarnings("ignore", category=DeprecationWarning)

BINARY = sys.argv.pop(1)
sys.argv.pop(1)
LINE = design.result_line(0)
# Qt 6.11's AT-SPI bridge, asked by at-spi2-core 2.62's registry for a method it does not
# have, says so on stderr: a line of the libraries', not of the program.
ATSPI_MISMATCH = re.compile(r'^qt\.accessibility\.atspi: AtSpiAdaptor::\w+ does not implement '
                            r'"GetApplicationBusAddress" "[^"]*"\n', re.M)


def program_output(output):
    """What the program wrote, without the libraries' known line."""
    return ATSPI_MISMATCH.sub("", output)
LABELS = {  # the parts of the static texts' rectangles that show (the subtitle covers the
    # title's last two rows)
    "ИНТЕРФЕСЫ": (264, 16, 190, 32),
    'Тест по дициплине "Информатика"': (144, 48, 424, 29),
    "Разработчик Тарлин Н.": (8, 8, 119, 13),
}
NO_LIBERATION = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>{cache}</cachedir>
</fontconfig>
"""


def find(app, role, name):
    def walk(node):
        for child in node:
            if child is None:
                continue
            if child.getRole() == role and child.name == name:
                return child
            found = walk(child)
            if found:
                return found
        return None
    found = walk(app)
    assert found, f"no {role} named {name!r}"
    return found


def extents(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (e.x, e.y, e.width, e.height)


def press(node):
    action = node.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    action.doAction(names.index("press"))


def memo_text(app):
    return find(app, pyatspi.ROLE_TEXT, "Результаты проверки").queryText().getText(0, -1)


def luminance(rgb):
    def channel(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)))
    return (lb + 0.05) / (la + 0.05)


def text_contrast(image):
    """The contrast of a static text: its background (the commonest colour) against the
    pixel of its text that differs from it most."""
    pixels = [image.pixel(x, y) for y in range(image.height) for x in range(image.width)]
    background = max(set(pixels), key=pixels.count)
    return background, max(contrast(background, p) for p in pixels)


def light_box(image, below=40):
    """The bounding box (left, top, right, bottom) of the light pixels below weston's panel."""
    mask = image.crop((0, below, image.width, image.height)).convert("L").point(lambda v: 255 if v > 200 else 0)
    box = mask.getbbox()
    return box and (box[0], box[1] + below, box[2], box[3] + below)


def inside(rect, area):
    x, y, w, h = rect
    ax, ay, aw, ah = area
    return ax <= x and ay <= y and x + w <= ax + aw and y + h <= ay + ah


# What a student must reach: in view wherever the window stands.
CONTROLS = ((pyatspi.ROLE_PUSH_BUTTON, "Закрыть"), (pyatspi.ROLE_PUSH_BUTTON, "Проверить"),
            (pyatspi.ROLE_TEXT, "Результаты проверки"))


def in_view(app, area):
    """Whether every control of CONTROLS lies inside `area`."""
    return all(inside(extents(find(app, role, name)), area) for role, name in CONTROLS)


def scroll_bars_showing(app):
    def walk(node):
        count = 0
        for child in node:
            if child is None:
                continue
            if child.getRole() == pyatspi.ROLE_SCROLL_BAR and child.getState().contains(pyatspi.STATE_SHOWING):
                count += 1
            count += walk(child)
        return count
    return walk(app)


class AccessibleQuiz:
    def launch(self, x, **env):
        quiz = x.launch(BINARY, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **env)
        self.addCleanup(lambda: quiz.alive() and (quiz.proc.kill(), quiz.wait()))
        app = application(quiz.proc.pid)
        return quiz, app


class OnXWithOpenbox(AccessibleQuiz, unittest.TestCase):
    """Xvfb with openbox, where the program's window manager rules and screens are varied."""

    def test_small_screens_keep_the_frame_inside_and_every_control_reachable(self):
        for size in ((1366, 768), (1024, 768)):
            with self.subTest(screen=size), XSession(size=size) as x:
                quiz, app = self.launch(x)
                # Moved up as far as needed, the designed size kept: it fits in height.
                frame = (274, size[1] - 756, 723, 756)
                wait_steady(lambda: (quiz.frame_geometry(), in_view(app, (0, 0, *size))),
                            lambda state: state == (frame, True),
                            what=f"the frame at {frame} and every control on the screen (frame, on the screen)")
                bx, by, bw, bh = extents(find(app, pyatspi.ROLE_PUSH_BUTTON, "Проверить"))
                x.xdotool("mousemove", str(bx + bw // 2), str(by + bh // 2), "click", "1")
                wait_for(lambda: memo_text(app) == LINE + "\n", what="the line after a click")

    def test_a_screen_smaller_than_the_window_shrinks_it_to_the_screen(self):
        with XSession(size=(800, 600)) as x:
            quiz, app = self.launch(x)
            frame = (77, 0, 723, 600)
            wait_steady(quiz.frame_geometry, lambda found: found == frame, what=f"the frame at {frame}")

    def test_96_dpi_without_the_designed_font_does_not_scale(self):
        with XSession() as x:
            conf = f"{x.tmp}/fonts.conf"
            with open(conf, "w") as f:
                f.write(NO_LIBERATION.format(cache=f"{x.tmp}/fontconfig"))
            quiz, app = self.launch(x, FONTCONFIG_FILE=conf)
            close = find(app, pyatspi.ROLE_PUSH_BUTTON, "Закрыть")
            check = find(app, pyatspi.ROLE_PUSH_BUTTON, "Проверить")

            def unscaled(state):
                (cx, cy, _, _), close_at, check_at = state
                return close_at == (cx + 600, cy + 8, 107, 41) and check_at == (cx + 304, cy + 672, 105, 41)
            (cx, cy, cw, ch), _, _ = wait_steady(lambda: (quiz.client_geometry(), extents(close), extents(check)),
                                                 unscaled, what="the buttons at their designed places and sizes")

            # No scroll bars: right of the picture the strip is the window's own colour alone.
            def strip_colours():
                strip = x.screenshot().crop(cx + 714, cy, cw - 714, ch)
                return len(set(strip.pixel(i, j) for j in range(strip.height) for i in range(strip.width)))
            wait_steady(strip_colours, lambda colours: colours == 1, what="one colour right of the picture")

    def test_every_static_text_is_readable(self):
        themes = {
            "light": {},
            "dark GTK 3 theme": {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"},
        }
        for theme, env in themes.items():
            with self.subTest(theme=theme), XSession() as x:
                quiz, app = self.launch(x, **env)

                def contrasts():
                    """Each static text's background and contrast, as the screen shows them."""
                    cx, cy, _, _ = quiz.client_geometry()
                    shot = x.screenshot()
                    return {text: text_contrast(shot.crop(cx + lx, cy + ly, lw, lh))
                            for text, (lx, ly, lw, lh) in LABELS.items()}

                # The theme did reach the program: fields are dark there, white here.
                dark = theme != "light"

                def readable(found):
                    field, _ = found["Разработчик Тарлин Н."]
                    return all(ratio >= 4.5 for _, ratio in found.values()) and \
                        found["ИНТЕРФЕСЫ"][0] == (255, 255, 255) and (luminance(field) < 0.2) == dark
                wait_steady(contrasts, readable, what=f"every static text at a contrast of 4.5 or more, "
                                                      f"{'dark' if dark else 'white'} fields, on {theme}")


class OnOtherWindowManagers(AccessibleQuiz, unittest.TestCase):
    """The window managers of GNOME Flashback, MATE, KDE Plasma on X11, Xfce, IceWM and Fluxbox:
    title bars from 20 to 42 pixels. The frame stands at its designed place, and the client
    holds every control: where 756 would leave it shorter than 721 the window is taller."""

    def test_frame_at_its_place_and_every_control_in_view(self):
        for name in ("metacity", "marco", "kwin_x11", "xfwm4", "icewm", "fluxbox"):
            with self.subTest(window_manager=name), XSession(window_manager=name, size=(1600, 1200)) as x:
                # The frame watcher says what it saw and asked, for a failure to show.
                quiz, app = self.launch(x, QT_LOGGING_RULES="quiz.frame.debug=true")
                try:
                    wait_steady(lambda: (quiz.placement(), quiz.placed_holding_the_controls(),
                                         scroll_bars_showing(app), in_view(app, quiz.client_geometry())),
                                lambda state: state[1:] == (True, 0, True),
                                what=f"the frame at 274,127 holding the controls, no scroll bars and every control "
                                     f"in view on {name} (placement, placed, scroll bars, in view)")
                except AssertionError as failure:
                    with open(quiz.log_path, errors="replace") as log:
                        raise AssertionError(f"{failure}\nthe program's frame log:\n{log.read()[-6000:]}") from None


class WithLargeText(AccessibleQuiz, unittest.TestCase):
    """GNOME's "Large Text" (Xft.dpi 120) and 144 dpi on screens with room: the controls grow
    with the text and the window with them, so that all are in view at start."""

    def test_every_control_in_view_without_scroll_bars(self):
        for dpi, size in ((120, (1920, 1080)), (144, (2560, 1440))):
            with self.subTest(dpi=dpi), XSession(dpi=dpi, size=size) as x:
                quiz, app = self.launch(x)
                wait_steady(lambda: (quiz.frame_geometry(), scroll_bars_showing(app),
                                     in_view(app, quiz.client_geometry())),
                            lambda state: state[0][:2] == DESIGN_FRAME[:2] and state[1:] == (0, True),
                            what="the frame at 274,127, no scroll bars and every control in view "
                                 "(frame, scroll bars, in view)")

    def test_without_a_window_manager_the_window_stands_where_the_rule_puts_it(self):
        # No frame: the window's rectangle is its client's. At 120 dpi the controls need a
        # client of 878 by 887, which a 1024x768 screen cuts to its height, moved up and left.
        for dpi, size, window in ((96, (1280, 1024), DESIGN_FRAME),
                                  (120, (1024, 768), (146, 0, 878, 768)),
                                  (96, (800, 600), (77, 0, 723, 600))):
            with self.subTest(dpi=dpi, screen=size), XSession(window_manager=False, dpi=dpi, size=size) as x:
                quiz, app = self.launch(x)
                wait_steady(quiz.client_geometry, lambda found: found == window, what=f"the window at {window}")

    def test_a_laptop_screen_with_a_panel_keeps_the_frame_in_the_work_area(self):
        # IceWM's taskbar along the bottom of a 1366x768 screen.
        with XSession(window_manager="icewm", size=(1366, 768)) as x:
            def work_area():
                values = [int(v) for v in re.findall(r"\d+", x.xprop_root("_NET_WORKAREA").split("=")[-1])[:4]]
                return values if len(values) == 4 and values[3] < 768 else None
            # As at a desktop session's start: the taskbar is up before programs are started.
            work = wait_steady(work_area, what="icewm's taskbar to take its place")
            quiz, app = self.launch(x)
            wait_steady(quiz.frame_geometry, lambda frame: inside(frame, tuple(work)),
                        what=f"the frame inside the work area {work}")
            # Too low for the whole quiz: it scrolls, and Tab brings «Проверить» into view.
            check = find(app, pyatspi.ROLE_PUSH_BUTTON, "Проверить")
            quiz.focus()
            quiz.key(*["Tab"] * 6)
            wait_steady(lambda: (extents(check), quiz.client_geometry()), lambda state: inside(*state),
                        what="«Проверить» scrolled into view (its place, the client area)")


class OnGnome(OnXwaylandDesktop, unittest.TestCase):
    """GNOME's compositor with Xwayland: an X display and a Wayland socket both."""

    session = MutterSession
    binary = BINARY


@contextlib.contextmanager
def quiz_on(weston, **env):
    """The quiz started on weston, its output kept; killed at the end where it is still there."""
    quiz = subprocess.Popen([BINARY], env=weston.quiz_env(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **env),
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    try:
        yield quiz
    finally:
        if quiz.poll() is None:
            quiz.kill()
            quiz.wait()


def end_quietly(test, quiz, number):
    """Ends the quiz by a quit signal: status 0, and nothing said."""
    quiz.send_signal(number)
    test.assertEqual(quiz.wait(10), 0)
    test.assertEqual(program_output(quiz.stdout.read().decode()), "")


class OnWaylandAlone(unittest.TestCase):
    """weston with no X server: the program runs on Wayland itself."""

    def test_starts_checks_hides_and_ends(self):
        for how in ("SIGTERM", "SIGINT", "SIGHUP"):
            with self.subTest(ended_by=how), WestonSession() as w, quiz_on(w) as quiz:
                app = application(quiz.pid)
                window = app[0]
                self.assertEqual(window.name, "Тест")
                if how == "SIGTERM":
                    # The program draws its own frame here; with it the window keeps its
                    # designed outer size. The window is the only light thing on weston's
                    # darker backdrop below its panel.
                    # The first frame may still be Qt's before the decoration is known:
                    # wait for the size to hold on two screenshots in a row.
                    def size():
                        box = light_box(w.screenshot())
                        return box and (box[2] - box[0], box[3] - box[1])
                    sizes = []
                    wait_for(lambda: sizes.append(size()) or (len(sizes) > 1 and sizes[-1] == sizes[-2]
                                                              and sizes[-1] is not None),
                             interval=0.2, what="the window's size to settle")
                    self.assertEqual(sizes[-1], (723, 756))
                press(find(app, pyatspi.ROLE_PUSH_BUTTON, "Проверить"))
                wait_for(lambda: memo_text(app) == LINE + "\n", what="the result line")
                press(find(app, pyatspi.ROLE_PUSH_BUTTON, "Закрыть"))
                wait_for(lambda: not window.getState().contains(pyatspi.STATE_VISIBLE)
                         or not window.getState().contains(pyatspi.STATE_SHOWING),
                         what="the window to hide")
                self.assertIsNone(quiz.poll())
                end_quietly(self, quiz, getattr(signal, how))


class StoppedXServerBesideWayland(unittest.TestCase):
    """An X server that accepts and never answers (a stopped Xvfb) beside a working weston: the
    quiz gives up on X within its bound and shows on Wayland, whether it chooses itself or is
    handed Qt's list form."""

    def test_shows_on_wayland(self):
        with XSession(window_manager=False) as x, WestonSession() as w:
            xvfb = x.procs[0]
            os.kill(xvfb.pid, signal.SIGSTOP)
            try:
                for asked in (None, "xcb;wayland"):
                    with self.subTest(QT_QPA_PLATFORM=asked), quiz_on(w, DISPLAY=x.display,
                                                                      QT_QPA_PLATFORM=asked) as quiz:
                        window = application(quiz.pid, timeout=40)[0]
                        self.assertEqual(window.name, "Тест")
                        wait_for(lambda: window.getState().contains(pyatspi.STATE_SHOWING),
                                 what="the window to show")
                        # On weston's screen: the only light thing on its darker backdrop.
                        wait_for(lambda: light_box(w.screenshot()), interval=0.2, timeout=20,
                                 what="the window on weston's screen")
                        end_quietly(self, quiz, signal.SIGTERM)
            finally:
                os.kill(xvfb.pid, signal.SIGCONT)


if __name__ == "__main__":
    main()
