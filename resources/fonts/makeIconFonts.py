#!/usr/bin/python3
"""Writes the program's two icon fonts: "faticons_normal.ttf" (the buttons' arrows and the rows' marks) and
"material_icons.ttf" (the screens' tool icons). Each glyph is a plain shape of rectangles, triangles and
circles on a 1000-unit square, drawn at the private-use code point the widgets ask for.

usage: makeIconFonts.py OUTPUT_FOLDER
"""
import math
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UNITS = 1000
ADVANCE = 1000


def rectangle(x0, y0, x1, y1):
    return [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]


def triangle(a, b, c):
    # Clockwise, as TrueType fills outer contours.
    if (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]) > 0:
        b, c = c, b
    return [a, b, c]


def circle(cx, cy, r, steps=24):
    return [(round(cx + r * math.cos(-2 * math.pi * i / steps)), round(cy + r * math.sin(-2 * math.pi * i / steps)))
            for i in range(steps)]


def contour(pen, points):
    pen.moveTo(points[0])
    for point in points[1:]:
        pen.lineTo(point)
    pen.closePath()


# Each shape list draws one glyph: ("r", x0, y0, x1, y1), ("t", a, b, c) or ("c", cx, cy, r); the same kinds in
# capitals cut their shape out of the shapes drawn before (a counter-clockwise contour), as the info sign's letter.
FATICONS = {
    0xE002: [("t", (250, 800), (250, 200), (750, 500))],  # play, pointing right
    0xE00B: [("t", (300, 850), (300, 150), (700, 500))],  # right arrow
    0xE013: [("r", 150, 450, 850, 550), ("r", 450, 150, 550, 850)],  # plus
    0xE016: [("t", (700, 850), (700, 150), (300, 500))],  # left arrow
    0xE01A: [("t", (150, 300), (850, 300), (500, 700))],  # up arrow
    0xE01B: [("r", 200, 200, 800, 800)],  # square
}

MATERIAL = {
    0xE034: [("r", 250, 150, 420, 850), ("r", 580, 150, 750, 850)],  # pause
    0xE037: [("t", (250, 850), (250, 150), (800, 500))],  # play
    0xE047: [("r", 200, 200, 800, 800)],  # stop
    0xE056: [("r", 100, 350, 300, 650), ("t", (300, 350), (300, 650), (550, 900)), ("r", 600, 450, 900, 550)],  # volume
    0xE059: [("t", (150, 850), (150, 150), (500, 500)), ("t", (500, 850), (500, 150), (850, 500))],  # forward
    0xE1C4: [("t", (300, 800), (300, 200), (780, 500))],  # play, as the playing list's headers start a song
    0xE88E: [("c", 500, 500, 400), ("R", 450, 200, 550, 600), ("C", 500, 720, 60)],  # info
    0xEF71: [("r", 250, 250, 750, 750)],  # stop, as the playing list's headers stop a song
}


SHAPES = {"r": rectangle, "t": triangle, "c": circle}


def glyph(shapes):
    pen = TTGlyphPen(None)
    for shape in shapes:
        kind, values = shape[0], shape[1:]
        points = SHAPES[kind.lower()](*values)
        contour(pen, points if kind.islower() else points[::-1])
    return pen.glyph()


def build(path, family, icons):
    names = {code: "uni%04X" % code for code in icons}
    order = [".notdef"] + [names[code] for code in sorted(icons)]
    builder = FontBuilder(UNITS, isTTF=True)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap({code: names[code] for code in icons})
    glyphs = {".notdef": glyph([("r", 100, 0, 600, 700)])}
    glyphs.update({names[code]: glyph(shapes) for code, shapes in icons.items()})
    builder.setupGlyf(glyphs)
    # The left side bearing is where the outline starts: renderers place the outline by it, so a bearing of 0
    # would shift every icon left by its margin.
    glyf = builder.font["glyf"]
    for name in order:
        glyf[name].recalcBounds(glyf)
    builder.setupHorizontalMetrics({name: (ADVANCE, getattr(glyf[name], "xMin", 0)) for name in order})
    builder.setupHorizontalHeader(ascent=900, descent=-100)
    builder.setupNameTable({"familyName": family, "styleName": "Regular"})
    builder.setupOS2(sTypoAscender=900, sTypoDescender=-100, usWinAscent=900, usWinDescent=100)
    builder.setupPost()
    builder.save(path)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    build(os.path.join(folder, "faticons_normal.ttf"), "PsalmLantern Icons", FATICONS)
    build(os.path.join(folder, "material_icons.ttf"), "PsalmLantern Material Icons", MATERIAL)


if __name__ == "__main__":
    main(sys.argv[1])
