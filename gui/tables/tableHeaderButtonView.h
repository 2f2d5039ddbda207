// ClsTableHeaderButtonView: a section header that also carries, at its right end, a text button or a row of
// icon buttons, each calling back a target view. Icon buttons sit in slots counted from the right by their
// key, so a missing key leaves its slot empty. Loop thread only.
#pragma once

#include "core/base/list.h"
#include "gui/tables/tableHeaderFooterView.h"
#include "gui/widgets/buttonView.h"
#include "gui/widgets/iconView.h"

class ClsTableHeaderButtonView : public ClsTableHeaderFooterView {
public:
    struct IconEntry {
        int key = 0;
        ClsPointer<ClsIconView> icon;
    };

    // An empty icon font name takes the bold interface font.
    explicit ClsTableHeaderButtonView(bool bold = false, ClsString const& iconFontName = ClsString());
    ~ClsTableHeaderButtonView() override;

    // Shows the text button at the right end, sized to its title.
    void SetButton(ClsString const& title, ClsPointer<ClsView> target, ClsViewCallback callback);
    // Adds the icon button with this key, or changes the glyph and callback of the one there. A negative key
    // counts as 0, the rightmost slot.
    void SetIcon(int glyph, ClsPointer<ClsView> target, ClsViewCallback callback, int key);
    void PositionIcons(int width, int height);
    ClsButtonView& GetButton() { return m_button; }
    ClsList<IconEntry> const& GetIcons() const { return m_icons; }

    bool OnResize(int width, int height) override;

    static int s_button_height;
    static int s_icon_size;
    static int s_gap;
    static int s_right_gap;

private:
    void PlaceButton(int width, int height);

    ClsButtonView m_button; // a child once SetButton runs; held by value
    ClsString m_iconFontName;
    ClsList<IconEntry> m_icons; // ascending keys
};
