#!/usr/bin/python3
"""Draws the quiz's background picture: a pale, low-contrast grey main board seen at an angle.

1213 by 722 pixels: processor socket in the middle, capacitors above it, expansion-card
slots on the left, lightest at the top left. Written as a baseline JPEG (YCbCr, chrominance
2 by 2, JFIF 1.01 at 96 dpi with a short Exif block) whose quality is chosen so the file
comes out near 81 KB. Deterministic: the same Pillow gives the same bytes.

    /usr/bin/python3 assets/make_background.py [assets/background.jpg]
"""
import io
import random
import sys

from PIL import Image, ImageDraw, ImageFilter

W, H = 1213, 722
TARGET_BYTES = 81280


def board():
    """The board drawn flat, larger than the picture, before it is tilted."""
    bw, bh = 1500, 1000
    rnd = random.Random(1987)
    img = Image.new("L", (bw, bh), 150)  # the board's own grey
    d = ImageDraw.Draw(img)
    # Printed traces: fine lines all over the board.
    for _ in range(900):
        x, y = rnd.randrange(bw), rnd.randrange(bh)
        length = rnd.randrange(20, 220)
        if rnd.random() < 0.5:
            d.line([(x, y), (x + length, y)], fill=rnd.choice((135, 140, 160)), width=1)
        else:
            d.line([(x, y), (x, y + length)], fill=rnd.choice((135, 140, 160)), width=1)
    # Mounting holes.
    for x, y in ((60, 60), (bw - 80, 60), (60, bh - 80), (bw - 80, bh - 80), (700, 520)):
        d.ellipse([x - 14, y - 14, x + 14, y + 14], fill=200, outline=110, width=3)
    # Expansion-card slots on the left.
    for i in range(6):
        x = 120 + i * 70
        d.rectangle([x, 330, x + 26, 930], fill=70, outline=40, width=2)
        d.rectangle([x + 8, 340, x + 18, 920], fill=40)
        for y in range(345, 915, 12):
            d.line([(x + 9, y), (x + 17, y)], fill=120)
    # Processor socket in the middle, with its lever and pin field.
    cx, cy = 780, 470
    d.rectangle([cx - 170, cy - 170, cx + 170, cy + 170], fill=205, outline=60, width=5)
    d.rectangle([cx - 120, cy - 120, cx + 120, cy + 120], fill=175, outline=90, width=3)
    for y in range(cy - 110, cy + 110, 8):
        for x in range(cx - 110, cx + 110, 8):
            d.point((x, y), fill=110)
    d.line([(cx + 185, cy - 170), (cx + 185, cy + 190)], fill=60, width=6)
    # Capacitors above the socket: rows of cans with a cross on the top.
    for row in range(2):
        for i in range(9):
            x, y = 560 + i * 52, 150 + row * 70
            d.ellipse([x - 21, y - 21, x + 21, y + 21], fill=95, outline=30, width=3)
            d.ellipse([x - 14, y - 14, x + 14, y + 14], fill=170)
            d.line([(x - 9, y), (x + 9, y)], fill=60, width=2)
            d.line([(x, y - 9), (x, y + 9)], fill=60, width=2)
    # Memory slots on the right and a chipset heat sink below the socket.
    for i in range(4):
        x = 1080 + i * 45
        d.rectangle([x, 170, x + 22, 860], fill=80, outline=40, width=2)
    d.rectangle([700, 720, 880, 880], fill=110, outline=50, width=3)
    for x in range(705, 880, 12):
        d.line([(x, 722), (x, 878)], fill=150, width=3)
    # Small parts scattered around.
    for _ in range(260):
        x, y = rnd.randrange(40, bw - 40), rnd.randrange(40, bh - 40)
        w, h = rnd.choice(((10, 5), (5, 10), (16, 8), (8, 16)))
        d.rectangle([x, y, x + w, y + h], fill=rnd.choice((60, 90, 200)))
    return img.filter(ImageFilter.GaussianBlur(1.2))


def tilt(img):
    """Seen at an angle: the far (top) edge narrower than the near one."""
    bw, bh = img.size
    # Quad of the source mapped onto the output rectangle: top-left, bottom-left, bottom-right, top-right.
    quad = (230, 0, 0, bh, bw, bh, bw - 170, 0)
    return img.transform((W, H), Image.Transform.QUAD, quad, Image.Resampling.BICUBIC)


def pale(img):
    """Low contrast, washed out towards the top left."""
    rnd = random.Random(7)
    out = Image.new("RGB", (W, H))
    src = img.load()
    px = out.load()
    for y in range(H):
        for x in range(W):
            v = src[x, y]
            t = (x / W + y / H) / 2  # 0 at the top left, 1 at the bottom right
            contrast = 0.22 + 0.28 * t
            base = 236 - 26 * t
            lum = base + (v - 150) * contrast + rnd.uniform(-2.5, 2.5)
            lum = max(0, min(255, lum))
            px[x, y] = (int(lum), int(lum), int(lum + 3 if lum < 252 else lum))
    return out


def encode(img, quality):
    exif = Image.Exif()
    exif[0x0131] = "make_background.py"  # Software
    exif[0x010E] = "Main board"           # ImageDescription
    buf = io.BytesIO()
    img.save(buf, "JPEG", quality=quality, subsampling="4:2:0", optimize=False, progressive=False,
             dpi=(96, 96), exif=exif.tobytes())
    return buf.getvalue()


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "background.jpg"
    img = pale(tilt(board()))
    best = min((abs(len(encode(img, q)) - TARGET_BYTES), q) for q in range(40, 96))[1]
    data = encode(img, best)
    with open(out, "wb") as f:
        f.write(data)
    print(f"{out}: {len(data)} bytes at quality {best}")


if __name__ == "__main__":
    main()
