// ClsDisplayTiff: reads a TIFF file into a surface through libtiff's RGBA reader, which brings every sample
// layout and depth it knows to 8-bit red, green, blue, alpha. The caller picks the reader by the extension.
#pragma once

#include "core/base/string2.h"
#include "gui/graphics/surface.h"

class ClsDisplayTiff {
public:
    bool Init() { return true; }
    bool Free() { return true; }

    // The first picture of the file as an owned surface at scale 1, rectangle (0, 0, width, length), first row
    // at the top. False when the file does not open as a TIFF, has no size or is larger than the picture
    // limits. A damaged picture still loads (true), partly filled and zero elsewhere, with a trace.
    bool OpenFile(ClsString const& file, ClsSurface& surface);
};
