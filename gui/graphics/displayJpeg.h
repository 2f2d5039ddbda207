// ClsDisplayJpeg: reads a JPEG file into a surface and writes a surface as a JPEG file, over libjpeg. Pictures
// downloaded or chosen by the operator are read this way; the caller picks the reader by the file's extension.
#pragma once

#include "core/base/string2.h"
#include "gui/graphics/surface.h"

class ClsDisplayJpeg {
public:
    bool Init() { return true; }
    bool Free() { return true; }

    // The picture as an owned surface at scale 1, rectangle (0, 0, width, height), red, green, blue and alpha
    // 255. False when the file does not open, libjpeg reports an error, the data ends before the picture does
    // (libjpeg itself only warns and fills the rest with grey), or the picture is larger than the picture
    // limits. libjpeg's messages are traced; the surface may then hold a zeroed buffer.
    bool OpenFile(ClsString const& file, ClsSurface& surface);
    // The same, decoded straight at the smallest of the library's eighths of the picture's size that is still
    // at least width × height (the whole picture when none is): a picture read only to be made small costs a
    // fraction of a full decode, and all of its data is still read and checked.
    bool OpenFile(ClsString const& file, ClsSurface& surface, int width, int height);
    // Writes the surface's rectangle, every device pixel of it (so a surface of scale 2 gives a picture twice
    // its logical size), with alpha dropped, at quality 0-100 as a baseline JPEG. Replaces an existing file.
    // False, with libjpeg's message traced, when the surface has no pixels, the file cannot be opened or
    // the writing fails.
    bool SaveFile(ClsString const& file, ClsSurface& surface, int quality);
};
