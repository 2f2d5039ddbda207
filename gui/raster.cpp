/*
 * Solid primitives for a surface. Each one scales its logical coordinates to device pixels through
 * RasterTarget, clips them to the clip area, then fills or blends what remains. Lines and outlines
 * blend by the plus-one rule, and partly transparent rectangles by the rounded one.
 */
#include "gui/raster.h"

#include "gui/rasterTarget.h"

void drawHLine(ClsSurface const& surface, int y, int x1, int x2, int r, int g, int b, int alpha)
{
    if (alpha < 1)
        return;
    RasterTarget const t(surface);
    long long const s = t.scale;
    long long const left = std::max((long long)x1 * s, t.left), right = std::min((long long)x2 * s, t.right);
    // A line is one logical unit thick: at scale 2, y = 3 covers device rows 6 and 7, and x1 = 1,
    // x2 = 4 covers columns 2 to 7.
    long long const top = std::max((long long)y * s, t.top), bottom = std::min((long long)y * s + s, t.bottom);
    if (left >= right)
        return;
    BlendArea<BlendRule::PlusOne>(
        t, left, top, right, bottom, ColourByte(r), ColourByte(g), ColourByte(b), ColourByte(alpha));
}

void drawVLine(ClsSurface const& surface, int x, int y1, int y2, int r, int g, int b, int alpha)
{
    if (alpha < 1)
        return;
    RasterTarget const t(surface);
    long long const s = t.scale;
    long long const top = std::max((long long)y1 * s, t.top), bottom = std::min((long long)y2 * s, t.bottom);
    long long const left = std::max((long long)x * s, t.left), right = std::min((long long)x * s + s, t.right);
    if (left >= right)
        return;
    BlendArea<BlendRule::PlusOne>(
        t, left, top, right, bottom, ColourByte(r), ColourByte(g), ColourByte(b), ColourByte(alpha));
}

void drawSquare(ClsSurface const& surface, int x1, int y1, int x2, int y2, int r, int g, int b, int alpha)
{
    // Each edge is one unit thick from its own coordinate onward, so the edges at x2 and y2 lie
    // just outside [x1, x2) × [y1, y2).
    drawHLine(surface, y1, x1, x2, r, g, b, alpha);
    drawHLine(surface, y2, x1, x2, r, g, b, alpha);
    drawVLine(surface, x1, y1, y2, r, g, b, alpha);
    drawVLine(surface, x2, y1, y2, r, g, b, alpha);
}

void drawRect(ClsSurface const& surface, int x1, int y1, int x2, int y2, int r, int g, int b, int alpha)
{
    if (alpha < 1)
        return;
    RasterTarget const t(surface);
    long long const s = t.scale;
    long long const left = std::max((long long)x1 * s, t.left), right = std::min((long long)x2 * s, t.right);
    long long const top = std::max((long long)y1 * s, t.top), bottom = std::min((long long)y2 * s, t.bottom);
    if (left >= right || top >= bottom)
        return;
    unsigned const red = ColourByte(r), green = ColourByte(g), blue = ColourByte(b), a = ColourByte(alpha);
    // Full alpha writes the packed colour straight in and skips the blend; the alpha bytes become
    // 255 either way.
    if (a == 255) {
        uint32_t const pixel = OpaquePixel(red, green, blue);
        for (long long py = top; py < bottom; py++)
            FillRun(t.At(left, py), right - left, pixel);
        return;
    }
    BlendArea<BlendRule::Rounded>(t, left, top, right, bottom, red, green, blue, a);
}

void colourize(ClsSurface const& surface, int r, int g, int b)
{
    RasterTarget const t(surface);
    // A surface without pixels, or with a scale below 1, reads as empty, so nothing is written.
    if (t.IsEmpty())
        return;
    unsigned char const red = (unsigned char)ColourByte(r), green = (unsigned char)ColourByte(g),
                        blue = (unsigned char)ColourByte(b);
    // Works on the whole clip area with no coordinates to scale, and leaves each alpha byte as it
    // was.
    for (long long py = t.top; py < t.bottom; py++) {
        unsigned char* p = t.At(t.left, py);
        for (long long px = t.left; px < t.right; px++, p += 4) {
            p[0] = red;
            p[1] = green;
            p[2] = blue;
        }
    }
}
