// The raster primitives: free functions that put pixels into a surface. Positions are in the surface's
// logical units and are scaled to device pixels here; everything is clipped to the surface's rectangle, so a
// caller knows neither the scale nor the visible area. Rectangle arguments are corners with x2 and y2
// exclusive. Colours are separate red, green and blue values and alpha the opacity of the whole primitive,
// all 0-255 (anything beyond is held within that range); an alpha below 1 draws nothing.
//
// The pixel-loop primitives compute every pixel with integer arithmetic, each with its own blend rule:
//   (a + 1) blend: (d × (256 − a) + c × (a + 1)) >> 8      drawHLine, drawVLine, drawSquare and the forms in 1
//   rounded blend: d + (((c − d) × a + 128) >> 8)          drawRect, drawSurface
//   a blend:       (d × (256 − a) + c × a) >> 8            drawGradientFill, drawCircle1, drawRoundedRect1's corners
// and set the alpha byte of every pixel they write to 255. The anti-aliased primitives (drawLine, drawLine2,
// drawShape, drawRoundedRect, drawCircle) let Anti-Grain Geometry compute coverage and blend.
//
// Every primitive may run on any thread, two at once on different displays: none keeps state between calls,
// except the dither seed of init_fast_random, fast_random and drawGradientFill1, and the vector instructions
// chosen (setRasterVectors).
#pragma once

#include "core/base/array.h"
#include "gui/graphics/rect.h"
#include "gui/graphics/surface.h"

// A one-unit line at row y from x1 to x2, and at column x from y1 to y2; (a + 1) blend.
void drawHLine(ClsSurface const& surface, int y, int x1, int x2, int r, int g, int b, int alpha);
void drawVLine(ClsSurface const& surface, int x, int y1, int y2, int r, int g, int b, int alpha);
// The outline: lines at y1, y2, x1 and x2 in that order, so the right and bottom lines lie just outside the
// span, the corner (x2, y2) stays empty and the corner (x1, y1) is blended twice.
void drawSquare(ClsSurface const& surface, int x1, int y1, int x2, int y2, int r, int g, int b, int alpha);
// Filled; alpha 255 writes the exact colour, anything less the rounded blend.
void drawRect(ClsSurface const& surface, int x1, int y1, int x2, int y2, int r, int g, int b, int alpha);
// Shaded from (r1, g1, b1) at y1 to (r2, g2, b2) at y2 in 16.16 fixed point, dithered by a generator private
// to the call, so the same arguments always give the same pixels; a blend below alpha 255. x2 = −1 reaches
// the surface's right edge.
void drawGradientFill(ClsSurface const& surface, int x1, int y1, int x2, int y2, int r1, int g1, int b1, int r2, int g2,
    int b2, int alpha);
// The source's pixels with its logical origin at (x, y); nearest-neighbour when the scales differ. Each pixel
// weighs alpha when opaque, else its own alpha times alpha: weight 0 leaves the pixel, 255 copies it, anything
// between is the rounded blend. An opaque copy at alpha 255 and equal scales takes the source's alpha bytes too.
void drawSurface(ClsSurface const& surface, ClsSurface const& source, int x, int y, int alpha, bool opaque);
// The instructions of the loops that have a wider form (drawSurface's per-pixel weighing, the glyph blends):
// AVX2, eight pixels at a time, where the processor has it, else SSE2, four at a time; both give the same
// pixels. Chosen once from the processor; tests set each in turn. False, with nothing changed, for AVX2 on a
// processor without it.
enum class RasterVectors { Sse2, Avx2 };
bool setRasterVectors(RasterVectors vectors);
RasterVectors rasterVectors();
// Replaces red, green and blue of every pixel of the clip area; alpha stays, so an icon keeps its shape.
void colourize(ClsSurface const& surface, int r, int g, int b);

// Alternative implementations that the drawing code does not use.
void drawRect1(ClsSurface const& surface, int x1, int y1, int x2, int y2, int r, int g, int b, int alpha);
void drawRoundedRect1(
    ClsSurface const& surface, int x1, int y1, int x2, int y2, int radius, int r, int g, int b, int alpha);
void drawCircle1(ClsSurface const& surface, int x, int y, int radius, int r, int g, int b, int alpha);
// The floating-point gradient; dithers with the shared seed, which it resets to 12345 first.
void drawGradientFill1(ClsSurface const& surface, int x1, int y1, int x2, int y2, int r1, int g1, int b1, int r2,
    int g2, int b2, int alpha);
// The older per-pixel copy: no alpha test, weight (source alpha × (alpha + 1)) >> 8 whatever opaque says.
void drawSurface1(ClsSurface const& surface, ClsSurface const& source, int x, int y, int alpha, bool opaque);

// The shared dither seed: 12345 at start and after init_fast_random; each fast_random call replaces it by
// (seed × 75 + 74) mod 65536 and returns it. Safe on any thread, though threads then share one sequence.
void init_fast_random();
unsigned int fast_random();

// Anti-aliased, through Anti-Grain Geometry. Stroke widths and dash lengths are device pixels; everything else
// is logical. A dash of 0 draws a solid line, otherwise dashes and gaps dash pixels long. Partly covered pixels
// get AGG's blend of their alpha byte, not 255.
void drawLine(ClsSurface const& surface, ClsArray<ClsPoint> const& points, int width, int dash, bool roundCap, int r,
    int g, int b, int alpha);
void drawLine2(ClsSurface const& surface, int x1, int y1, int x2, int y2, int width, int dash, bool roundCap, int r,
    int g, int b, int alpha);
// A filled polygon, closed by its last edge.
void drawShape(ClsSurface const& surface, ClsArray<ClsPoint> const& points, int r, int g, int b, int alpha);
// Stroked width pixels wide when width >= 1, its centre line half a stroke inside the rectangle; else filled.
void drawRoundedRect(
    ClsSurface const& surface, int x1, int y1, int x2, int y2, int radius, int width, int r, int g, int b, int alpha);
void drawCircle(ClsSurface const& surface, int x, int y, int radius, int r, int g, int b, int alpha);
