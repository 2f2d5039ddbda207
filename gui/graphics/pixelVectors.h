// Pixels in vectors for the raster primitives' inner loops: two pixels a vector of eight 16-bit lanes, four
// pixels a 16-byte load or store, in g++'s vector extensions, which compile to SSE2 on every x86-64 and to
// NEON elsewhere. Every blend rule's sum stays below 65536 for bytes and alphas of 0-255, so 16 bits a lane
// hold it exactly.
#pragma once

#include <cstdint>
#include <cstring>

typedef uint16_t PixelLanes __attribute__((vector_size(16)));

// Four pixels: one 16-byte load, widened in two halves by interleaving with zero bytes (the lanes are little
// endian), and narrowed back by taking every low byte; every lane holds 0-255 by then.
typedef uint8_t FourPixelBytes __attribute__((vector_size(16)));
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "16-bit lanes are built from byte pairs, low byte first");

inline void LoadFourPixels(unsigned char const* p, PixelLanes& first, PixelLanes& second)
{
    FourPixelBytes bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    FourPixelBytes const zero = {};
    first = (PixelLanes)__builtin_shufflevector(bytes, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    second = (PixelLanes)__builtin_shufflevector(
        bytes, zero, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
}

inline void StoreFourPixels(unsigned char* p, PixelLanes first, PixelLanes second)
{
    FourPixelBytes const bytes = __builtin_shufflevector(
        (FourPixelBytes)first, (FourPixelBytes)second, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    std::memcpy(p, &bytes, sizeof bytes);
}

// The same four values in every pixel: red, green, blue, alpha.
inline PixelLanes EveryPixel(unsigned red, unsigned green, unsigned blue, unsigned alpha)
{
    uint16_t const r = (uint16_t)red, g = (uint16_t)green, b = (uint16_t)blue, a = (uint16_t)alpha;
    return PixelLanes { r, g, b, a, r, g, b, a };
}

// 255 in the alpha lanes, 0 elsewhere: ORed in, it makes every written pixel opaque.
inline PixelLanes OpaqueLanes()
{
    return EveryPixel(0, 0, 0, 255);
}

// Each pixel's alpha copied into all four of its lanes.
inline PixelLanes SpreadAlpha(PixelLanes lanes)
{
#ifdef __clang__
    // clang, which builds the fuzz targets, has only the shufflevector form.
    return __builtin_shufflevector(lanes, lanes, 3, 3, 3, 3, 7, 7, 7, 7);
#else
    return __builtin_shuffle(lanes, PixelLanes { 3, 3, 3, 3, 7, 7, 7, 7 });
#endif
}
