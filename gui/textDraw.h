// The text nodes of the draw tree and the render thread's font cache. A text node keeps only the font's file
// name and size (copied from the view's ClsDisplayFont) and, on its first Draw, takes the drawing thread's own
// ClsFont for that name at size × the surface's scale, so glyphs are rasterised at device resolution. Fonts
// never cross threads: the loop thread measures with ClsDisplayFont's cache, each render thread draws with
// its own fonts here.
#pragma once

#include "core/base/string2.h"
#include "gui/draw.h"

class ClsFont;

class ClsFontDrawCache : public ClsDraw {
public:
    // The calling thread's font for the file and size: the first one opened with exactly that name and size,
    // or a new one. A font whose file would not open stays in the cache too, so the thread does not try the
    // file again; it draws nothing.
    static ClsFont* Find(ClsString const& name, int size);
    // Deletes the calling thread's fonts. A render thread calls it as its loop ends; a thread that ends
    // without it leaves its fonts allocated.
    static void Free();

protected:
    ClsFontDrawCache(ClsString const& name, int size);
    // The thread's font at the node's size × scale, fetched on the first call and kept.
    ClsFont& Font(int scale);

    ClsString m_name; // the font file, as ClsFont::Init takes it
    int m_nSize; // logical pixels
    ClsFont* m_pFont = nullptr; // the drawing thread's, not owned
};
