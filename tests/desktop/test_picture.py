"""The background picture and the icon on a real 24-bit X server."""
import os
import re
import sys
import unittest

from PIL import Image as PilImage  # Debian's Pillow decodes with the same libjpeg-turbo

from xsession import XSession

BINARY = sys.argv.pop(1)
sys.argv.pop(1)
ASSET = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "background.jpg")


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

    def test_window_icon_is_32_by_32(self):
        icon = self.quiz.xprop("_NET_WM_ICON")
        self.assertEqual(re.findall(r"Icon \((\d+) x (\d+)\)", icon), [("32", "32")])


if __name__ == "__main__":
    unittest.main(verbosity=2)
