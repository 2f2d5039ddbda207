// Photograph: a benchmark picture with smooth areas and some grain, closer to a photograph than a flat colour or
// pure noise, for the picture and own-picture benchmarks.
#pragma once

#include "gui/graphics/surface.h"

#include <random>

inline void Photograph(ClsSurface& surface, int width, int height)
{
    surface.Alloc(width, height, 1, 0);
    unsigned char* p;
    int x1, y1, x2, y2, scale;
    unsigned long stride;
    surface.Get(p, x1, y1, x2, y2, scale, stride);
    std::mt19937 random(3);
    for (int y = 0; y < height; y++) {
        unsigned char* row = p + size_t(y) * stride;
        for (int x = 0; x < width; x++) {
            int const grain = int(random() % 16);
            row[x * 4] = (unsigned char)(x * 200 / width + grain);
            row[x * 4 + 1] = (unsigned char)(y * 200 / height + grain);
            row[x * 4 + 2] = (unsigned char)((x + y) * 100 / (width + height) + grain);
            row[x * 4 + 3] = 255;
        }
    }
}
