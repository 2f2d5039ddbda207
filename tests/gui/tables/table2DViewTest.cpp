/*
 * Checks how a ClsTable2DView puts cells into equal columns row by row, finds them by grid row and
 * column, reports clicks and makes room for a title. Tests build a grid with MakeGrid, refill it
 * with Fill, and compare Frames, four numbers per cell in fill order, against the expected
 * layouts.
 */
#include "tests/gui/tableFixture.h"

namespace {

// Records both callbacks; a click is expected to be followed by a selection even though
// OnCellClicked returns false.
class LoggingGrid : public ClsTable2DView {
public:
    bool OnCellClicked(unsigned long row, unsigned long column) override
    {
        log.push_back(Entry("clicked", row, column));
        return false;
    }
    bool OnCellSelected(unsigned long row, unsigned long column) override
    {
        log.push_back(Entry("selected", row, column));
        return true;
    }
    Log log;
};

class Table2DViewTest : public WidgetTest {
protected:
    ClsPointer<LoggingGrid> MakeGrid(unsigned long columns, int width, int height = 400)
    {
        ClsPointer<LoggingGrid> grid(new LoggingGrid);
        EXPECT_TRUE(grid->Init(columns));
        grid->SetSize(width, height, 0, animationEaseOut, 1.2);
        return grid;
    }
    // Clearing first lets a test refill the same grid; FinishedCells follows the last AddCell, and
    // the returned rows let Frames read back where each one went.
    static std::vector<ClsPointer<ClsTableRowView>> Fill(ClsTable2DView& grid, std::vector<int> const& heights)
    {
        std::vector<ClsPointer<ClsTableRowView>> cells;
        grid.RemoveAllCells();
        for (int height : heights) {
            cells.push_back(Row(height, true));
            grid.AddCell(cells.back());
        }
        grid.FinishedCells();
        return cells;
    }
    // x is read as the final value of its animation, so a layout still gliding counts where it
    // will end.
    static std::vector<int> Frames(std::vector<ClsPointer<ClsTableRowView>> const& cells)
    {
        std::vector<int> frames;
        for (auto const& cell : cells) {
            frames.push_back(int(cell->GetX().FinalValue()));
            frames.push_back(Top(*cell));
            frames.push_back(Width(*cell));
            frames.push_back(Height(*cell));
        }
        return frames;
    }
};

TEST_F(Table2DViewTest, CellsFillRowByRowInEqualColumns)
{
    struct {
        char const* what;
        int width;
        std::vector<int> heights;
        std::vector<int> frames; // x, y, width, height of each cell
    } const cases[] = {
        { "300 wide", 300, { 50, 50, 50, 50 }, { 0, 0, 100, 50, 100, 0, 100, 50, 200, 0, 100, 50, 0, 50, 100, 50 } },
        { "320 wide", 320, { 50, 50, 50 }, { 0, 0, 106, 50, 106, 0, 106, 50, 213, 0, 106, 50 } },
        { "low cells are made 50 high", 300, { 20 }, { 0, 0, 100, 50 } },
        // The first cell of a grid row decides what the row adds; later ones line up with its bottom.
        { "a taller first cell", 300, { 80, 50 }, { 0, 0, 100, 80, 100, 30, 100, 50 } },
    };
    // At 320 wide a third of the width is 106.67, truncated, so cells sit at x 0, 106 and 213,
    // each 106 wide. In the taller-first case the second cell's y is 80 - 50 = 30.
    for (auto const& c : cases) {
        auto grid = MakeGrid(3, c.width);
        EXPECT_EQ(Frames(Fill(*grid, c.heights)), c.frames) << c.what;
    }
}

TEST_F(Table2DViewTest, AResizeLinesEachGridRowUpUnderTheOneAbove)
{
    auto grid = MakeGrid(2, 300);
    auto cells = Fill(*grid, { 50, 80, 60 });
    // At 400 wide with 2 columns every cell is 200 wide, and the third cell starts its grid row at
    // y 80, the bottom of the taller second cell.
    grid->SetSize(400, 400, 0, animationEaseOut, 1.2);
    EXPECT_EQ(Frames(cells), std::vector<int>({ 0, 0, 200, 50, 200, 0, 200, 80, 0, 80, 200, 60 }));
}

TEST_F(Table2DViewTest, CellsAreFoundByRowAndColumn)
{
    auto grid = MakeGrid(3, 300);
    auto cells = Fill(*grid, { 50, 50, 50, 50 });
    ClsPointer<ClsTableRowView> found;
    // Row 1, column 0 is cell 1 * 3 + 0 = 3; row 1, column 2 lies inside the grid but holds no
    // cell, so the call succeeds and leaves found empty.
    EXPECT_TRUE(grid->GetCell(1, 0, found));
    EXPECT_EQ(found.Get(), cells[3].Get());
    EXPECT_TRUE(grid->GetCell(1, 2, found));
    EXPECT_FALSE(found);
    // Preset so the out-of-range calls below can be seen to return false and leave found
    // untouched.
    found = cells[0];
    EXPECT_FALSE(grid->GetCell(2, 0, found));
    EXPECT_FALSE(grid->GetCell(0, 3, found));
    EXPECT_EQ(found.Get(), cells[0].Get());
}

TEST_F(Table2DViewTest, AClickArrivesWithTheCellsRowAndColumn)
{
    auto grid = MakeGrid(3, 300);
    Fill(*grid, std::vector<int>(9, 50));
    // Nine 50-high cells in 3 columns: y 125 is in grid row 2 and x 150 in column 1.
    grid->MouseDown(150, 125);
    grid->MouseUp(150, 125, 0, 0);
    EXPECT_EQ(grid->log, Log({ "clicked 2,1", "selected 2,1" }));
}

TEST_F(Table2DViewTest, RemovingAllCellsKeepsTheColumns)
{
    auto grid = MakeGrid(3, 300);
    Fill(*grid, { 50, 50, 50, 50 });
    grid->RemoveAllCells();
    EXPECT_EQ(grid->GetColumns(), 3u);
    EXPECT_EQ(grid->GetRows(), 0u);
    auto cell = Row(50);
    grid->AddCell(cell);
    grid->FinishedCells();
    EXPECT_EQ(std::vector<int>({ Top(*cell), Width(*cell) }), std::vector<int>({ 0, 100 }));
    EXPECT_EQ(std::vector<unsigned long>({ cell->GetRow(), cell->GetCell() }), std::vector<unsigned long>({ 0, 0 }));
}

TEST_F(Table2DViewTest, NoColumnsCountAsOne)
{
    // 0 columns counts as 1, so each cell takes the full 300 and they stack 50 apart.
    auto grid = MakeGrid(0, 300);
    EXPECT_EQ(grid->GetColumns(), 1u);
    auto cells = Fill(*grid, { 50, 50 });
    EXPECT_EQ(Frames(cells), std::vector<int>({ 0, 0, 300, 50, 0, 50, 300, 50 }));
}

TEST_F(Table2DViewTest, ATitleBarTakesRoomFromTheFirstTitleOnEvenWhileEmpty)
{
    auto grid = MakeGrid(3, 300);
    // Even an empty first title moves the scroll view down to 40 and leaves it 400 - 40 = 360 of
    // the default height; later titles keep it there.
    EXPECT_EQ(Top(grid->GetScrollView()), 0);
    for (char const* title : { "", "Backgrounds", "" }) {
        grid->SetTitle(title);
        EXPECT_EQ(std::vector<int>({ Top(grid->GetScrollView()), Height(grid->GetScrollView()) }),
            std::vector<int>({ 40, 360 }))
            << "\"" << title << "\": the rows stay where they are";
    }
}

} // namespace
