// ClsTableRowView: the base of every table row and grid cell. A full-width view that knows its section, row
// and cell, paints its background, fades a highlight in under the pointer when it is selectable, draws an
// optional divider along its bottom edge, and reports a click to the table holding it. Loop thread only; the
// draw nodes carry copies of its colour and highlight, so fades run on the render thread.
#pragma once

#include "gui/graphics/colour.h"
#include "gui/views/view.h"

class ClsTableRowView : public ClsView {
public:
    // The default row colour, no highlight, not selectable, no divider; 0 × 0 until the table sets its width.
    ClsTableRowView();

    // Called by the table with the width it gives its rows; row kinds override it to compute their height.
    // By default the row keeps its height, but is at least s_default_row_height high.
    virtual void SetWidth(int width);

    // Fade to a colour, or back to the default row colour, over 200 ms (screens mark the current row so).
    void SetBackground(ClsColour const& colour);
    void ClearBackground();
    // The colour the background shows or is fading to.
    ClsColour const& GetBackground() const { return m_background; }
    // The row colour without a background of the screen's: the theme background made a little lighter, read
    // whenever it is needed so the style step counts.
    static ClsColour DefaultColour();
    void SetSelectable(bool selectable);
    bool IsSelectable() const { return m_bSelectable; }
    void SetDivider(bool divider);
    bool HasDivider() const { return m_bDivider; }

    // Set by the table that holds the row; a grid keeps the column in the cell.
    void SetIndices(unsigned long section, unsigned long row, unsigned long cell);
    unsigned long GetSection() const { return m_nSection; }
    unsigned long GetRow() const { return m_nRow; }
    unsigned long GetCell() const { return m_nCell; }
    ClsAnimatedValue const& GetHighlight() const { return m_highlight; }

    bool OnDraw(ClsViewDraw& node) override;
    bool OnDraw2(ClsViewDraw& node) override;
    bool OnHot() override;
    bool OnCool() override;
    bool IsClickable(int x, int y) override;
    // Tells the table: a handled click ends there, else a selectable row is selected. False outside a table.
    bool OnClick(int x, int y) override;

    // Free for the screen that builds the table: a small code telling its rows apart.
    int m_nTag = 0;

    static int s_line_gap;
    static int s_default_row_height;
    static int s_text_size;
    static float s_text_contrast;
    static float s_background_brighter;
    static float s_line_contrast;

protected:
    // The colour the row kinds draw their labels in.
    static ClsColour LabelColour();
    // Tells the table this row's value changed; false outside a table.
    bool ReportChange();

private:
    unsigned long m_nSection = 0;
    unsigned long m_nRow = 0;
    unsigned long m_nCell = 0;
    ClsColour m_background;
    ClsAnimatedValue m_highlight; // alpha of the hover overlay, 0 cool or 32 hot, on the 0-255 scale
    bool m_bSelectable = false;
    bool m_bDivider = false;
    bool m_bHot = false;
};
