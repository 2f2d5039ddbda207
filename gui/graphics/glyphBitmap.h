// Rendered glyph coverage and the blits that blend it into a surface: ClsFont keeps one bitmap per character
// (and one blurred copy for its shadow) and draws text through these. The gamma tables the gamma blits share
// are built once per process, whichever render thread draws first.
#pragma once

#include "core/base/colourPacking.h"

#include <memory>

class ClsSurface;
struct FT_LibraryRec_;
struct FT_Bitmap_;

// 8-bit coverage, 0 (none) to 255 (full), rows of |pitch| bytes of which width are used.
struct ClsGlyphBitmap {
    int rows = 0;
    int width = 0;
    int pitch = 0;
    std::unique_ptr<unsigned char[]> buffer;

    bool IsEmpty() const { return rows <= 0 || width <= 0 || !buffer; }
    unsigned char const* Row(int row) const { return buffer.get() + size_t(row) * size_t(pitch < 0 ? -pitch : pitch); }
};

// A private copy of what FreeType rendered. 8-bit grey is copied as it is; a 1-bit strike is converted and
// brought to 0-255. Any other pixel mode (colour, LCD, 2- and 4-bit grey) gives an empty bitmap, which draws
// nothing: the blits read width bytes a row. False only when memory runs out.
bool CopyGlyphCoverage(FT_LibraryRec_* library, FT_Bitmap_ const& source, ClsGlyphBitmap& copy);

// The soft shadow of a glyph: its coverage padded by blur pixels on every side and blurred with a Gaussian of
// sigma blur. False only when memory runs out; an empty glyph casts an empty shadow.
bool MakeShadowBitmap(ClsGlyphBitmap const& glyph, int blur, ClsGlyphBitmap& shadow);

// A glyph's shadow made ready to draw at opacity 255 under its glyph drawn at opacity 255: each coverage
// already scaled by the shadow's opacity as the blits scale it, and none where the glyph's own full coverage
// lands afterwards (the glyph's pixel (i + glyphX, j + glyphY) covers the shadow's pixel (i, j)), since the
// glyph then writes its colour there whatever lay beneath. Drawn so, it leaves exactly the pixels the shadow
// at that opacity and then the glyph leave. False only when memory runs out.
bool PrepareShadowBitmap(ClsGlyphBitmap const& shadow, ClsGlyphBitmap const& glyph, unsigned char opacity, int glyphX,
    int glyphY, ClsGlyphBitmap& prepared);

// The blits. The bitmap's top-left device pixel is (x·scale + left, y·scale − top), with (x, y) in logical
// units of the surface and top counted upwards from there; only device pixels inside the surface's rectangle
// are touched; opacity 0 draws nothing. A pixel of no coverage stays as it was; every other takes alpha 255.
//
// The coverage is first scaled by the opacity, (k × opacity + 127) / 255. Full coverage writes the colour;
// between none and full each channel moves towards the colour by (colour − old) × k / 256, rounded.
void draw_bitmap(ClsGlyphBitmap const& bitmap, ClsSurface const& surface, int x, int y, int left, int top,
    colourRGB colour, unsigned char opacity);
// As draw_bitmap, blending in linear light (gamma 1.6): small text keeps its weight on dark and light grounds.
void draw_bitmap_gamma(ClsGlyphBitmap const& bitmap, ClsSurface const& surface, int x, int y, int left, int top,
    colourRGB colour, unsigned char opacity);
// The older blends, kept beside the two above: a = coverage at opacity 255, else blend(opacity, coverage);
// each channel becomes (old × (255 − a) + colour × a) >> 8, or its linear-light form.
void draw_bitmap1(ClsGlyphBitmap const& bitmap, ClsSurface const& surface, int x, int y, int left, int top,
    colourRGB colour, unsigned char opacity);
void draw_bitmap_gamma1(ClsGlyphBitmap const& bitmap, ClsSurface const& surface, int x, int y, int left, int top,
    colourRGB colour, unsigned char opacity);
