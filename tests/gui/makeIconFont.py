#!/usr/bin/python3
"""Writes a tiny icon font for the row tests, standing in for "faticons_normal.ttf": solid squares at the
three code points the rows draw (U+E00B, U+E01B and U+E013), each a different width so a test can tell them
apart.

usage: makeIconFont.py OUTPUT.ttf
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

GLYPHS = {"check": (0xE00B, 600), "arrow": (0xE01B, 700), "more": (0xE013, 800)}


def square(size):
    pen = TTGlyphPen(None)
    pen.moveTo((0, 0))
    pen.lineTo((0, size))
    pen.lineTo((size, size))
    pen.lineTo((size, 0))
    pen.closePath()
    return pen.glyph()


def main(output):
    builder = FontBuilder(1000, isTTF=True)
    builder.setupGlyphOrder([".notdef"] + list(GLYPHS))
    builder.setupCharacterMap({code: name for name, (code, _) in GLYPHS.items()})
    builder.setupGlyf({".notdef": square(400), **{name: square(width) for name, (_, width) in GLYPHS.items()}})
    builder.setupHorizontalMetrics({".notdef": (500, 0), **{name: (width, 0) for name, (_, width) in GLYPHS.items()}})
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({"familyName": "Psalm Test Icons", "styleName": "Regular"})
    builder.setupOS2()
    builder.setupPost()
    builder.save(output)


if __name__ == "__main__":
    main(sys.argv[1])
