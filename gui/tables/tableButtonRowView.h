// ClsTableButtonRowView: a row that reads as a button: one centred line of coloured text on the row colour,
// selectable from the start, so a click not handled by the screen becomes a selection. Loop thread only.
#pragma once

#include "gui/graphics/displayFont.h"
#include "gui/tables/tableRowView.h"

class ClsTableButtonRowView : public ClsTableRowView {
public:
    ClsTableButtonRowView();

    void SetText(ClsString const& text);
    void SetColour(ClsColour const& colour);
    ClsString const& GetText() const { return m_text.GetText(); }
    ClsColour const& GetColour() const { return m_textColour; }

    bool OnDraw(ClsViewDraw& node) override;

private:
    ClsFontString m_text;
    ClsDisplayFont m_font;
    ClsColour m_textColour;
};
