// The largest picture the readers of picture files accept. Backgrounds arrive from the content host over plain
// HTTP, so a file's header is not trusted to size an allocation: each reader asks here before it allocates.
#pragma once

#include <cstdint>

constexpr uint32_t g_nPictureMaxSide = 16384;
constexpr uint64_t g_nPictureMaxBytes = uint64_t(1) << 31;

// A picture of width × height pixels of 4 bytes within both limits (and not empty).
inline bool PictureSizeAllowed(uint64_t width, uint64_t height)
{
    return width > 0 && height > 0 && width <= g_nPictureMaxSide && height <= g_nPictureMaxSide
        && width * height * 4 <= g_nPictureMaxBytes;
}
