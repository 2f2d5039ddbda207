// The picture readers take a path, so each fuzz input is written to one temporary file of the process first.
#pragma once

#include "gui/graphics/pictureLimits.h"
#include "gui/graphics/surface.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// One file for the process, rewritten for every input and removed at exit.
class PictureInput {
public:
    PictureInput()
    {
        char pattern[] = "/tmp/psalmlantern-fuzz-XXXXXX";
        int const descriptor = mkstemp(pattern);
        if (descriptor < 0)
            abort();
        close(descriptor);
        m_path = pattern;
    }
    ~PictureInput() { unlink(m_path.c_str()); }

    std::string const& Write(uint8_t const* data, size_t size) const
    {
        FILE* file = fopen(m_path.c_str(), "wb");
        if (!file || fwrite(data, 1, size, file) != size || fclose(file) != 0)
            abort();
        return m_path;
    }

private:
    std::string m_path;
};

inline std::string const& WritePictureInput(uint8_t const* data, size_t size)
{
    static PictureInput const input;
    return input.Write(data, size);
}

// A loaded picture is always a packed, owned surface within the limits at scale 1 from (0, 0).
inline void CheckLoadedPicture(ClsSurface const& surface)
{
    unsigned char* pixels;
    int x1, y1, x2, y2, scale;
    unsigned long stride;
    surface.Get(pixels, x1, y1, x2, y2, scale, stride);
    if (!pixels || x1 != 0 || y1 != 0 || scale != 1 || !PictureSizeAllowed(uint64_t(x2), uint64_t(y2))
        || stride != static_cast<unsigned long>(x2) * 4)
        abort();
    // Every byte was written or zeroed: reading them all lets the sanitizers see any that were not.
    unsigned sum = 0;
    for (unsigned long i = 0; i < stride * static_cast<unsigned long>(y2); i++)
        sum += pixels[i];
    if (sum == 0xFFFFFFFFu)
        abort();
}
