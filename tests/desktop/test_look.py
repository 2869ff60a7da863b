"""Where the window and its controls stand on a real desktop, and how the keyboard drives it."""
import sys
import unittest

from sessions import DESIGN_FRAME, SessionTestCase, XSession, main, wait_for, wait_steady
import design  # noqa: E402 (found through sessions)

BINARY = sys.argv.pop(1)
sys.argv.pop(1)
WHITE = (255, 255, 255)


def dark_pixels(image):
    return sum(1 for i in range(0, len(image.raw), 3) if sum(image.raw[i:i + 3]) < 300)


class WithWindowManager(SessionTestCase):
    binary = BINARY

    def start(self):
        quiz = super().start()
        quiz.focus()
        return quiz

    def client_shot(self, quiz):
        x, y, w, h = quiz.client_geometry()
        return self.x.screenshot().crop(x, y, w, h)

    def test_frame_stands_at_its_designed_place_and_size(self):
        quiz = self.start()
        self.assertEqual(quiz.frame_geometry(), DESIGN_FRAME)

    def test_controls_stand_where_the_design_puts_them(self):
        quiz = self.start()
        shot = self.client_shot(quiz)
        background = shot.pixel(717, 300)  # right of the controls' extent: the window's own colour
        samples = {
            "inside the title's rectangle": ((265, 17), WHITE),
            "above the title's last letter, still its rectangle": ((453, 17), WHITE),
            "inside the subtitle's rectangle": ((145, 49), WHITE),
            "inside the credit line's rectangle": ((9, 9), WHITE),
            "inside a group, left of its buttons": ((154, 150), background),
            "inside the last group": ((566, 660), background),
            "inside the result box": ((600, 700), WHITE),
        }
        for what, ((x, y), colour) in samples.items():
            with self.subTest(what):
                self.assertEqual(shot.pixel(x, y), colour)
        # The controls' extent ends at the client's designed 713 by 721: beyond it only the
        # window's background.
        width, height = design.CLIENT
        self.assertGreater(shot.width, width)
        self.assertGreater(shot.height, height)
        self.assertEqual({shot.pixel(x, y) for x in range(width, shot.width) for y in range(0, shot.height, 7)},
                         {background})
        self.assertEqual({shot.pixel(x, y) for x in range(0, width, 7) for y in range(height + 1, shot.height)},
                         {background})

    def test_focus_on_the_close_button_shows_from_the_start(self):
        # Before any key: «Закрыть» against itself once the focus has moved on, at least 3 to 1
        # somewhere (its focus ring), so that a student sees what Enter would press.
        quiz = self.start()
        at_start = self.client_shot(quiz).crop(*design.CONTROLS["Button2"])
        quiz.key("Tab")
        wait_for(lambda: self.client_shot(quiz).crop(*design.CONTROLS["Button2"]).raw != at_start.raw,
                 what="«Закрыть» to lose its focus ring")
        moved_on = self.client_shot(quiz).crop(*design.CONTROLS["Button2"])

        def luminance(rgb):
            c = [v / 255 for v in rgb]
            c = [v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4 for v in c]
            return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]
        ratios = [(max(a, b) + 0.05) / (min(a, b) + 0.05)
                  for a, b in ((luminance(at_start.pixel(x, y)), luminance(moved_on.pixel(x, y)))
                               for y in range(41) for x in range(107))]
        self.assertGreaterEqual(max(ratios), 3.0)

    def test_enter_on_the_first_focus_hides(self):
        for key in ("Return", "space"):
            with self.subTest(key):
                quiz = self.start()
                quiz.key(key)
                wait_for(lambda: not quiz.mapped(), what="the window to hide")
                self.assertTrue(quiz.alive())

    def test_tab_cycle_right_after_start(self):
        # Eight stops: "Закрыть", the five questions, "Проверить", the result box; the eighth
        # Tab is back on "Закрыть".
        for keys in (["Tab"] * 8, ["shift+Tab"] * 8):
            with self.subTest(keys=keys):
                quiz = self.start()
                quiz.key(*keys, "Return")
                wait_for(lambda: not quiz.mapped(), what="the window to hide")

    def test_sixth_tab_reaches_the_check_button(self):
        quiz = self.start()
        memo = (416 + 4, 672 + 4, 289 - 8, 41 - 8)
        before = dark_pixels(self.client_shot(quiz).crop(*memo))
        quiz.key(*["Tab"] * 6, "Return")
        wait_for(lambda: dark_pixels(self.client_shot(quiz).crop(*memo)) > before + 50,
                 what="a line in the result box")
        self.assertTrue(quiz.mapped())

    def test_resizing_moves_nothing_and_small_windows_scroll(self):
        quiz = self.start()
        full = self.client_shot(quiz)
        self.x.xdotool("windowsize", "--sync", quiz.window, "500", "400")
        # Wait until the window has repainted at its new size: the scroll bar is drawn.
        small = wait_for(lambda: (lambda shot: shot if (shot.width, shot.height) == (500, 400) and
                                  shot.crop(500 - 8, 0, 8, 380).raw != full.crop(500 - 8, 0, 8, 380).raw
                                  else None)(self.client_shot(quiz)), what="the resized window")
        self.assertEqual((small.width, small.height), (500, 400))
        # Scroll bars take a strip at the right and the bottom; everything else stands still.
        strip = 30
        self.assertTrue(small.crop(0, 0, 500 - strip, 400 - strip).raw == full.crop(0, 0, 500 - strip, 400 - strip).raw,
                        "the controls moved")
        self.assertTrue(small.crop(500 - 8, 0, 8, 380).raw != full.crop(500 - 8, 0, 8, 380).raw, "no vertical scroll bar")
        self.assertTrue(small.crop(0, 400 - 8, 480, 8).raw != full.crop(0, 400 - 8, 480, 8).raw, "no horizontal scroll bar")

        self.x.xdotool("windowsize", "--sync", quiz.window, "1000", "900")
        background = full.pixel(717, 300)

        def beyond(shot):
            """The colours right of and below the picture."""
            return {shot.pixel(x, y) for x in range(design.CLIENT[0], 1000, 11) for y in range(0, 900, 13)}
        # Repainted at its new size, the scroll bars gone: the window's colour all around the
        # picture, and it stays so (the repaint may come in parts on a busy machine).
        shots = []

        def shot():
            shots[:] = [self.client_shot(quiz)]
            return shots[0].width, shots[0].height, shots[0].raw
        wait_steady(shot, accept=lambda taken: taken[:2] == (1000, 900) and beyond(shots[0]) == {background},
                    hold=0.5, what=lambda: f"the enlarged window, its colours: {beyond(shots[0])}")
        large = shots[0]
        self.assertTrue(large.crop(0, 0, *design.CLIENT).raw == full.crop(0, 0, *design.CLIENT).raw, "the controls moved")


class WithoutWindowManager(unittest.TestCase):
    def test_outer_size_is_the_client_size(self):
        with XSession(window_manager=False) as x:
            quiz = x.launch(BINARY)
            self.assertEqual(quiz.client_geometry(), DESIGN_FRAME)


class At120Dpi(unittest.TestCase):
    def test_layout_scales_with_the_text_height_and_the_window_holds_it(self):
        with XSession(dpi=120) as x:
            quiz = x.launch(BINARY)
            # The scaled controls end at 878 by 887: the window grows to hold them, moved up
            # as far as the 1280x1024 screen needs.
            wait_for(lambda: quiz.client_geometry()[2:] == (878, 887),
                     what=lambda: f"a client of 878 by 887; it is {quiz.client_geometry()}")
            cx, cy, w, h = quiz.client_geometry()
            fx, fy, fw, fh = quiz.frame_geometry()
            self.assertEqual(fx, 274)
            self.assertEqual(fy + fh, 1024)
            shot = x.screenshot().crop(cx, cy, w, h)
            # The title now starts at 325, 20 and reaches past 540; at 96 dpi it ends at 454.
            self.assertEqual(shot.pixel(326, 21), WHITE)
            self.assertEqual(shot.pixel(540, 24), WHITE)
            self.assertNotEqual(shot.pixel(265, 17), WHITE)


if __name__ == "__main__":
    main()
