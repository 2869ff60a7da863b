"""The background picture and the icon on a real 24-bit X server."""
import os
import re
import sys
import unittest

from PIL import Image as PilImage  # Debian's Pillow decodes with the same libjpeg-turbo

from sessions import XSession, main

BINARY = sys.argv.pop(1)
sys.argv.pop(1)
ASSET = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "background.jpg")
ICON = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "icon.png")


class Picture(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.x = XSession(depth=24).__enter__()
        cls.addClassCleanup(cls.x.close)
        cls.quiz = cls.x.launch(BINARY)

    def test_uncovered_picture_is_the_jpegs_own_pixels(self):
        reference = PilImage.open(ASSET)
        reference.draft(None, None)  # full size, no reduced-size decoding
        reference = reference.convert("RGB")
        self.assertEqual(reference.size, (1213, 722))
        cx, cy, w, h = self.quiz.client_geometry()
        shot = self.x.screenshot()
        # Left of the groups and below the credit line, and right of them below "Закрыть":
        # nothing covers the picture there.
        for left, top, right, bottom in ((0, 80, 144, 665), (575, 55, 713, 665)):
            with self.subTest(region=(left, top, right, bottom)):
                mismatches = [(x, y) for y in range(top, bottom) for x in range(left, right)
                              if shot.pixel(cx + x, cy + y) != reference.getpixel((x, y))]
                self.assertEqual(mismatches[:5], [], f"{len(mismatches)} pixels differ")

    def test_window_icon_is_the_shipped_icon(self):
        # The program builds in the XPM twin of the PNG the desktop's menus show: the window
        # must carry the same 32 by 32 pixels.
        out = self.quiz.session.run("xprop", "-id", self.quiz.window, "-notype", "-f", "_NET_WM_ICON", "32c",
                                    "_NET_WM_ICON")
        values = [int(v) for v in re.findall(r"\d+", out.split("=", 1)[1])]
        self.assertEqual(values[:2], [32, 32])
        shipped = PilImage.open(ICON).convert("RGBA")
        expected = [(a << 24 | r << 16 | g << 8 | b) if a else 0 for r, g, b, a in shipped.getdata()]
        carried = [v if v >> 24 else 0 for v in values[2:2 + 32 * 32]]
        self.assertEqual(carried, expected)


if __name__ == "__main__":
    main()
