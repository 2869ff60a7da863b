#!/usr/bin/python3
"""Draws the quiz's 32 by 32 icon in 16 colours: a green circuit board with a processor,
expansion slots and a question mark. Writes it twice, the same pixels: as PNG for the
desktop's menus, and as XPM, which the program builds into itself and Qt reads without
asking its image plugins.

    /usr/bin/python3 assets/make_icon.py [assets/icon.png]

Also writes the same pixels enlarged to 64, 128 and 256 (icon-64.png ...) for the desktop's
larger icon sizes.
"""
import os
import sys

from PIL import Image, ImageDraw

PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]  # the sixteen colours of the classic system palette


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "icon.png"
    img = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle([1, 3, 30, 28], fill=(0, 128, 0), outline=(0, 0, 0))
    for x in (4, 8, 12):  # expansion slots
        d.rectangle([x, 7, x + 2, 25], fill=(255, 255, 255), outline=(0, 0, 0))
    d.rectangle([17, 7, 27, 17], fill=(128, 128, 128), outline=(0, 0, 0))  # processor
    d.rectangle([19, 9, 25, 15], fill=(192, 192, 192))
    for y in (21, 24):  # bus lines
        d.line([(16, y), (28, y)], fill=(255, 255, 0))
    d.text((20, 7), "?", fill=(0, 0, 128))
    # Quantise to the sixteen colours, keeping full transparency outside the board.
    pal = Image.new("P", (1, 1))
    pal.putpalette([c for rgb in PALETTE for c in rgb])
    mask = img.getchannel("A").point(lambda a: 255 if a >= 128 else 0)
    rgb = Image.new("RGB", img.size, (255, 0, 255))
    rgb.paste(img, mask=mask)
    indexed = rgb.quantize(palette=pal, dither=Image.Dither.NONE)
    transparent = PALETTE.index((255, 0, 255))
    indexed.paste(transparent, mask=mask.point(lambda a: 255 - a))
    indexed.save(out, transparency=transparent, optimize=False)
    xpm = os.path.splitext(out)[0] + ".xpm"
    write_xpm(indexed, transparent, xpm)
    print(f"{out}, {xpm}: 32 x 32, {len(PALETTE)} colours")
    for path in write_enlargements(out):
        print(path)


def write_enlargements(path):
    """The icon at 64, 128 and 256 pixels beside it (icon-64.png ...): every pixel a square of
    2, 4 or 8, no smoothing, the same colours and transparency."""
    small = Image.open(path)
    stem = os.path.splitext(path)[0]
    written = []
    for size in (64, 128, 256):
        big = small.resize((size, size), Image.Resampling.NEAREST)
        out = f"{stem}-{size}.png"
        big.save(out, transparency=small.info.get("transparency"), optimize=False)
        written.append(out)
    return written


def write_xpm(indexed, transparent, path):
    chars = "0123456789abcdef"
    width, height = indexed.size
    lines = [f"{width} {height} {len(PALETTE)} 1"]
    for i, (r, g, b) in enumerate(PALETTE):
        lines.append(f"{chars[i]} c " + ("None" if i == transparent else f"#{r:02X}{g:02X}{b:02X}"))
    pixels = list(indexed.getdata())
    lines += ["".join(chars[p] for p in pixels[y * width:(y + 1) * width]) for y in range(height)]
    with open(path, "w") as f:
        f.write("/* XPM */\n// Made by make_icon.py from the same pixels as icon.png.\n")
        f.write("static const char *const icon_xpm[] = {\n")
        f.write(",\n".join(f'    "{line}"' for line in lines))
        f.write("};\n")


if __name__ == "__main__":
    main()
