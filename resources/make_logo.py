#!/usr/bin/env python3
"""Draws the Quorvel logo (a clock face) as RGBA PNG files: logo.png at 1200 x 1200
and icon-N.png at the window icon sizes. Standard library only; every shape is a
signed distance, so edges are smooth at any size.

    python3 resources/make_logo.py resources
"""
import math
import struct
import sys
import zlib

TOP = (0x2A, 0x7D, 0xE1)     # disc gradient, top
BOTTOM = (0x0B, 0x3D, 0x91)  # disc gradient, bottom
WHITE = (0xFF, 0xFF, 0xFF)
ACCENT = (0xFF, 0x9F, 0x1C)


def capsule(px, py, ax, ay, bx, by, radius):
    """Distance from a point to a segment with rounded ends of the given radius."""
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy) - radius


def polar(angle_deg, r):
    """A point at a clock angle (0 = twelve o'clock, clockwise) and radius."""
    a = math.radians(angle_deg)
    return r * math.sin(a), -r * math.cos(a)


TICKS = [(polar(h * 30, 0.62), polar(h * 30, 0.70 if h % 3 else 0.74)) for h in range(12)]
HOUR_HAND = polar(300, 0.36)    # ten o'clock
MINUTE_HAND = polar(60, 0.56)   # ten past


def shade(x, y, px):
    """Colour and coverage layers at a point; px is one pixel in these units."""
    r = math.hypot(x, y)
    cover = lambda d: max(0.0, min(1.0, 0.5 - d / px))
    layers = []
    t = (y + 1) / 2
    layers.append((tuple(TOP[i] + (BOTTOM[i] - TOP[i]) * t for i in range(3)), cover(r - 0.96)))
    layers.append((WHITE, cover(max(r - 0.86, 0.80 - r))))
    if r < 0.78:
        for (ax, ay), (bx, by) in TICKS:
            d = capsule(x, y, ax, ay, bx, by, 0.028)
            if d < px:
                layers.append((WHITE, cover(d)))
        layers.append((WHITE, cover(capsule(x, y, 0, 0, *HOUR_HAND, 0.045))))
        layers.append((WHITE, cover(capsule(x, y, 0, 0, *MINUTE_HAND, 0.032))))
        layers.append((ACCENT, cover(r - 0.06)))
    return layers


def render(size):
    px = 2.0 / size
    rows = []
    for j in range(size):
        row = bytearray([0])  # PNG filter: none
        y = (j + 0.5) * px - 1
        for i in range(size):
            x = (i + 0.5) * px - 1
            if math.hypot(x, y) > 0.97 + px:
                row += b"\0\0\0\0"
                continue
            colour, alpha = [0.0, 0.0, 0.0], 0.0
            for layer, a in shade(x, y, px):
                if a <= 0:
                    continue
                colour = [layer[k] * a + colour[k] * (1 - a) for k in range(3)]
                alpha = a + alpha * (1 - a)
            if alpha > 0:
                # Colours were blended premultiplied against black; undo that.
                row += bytes(round(min(255, c / alpha)) for c in colour) + bytes([round(alpha * 255)])
            else:
                row += b"\0\0\0\0"
        rows.append(bytes(row))
    return rows


def write_png(path, size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                  chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def write_ico(path, pngs):
    """A Windows icon holding the PNG images as they are (32 bits a pixel), largest first."""
    header = struct.pack("<HHH", 0, 1, len(pngs))
    offset = len(header) + 16 * len(pngs)
    entries = b""
    for size, data in pngs:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as out:
        out.write(header + entries + b"".join(data for _, data in pngs))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    write_png(f"{folder}/logo.png", 1200, render(1200))
    sizes = (128, 96, 64, 48, 32)
    for size in sizes:
        write_png(f"{folder}/icon-{size}.png", size, render(size))
    pngs = []
    for size in sizes:
        with open(f"{folder}/icon-{size}.png", "rb") as png:
            pngs.append((size, png.read()))
    write_ico(f"{folder}/quorvel.ico", pngs)


if __name__ == "__main__":
    main()
