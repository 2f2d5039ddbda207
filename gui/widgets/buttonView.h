// ClsButtonView: the push button of every screen, a title on a rounded fill with an optional arrow glyph from
// the icon font, and the white highlight that fades in while the pointer is over it. It also keeps the two
// default widget colours the tabs, toggles and icons start from. Loop thread only.
#pragma once

#include "gui/graphics/colour.h"
#include "gui/graphics/displayFont.h"
#include "gui/widgets/pressableView.h"

class ClsButtonView : public ClsPressableView<ClsFocusView> {
public:
    // The arrows of the icon font; any other value shows none.
    enum ArrowType : int {
        arrowNone = 0,
        arrowLeft = 1,
        arrowRight = 2,
        arrowPlay = 3,
        arrowUp = 4,
    };

    ClsButtonView();

    // Loads the title font and the icon font from the resources folder; a button draws no text before. True.
    bool Init();
    bool Free() { return true; }
    bool SetColour(ClsColour const& colour);
    bool SetTextColour(ClsColour const& colour);
    // Kept in upper case while s_use_uppercase is set.
    bool SetTitle(ClsString const& title);
    bool SetArrow(ArrowType type, bool atRight);
    // A null callback disables the button and fades its highlight out.
    bool SetCallback(ClsPointer<ClsView> target, ClsViewCallback callback);
    int MinWidth() const;
    bool SetWidthToFit(int height);
    // Flashes the highlight and calls the callback with the button as sender; its result, or true when the
    // button is not enabled.
    bool Activate();

    // Where the title and the arrow start once the width has settled.
    int TitleX() const;
    int ArrowX() const;
    ClsString const& GetTitle() const { return m_title.GetText(); }

    bool OnDraw(ClsViewDraw& node) override;
    bool OnDraw2(ClsViewDraw& node) override;
    bool OnResize(int width, int height) override;
    // Return presses the button; Tab and Shift+Tab move the focus on. A click does not take the focus.
    bool OnKey(eKey key, bool shift, bool control) override;

    // The colours created on first use from the main colour's hue: white text on black. A colour given
    // replaces the held one first. Each returns a copy.
    static ClsColour s_default_text_colour(ClsColour* colour = nullptr);
    static ClsColour s_default_background_colour(ClsColour* colour = nullptr);

    static bool s_use_bold_text;
    static int s_text_size;
    static int s_icon_size;
    static int s_corner;
    // Added once by MinWidth and twice by SetWidthToFit.
    static int s_gap;
    // The arrow's distance from the edge it sits at.
    static int s_icon_gap;
    static bool s_use_uppercase;
    static int s_vertical_adjustment;
    static int s_icon_vertical_adjustment;
    // 0 fills; a width draws the fill as an outline.
    static int s_stroke;
    static ClsString s_icon_font_name;

private:
    ClsDisplayFont m_textFont;
    ClsDisplayFont m_iconFont;
    ClsFontString m_title;
    ClsFontString m_arrow;
    int m_nArrowType = arrowNone;
    bool m_bArrowAtRight = false;
    ClsColour m_colour;
    ClsColour m_textColour;
};

// A title, kept in upper case when asked; the view is marked changed only when the text differs. True.
bool SetButtonTitle(ClsView& view, ClsFontString& held, ClsString const& title, bool uppercase);
// The text of one glyph of an icon font; empty for code point 0.
ClsString IconText(unsigned long codePoint);
