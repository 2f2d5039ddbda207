// ClsTable2DView: the grid among the tables, as the background picture chooser uses it: a fixed number of
// equal-width columns filled row by row with cells under an optional title bar, scrolled vertically. Cells
// are ordinary rows, so they highlight, click and select as rows do; the grid passes their reports on as
// OnCellClicked, OnCellSelected and OnCellChanged with a row and a column. Loop thread only.
#pragma once

#include "core/base/matrix.h"
#include "gui/tables/tableFrame.h"
#include "gui/tables/tableRowView.h"
#include "gui/tables/tableViewBase.h"

class ClsTable2DView : public ClsTableViewBase {
public:
    ClsTable2DView() = default;
    ~ClsTable2DView() override;

    // Sets the column count (at least 1: cell widths divide by it), loads the title font and adds the scroll
    // view; false, adding nothing, when the font cannot be loaded.
    bool Init(unsigned long columns);
    bool Free();

    // A refill: RemoveAllCells holds changes until FinishedCells; the column count stays.
    bool RemoveAllCells();
    bool FinishedCells();
    // The title bar takes room exactly when the title is not empty.
    bool SetTitle(ClsString const& title);
    bool SetTitleColours(ClsColour const& background, ClsColour const& text);
    // Into the first empty slot of the last grid row, or the first of a new one.
    bool AddCell(ClsPointer<ClsTableRowView> cell);
    // False, leaving the out-pointer alone, outside the grid; an empty slot gives an empty pointer.
    bool GetCell(unsigned long row, unsigned long column, ClsPointer<ClsTableRowView>& out) const;
    unsigned long GetColumns() const { return m_cells.GetColumns(); }
    unsigned long GetRows() const { return m_cells.GetRows(); }
    ClsScrollView& GetScrollView() { return m_frame.Scroll(); }

    bool OnDraw(ClsViewDraw& node) override;
    bool OnResize(int width, int height) override;
    bool OnRowCellClicked(unsigned long section, unsigned long row, unsigned long cell) override;
    bool OnRowCellSelected(unsigned long section, unsigned long row, unsigned long cell) override;
    bool OnRowCellChanged(unsigned long section, unsigned long row, unsigned long cell) override;

    // What the screen overrides.
    virtual bool OnCellClicked(unsigned long row, unsigned long column);
    virtual bool OnCellSelected(unsigned long row, unsigned long column);
    // By default marks the grid changed.
    virtual bool OnCellChanged(unsigned long row, unsigned long column);

private:
    ClsScrollView& Scroll() { return m_frame.Scroll(); }

    ClsTableFrame m_frame;
    ClsMatrix<ClsPointer<ClsTableRowView>> m_cells; // row-major; an empty pointer is an empty slot
};
