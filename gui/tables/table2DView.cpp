/*
 * Lays cells out as a fixed-column grid in a table frame's scroll view, keeping them in a matrix
 * that AddCell fills slot by slot and OnResize re-places. A refill runs RemoveAllCells, AddCell as
 * often as needed, then FinishedCells, which sizes the scroll content and releases the changes
 * RemoveAllCells held.
 */
#include "gui/tables/table2DView.h"

#include "gui/graphics/draw.h"
#include "gui/tables/tableView.h"

#include <algorithm>

ClsTable2DView::~ClsTable2DView()
{
    // Free ends with ReleaseChanges, matching the hold RemoveAllCells makes.
    Free();
}

bool ClsTable2DView::Init(unsigned long columns)
{
    // No columns would leave every cell width a division by zero.
    m_cells.SetSize(0, std::max(1ul, columns));
    return m_frame.Init(*this);
}

bool ClsTable2DView::Free()
{
    m_frame.Title().Free();
    RemoveAllCells();
    return ReleaseChanges();
}

bool ClsTable2DView::RemoveAllCells()
{
    // Held until FinishedCells or Free calls ReleaseChanges.
    HoldChanges();
    m_frame.List().Clear();
    m_cells.SetSize(0, m_cells.GetColumns());
    SetChanged(true);
    return true;
}

bool ClsTable2DView::FinishedCells()
{
    Scroll().Resize();
    return ReleaseChanges();
}

bool ClsTable2DView::SetTitle(ClsString const& title)
{
    m_frame.SetTitle(*this, title);
    return true;
}

bool ClsTable2DView::SetTitleColours(ClsColour const& background, ClsColour const& text)
{
    m_frame.Title().SetColours(background, text);
    SetChanged(true);
    return true;
}

bool ClsTable2DView::AddCell(ClsPointer<ClsTableRowView> cell)
{
    if (!cell)
        return false;
    // A grid used before Init still has one column to divide by.
    if (m_cells.GetColumns() == 0)
        m_cells.SetSize(m_cells.GetRows(), 1);
    int const width = FinalWidth(*this);
    int const columns = static_cast<int>(m_cells.GetColumns());
    // Never shorter than the default row height, whatever the cell says.
    int const height = std::max(ClsTableRowView::s_default_row_height, FinalHeight(*cell));
    unsigned long row = m_cells.GetRows();
    unsigned long column = 0;
    if (row > 0) {
        // Counts the filled slots from the left of the last row, stopping at the first empty one.
        // With 3 columns and 3 cells, row 0 is full and column reaches 3, so a fourth cell opens
        // row 1 at column 0.
        while (column < m_cells.GetColumns() && m_cells(row - 1, column))
            column++;
    }
    if (row > 0 && column < m_cells.GetColumns()) {
        row--;
    } else {
        if (!m_cells.SetSize(row + 1, m_cells.GetColumns()))
            return false;
        column = 0;
        // Only a new row grows the content, by this cell's height.
        m_frame.List().SetContentHeight(m_frame.List().GetContentHeight() + height);
    }
    m_cells(row, column) = cell;
    SizeAtOnce(*cell, width / columns, height);
    // Multiplying before dividing spreads the remainder: 100 wide with 3 columns places cells at
    // 0, 33 and 66, each 33 wide.
    PlaceAtOnce(*cell, static_cast<int>(column) * width / columns, m_frame.List().GetContentHeight() - height);
    Scroll().AddChild(cell);
    // Section 0, as the grid has only one.
    cell->SetIndices(0, row, column);
    SetChanged(true);
    return true;
}

bool ClsTable2DView::GetCell(unsigned long row, unsigned long column, ClsPointer<ClsTableRowView>& out) const
{
    if (row >= m_cells.GetRows() || column >= m_cells.GetColumns())
        return false;
    out = m_cells(row, column);
    return true;
}

bool ClsTable2DView::OnDraw(ClsViewDraw& node)
{
    m_frame.Draw(node, FinalWidth(*this), FinalHeight(*this));
    return true;
}

bool ClsTable2DView::OnResize(int width, int height)
{
    m_frame.Resize(width, height);
    int const columns = static_cast<int>(std::max(1ul, m_cells.GetColumns()));
    int y = 0;
    // Each row starts below the tallest cell of the row above; empty slots are skipped, and a row
    // with no cells adds no height.
    for (unsigned long row = 0; row < m_cells.GetRows(); row++) {
        int rowHeight = 0;
        for (unsigned long column = 0; column < m_cells.GetColumns(); column++) {
            ClsTableRowView* cell = m_cells(row, column).Get();
            if (!cell)
                continue;
            PlaceAtOnce(*cell, static_cast<int>(column) * width / columns, y);
            SizeAtOnce(*cell, width / columns, FinalHeight(*cell));
            rowHeight = std::max(rowHeight, FinalHeight(*cell));
        }
        y += rowHeight;
    }
    m_frame.List().SetContentHeight(y);
    return true;
}

bool ClsTable2DView::OnRowCellClicked(unsigned long, unsigned long row, unsigned long cell)
{
    // The section is dropped; the row's row and cell index become the grid row and column.
    return OnCellClicked(row, cell);
}

bool ClsTable2DView::OnRowCellSelected(unsigned long, unsigned long row, unsigned long cell)
{
    return OnCellSelected(row, cell);
}

bool ClsTable2DView::OnRowCellChanged(unsigned long, unsigned long row, unsigned long cell)
{
    return OnCellChanged(row, cell);
}

bool ClsTable2DView::OnCellClicked(unsigned long, unsigned long)
{
    return false;
}

bool ClsTable2DView::OnCellSelected(unsigned long, unsigned long)
{
    return false;
}

bool ClsTable2DView::OnCellChanged(unsigned long, unsigned long)
{
    SetChanged(true);
    return true;
}
