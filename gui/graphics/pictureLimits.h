// The largest picture the readers of picture files accept. Backgrounds arrive from the content host over plain
// HTTP, so a file's header is not trusted to size an allocation: each reader asks here before it allocates.
// A picture is a background or a slide on a screen at most 4K wide: 100 million pixels still take a
// 12,000 × 8,000 camera picture, and keep what a file of a few bytes can make the reader spend within 400 MB.
#pragma once

#include <cstdint>

constexpr uint32_t g_nPictureMaxSide = 16384;
constexpr uint64_t g_nPictureMaxPixels = 100000000;
constexpr uint64_t g_nPictureMaxBytes = g_nPictureMaxPixels * 4;

// A picture of width × height pixels within the limits (and not empty).
inline bool PictureSizeAllowed(uint64_t width, uint64_t height)
{
    return width > 0 && height > 0 && width <= g_nPictureMaxSide && height <= g_nPictureMaxSide
        && width * height <= g_nPictureMaxPixels;
}
