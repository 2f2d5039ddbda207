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


def clockwise(points):
    # TrueType fills outer contours drawn clockwise (a negative signed area, the y axis pointing up).
    area = sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]))
    return points[::-1] if area > 0 else points


def triangle(a, b, c):
    return clockwise([a, b, c])


def polygon(*points):
    return clockwise(list(points))


def ellipse(cx, cy, rx, ry, steps=32):
    return [(round(cx + rx * math.cos(-2 * math.pi * i / steps)), round(cy + ry * math.sin(-2 * math.pi * i / steps)))
            for i in range(steps)]


def circle(cx, cy, r, steps=24):
    return ellipse(cx, cy, r, r, steps)


def arc(cx, cy, inner, outer, start, end, steps=28):
    """A band between two radii from angle start to end (degrees, counter-clockwise from the right)."""
    angles = [math.radians(start + (end - start) * i / steps) for i in range(steps + 1)]
    rim = [(round(cx + outer * math.cos(a)), round(cy + outer * math.sin(a))) for a in angles]
    hub = [(round(cx + inner * math.cos(a)), round(cy + inner * math.sin(a))) for a in reversed(angles)]
    return clockwise(rim + hub)


def contour(pen, points):
    pen.moveTo(points[0])
    for point in points[1:]:
        pen.lineTo(point)
    pen.closePath()


# Each shape list draws one glyph: ("r", x0, y0, x1, y1), ("t", a, b, c), ("p", point, ...), ("c", cx, cy, r),
# ("e", cx, cy, rx, ry) or ("a", cx, cy, inner, outer, start, end); the same kinds in capitals cut their shape out
# of the shapes drawn before (a counter-clockwise contour), as the info sign's letter.


def mirrored(shapes):
    """The shapes flipped left to right: the backward twin of a forward sign."""
    flip = {
        "r": lambda x0, y0, x1, y1: (UNITS - x1, y0, UNITS - x0, y1),
        "t": lambda *points: tuple((UNITS - x, y) for x, y in points),
        "p": lambda *points: tuple((UNITS - x, y) for x, y in points),
        "c": lambda cx, cy, r: (UNITS - cx, cy, r),
        "e": lambda cx, cy, rx, ry: (UNITS - cx, cy, rx, ry),
        "a": lambda cx, cy, inner, outer, start, end: (UNITS - cx, cy, inner, outer, 180 - end, 180 - start),
    }
    return [(shape[0],) + flip[shape[0].lower()](*shape[1:]) for shape in shapes]


# A clockwise circular arrow, open at the upper right, its head at the top pointing right, round the number 10:
# the skip forward by ten seconds. The arrow's mirror image round the same number skips back.
CLOCKWISE_ARROW = [("a", 500, 430, 300, 370, 90, 380), ("t", (480, 650), (480, 880), (640, 765))]
TEN = [("r", 345, 300, 405, 560), ("e", 575, 430, 95, 130), ("E", 575, 430, 45, 80)]
FATICONS = {
    0xE002: [("t", (250, 800), (250, 200), (750, 500))],  # play, pointing right
    0xE00B: [("t", (300, 850), (300, 150), (700, 500))],  # right arrow
    0xE013: [("r", 150, 230, 850, 330), ("r", 150, 450, 850, 550), ("r", 150, 670, 850, 770)],  # drag handle, three bars
    0xE016: [("t", (700, 850), (700, 150), (300, 500))],  # left arrow
    0xE01A: [("t", (150, 300), (850, 300), (500, 700))],  # up arrow
    0xE01B: [("p", (120, 500), (230, 610), (400, 440), (770, 810), (880, 700), (400, 220))],  # check mark, the current choice
}

MATERIAL = {
    0xE034: [("r", 250, 150, 420, 850), ("r", 580, 150, 750, 850)],  # pause
    0xE037: [("t", (250, 850), (250, 150), (800, 500))],  # play
    0xE047: [("r", 200, 200, 800, 800)],  # stop
    0xE056: CLOCKWISE_ARROW + TEN,  # forward 10 seconds
    0xE059: mirrored(CLOCKWISE_ARROW) + TEN,  # replay 10 seconds
    0xE1C4: [("t", (300, 800), (300, 200), (780, 500))],  # play, as the playing list's headers start a song
    0xE88E: [("c", 500, 500, 400), ("R", 450, 200, 550, 600), ("C", 500, 720, 60)],  # info
    0xEF71: [("r", 250, 250, 750, 750)],  # stop, as the playing list's headers stop a song
}


SHAPES = {"r": rectangle, "t": triangle, "p": polygon, "c": circle, "e": ellipse, "a": arc}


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
