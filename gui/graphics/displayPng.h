// ClsDisplayPng: reads a PNG file into a surface over libpng. Backgrounds, chosen pictures, the logo and the
// tab icons are loaded this way; the caller picks the reader by the file's extension.
#pragma once

#include "core/base/string2.h"
#include "gui/graphics/surface.h"

class ClsDisplayPng {
public:
    bool Init() { return true; }
    bool Free() { return true; }

    // The picture as an owned surface at scale 1, rectangle (0, 0, width, height), 8 bits a channel (16-bit
    // samples are cut to their high byte), red first; alpha from the file's alpha channel or transparency
    // chunk, else 255. Grey pictures load with red = green = blue. False when the file does not open, is not
    // a readable PNG, or is larger than the picture limits; the surface may then hold a zeroed buffer.
    bool OpenFile(ClsString const& file, ClsSurface& surface);
};
