// The title bar every table kind draws above its list: a band s_title_height high in the title colour with
// the title centred on it in the bold interface font. Loop thread only.
#pragma once

#include "gui/graphics/colour.h"
#include "gui/graphics/displayFont.h"

class ClsViewDraw;

class ClsTableTitle {
public:
    // The colours start as copies of the theme's main and text colours.
    ClsTableTitle();
    ClsTableTitle(ClsTableTitle const&) = delete;
    ClsTableTitle& operator=(ClsTableTitle const&) = delete;

    // Loads the bold interface font at the title size and attaches it to the title; false when it cannot be
    // loaded.
    bool Init();
    void Free();

    void SetText(ClsString const& text) { m_title = text; }
    ClsString const& GetText() const { return m_title.GetText(); }
    bool IsEmpty() const { return m_title.GetText().IsEmpty(); }
    void SetColours(ClsColour const& background, ClsColour const& text);

    // The band, then the title centred on it.
    void Draw(ClsViewDraw& node, int width) const;

private:
    ClsDisplayFont m_font;
    ClsColour m_background;
    ClsColour m_text;
    ClsFontString m_title;
};
