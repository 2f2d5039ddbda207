/*
 * Checks how a ClsTableEditView lets rows be dragged by a handle at its right edge, where they
 * land, how copies and drops nowhere behave, auto-scrolling near an edge, and how a rebuild
 * affects the scroll offset and a drag in progress. ReorderTable answers the pickup and drop
 * questions from three flags and logs each pick and drop. MakeTable tags each row section * 100 +
 * row, so Order, which reads the tags back section by section, shows where every row went. Drag
 * presses at the handle, moves, releases and advances the clock so the rows finish gliding.
 */
#include "tests/gui/tableFixture.h"
#include "tests/support/gui/renderTree.h"

namespace {

// A running order the operator reorders: any row may be picked up; refuse turns every drop position down.
class ReorderTable : public LoggingTable<ClsTableEditView> {
public:
    // Every row may be picked up; copies decides whether the pick makes a copy, which the logs
    // then show as picked -1,-1.
    bool CanPickupRow(unsigned long, unsigned long, bool& copy) override
    {
        copy = copies;
        return true;
    }
    // With refuse set the drop is turned down and the row goes back where it was; away asks for a
    // drop nowhere, logged as dropped -1,-1.
    bool CanDropRow(unsigned long, unsigned long, bool& nowhere) override
    {
        nowhere = away;
        return !refuse;
    }
    // The copy's tag is 1000 plus the source's usual tag, so a copy of row 0 in section 0 shows up
    // as 1000.
    ClsPointer<ClsTableRowView> CopyRow(unsigned long section, unsigned long row) override
    {
        ClsPointer<ClsTableRowView> copy = Row(50, true);
        copy->m_nTag = static_cast<int>(1000 + section * 100 + row);
        return copy;
    }
    void PickedRow(unsigned long section, unsigned long row, bool) override
    {
        log.push_back(Entry("picked", section, row));
    }
    void DroppedRow(unsigned long section, unsigned long row, bool) override
    {
        log.push_back(Entry("dropped", section, row));
    }
    bool refuse = false;
    bool copies = false;
    bool away = false;
};

class TableEditViewTest : public WidgetTest {
protected:
    // A table 300 wide with sections of rows 50 high, each section under an empty header (30 high) when
    // headers is set.
    ClsPointer<ReorderTable> MakeTable(std::vector<int> const& sections, bool headers = false, int height = 240)
    {
        // The table starts with one section, so AddSection comes only before the second and later
        // ones; a header, when asked for, goes in before that section's rows. Row 1 of section 1
        // is tagged 101.
        ClsPointer<ReorderTable> table(new ReorderTable);
        EXPECT_TRUE(table->Init());
        table->SetSize(300, height, 0, animationEaseOut, 1.2);
        table->RemoveAllRows();
        for (size_t s = 0; s < sections.size(); s++) {
            if (s > 0)
                table->AddSection();
            if (headers)
                table->AddHeader(ClsPointer<ClsTableHeaderFooterView>(new ClsTableHeaderFooterView(true, false)));
            for (int r = 0; r < sections[s]; r++) {
                ClsPointer<ClsTableRowView> row = Row(50, true);
                row->m_nTag = static_cast<int>(s * 100 + r);
                table->AddRow(row);
            }
        }
        table->FinishedRows();
        table->RepositionAll();
        return table;
    }
    // The tags of each section's rows, in order.
    static std::vector<std::vector<int>> Order(ClsTableEditView& table)
    {
        std::vector<std::vector<int>> order;
        for (unsigned long s = 0; s < table.GetSectionCount(); s++) {
            order.emplace_back();
            for (unsigned long r = 0; r < table.GetRowCount(s); r++) {
                ClsPointer<ClsTableRowView> row;
                table.GetRow(s, r, row);
                order.back().push_back(row->m_nTag);
            }
        }
        return order;
    }
    // A press at the handle, moves through the points given, and the release at the last.
    void Drag(ClsView& root, int y, std::vector<int> const& through)
    {
        // With no moves the release is at the press point.
        root.MouseDown(kHandle, y);
        for (int to : through)
            root.MouseMove(kHandle, to);
        root.MouseUp(kHandle, through.empty() ? y : through.back(), 0, 0);
        m_clock.Advance(300); // the rows glide to their places
    }
    // 256 lies inside the rightmost 44 pixels of the 300-wide table; a press at 255 scrolls
    // instead.
    static constexpr int kHandle = 300 - 44;
};

TEST_F(TableEditViewTest, ARebuildWithFewerRowsPullsAnOffsetPastTheNewEndBack)
{
    // 20 rows of 50 give 1000 of content; rebuilt with 5 rows the content is 250 high, so the
    // offset must come back to 250 less the visible height, with the content moved up by the same
    // amount.
    ClsPointer<ReorderTable> table = MakeTable({ 20 });
    ClsScrollView& scroll = table->GetScrollView();
    scroll.SetScrollY(1000);
    ASSERT_GT(scroll.GetScrollY(), 250) << "scrolled past where the shorter rows will end";
    table->RemoveAllRows();
    for (int r = 0; r < 5; r++)
        table->AddRow(Row(50, true));
    table->FinishedRows();
    int const largest = 250 - Height(scroll);
    ASSERT_GT(largest, 0);
    EXPECT_EQ(scroll.GetScrollY(), largest);
    EXPECT_EQ(Top(scroll.GetContent()), -largest);
}

TEST_F(TableEditViewTest, OnlyAPressInsideTheRightmost45PixelsPicksARowUp)
{
    // 255 and 256 straddle the handle's left edge. At 256 the press at y 200 picks row 4 (200 /
    // 50) and the release at y 100 drops it at index 2.
    for (int x : { 300 - 45, 300 - 44 }) {
        auto table = MakeTable({ 10 });
        table->MouseDown(x, 200);
        table->MouseMove(x, 100);
        table->MouseUp(x, 100, 0, 0);
        if (x == 300 - 45) {
            EXPECT_GE(table->GetScrollView().GetScrollY(), 100) << "an ordinary press scrolls the list";
            EXPECT_EQ(table->log, Log());
        } else {
            EXPECT_EQ(table->GetScrollView().GetScrollY(), 0);
            EXPECT_EQ(table->log, Log({ "picked 0,4", "dropped 0,2" }));
        }
    }
}

TEST_F(TableEditViewTest, APressInTheHandleWithoutAMovePutsTheRowBackAndClicksIt)
{
    auto table = MakeTable({ 3 });
    // y 75 is row 1; with no move the row is picked and dropped in place, then handled as a click.
    Drag(*table, 75, {});
    EXPECT_EQ(table->log, Log({ "picked 0,1", "dropped 0,1", "clicked 0,1", "selected 0,1" }));
    EXPECT_EQ(Order(*table), std::vector<std::vector<int>>({ { 0, 1, 2 } }));
}

TEST_F(TableEditViewTest, DraggingOneRowDownSwapsAndLaterClicksReportTheNewIndices)
{
    auto table = MakeTable({ 3 });
    // Pressing row 0 and moving down 50 slides row 1 up to 0, leaving the gap at 50 to 100 and the
    // third row at 100.
    table->MouseDown(kHandle, 25);
    table->MouseMove(kHandle, 75);
    // The gap opens after the next row.
    ClsPointer<ClsTableRowView> second, third;
    table->GetRow(0, 1, second);
    table->GetRow(0, 2, third);
    EXPECT_EQ(std::vector<int>({ Top(*second), Top(*third) }), std::vector<int>({ 0, 100 }));
    table->MouseUp(kHandle, 75, 0, 0);
    m_clock.Advance(300);
    EXPECT_EQ(table->log, Log({ "picked 0,0", "dropped 0,1" }));
    EXPECT_EQ(Order(*table), std::vector<std::vector<int>>({ { 1, 0, 2 } }));

    table->log.clear();
    // x 100 is outside the handle, so these are plain clicks; y 75 is now index 1, which holds tag
    // 0.
    table->MouseDown(100, 75);
    table->MouseUp(100, 75, 0, 0);
    table->MouseDown(100, 25);
    table->MouseUp(100, 25, 0, 0);
    EXPECT_EQ(table->log, Log({ "clicked 0,1", "selected 0,1", "clicked 0,0", "selected 0,0" }));
}

TEST_F(TableEditViewTest, WhereADraggedRowLands)
{
    // Two sections under empty headers: header 0-30, rows 30-80 and 80-130, header 130-160, rows 160-210
    // and 210-260; the table is 400 high, so there is room below everything.
    struct {
        char const* what;
        int from;
        int to;
        bool refuse;
        Log log;
        std::vector<std::vector<int>> order;
    } const cases[] = {
        { "onto the second header: the end of the first section", 235, 145, false, { "picked 1,1", "dropped 0,2" },
            { { 0, 1, 101 }, { 100 } } },
        { "onto the first header: the top of the first section", 185, 15, false, { "picked 1,0", "dropped 0,0" },
            { { 100, 0, 1 }, { 101 } } },
        { "below everything: the end of the last section", 45, 330, false, { "picked 0,0", "dropped 1,2" },
            { { 1 }, { 100, 101, 0 } } },
        { "refused: back where it was", 45, 185, true, { "picked 0,0", "dropped 0,0" }, { { 0, 1 }, { 100, 101 } } },
    };
    for (auto const& c : cases) {
        // From the layout above: y 235 is row 1 of section 1, y 145 falls in the second header,
        // and y 330 is below the content's end at 260; once row 0 leaves section 0, index 2 is the
        // end of section 1.
        auto table = MakeTable({ 2, 2 }, true, 400);
        table->refuse = c.refuse;
        Drag(*table, c.from, { c.to });
        EXPECT_EQ(table->log, c.log) << c.what;
        EXPECT_EQ(Order(*table), c.order) << c.what;
    }
}

TEST_F(TableEditViewTest, ACopyLandsBesideItsOriginalAndADropNowhereTakesTheRowOut)
{
    struct {
        char const* what;
        bool copies, away;
        Log log;
        std::vector<std::vector<int>> order;
    } const cases[] = {
        { "a copy", true, false, { "picked -1,-1", "dropped 0,2" }, { { 0, 1, 1000, 2 } } },
        { "nowhere", false, true, { "picked 0,0", "dropped -1,-1" }, { { 1, 2 } } },
        { "a copy to nowhere", true, true, { "picked -1,-1", "dropped -1,-1" }, { { 0, 1, 2 } } },
    };
    for (auto const& c : cases) {
        auto table = MakeTable({ 3 });
        table->copies = c.copies;
        table->away = c.away;
        // Each case picks row 0 at y 25 and lets go at y 110. A copy keeps the original and puts
        // the copy at index 2, a drop nowhere takes the row out, and a copy dropped nowhere
        // changes nothing.
        Drag(*table, 25, { 110 });
        EXPECT_EQ(table->log, c.log) << c.what;
        EXPECT_EQ(Order(*table), c.order) << c.what;
        // Only the rows left in the table are shown in its list (a removed entry stays empty until tidied).
        size_t shown = 0;
        for (ClsPointer<ClsView> const& child : table->GetScrollView().GetContent().GetChildren())
            shown += child.Get() != nullptr;
        EXPECT_EQ(shown, c.order[0].size()) << c.what;
    }
}

TEST_F(TableEditViewTest, NearTheBottomEdgeTheListScrolls100PixelsATickUntilThePointerLeavesOrLetsGo)
{
    auto table = MakeTable({ 20 });
    ClsScrollView& scroll = table->GetScrollView();
    table->MouseDown(kHandle, 25);
    // With 20 rows in a 240-high table, y 220 is near the bottom edge, so auto-scroll turns to 1.
    table->MouseMove(kHandle, 220);
    EXPECT_EQ(table->GetAutoScroll(), 1);
    // Each OnMessage call is one tick of 100 pixels, so two ticks reach 200.
    table->OnMessage(0, nullptr);
    table->OnMessage(0, nullptr);
    EXPECT_EQ(scroll.GetScrollY(), 200);
    table->MouseMove(kHandle, 120);
    EXPECT_EQ(table->GetAutoScroll(), 0);
    // y 10 is near the top edge: -1, and one tick takes the offset back from 200 to 100.
    table->MouseMove(kHandle, 10);
    EXPECT_EQ(table->GetAutoScroll(), -1);
    table->OnMessage(0, nullptr);
    EXPECT_EQ(scroll.GetScrollY(), 100);
    table->MouseMove(kHandle, 230);
    table->MouseUp(kHandle, 230, 0, 0);
    EXPECT_EQ(table->GetAutoScroll(), 0);
}

TEST_F(TableEditViewTest, ARebuildDuringADragEndsItWithoutADropOrARevivedRow)
{
    auto table = MakeTable({ 3 });
    table->MouseDown(kHandle, 25);
    table->MouseMove(kHandle, 90);
    // Row 0 is in flight after the move; its pointer is kept to check at the end that it is not
    // left among the table's children.
    ClsTableRowView* dragged = table->GetDraggedRow().Get();
    ASSERT_TRUE(dragged);

    // Rebuilding mid-drag clears the dragged row, the drop section (-1) and auto-scroll, so the
    // later move and release drop nothing and the log holds only the pick.
    table->RemoveAllRows();
    for (int i = 0; i < 2; i++) {
        ClsPointer<ClsTableRowView> row = Row(50, true);
        row->m_nTag = 10 + i;
        table->AddRow(row);
    }
    table->FinishedRows();
    EXPECT_FALSE(table->GetDraggedRow());
    EXPECT_EQ(table->GetDropSection(), -1);
    EXPECT_EQ(table->GetAutoScroll(), 0);

    table->MouseMove(kHandle, 120);
    table->MouseUp(kHandle, 120, 0, 0);
    EXPECT_EQ(table->log, Log({ "picked 0,0" }));
    EXPECT_EQ(Order(*table), std::vector<std::vector<int>>({ { 10, 11 } }));
    for (ClsPointer<ClsView> const& child : table->GetChildren())
        EXPECT_NE(child.Get(), static_cast<ClsView*>(dragged));
}

TEST_F(TableEditViewTest, ARowGrowsToItsWrappedTextAndTheRowsBelowMakeRoomAtOnce)
{
    ClsPointer<ReorderTable> table(new ReorderTable);
    ASSERT_TRUE(table->Init());
    table->SetSize(300, 240, 0, animationEaseOut, 1.2);
    table->RemoveAllRows();
    ClsPointer<ClsTableTextRowView> folder(new ClsTableTextRowView);
    // A long name beside an icon wraps, so this row must grow past s_min_height.
    folder->SetText("A folder of songs whose name runs long");
    folder->SetIcon(1);
    table->AddRow(folder);
    ClsPointer<ClsTableRowView> below = Row(50, true);
    table->AddRow(below);
    table->FinishedRows();

    // Given the same text, icon and width outside any table, alone gives the height the table row
    // should reach.
    ClsTableTextRowView alone;
    alone.SetText(folder->GetText());
    alone.SetIcon(1);
    alone.SetWidth(300);
    ASSERT_GT(Height(alone), ClsTableTextRowView::s_min_height) << "the name wraps";
    EXPECT_EQ(Height(*folder), Height(alone));
    // No clock advance: the row below already starts at the grown height, and the content is that
    // height plus 50.
    EXPECT_EQ(Top(*below), Height(alone));
    EXPECT_EQ(Height(table->GetScrollView().GetContent()), Height(alone) + 50);
}

TEST_F(TableEditViewTest, TheTitleBandShowsEvenWithoutATitle)
{
    auto table = MakeTable({});
    // Without a title the scroll view starts at 0, yet the frame shows the main colour at y 5 and
    // the background at y 45.
    EXPECT_EQ(Top(table->GetScrollView()), 0);
    colourRGB const band = ClsView::s_main_colour;
    colourRGB const background = ClsView::s_background_colour;
    RenderTree frame(*table, 300, 240);
    EXPECT_TRUE(frame.surface.PixelIs(5, 5, Rgba { band.r, band.g, band.b, 255 }));
    EXPECT_TRUE(frame.surface.PixelIs(5, 45, Rgba { background.r, background.g, background.b, 255 }));
    // Setting a title moves the scroll view down 40, leaving 240 - 40 = 200.
    table->SetTitle("Order");
    EXPECT_EQ(std::vector<int>({ Top(table->GetScrollView()), Height(table->GetScrollView()) }),
        std::vector<int>({ 40, 200 }));
}

} // namespace
