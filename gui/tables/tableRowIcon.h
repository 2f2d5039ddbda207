// The icon glyph at the right end of text, edit and generic rows: a code point of the icon font
// "faticons_normal.ttf", drawn centred on the row's height 30 pixels from its right edge, or 40 for the
// larger third glyph. Loop thread only.
#pragma once

#include "gui/graphics/colour.h"
#include "gui/graphics/displayFont.h"

class ClsViewDraw;

class ClsTableRowIcon {
public:
    // The icon font from the resources folder, at the small size; opened with the first glyph, at the size the
    // glyph asks for, as most rows show none and a list's rows with the large one would open both sizes.
    ClsTableRowIcon(int size, int largeSize);
    ClsTableRowIcon(ClsTableRowIcon const&) = delete;
    ClsTableRowIcon& operator=(ClsTableRowIcon const&) = delete;

    // Ids 1, 2 and 3 choose a glyph; 3 also enlarges the font, and the size stays when another id follows.
    // Another id shows none, or keeps the glyph when keepOthers.
    void Set(int id, bool keepOthers);
    bool IsSet() const { return m_nGlyph != 0; }
    unsigned long GetGlyph() const { return m_nGlyph; }
    int GetFontSize() const { return m_nFontSize; }
    // The glyph's width in the font, 0 without one.
    int Width() const;
    void Draw(ClsViewDraw& node, int width, int height, ClsColour const& colour) const;

private:
    ClsDisplayFont m_font;
    int m_nSize;
    int m_nLargeSize;
    int m_nFontSize; // the size the glyph is drawn at; the font is open whenever there is a glyph
    unsigned long m_nGlyph = 0; // 0: none
};
