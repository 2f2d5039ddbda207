// What the raster primitives share: a surface read as device pixels with its clip area, the three blend rules
// and the runs of pixels they write. Only the primitives' sources include it.
#pragma once

#include "gui/surface.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// A surface as device pixels. Coordinates are 64-bit, so no logical position times the scale can overflow.
struct RasterTarget {
    unsigned char* pixels = nullptr;
    long long stride = 0;
    int scale = 1;
    // The surface's rectangle in logical units and the clip area in device pixels, right and bottom exclusive.
    int sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0;
    long long left = 0, top = 0, right = 0, bottom = 0;

    explicit RasterTarget(ClsSurface const& surface)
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
};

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

inline void FillRun(unsigned char* p, long long count, uint32_t pixel)
{
    for (long long i = 0; i < count; i++)
        std::memcpy(p + i * 4, &pixel, 4);
}

// Blends one colour over count pixels from p; the alpha bytes become 255.
template <BlendRule Rule>
inline void BlendRun(unsigned char* p, long long count, unsigned r, unsigned g, unsigned b, unsigned a)
{
    for (long long i = 0; i < count; i++, p += 4) {
        p[0] = Blend<Rule>(p[0], r, a);
        p[1] = Blend<Rule>(p[1], g, a);
        p[2] = Blend<Rule>(p[2], b, a);
        p[3] = 255;
    }
}

// Blends the colour over the device rectangle [x1, x2) × [y1, y2), already clipped.
template <BlendRule Rule>
inline void BlendArea(RasterTarget const& t, long long x1, long long y1, long long x2, long long y2, unsigned r,
    unsigned g, unsigned b, unsigned a)
{
    for (long long py = y1; py < y2; py++)
        BlendRun<Rule>(t.At(x1, py), x2 - x1, r, g, b, a);
}
