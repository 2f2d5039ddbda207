/*
 * Shifts each channel into or out of its byte of the packed integer; packing leaves bits 0-7 zero.
 */
#include "core/base/colourPacking.h"

#include <cstdint>

void RGBtoLong(colourRGB colour, long& packed)
{
    uint32_t const bits = uint32_t(colour.r) << 24 | uint32_t(colour.g) << 16 | uint32_t(colour.b) << 8;
    // Going through int32_t means a 64-bit long is sign-extended too.
    packed = static_cast<int32_t>(bits);
}

void longtoRGB(long packed, colourRGB& colour)
{
    uint32_t const bits = static_cast<uint32_t>(packed);
    colour.r = static_cast<unsigned char>(bits >> 24);
    colour.g = static_cast<unsigned char>(bits >> 16);
    colour.b = static_cast<unsigned char>(bits >> 8);
}
