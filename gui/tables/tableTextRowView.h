// ClsTableTextRowView: the row of word-wrapped text with an optional line of detail below it, optional views
// at its left and right ends and an optional icon glyph; its height follows its text. Screens derive their
// own row kinds from it and call its OnDraw and OnResize from theirs. A click is a row click. Loop thread only.
#pragma once

#include "gui/graphics/displayFont.h"
#include "gui/tables/tableRowIcon.h"
#include "gui/tables/tableRowView.h"

class ClsTableTextRowView : public ClsTableRowView {
public:
    ClsTableTextRowView();
    ~ClsTableTextRowView() override;

    // The setters flag the row changed; none lays the table out again (the screen's next rebuild does).
    void SetText(ClsString const& text);
    void SetTextColour(ClsColour const& colour);
    // A detail text makes the main text a size smaller and moves it up; an empty one undoes that.
    void SetDetailText(ClsString const& text);
    void SetDetailTextColour(ClsColour const& colour);
    bool SetBeginView(ClsPointer<ClsView> view);
    bool SetEndView(ClsPointer<ClsView> view);
    // Left of the end view when there is one.
    bool SetEndView2(ClsPointer<ClsView> view);
    bool SetIcon(int id);
    ClsString const& GetText() const { return m_text.GetText(); }
    ClsString const& GetDetailText() const { return m_detailText.GetText(); }
    int GetTextSize() const { return m_textFont.GetSize(); }
    ClsTableRowIcon const& GetIcon() const { return m_icon; }

    // The height of the wrapped text plus a line gap above and below, at least s_min_height.
    void SetWidth(int width) override;
    bool OnDraw(ClsViewDraw& node) override;
    bool OnResize(int width, int height) override;

    static int s_text_size;
    static int s_text_size_2;
    static int s_detail_text_size;
    static int s_icon_size;
    static int s_icon_size_2;
    static int s_left_gap;
    static int s_right_gap;
    static int s_gap;
    static int s_line_gap;
    static int s_min_height;
    static int s_empty_height;

protected:
    // The room the end views, and at the right the icon, take at each side of the text. A row that draws
    // something of its own at the right end adds its room.
    int LeftInset() const;
    virtual int RightInset() const;

private:
    // Takes a view out of the row and puts the new one in its place; false for an empty one.
    bool Replace(ClsPointer<ClsView>& slot, ClsPointer<ClsView> const& view);
    void PlaceEndViews(int width, int height);
    // The room at the right end the icon takes, when there is one, with the row's right gap.
    int IconReserve() const;
    // The text as the row wraps it at that width: a word too long for a line ends in "…" short of the icon.
    ClsString ShownText(int wrap) const;

    ClsDisplayFont m_textFont;
    ClsDisplayFont m_detailFont;
    ClsFontString m_text;
    ClsColour m_textColour;
    ClsFontString m_detailText;
    ClsColour m_detailColour;
    ClsPointer<ClsView> m_pBeginView;
    ClsPointer<ClsView> m_pEndView;
    ClsPointer<ClsView> m_pEndView2;
    ClsTableRowIcon m_icon;
};
