#!/usr/bin/env python3
"""Draws the tab bar's pictures: white shapes on transparent, 32 by 32, one PNG each.

The tab buttons recolour them and keep only their alpha, so only the shapes' coverage matters. Written with
the standard library alone so that the build needs nothing more than python3.

Usage: makeTabIcons.py OUTPUT_FOLDER
"""

import math
import struct
import sys
import zlib
from pathlib import Path

SIZE = 32
SAMPLES = 4  # per axis: 16 samples a pixel smooth the edges


def inside_rect(x, y, x1, y1, x2, y2):
    return x1 <= x < x2 and y1 <= y < y2


def inside_ring(x, y, cx, cy, outer, inner):
    d = math.hypot(x - cx, y - cy)
    return inner <= d < outer


def calendar(x, y):
    # A page with a solid binding strip, two rings above it and a grid of days.
    frame = inside_rect(x, y, 3, 6, 29, 29) and not inside_rect(x, y, 5, 13, 27, 27)
    rings = inside_rect(x, y, 8, 2, 11, 9) or inside_rect(x, y, 21, 2, 24, 9)
    days = any(inside_rect(x, y, 7 + 6 * c, 15 + 5 * r, 11 + 6 * c, 18 + 5 * r) for c in range(3) for r in range(2))
    return frame or rings or days


def note(x, y):
    # Two beamed quavers.
    heads = any(((x - cx) / 5.0) ** 2 + ((y - 24) / 3.8) ** 2 <= 1 for cx in (9, 23))
    stems = inside_rect(x, y, 12, 6, 14.5, 24) or inside_rect(x, y, 26, 4, 28.5, 22)
    beam = 12 <= x < 28.5 and abs(y - (7 - (x - 12) * 2 / 16.0)) < 2.5
    return heads or stems or beam


def screen(x, y):
    # A monitor outline on a stand.
    frame = inside_rect(x, y, 2, 4, 30, 23) and not inside_rect(x, y, 5, 7, 27, 20)
    stand = inside_rect(x, y, 14, 23, 18, 27) or inside_rect(x, y, 9, 27, 23, 29)
    return frame or stand


def gear(x, y):
    # Eight teeth round a ring with a hole.
    cx = cy = 16
    d = math.hypot(x - cx, y - cy)
    angle = math.atan2(y - cy, x - cx)
    tooth = math.cos(angle * 8) > 0.35 and d < 15
    return (d < 11.5 or tooth) and d >= 5


SHAPES = {
    "events.png": calendar,
    "songs.png": note,
    "show.png": screen,
    "settings.png": gear,
}


def coverage(shape):
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            hits = sum(
                shape(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                for sx in range(SAMPLES)
                for sy in range(SAMPLES)
            )
            row.append(round(255 * hits / (SAMPLES * SAMPLES)))
        rows.append(row)
    return rows


def png(alpha_rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + b"".join(bytes((255, 255, 255, a)) for a in row) for row in alpha_rows)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    for name, shape in SHAPES.items():
        (folder / name).write_bytes(png(coverage(shape)))


if __name__ == "__main__":
    main()
