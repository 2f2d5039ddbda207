/*
 * Tests the table view through a fixture that builds a 300-wide table with a 40-high title bar
 * over its scroll view, fills one section with 50-high rows, and sends a press, an optional move
 * and a release through the root. Each test drives the table's public calls and then reads one
 * thing: positions, dividers, scroll offsets, the click and selection log, highlight targets or
 * the root's change count. Layout is checked only after FinishedRows, RepositionRows or SetSize.
 * The last test renders a small table and compares it with a stored image.
 */
#include "tests/gui/tableFixture.h"
#include "tests/support/gui/goldens.h"
#include "tests/support/gui/renderTree.h"

namespace {

// The tables made here carry the log, handled and changes members that the tests read and reset
// between steps.
class TableViewTest : public WidgetTest {
protected:
    // A table 300 wide and the given height, shown as a root view.
    ClsPointer<LoggingTable<ClsTableView>> MakeTable(int height = 240)
    {
        ClsPointer<LoggingTable<ClsTableView>> table(new LoggingTable<ClsTableView>);
        EXPECT_TRUE(table->Init());
        // Sizing after Init lays out the title bar and scroll view that the tests measure; a table
        // filled before its first size is tested separately below.
        table->SetSize(300, height, 0, animationEaseOut, 1.2);
        return table;
    }
    // n rows of 50 in one section.
    std::vector<ClsPointer<ClsTableRowView>> Fill(ClsTableView& table, int n, bool selectable = true)
    {
        std::vector<ClsPointer<ClsTableRowView>> rows;
        // Emptying first lets a test call Fill again on a filled table, as the click and rebuild
        // tests do.
        table.RemoveAllRows();
        for (int i = 0; i < n; i++) {
            rows.push_back(Row(50, selectable));
            table.AddRow(rows.back());
        }
        // The layout is read only after this call; a Fill of 8 rows, with its removal and adds,
        // changes the root once.
        table.FinishedRows();
        return rows;
    }
    // A press and a release through the root's routing, the release dy pixels lower.
    static void Click(ClsView& root, int x, int y, int dy = 0)
    {
        root.MouseDown(x, y);
        // A move is sent only for a nonzero dy, so a plain click is exactly a press and a release.
        if (dy)
            root.MouseMove(x, y + dy);
        root.MouseUp(x, y + dy, 0, 0);
    }
};

TEST_F(TableViewTest, TheTitleBarTakesRoomUntilItIsCleared)
{
    auto table = MakeTable();
    ClsScrollView& scroll = table->GetScrollView();
    EXPECT_TRUE(table->IsTitleShown());
    // Under the 40-high bar the scroll view keeps 240 − 40 = 200; with no rows the content ends
    // where the bar does.
    EXPECT_EQ(std::vector<int>({ Top(scroll), Height(scroll), table->GetContentBottom() }),
        std::vector<int>({ 40, 200, 40 }));
    table->ClearTitle();
    EXPECT_EQ(
        std::vector<int>({ Top(scroll), Height(scroll), table->GetContentBottom() }), std::vector<int>({ 0, 240, 0 }));
    table->SetTitle("Songs");
    EXPECT_EQ(std::vector<int>({ Top(scroll), Height(scroll), table->GetContentBottom() }),
        std::vector<int>({ 40, 200, 40 }));
}

TEST_F(TableViewTest, RowsHeadersAndFootersFillTheLastSectionMadeOnDemand)
{
    struct {
        char const* what;
        std::function<void(ClsTableView&)> add;
    } const cases[] = {
        { "a row", [](ClsTableView& t) { t.AddRow(Row(50)); } },
        { "a header",
            [](ClsTableView& t) {
                t.AddHeader(ClsPointer<ClsTableHeaderFooterView>(new ClsTableHeaderFooterView(true, false)));
            } },
        { "a footer",
            [](ClsTableView& t) {
                t.AddFooter(ClsPointer<ClsTableHeaderFooterView>(new ClsTableHeaderFooterView(false, false)));
            } },
    };
    // Each case gets a fresh table, so a count of 1 shows that the add made the section rather
    // than finding one left by an earlier case.
    for (auto const& c : cases) {
        auto table = MakeTable();
        c.add(*table);
        EXPECT_EQ(table->GetSectionCount(), 1u) << c.what;
    }
}

TEST_F(TableViewTest, EveryRowButTheLastOfASectionShowsADivider)
{
    auto table = MakeTable();
    auto rows = Fill(*table, 3);
    EXPECT_EQ(std::vector<bool>({ rows[0]->HasDivider(), rows[1]->HasDivider(), rows[2]->HasDivider() }),
        std::vector<bool>({ true, true, false }));
    // A fourth row makes the former last row a middle one, so it gains a divider.
    table->AddRow(Row(50));
    EXPECT_TRUE(rows[2]->HasDivider());
    // The row added next is the only and last row of section 1, so it has no divider.
    table->AddSection();
    auto first = Row(50);
    table->AddRow(first);
    EXPECT_FALSE(first->HasDivider());
    EXPECT_EQ(
        std::vector<unsigned long>({ first->GetSection(), first->GetRow() }), std::vector<unsigned long>({ 1, 0 }));
}

TEST_F(TableViewTest, LayoutStacksSectionsAndKeepsRowsAtLeastTheDefaultHeight)
{
    auto table = MakeTable();
    table->RemoveAllRows();
    auto header = ClsPointer<ClsTableHeaderFooterView>(new ClsTableHeaderFooterView(true, false));
    table->AddHeader(header);
    auto low = Row(20);
    auto tall = Row(80);
    table->AddRow(low);
    table->AddRow(tall);
    auto hidden = Row(50);
    table->AddRow(hidden, false);
    auto footer = ClsPointer<ClsTableHeaderFooterView>(new ClsTableHeaderFooterView(false, false));
    table->AddFooter(footer);
    table->FinishedRows();
    // An empty header and footer are 30 high; a hidden row takes no room.
    EXPECT_EQ(std::vector<int>({ Top(*header), Top(*low), Height(*low), Top(*tall), Height(*tall), Top(*footer) }),
        std::vector<int>({ 0, 30, 50, 80, 80, 160 }));
    // The title bar's 40 plus the footer's end, 160 + 30 = 190.
    EXPECT_EQ(table->GetContentBottom(), 40 + 190);
    EXPECT_EQ(Width(*low), 300);

    table->ShowRow(hidden, true);
    // Positions are read only after this reposition; the shown row then sits under the tall one at
    // 160, and the footer moves 50 down to 210.
    table->RepositionRows();
    EXPECT_EQ(std::vector<int>({ Top(*hidden), Top(*footer) }), std::vector<int>({ 160, 210 }));
    // The hidden row counted here as well, and a section index with no section gives 0.
    EXPECT_EQ(table->GetRowCount(0), 3u);
    EXPECT_EQ(table->GetRowCount(1), 0u);
}

TEST_F(TableViewTest, ATableFilledBeforeItsFirstSizeLaysOutWhenSized)
{
    ClsPointer<ClsTableView> table(new ClsTableView);
    ASSERT_TRUE(table->Init());
    auto rows = Fill(*table, 2);
    // Until the first size the rows have no width; SetSize then lays them out at 300, the second
    // row at 50.
    EXPECT_EQ(Width(*rows[1]), 0);
    table->SetSize(300, 240, 0, animationEaseOut, 1.2);
    EXPECT_EQ(std::vector<int>({ Width(*rows[1]), Top(*rows[1]) }), std::vector<int>({ 300, 50 }));
}

TEST_F(TableViewTest, ScrollingARowIntoViewOrToTheTop)
{
    auto table = MakeTable();
    auto rows = Fill(*table, 20);
    ClsScrollView& scroll = table->GetScrollView();
    struct {
        char const* what;
        bool toTop;
        int row;
        int expected;
    } const steps[] = {
        // The visible part is 200 high over 1,000 of content.
        { "below: 30 under it", false, 5, 250 + 50 - 200 + 30 },
        { "above: 30 over it", false, 1, 50 - 30 },
        { "visible: nothing moves", false, 2, 20 },
        { "to the top: 60 below the edge", true, 2, 100 - 60 },
        { "to the top, clamped", true, 1, 0 },
    };
    for (auto const& step : steps) {
        // The steps run in order, each starting from the offset the previous step left. Row 5
        // spans 250–300, so its bottom meets the 200-high view at 100, plus the 30 margin gives
        // 130. From there row 1 at 50 is above the view, so the offset goes to 50 − 30 = 20. Row 2
        // (100–150) then lies inside 20–220 and nothing moves. To the top, row 2 gives 100 − 60 =
        // 40, and row 1 gives 50 − 60 = −10, held at 0.
        EXPECT_TRUE(step.toTop ? table->ScrollRowToTop(rows[step.row]) : table->ScrollRowIntoView(rows[step.row]));
        EXPECT_EQ(scroll.GetScrollY(), step.expected) << step.what;
    }
    // A row that was never added to this table is refused.
    EXPECT_FALSE(table->ScrollRowIntoView(Row(50)));
}

TEST_F(TableViewTest, ALayoutPullsAnOffsetPastTheNewEndBack)
{
    auto table = MakeTable();
    Fill(*table, 20);
    // 800 is the largest offset for 20 rows: 1,000 of content less the 200 visible.
    table->ScrollTo(800);
    EXPECT_EQ(table->GetScrollView().GetScrollY(), 800);
    Fill(*table, 5);
    // 250 of content and the title bar in 240: the largest offset is 50.
    EXPECT_EQ(table->GetScrollView().GetScrollY(), 50);
}

TEST_F(TableViewTest, AClickArrivesAtPressWhenTheListFitsAndAtReleaseWhenItScrolls)
{
    struct {
        char const* what;
        int rows;
        int move;
        Log atPress;
        Log atRelease;
    } const cases[] = {
        { "fits", 3, 0, { "clicked 0,1", "selected 0,1" }, {} },
        { "scrolls", 10, 0, {}, { "clicked 0,1", "selected 0,1" } },
        { "scrolls, 5 pixels", 10, 5, {}, { "clicked 0,1", "selected 0,1" } },
        { "scrolls, 6 pixels", 10, 6, {}, {} },
    };
    for (auto const& c : cases) {
        auto table = MakeTable();
        Fill(*table, c.rows);
        // 40 + 75 is 75 into the content, inside row 1 (50–100). Three rows fit in 200, so the
        // click lands at the press. Ten rows (500) scroll, so it waits for the release, and a move
        // of 6 or more pixels cancels it.
        table->MouseDown(100, 40 + 75);
        EXPECT_EQ(table->log, c.atPress) << c.what;
        table->log.clear();
        if (c.move)
            table->MouseMove(100, 40 + 75 + c.move);
        table->MouseUp(100, 40 + 75 + c.move, 0, 0);
        EXPECT_EQ(table->log, c.atRelease) << c.what;
    }
}

TEST_F(TableViewTest, AHandledClickOrARowThatIsNotSelectableSelectsNothing)
{
    auto table = MakeTable();
    Fill(*table, 3, false);
    // y = 40 + 25 hits row 0; a row that is not selectable is still clicked but not selected.
    Click(*table, 100, 40 + 25);
    EXPECT_EQ(table->log, Log({ "clicked 0,0" }));
    table->log.clear();
    Fill(*table, 3, true);
    table->handled = true;
    // Row 2 spans 100–150, so 40 + 125 hits it; with handled set, the click is logged and no
    // selection follows.
    Click(*table, 100, 40 + 125);
    EXPECT_EQ(table->log, Log({ "clicked 0,2" }));

    // Outside a table nothing is told.
    EXPECT_FALSE(Row(50, true)->OnClick(10, 10));
}

TEST_F(TableViewTest, OnlyASelectableRowHighlightsUnderThePointer)
{
    for (bool selectable : { false, true }) {
        auto row = Row(50, selectable);
        row->OnHot();
        EXPECT_EQ(row->GetHighlight().FinalValue(), selectable ? 32 : 0);
        // Turning selectability off clears a highlight already set, so both passes end at 0.
        row->SetSelectable(false);
        EXPECT_EQ(row->GetHighlight().FinalValue(), 0);
    }
}

TEST_F(TableViewTest, ARebuildChangesTheRootOnce)
{
    auto table = MakeTable();
    Fill(*table, 3);
    // Rendering once first gives the root a drawn state, so the count after the reset covers only
    // the rebuild.
    RenderTree(*table, 300, 240);
    table->changes = 0;
    Fill(*table, 8);
    EXPECT_EQ(table->changes, 1);
}

TEST_F(TableViewTest, AHeaderThreeRowsWithIconsAndAFooterMatchTheirGolden)
{
    ClsPointer<ClsTableView> table(new ClsTableView);
    ASSERT_TRUE(table->Init());
    table->SetSize(320, 200, 0, animationEaseOut, 1.2);
    table->SetTitle("Songs");
    table->RemoveAllRows();
    auto header = ClsPointer<ClsTableHeaderFooterView>(new ClsTableHeaderFooterView(true, false));
    header->SetText("This week");
    table->AddHeader(header);
    char const* titles[] = { "Amazing Grace", "Be Thou My Vision", "Come Thou Fount" };
    for (int i = 0; i < 3; i++) {
        ClsPointer<ClsTableTextRowView> row(new ClsTableTextRowView);
        row->SetText(titles[i]);
        // The icons alternate 1, 2, 1.
        row->SetIcon(i % 2 + 1);
        table->AddRow(row);
    }
    auto footer = ClsPointer<ClsTableHeaderFooterView>(new ClsTableHeaderFooterView(false, false));
    footer->SetText("Three songs");
    table->AddFooter(footer);
    table->FinishedRows();
    // 320 × 200 matches the size set above, so the frame covers the whole table, title bar
    // included.
    RenderTree frame(*table, 320, 200);
    EXPECT_TRUE(MatchesGolden(frame.surface, "tests/gui/golden/table.png"));
}

} // namespace
