#!/usr/bin/env python3
"""Draws the product logo, logo.png (800 x 200, RGBA, transparent outside the mark), beside this script: a
lantern with its flame on the left and the name in square pixel letters on the right. Written with zlib
alone, so it runs wherever python3 does: python3 resources/makeLogo.py"""

import os
import struct
import zlib

WIDTH, HEIGHT = 800, 200
SUPERSAMPLE = 4  # samples a side for each pixel's coverage
AMBER = (255, 176, 46)
GOLD = (255, 222, 140)
WHITE = (250, 248, 240)

# 5 x 7 letters, one string a row, "#" for a filled cell.
LETTERS = {
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
}
NAME = "PSALMLANTERN"
CELL = 8  # pixels a letter cell
NAME_X, NAME_Y = 196, 96


def rounded_rect(x, y, left, top, right, bottom, radius):
    """Whether (x, y) lies inside the rectangle with rounded corners."""
    if x < left or x > right or y < top or y > bottom:
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def flame(x, y):
    """A teardrop: a disc below, narrowing to a point above."""
    cx, cy, r = 88, 146, 13
    if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
        return True
    if cy - 38 < y < cy:
        half = r * (y - (cy - 38)) / 38
        return abs(x - cx) <= half
    return False


def lantern(x, y):
    """The lantern's colour at (x, y), or None: a handle, a cap, glass walls, a base and the flame."""
    if 70 <= y <= 84 and ((x - 88) ** 2 + (y - 84) ** 2 <= 18 * 18) and (x - 88) ** 2 + (y - 84) ** 2 >= 12 * 12:
        return GOLD
    if rounded_rect(x, y, 52, 84, 124, 100, 6):
        return GOLD
    if rounded_rect(x, y, 46, 164, 130, 180, 6):
        return GOLD
    if rounded_rect(x, y, 56, 100, 120, 164, 4) and not rounded_rect(x, y, 64, 100, 112, 164, 2):
        return GOLD
    if flame(x, y):
        return AMBER
    return None


def name(x, y):
    """The white name letters at (x, y), or None."""
    column = int((x - NAME_X) // CELL)
    row = int((y - NAME_Y) // CELL)
    letter, cell = divmod(column, 6)
    if x < NAME_X or y < NAME_Y or row >= 7 or letter >= len(NAME) or cell == 5:
        return None
    return WHITE if LETTERS[NAME[letter]][row][cell] == "#" else None


def pixel(px, py):
    """The pixel's colour and coverage from SUPERSAMPLE x SUPERSAMPLE samples."""
    total = [0, 0, 0]
    hits = 0
    for sy in range(SUPERSAMPLE):
        for sx in range(SUPERSAMPLE):
            x = px + (sx + 0.5) / SUPERSAMPLE
            y = py + (sy + 0.5) / SUPERSAMPLE
            colour = lantern(x, y) or name(x, y)
            if colour:
                hits += 1
                for i in range(3):
                    total[i] += colour[i]
    if hits == 0:
        return (0, 0, 0, 0)
    alpha = round(255 * hits / (SUPERSAMPLE * SUPERSAMPLE))
    return tuple(round(c / hits) for c in total) + (alpha,)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    rows = bytearray()
    for py in range(HEIGHT):
        rows.append(0)  # no filter
        for px in range(WIDTH):
            rows.extend(pixel(px, py))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "logo.png")
    with open(path, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main()
