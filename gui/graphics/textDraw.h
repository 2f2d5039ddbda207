// The text nodes of the draw tree and the render thread's font cache. A text node keeps only the font's file
// name and size (copied from the view's ClsDisplayFont) and, on its first Draw, takes the drawing thread's own
// ClsFont for that name at size × the surface's scale, so glyphs are rasterised at device resolution. Fonts
// never cross threads: the loop thread measures with ClsDisplayFont's cache, each render thread draws with
// its own fonts here.
#pragma once

#include "core/base/list.h"
#include "core/base/string2.h"
#include "gui/graphics/colour.h"
#include "gui/graphics/draw.h"
#include "gui/graphics/font.h"

class ClsDisplayFont;

class ClsFontDrawCache : public ClsDraw {
public:
    // The calling thread's font for the file and size: the first one opened with exactly that name and size,
    // or a new one. A font whose file would not open stays in the cache too, so the thread does not try the
    // file again; it draws nothing.
    static ClsFont* Find(ClsString const& name, int size);
    // Deletes the calling thread's fonts. A render thread calls it as its loop ends; a thread that ends
    // without it leaves its fonts allocated.
    static void Free();
    // How far below its characters a text node with that shadow offset draws: the shadow's offset and the blur
    // its fonts spread it by. 0 without a shadow.
    static int ShadowDepth(int shadowOffset);

protected:
    // Copies the handle's file name and size (the handle itself stays with its view) and the look every text
    // node shares: a colour and an opacity of 0-255 that may animate, and a shadow, on when its offset is not 0.
    ClsFontDrawCache(
        ClsDisplayFont const& font, ClsColour const& colour, ClsAnimatedValue const& alpha, int shadowOffset);
    // The drawing thread's font at the node's size × the surface's scale, fetched on the first call and kept
    // while the same thread's cache and the same scale hold, with the node's shadow offset set when it has a
    // shadow.
    ClsFont& Font(ClsSurface const& surface);
    // Advances the colour, the opacity and any further values given, merging the frame delay into nextMs
    // while any of them animates; true then.
    template <typename... Values> bool Advance(int& nextMs, Values&... values)
    {
        bool const animating = AdvanceAnimations(m_colour, m_alpha, values...);
        if (animating)
            MergeFrameDelay(nextMs, m_nFrameDelay);
        return animating;
    }
    // The node's opacity combined with the parent's.
    unsigned char Opacity(unsigned char parent) const;
    // Mixes the font, the colour, the opacity and the shadow into a print; false while any animates.
    bool PrintLook(ClsDrawPrint& print) const;

    ClsString m_name; // the font file, as ClsFont::Init takes it
    int m_nSize; // logical pixels
    ClsFont* m_pFont = nullptr; // the drawing thread's, not owned
    unsigned long long m_nFontGeneration = 0; // the filling of that thread's cache it came from
    int m_nFontScale = 0; // the surface scale it was taken for
    ClsColour m_colour;
    ClsAnimatedValue m_alpha; // 0-255
    bool m_bShadow;
    int m_nShadowOffset;
};

// One line of text whose position, colour and opacity may animate. A shadow offset other than 0 draws the
// line over its soft shadow; tracking draws each character that many pixels closer to the one before. While
// it animates, the line's own extent is its dirty area.
class ClsFontDraw : public ClsFontDrawCache {
public:
    ClsFontDraw(ClsDisplayFont const& font, ClsString const& text, ClsAnimatedValue const& x, ClsAnimatedValue const& y,
        ClsColour const& colour, ClsAnimatedValue const& alpha, int shadowOffset, int tracking);
    ClsFontDraw(ClsDisplayFont const& font, ClsString const& text, ClsAnimatedValue const& x, int y,
        ClsColour const& colour, ClsAnimatedValue const& alpha, int shadowOffset, int tracking);
    bool Fingerprint(ClsDrawPrint& print) const override;
    using ClsDraw::Draw;
    bool Draw(
        ClsSurface const& surface, unsigned char alpha, ClsRect const& clip, ClsRect& dirty, int& nextMs) override;

private:
    ClsString m_text;
    ClsAnimatedValue m_x, m_y;
    ClsColour m_shadowColour; // black
    int m_nTracking;
};

// One character, as ClsFontDraw draws a line; the shadow takes the colour the font already has.
class ClsFont2Draw : public ClsFontDrawCache {
public:
    ClsFont2Draw(ClsDisplayFont const& font, unsigned long codePoint, int x, int y, ClsColour const& colour,
        ClsAnimatedValue const& alpha, int shadowOffset);
    bool Fingerprint(ClsDrawPrint& print) const override;
    using ClsDraw::Draw;
    bool Draw(
        ClsSurface const& surface, unsigned char alpha, ClsRect const& clip, ClsRect& dirty, int& nextMs) override;

private:
    unsigned long m_nCodePoint;
    int m_x, m_y;
};

// A block of text wrapped to a width, split once on the first Draw (at device resolution) and kept for the
// tree's later frames. Alignment: 0 centred, 1 right, 2 justified (every line but the last and those ended by
// a line break, when it fills at least three quarters of the width), anything else left.
class ClsFontWrappedDraw : public ClsFontDrawCache {
public:
    ClsFontWrappedDraw(ClsDisplayFont const& font, ClsString const& text, int x, int y, ClsColour const& colour,
        ClsAnimatedValue const& alpha, int shadowOffset, int width, int alignment);
    bool Fingerprint(ClsDrawPrint& print) const override;
    using ClsDraw::Draw;
    bool Draw(
        ClsSurface const& surface, unsigned char alpha, ClsRect const& clip, ClsRect& dirty, int& nextMs) override;

private:
    // Draws the line word by word from x, spreading extra logical pixels over each gap between words.
    void DrawSpread(ClsFont& font, ClsSurface const& surface, ClsString const& line, int lineY, float extra,
        colourRGB const& colour, unsigned char alpha, int scale);

    ClsString m_text;
    ClsList<ClsFont::lineInfo> m_lines;
    bool m_bSplit = false;
    int m_x, m_y;
    int m_nWidth;
    int m_nAlignment;
};
