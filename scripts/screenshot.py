#!/usr/bin/python3
"""Takes the screenshot of the quiz window shown in the README and the AppStream metainfo.

    scripts/screenshot.py [BINARY] [OUTPUT]      (defaults: build/interfaces-quiz, docs/screenshot.png)

The program runs on a private Xvfb with openbox at 96 dpi; the picture is the window with its
frame, 723 by 756 pixels at its designed place.
"""
import os
import subprocess
import sys
import time

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path.insert(0, os.path.join(root, "tests", "desktop"))
from xsession import DESIGN_FRAME, XSession  # noqa: E402

binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "interfaces-quiz")
output = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "docs", "screenshot.png")

with XSession() as x:
    quiz = x.launch(binary)
    quiz.focus()
    time.sleep(0.5)
    left, top, width, height = quiz.frame_geometry()
    subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{left}+{top}", "+repage",
                    "-strip", output], env=x.env(), check=True)
    print(f"{output}: {width} x {height}" + ("" if (left, top, width, height) == DESIGN_FRAME else " (not at the designed place!)"))
