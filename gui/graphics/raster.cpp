/*
 * Implements the integer lines, outline, filled rectangle and colourize. Logical positions are
 * multiplied by the surface's scale and clipped through DevicePixels. The lines and the rectangle
 * then hand the clipped area to BlendArea or FillRect with their blend rule.
 */
#include "gui/graphics/raster.h"

#include "gui/graphics/devicePixels.h"

void drawHLine(ClsSurface const& surface, int y, int x1, int x2, int r, int g, int b, int alpha)
{
    if (alpha < 1)
        return;
    DevicePixels const t(surface);
    long long const s = t.scale;
    // One logical unit thick: rows y × s up to y × s + s, exclusive. Example: scale 2, y 5, x1 3,
    // x2 8 cover rows 10-11 and columns 6-15.
    BlendArea<BlendRule::PlusOne>(
        t, t.Clipped(x1 * s, y * s, x2 * s, y * s + s), ColourByte(r), ColourByte(g), ColourByte(b), ColourByte(alpha));
}

void drawVLine(ClsSurface const& surface, int x, int y1, int y2, int r, int g, int b, int alpha)
{
    if (alpha < 1)
        return;
    DevicePixels const t(surface);
    long long const s = t.scale;
    // Works as drawHLine with the axes swapped, covering columns x × s up to x × s + s.
    BlendArea<BlendRule::PlusOne>(
        t, t.Clipped(x * s, y1 * s, x * s + s, y2 * s), ColourByte(r), ColourByte(g), ColourByte(b), ColourByte(alpha));
}

void drawSquare(ClsSurface const& surface, int x1, int y1, int x2, int y2, int r, int g, int b, int alpha)
{
    drawHLine(surface, y1, x1, x2, r, g, b, alpha);
    drawHLine(surface, y2, x1, x2, r, g, b, alpha);
    drawVLine(surface, x1, y1, y2, r, g, b, alpha);
    drawVLine(surface, x2, y1, y2, r, g, b, alpha);
}

void drawRect(ClsSurface const& surface, int x1, int y1, int x2, int y2, int r, int g, int b, int alpha)
{
    FillRect<BlendRule::Rounded>(surface, x1, y1, x2, y2, r, g, b, alpha);
}

void colourize(ClsSurface const& surface, int r, int g, int b)
{
    DevicePixels const t(surface);
    if (t.IsEmpty())
        return;
    // Whole pixels: the alpha byte kept, the other three replaced; four pixels at a time.
    uint32_t const colour = OpaquePixel(ColourByte(r), ColourByte(g), ColourByte(b)) & ~AlphaOfPixel();
    // colours holds the colour with its alpha bits cleared in each of four pixels, and alphas
    // holds only the alpha mask, so (pixels & alphas) | colours keeps each pixel's alpha and
    // nothing else.
    FourPixelBytes colours, alphas;
    for (int i = 0; i < 4; i++) {
        std::memcpy((unsigned char*)&colours + i * 4, &colour, 4);
        uint32_t const alpha = AlphaOfPixel();
        std::memcpy((unsigned char*)&alphas + i * 4, &alpha, 4);
    }
    for (long long py = t.top; py < t.bottom; py++) {
        unsigned char* p = t.At(t.left, py);
        long long i = 0;
        // Each step handles 16 bytes, four pixels, and the tail loop handles the 0-3 left over.
        // Example: a clip 10 pixels wide gives two blocks and two single pixels.
        for (; i + 4 <= t.right - t.left; i += 4, p += 16) {
            FourPixelBytes pixels;
            std::memcpy(&pixels, p, 16);
            pixels = (pixels & alphas) | colours;
            std::memcpy(p, &pixels, 16);
        }
        for (; i < t.right - t.left; i++, p += 4) {
            uint32_t pixel;
            std::memcpy(&pixel, p, 4);
            pixel = (pixel & AlphaOfPixel()) | colour;
            std::memcpy(p, &pixel, 4);
        }
    }
}
