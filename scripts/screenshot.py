#!/usr/bin/python3
"""Makes the picture of the quiz window that the README and the AppStream metainfo show.

    scripts/screenshot.py [BINARY] [OUTPUT]      (defaults: build/interfaces-quiz, docs/screenshot.png)

The quiz runs on a private Xvfb with openbox at 96 dpi, every text in Liberation Sans (openbox's
title too); the picture is the window with its frame, 723 by 756 pixels at its designed place,
as it first shows: nothing chosen, the focus on «Закрыть», the window active.

It needs the test sessions' frame probe (the window manager counts as ready once it has framed
a window): QUIZ_FRAME_PROBE, or BINARY's build folder's tests/frame_probe, which a build
configured with -DBUILD_TESTING=ON has (./test.sh makes one in build/).

The picture carries, as a PNG text entry, what drew it besides the program: Qt, FreeType,
Liberation Sans and openbox. tests/desktop/test_screenshot.py compares its own rendering with
docs/screenshot.png where these are the same.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
DRAWN_WITH = "Drawn-with"  # the PNG text entry

FONTS_CONF = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>{fonts}</dir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
  <cachedir>{cache}</cachedir>
</fontconfig>
"""


def liberation_sans():
    """The Liberation Sans file fontconfig gives, and its version."""
    out = subprocess.run(["fc-match", "-f", "%{file}\n%{fontversion}", "Liberation Sans:regular"],
                         capture_output=True, text=True, check=True).stdout.split("\n")
    if len(out) != 2 or "LiberationSans" not in os.path.basename(out[0]):
        sys.exit("Liberation Sans is not installed (Debian: fonts-liberation)")
    return out[0], int(out[1]) / 65536


def library(binary, name):
    """The file name of a library as the binary loads it here, with its full version."""
    out = subprocess.run(["ldd", binary], capture_output=True, text=True, check=True).stdout
    found = re.search(rf"^\s*{re.escape(name)}\S* => (\S+)", out, re.M)
    return os.path.basename(os.path.realpath(found.group(1))) if found else f"no {name}"


def drawn_with(binary, font_version):
    openbox = subprocess.run(["openbox", "--version"], capture_output=True, text=True).stdout.split("\n")[0]
    return (f"{library(binary, 'libQt6Gui.so')}, {library(binary, 'libfreetype.so')}, "
            f"Liberation Sans {font_version:.3f}, {openbox}")


def render(binary, output):
    """Starts the quiz, waits until its window shows as it first does and stays so, and saves
    the frame's rectangle as a PNG. Returns what drew it."""
    binary = os.path.abspath(binary)
    probe = os.environ.get("QUIZ_FRAME_PROBE") or os.path.join(os.path.dirname(binary), "tests", "frame_probe")
    if not os.access(probe, os.X_OK):
        sys.exit(f"no frame probe at {probe}: build with -DBUILD_TESTING=ON, or set QUIZ_FRAME_PROBE")
    font, font_version = liberation_sans()
    fonts = tempfile.mkdtemp(prefix="quiz-screenshot-")
    conf = os.path.join(fonts, "fonts.conf")
    with open(conf, "w") as f:
        f.write(FONTS_CONF.format(fonts=os.path.dirname(font), cache=os.path.join(fonts, "cache")))
    # Nothing of the session this runs in reaches the picture: no desktop's theme (Qt takes
    # GNOME's or KDE's from XDG_CURRENT_DESKTOP), no other fonts than Liberation, whose metric
    # aliases and sans-serif rules still apply.
    os.environ.clear()
    os.environ.update(PATH="/usr/bin:/bin", QUIZ_FRAME_PROBE=probe, FONTCONFIG_FILE=conf)
    sys.path.insert(0, os.path.join(ROOT, "tests", "desktop"))
    from sessions import DESIGN_FRAME, XSession, wait_for
    from PIL import Image, PngImagePlugin

    try:
        with XSession(dpi=96) as x:
            # The pointer away from the window, which would light up whatever it stands on.
            x.xdotool("mousemove", "0", "0")
            quiz = x.launch(binary)
            quiz.focus()
            wait_for(lambda: quiz.frame_geometry() == DESIGN_FRAME, timeout=30,
                     what=lambda: f"the frame at {DESIGN_FRAME}: {quiz.placement()}")
            left, top, width, height = DESIGN_FRAME

            # The focus ring and the active title bar are drawn once the window has become
            # active: the picture is taken when it has not changed for a second.
            def settled():
                nonlocal last, since
                shot = x.screenshot().crop(left, top, width, height).raw
                if shot != last:
                    last, since = shot, time.monotonic()
                return time.monotonic() - since >= 1.0 and shot
            last, since = None, 0.0
            raw = wait_for(settled, timeout=30, interval=0.1, what="the window to stop changing")
    finally:
        shutil.rmtree(fonts, ignore_errors=True)
    made_with = drawn_with(binary, font_version)
    info = PngImagePlugin.PngInfo()
    info.add_text(DRAWN_WITH, made_with)
    Image.frombytes("RGB", (width, height), raw).save(output, pnginfo=info, optimize=True)
    return made_with


if __name__ == "__main__":
    binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "interfaces-quiz")
    output = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "docs", "screenshot.png")
    made_with = render(binary, output)
    print(f"{output}: drawn with {made_with}")
