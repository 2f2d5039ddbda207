// What the raster primitives share: a surface read as device pixels with its clip area, the three blend rules,
// and the runs and rectangles of pixels they write. Only the primitives' sources include it.
#pragma once

#include "gui/graphics/pixelVectors.h"
#include "gui/graphics/raster.h"
#include "gui/graphics/surface.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

// What setRasterVectors chose (rasterVectors.cpp): the loops that have an AVX2 form look at it on each call.
extern std::atomic<RasterVectors> g_rasterVectors;
inline bool UseAvx2()
{
    return g_rasterVectors.load(std::memory_order_relaxed) == RasterVectors::Avx2;
}

// A device rectangle [left, right) × [top, bottom).
struct DeviceArea {
    long long left, top, right, bottom;
    bool IsEmpty() const { return left >= right || top >= bottom; }
};

// A surface as device pixels: the one drawn into, or a source read from. Coordinates are 64-bit, so no
// logical position times the scale can overflow.
struct DevicePixels {
    unsigned char* pixels = nullptr;
    long long stride = 0;
    int scale = 1;
    // The surface's rectangle in logical units and the clip area in device pixels, right and bottom exclusive.
    int sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0;
    long long left = 0, top = 0, right = 0, bottom = 0;

    explicit DevicePixels(ClsSurface const& surface)
    {
        unsigned long rowBytes = 0;
        surface.Get(pixels, sx1, sy1, sx2, sy2, scale, rowBytes);
        stride = (long long)rowBytes;
        left = (long long)sx1 * scale;
        top = (long long)sy1 * scale;
        right = (long long)sx2 * scale;
        bottom = (long long)sy2 * scale;
        // Without pixels, or with a scale that maps every logical area onto nothing, there is nothing to draw.
        if (!pixels || scale < 1)
            right = left, bottom = top;
    }
    bool IsEmpty() const { return left >= right || top >= bottom; }
    unsigned char* At(long long px, long long py) const { return pixels + py * stride + px * 4; }
    // The part of a device rectangle inside the clip area.
    DeviceArea Clipped(long long x1, long long y1, long long x2, long long y2) const
    {
        return DeviceArea { std::max(x1, left), std::max(y1, top), std::min(x2, right), std::min(y2, bottom) };
    }
    // The same for a rectangle in logical units.
    DeviceArea ClippedLogical(int x1, int y1, int x2, int y2) const
    {
        long long const s = scale;
        return Clipped(x1 * s, y1 * s, x2 * s, y2 * s);
    }
};

// A source drawn with its origin at device (X, Y), one source pixel a device pixel: where the clip area cuts
// off its left or top, X and Y move to the clip area's edge and the source's area moves with them.
inline void StartInsideClip(DevicePixels const& t, DevicePixels& source, long long& X, long long& Y)
{
    if (t.left > X) {
        source.left += t.left - X;
        X = t.left;
    }
    if (t.top > Y) {
        source.top += t.top - Y;
        Y = t.top;
    }
}

// Colour arguments are 0-255 and alpha at most 255; the fast paths count on it.
inline unsigned ColourByte(int value)
{
    return (unsigned)std::clamp(value, 0, 255);
}

// The three blend rules, for d, c and a of 0-255 (a of 1-256 for the last term of the (a + 1) blend). Each
// sum stays below 65536, so the same formula works in 16-bit vector lanes. The rounded blend
// d + (((c − d) × a + 128) >> 8), with the shift rounding towards minus infinity, equals
// (d × (256 − a) + c × a + 128) >> 8: d × 256 is a whole multiple of 256, so it passes the floor unchanged.
inline unsigned char BlendPlusOne(unsigned d, unsigned c, unsigned a)
{
    return (unsigned char)((d * (256 - a) + c * (a + 1)) >> 8);
}
inline unsigned char BlendRounded(unsigned d, unsigned c, unsigned a)
{
    return (unsigned char)((d * (256 - a) + c * a + 128) >> 8);
}
inline unsigned char BlendA(unsigned d, unsigned c, unsigned a)
{
    return (unsigned char)((d * (256 - a) + c * a) >> 8);
}

enum class BlendRule { PlusOne, Rounded, A };

template <BlendRule Rule> inline unsigned char Blend(unsigned d, unsigned c, unsigned a)
{
    if constexpr (Rule == BlendRule::PlusOne)
        return BlendPlusOne(d, c, a);
    else if constexpr (Rule == BlendRule::Rounded)
        return BlendRounded(d, c, a);
    else
        return BlendA(d, c, a);
}

// The pixel (r, g, b, 255) as it lies in memory.
inline uint32_t OpaquePixel(unsigned r, unsigned g, unsigned b)
{
    unsigned char const bytes[4] = { (unsigned char)r, (unsigned char)g, (unsigned char)b, 255 };
    uint32_t pixel;
    std::memcpy(&pixel, bytes, 4);
    return pixel;
}

// The alpha byte of a pixel read as one 32-bit word.
inline uint32_t AlphaOfPixel()
{
    return OpaquePixel(0, 0, 0);
}

inline void FillRun(unsigned char* p, long long count, uint32_t pixel)
{
    for (long long i = 0; i < count; i++)
        std::memcpy(p + i * 4, &pixel, 4);
}

// Blends one colour over count pixels from p; the alpha bytes become 255. Every rule is
// (d × (256 − a) + c × k + bias) >> 8, with the colour's part the same for every pixel.
template <BlendRule Rule>
inline void BlendRun(unsigned char* p, long long count, unsigned r, unsigned g, unsigned b, unsigned a)
{
    unsigned const k = Rule == BlendRule::PlusOne ? a + 1 : a, bias = Rule == BlendRule::Rounded ? 128 : 0;
    PixelLanes const keep = EveryPixel(256 - a, 256 - a, 256 - a, 0);
    PixelLanes const add = EveryPixel(r * k + bias, g * k + bias, b * k + bias, 0);
    long long i = 0;
    for (; i + 4 <= count; i += 4, p += 16) {
        PixelLanes first, second;
        LoadFourPixels(p, first, second);
        StoreFourPixels(p, ((first * keep + add) >> 8) | OpaqueLanes(), ((second * keep + add) >> 8) | OpaqueLanes());
    }
    for (; i < count; i++, p += 4) {
        p[0] = Blend<Rule>(p[0], r, a);
        p[1] = Blend<Rule>(p[1], g, a);
        p[2] = Blend<Rule>(p[2], b, a);
        p[3] = 255;
    }
}

// Blends the colour over a device rectangle, already clipped.
template <BlendRule Rule>
inline void BlendArea(DevicePixels const& t, DeviceArea const& area, unsigned r, unsigned g, unsigned b, unsigned a)
{
    for (long long py = area.top; py < area.bottom; py++)
        BlendRun<Rule>(t.At(area.left, py), area.right - area.left, r, g, b, a);
}

// A filled rectangle: the exact colour at alpha 255, the blend rule below.
template <BlendRule Rule>
inline void FillRect(ClsSurface const& surface, int x1, int y1, int x2, int y2, int r, int g, int b, int alpha)
{
    if (alpha < 1)
        return;
    DevicePixels const t(surface);
    DeviceArea const area = t.ClippedLogical(x1, y1, x2, y2);
    if (area.IsEmpty())
        return;
    unsigned const red = ColourByte(r), green = ColourByte(g), blue = ColourByte(b), a = ColourByte(alpha);
    if (a < 255) {
        BlendArea<Rule>(t, area, red, green, blue, a);
        return;
    }
    uint32_t const pixel = OpaquePixel(red, green, blue);
    for (long long py = area.top; py < area.bottom; py++)
        FillRun(t.At(area.left, py), area.right - area.left, pixel);
}
