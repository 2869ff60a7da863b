#!/usr/bin/python3
"""Draws the quiz's 32 by 32 icon in 16 colours: a green circuit board with a processor,
expansion slots and a question mark.

    /usr/bin/python3 assets/make_icon.py [assets/icon.png]
"""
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
    print(f"{out}: 32 x 32, {len(PALETTE)} colours")


if __name__ == "__main__":
    main()
