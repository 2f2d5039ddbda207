#!/usr/bin/python3
"""Writes a tiny variable TrueType font for the font tests: two glyphs (.notdef and a square "A") and two
axes, a width axis first and a weight axis ('wght', 100 to 900, default 400) second, so the tests see the
weight axis found among others. The square grows with the weight, so a weight step shows in the outline.

usage: makeVariableFont.py OUTPUT.ttf
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables._g_l_y_f import GlyphCoordinates
from fontTools.ttLib.tables.TupleVariation import TupleVariation


def square(size):
    pen = TTGlyphPen(None)
    pen.moveTo((100, 0))
    pen.lineTo((100, size))
    pen.lineTo((100 + size, size))
    pen.lineTo((100 + size, 0))
    pen.closePath()
    return pen.glyph()


def main(output):
    builder = FontBuilder(1000, isTTF=True)
    builder.setupGlyphOrder([".notdef", "A"])
    builder.setupCharacterMap({ord("A"): "A"})
    builder.setupGlyf({".notdef": square(400), "A": square(500)})
    builder.setupHorizontalMetrics({".notdef": (700, 100), "A": (700, 100)})
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({"familyName": "Psalm Test Variable", "styleName": "Regular"})
    builder.setupOS2()
    builder.setupPost()
    builder.setupFvar(
        axes=[("wdth", 75, 100, 125, "Width"), ("wght", 100, 400, 900, "Weight")],
        instances=[],
    )
    # At the heaviest weight the square's far corners move out by 200 units; the phantom points stay.
    heavier = TupleVariation({"wght": (0, 1, 1)}, [(0, 0), (0, 200), (200, 200), (200, 0), (0, 0), (0, 0), (0, 0), (0, 0)])
    builder.setupGvar({"A": [heavier]})
    builder.save(output)


if __name__ == "__main__":
    main(sys.argv[1])
