"""The picture of the window that the README and the AppStream metainfo show is the program as
this tree draws it: scripts/screenshot.py, run on the binary under test, makes docs/screenshot.png
again pixel for pixel. A change of look fails here until the picture is made anew."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

from PIL import Image, ImageChops

from sessions import main

BINARY = sys.argv.pop(1)
sys.argv.pop(1)
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
PICTURE = os.path.join(ROOT, "docs", "screenshot.png")
SCRIPT = os.path.join(ROOT, "scripts", "screenshot.py")
METAINFO = os.path.join(ROOT, "packaging", "app.metainfo.xml.in")
DRAWN_WITH = "Drawn-with"


class Screenshot(unittest.TestCase):
    def test_the_picture_is_what_the_script_makes_of_this_tree(self):
        with tempfile.TemporaryDirectory(prefix="quiz-screenshot-") as tmp:
            made_path = os.path.join(tmp, "screenshot.png")
            run = subprocess.run([sys.executable, SCRIPT, BINARY, made_path], capture_output=True, text=True,
                                 timeout=240)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            made = Image.open(made_path)
            made.load()
        kept = Image.open(PICTURE)
        self.assertIn(DRAWN_WITH, kept.text, "docs/screenshot.png was not made by scripts/screenshot.py")
        # The release is read from the picture: what drew it besides the program (Qt, FreeType,
        # Liberation Sans, openbox) draws differently on another release, e.g. the Debian 13
        # run of a picture made on Debian 12. There the comparison cannot tell the program's
        # look from theirs.
        if made.text[DRAWN_WITH] != kept.text[DRAWN_WITH]:
            self.skipTest(f"docs/screenshot.png was drawn with {kept.text[DRAWN_WITH]}; "
                          f"this machine has {made.text[DRAWN_WITH]}")
        # Nothing is allowed to differ. What could vary between runs (the pointer lighting up a
        # control, the focus ring and the active title bar drawn a moment after the window
        # shows, the frame watcher's late move) the script waits out or keeps away; the
        # rendering came out byte-identical in 6 runs on an idle machine and 3 with both cores
        # busy (stress-ng), on Debian 12.
        self.assertEqual(made.size, kept.size)
        difference = ImageChops.difference(made.convert("RGB"), kept.convert("RGB"))
        differing = sum(1 for pixel in difference.getdata() if pixel != (0, 0, 0))
        self.assertEqual(differing, 0,
                         f"{differing} pixels differ from docs/screenshot.png, within {difference.getbbox()} "
                         f"(left, top, right, bottom); if the look changed on purpose, make the picture anew: "
                         f"scripts/screenshot.py {BINARY}")

    def test_the_metainfo_gives_the_pictures_size(self):
        with open(METAINFO) as f:
            image = re.search(r"<image [^>]*>", f.read()).group(0)
        size = tuple(int(re.search(rf'{side}="(\d+)"', image).group(1)) for side in ("width", "height"))
        self.assertEqual(size, Image.open(PICTURE).size)


if __name__ == "__main__":
    main()
