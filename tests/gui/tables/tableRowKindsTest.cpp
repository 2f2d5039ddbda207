// The ready-made rows, headers and footers a screen fills its tables with.
#include "gui/tables/styles.h"
#include "gui/tables/tableButtonRowView.h"
#include "gui/tables/tableControlRowView.h"
#include "gui/tables/tableGenericRowView.h"
#include "gui/tables/tableHeaderButtonView.h"
#include "tests/gui/tableFixture.h"
#include "tests/support/gui/renderTree.h"

namespace {

// Helpers for measuring rows alone or inside a table, and for reading a view's final left and
// right edges.
class TableRowKindsTest : public WidgetTest {
protected:
    // A table 400 wide holding the row as row 1 of section 0.
    ClsPointer<LoggingTable<ClsTableView>> TableWith(ClsPointer<ClsTableRowView> row)
    {
        // The 50-high filler row puts the row under test at index 1 of section 0, which is why the
        // logs read 0,1.
        ClsPointer<LoggingTable<ClsTableView>> table(new LoggingTable<ClsTableView>);
        EXPECT_TRUE(table->Init());
        table->SetSize(400, 300, 0, animationEaseOut, 1.2);
        table->RemoveAllRows();
        table->AddRow(Row(50));
        table->AddRow(row);
        table->FinishedRows();
        return table;
    }
    // A plain view of a fixed size, used as an end view or as a generic row's content.
    static ClsPointer<ClsView> Block(int width, int height)
    {
        ClsPointer<ClsView> view(new ClsView);
        view->SetSize(width, height, 0, animationEaseOut, 1.2);
        return view;
    }
    static int Left(ClsView const& view) { return int(view.GetX().FinalValue()); }
    static int Right(ClsView const& view) { return Left(view) + Width(view); }
    // The height of the text wrapped at the width, or of one line, in the regular font at the size; a size of
    // 0 gives the width of a label instead.
    static int TextHeight(int size, ClsString const& text = "", int width = 0)
    {
        ClsDisplayFont font;
        // Size 0 falls back to the row text size, so a label's width is measured in the font the
        // rows use.
        EXPECT_TRUE(font.Init(g_directoryResource + ClsView::s_font_name, size ? size : ClsTableRowView::s_text_size));
        if (size == 0)
            return font.Width(text);
        // Empty text stands for one line's height.
        return text.IsEmpty() ? font.Height() : font.HeightWrapped(text, width);
    }
};

TEST_F(TableRowKindsTest, ATextRowIsAsHighAsItsWrappedTextAndTwoLineGaps)
{
    ClsString const longText = "Great is thy faithfulness, O God my Father; there is no shadow of turning with thee; "
                               "thou changest not, thy compassions, they fail not.";
    struct {
        char const* what;
        ClsString text;
        int height;
    } const cases[] = {
        { "empty", "", 40 },
        { "one short line", "Amen", 50 },
        { "many lines", longText, TextHeight(18, longText, 400 - 14 - 18) + 28 },
    };
    for (auto const& c : cases) {
        ClsPointer<ClsTableTextRowView> row(new ClsTableTextRowView);
        row->SetText(c.text);
        row->SetWidth(400);
        EXPECT_EQ(Height(*row), c.height) << c.what;
    }
    // Makes sure the long case really wraps past two rows' worth.
    EXPECT_GT(cases[2].height, 2 * 50);
}

TEST_F(TableRowKindsTest, ADetailTextMakesTheTextASizeSmaller)
{
    ClsPointer<ClsTableTextRowView> row(new ClsTableTextRowView);
    row->SetText("Amazing Grace");
    // 18 alone, 17 with a detail text, and clearing the detail to an empty string brings back 18.
    EXPECT_EQ(row->GetTextSize(), 18);
    row->SetDetailText("John Newton");
    EXPECT_EQ(row->GetTextSize(), 17);
    row->SetDetailText("");
    EXPECT_EQ(row->GetTextSize(), 18);
}

TEST_F(TableRowKindsTest, IconIdsChooseTheGlyphAndTheThirdEnlargesTheFontForGood)
{
    struct {
        std::vector<int> ids;
        unsigned long glyph;
        int size;
    } const cases[] = {
        { { 1 }, 0xE00B, 18 },
        { { 2 }, 0xE01B, 18 },
        { { 1, 3 }, 0xE013, 28 },
        { { 3, 1 }, 0xE00B, 28 },
        { { 1, 7 }, 0, 18 },
    };
    // Each id sets a glyph, except that 7 leaves none; 3 also raises the font to 28, and a 1 set
    // afterwards changes the glyph but keeps 28. The last id labels a failure.
    for (auto const& c : cases) {
        ClsPointer<ClsTableTextRowView> row(new ClsTableTextRowView);
        for (int id : c.ids)
            row->SetIcon(id);
        EXPECT_EQ(row->GetIcon().GetGlyph(), c.glyph) << c.ids.back();
        EXPECT_EQ(row->GetIcon().GetFontSize(), c.size) << c.ids.back();
    }
}

TEST_F(TableRowKindsTest, AnIconPushesATextRowsEndViewsLeft)
{
    std::vector<int> ends;
    for (bool icon : { false, true }) {
        ClsPointer<ClsTableTextRowView> row(new ClsTableTextRowView);
        row->SetText("Amen");
        auto end = Block(40, 20);
        auto end2 = Block(30, 20);
        row->SetEndView(end);
        row->SetEndView2(end2);
        if (icon)
            row->SetIcon(1);
        row->SetSize(400, 50, 0, animationEaseOut, 1.2);
        ends.push_back(Left(*end));
        ends.push_back(Left(*end2));
        // (50 - 20) / 2 = 15 for this 20-high block in a 50-high row.
        EXPECT_EQ(Top(*end), 15);
    }
    // Without an icon the end view sits 18 in from the right edge (x 342) and the second end view
    // 8 to its left (x 304); an icon moves both 26 further left, to 316 and 278.
    EXPECT_EQ(ends,
        std::vector<int>({ 400 - 18 - 40, 400 - 18 - 40 - 8 - 30, 400 - 18 - 40 - 26, 400 - 18 - 40 - 8 - 30 - 26 }));
}

TEST_F(TableRowKindsTest, AnIconKeepsItsRoomFromATextRowsWrappedText)
{
    // A text that wraps once more when the row leaves the icon its 26 pixels.
    int const full = 400 - 14 - 18;
    int const short_ = full - 26;
    ClsString text = "Amazing";
    // Adds words until the text needs more lines at 342 than at 368; the row's height must then
    // follow the narrower width.
    while (TextHeight(18, text, short_) == TextHeight(18, text, full))
        text += " grace";
    ClsPointer<ClsTableTextRowView> row(new ClsTableTextRowView);
    row->SetText(text);
    row->SetIcon(1);
    row->SetWidth(400);
    EXPECT_EQ(Height(*row), TextHeight(18, text, short_) + 28);
}

TEST_F(TableRowKindsTest, ANameTooLongForItsColumnEndsInAnEllipsisClearOfTheIcon)
{
    ClsPointer<ClsTableTextRowView> row(new ClsTableTextRowView);
    row->SetText("TheServiceOfTheFirstSundayAfterEpiphanyWithCommunion");
    row->SetIcon(1);
    row->SetWidth(400);
    // The unbroken name does not wrap, so the row stays at its minimum height.
    EXPECT_EQ(Height(*row), ClsTableTextRowView::s_min_height) << "one line";
    RenderTree frame(*row, 400, Height(*row));
    // Between the text's column (44 from the right) and the glyph (30 from the right) only the row shows.
    Rgba const background = frame.surface.At(400 - 40, 1);
    for (int y = 0; y < Height(*row); y++) {
        for (int x = 400 - 44; x < 400 - 31; x++)
            ASSERT_TRUE(frame.surface.PixelIs(x, y, background)) << x << ", " << y;
    }
    int inked = 0;
    // Along the middle line, some pixel between x 14 and the text column's end at 356 must differ
    // from the background.
    for (int x = 14; x < 400 - 44; x++)
        inked += !(frame.surface.At(x, Height(*row) / 2) == background);
    EXPECT_GT(inked, 0) << "the name is drawn";
}

TEST_F(TableRowKindsTest, ASectionHeadersLongNameEndsInAnEllipsisWithinTheRow)
{
    ClsPointer<ClsTableHeaderFooterView> header(new ClsTableHeaderFooterView(true, false));
    header->SetText("TheServiceOfTheFirstSundayAfterEpiphanyWithCommunion");
    header->SetWidth(400);
    RenderTree frame(*header, 400, Height(*header));
    // The text wraps one and a half indents (37 pixels) short of the right edge, 12 short of it from the indent.
    Rgba const background = frame.surface.At(399, 0);
    for (int y = 0; y < Height(*header); y++) {
        for (int x = 400 - 12; x < 400; x++)
            ASSERT_TRUE(frame.surface.PixelIs(x, y, background)) << x << ", " << y;
    }
}

TEST_F(TableRowKindsTest, ControlRowsLayTheirControlsOut)
{
    struct {
        char const* what;
        std::function<ClsView&(ClsPointer<ClsTableRowView>&)> make;
        std::vector<int> frame; // x, y, width, height of the control (and right edge of the end view)
    } const cases[] = {
        { "toggle without label",
            [](ClsPointer<ClsTableRowView>& row) -> ClsView& {
                auto* toggle = new ClsTableToggleRowView;
                row = ClsPointer<ClsTableRowView>(toggle);
                return toggle->GetToggle();
            },
            { 15, 10, 370, 30 } },
        { "toggle of fixed width",
            [](ClsPointer<ClsTableRowView>& row) -> ClsView& {
                auto* toggle = new ClsTableToggleRowView;
                row = ClsPointer<ClsTableRowView>(toggle);
                toggle->SetToggleWidth(120);
                return toggle->GetToggle();
            },
            { 400 - 135, 10, 120, 30 } },
        { "edit field after a label, before an icon",
            [](ClsPointer<ClsTableRowView>& row) -> ClsView& {
                auto* edit = new ClsTableEditRowView;
                row = ClsPointer<ClsTableRowView>(edit);
                edit->SetText("Name");
                edit->SetIcon(2);
                return edit->GetEditor();
            },
            { 30 + TextHeight(0, "Name"), 10, 400 - (45 + TextHeight(0, "Name") + 26), 30 } },
        { "slider with an end view",
            [](ClsPointer<ClsTableRowView>& row) -> ClsView& {
                auto* slider = new ClsTableSliderRowView;
                row = ClsPointer<ClsTableRowView>(slider);
                slider->SetSliderWidth(100);
                slider->SetEndView(Block(60, 30));
                return slider->GetSlider();
            },
            { 400 - 15 - 60 - 7 - 100, 10, 100, 30 } },
    };
    // Each maker stores its new row in row, so the loop can size it to 400 by 50, and returns the
    // control to measure. Without a label the toggle gets x 15 and 400 - 2 * 15 = 370; a fixed
    // toggle ends 15 short of the right edge, at x 400 - 135. The edit field starts at 30 plus the
    // label's width and ends at 400 - 41 = 359 whatever that width. The slider sits at 400 - 15 -
    // 60 - 7 - 100 = 218: a 15 margin, the 60-wide end view and a 7 gap.
    for (auto const& c : cases) {
        ClsPointer<ClsTableRowView> row;
        ClsView& control = c.make(row);
        row->SetSize(400, 50, 0, animationEaseOut, 1.2);
        EXPECT_EQ(std::vector<int>({ Left(control), Top(control), Width(control), Height(control) }), c.frame)
            << c.what;
    }
}

TEST_F(TableRowKindsTest, TheStartUpStyleMakesTogglesAndSlidersInRowsLower)
{
    // After setStyles the toggle is 34 high and the slider 32, instead of the 30 seen in the
    // default layout above.
    setStyles();
    ClsPointer<ClsTableToggleRowView> toggle(new ClsTableToggleRowView);
    ClsPointer<ClsTableSliderRowView> slider(new ClsTableSliderRowView);
    for (ClsTableRowView* row :
        { static_cast<ClsTableRowView*>(toggle.Get()), static_cast<ClsTableRowView*>(slider.Get()) })
        row->SetWidth(400);
    EXPECT_EQ(Height(toggle->GetToggle()), 34);
    EXPECT_EQ(Height(slider->GetSlider()), 32);
}

TEST_F(TableRowKindsTest, ValueChangesReachTheScreenWithTheRowsPlace)
{
    ClsPointer<ClsTableToggleRowView> toggle(new ClsTableToggleRowView);
    toggle->SetCount(2);
    toggle->SetItem(0, "Off", ClsView::s_main_colour);
    toggle->SetItem(1, "On", ClsView::s_main_colour);
    auto table = TableWith(toggle);
    // A click 5 pixels from the toggle's right end chooses item 1 of 2.
    toggle->GetToggle().OnClick(Width(toggle->GetToggle()) - 5, 5);
    EXPECT_EQ(toggle->GetValue(), 1u);

    ClsPointer<ClsTableSliderRowView> slider(new ClsTableSliderRowView);
    slider->SetRange(0, 10);
    auto sliders = TableWith(slider);
    EXPECT_TRUE(slider->GetSlider().IsDraggable(Width(slider->GetSlider()) / 2, 10));

    ClsPointer<ClsTableEditRowView> edit(new ClsTableEditRowView);
    auto edits = TableWith(edit);
    edit->GetEditor().OnString("Psalm 23");
    EXPECT_EQ(edit->GetEditText(), ClsString("Psalm 23"));

    // Each table names the changed row by its place, section 0, row 1.
    EXPECT_EQ(table->log, Log({ "changed 0,1" }));
    EXPECT_EQ(sliders->log, Log({ "changed 0,1" }));
    // A field may report one edit more than once.
    ASSERT_FALSE(edits->log.empty());
    // However many entries there are, each must name the same place.
    EXPECT_EQ(edits->log, Log(edits->log.size(), "changed 0,1"));

    // Outside a table nothing is told, and the control keeps its value.
    ClsPointer<ClsTableToggleRowView> loose(new ClsTableToggleRowView);
    loose->SetCount(2);
    // With no table around it, OnChanged returns false.
    EXPECT_FALSE(loose->OnChanged(ClsPointer<ClsView>()));
}

TEST_F(TableRowKindsTest, AButtonRowIsClickedThenSelected)
{
    ClsPointer<ClsTableButtonRowView> button(new ClsTableButtonRowView);
    button->SetText("Add a song");
    auto table = TableWith(button);
    // y 115 falls on row 1; the click and then the selection are reported for it.
    table->MouseDown(200, 40 + 75);
    table->MouseUp(200, 40 + 75, 0, 0);
    EXPECT_EQ(table->log, Log({ "clicked 0,1", "selected 0,1" }));
}

TEST_F(TableRowKindsTest, HeadersAndFootersAreAsHighAsTheirText)
{
    int const header = TextHeight(16);
    int const footer = TextHeight(14);
    struct {
        char const* what;
        bool isHeader;
        ClsString text, detail;
        int height;
        ClsString shown;
    } const cases[] = {
        { "empty header", true, "", "", 30, "" },
        { "empty footer", false, "", "", 30, "" },
        { "header", true, "This week", "", header + 35, "THIS WEEK" },
        { "footer", false, "Three songs", "", footer + 30, "Three songs" },
        { "detail alone", true, "", "Sunday", 30, "" },
        { "detail and text", true, "Songs", "Sunday", header + 35, "SONGS" },
    };
    // A header is a 16-point line plus 35 high and a footer a 14-point line plus 30; empty text,
    // even with a detail, gives 30. Header text is shown upper-cased, footer text as given.
    for (auto const& c : cases) {
        ClsTableHeaderFooterView view(c.isHeader, false);
        view.SetText(c.text);
        view.SetDetailText(c.detail);
        view.SetWidth(400);
        EXPECT_EQ(Height(view), c.height) << c.what;
        EXPECT_EQ(view.GetText(), c.shown) << c.what;
    }
}

TEST_F(TableRowKindsTest, HeaderIconsTakeSlotsByKeyFromTheRight)
{
    ClsPointer<ClsTableHeaderButtonView> header(new ClsTableHeaderButtonView(false, "material_icons.ttf"));
    header->SetWidth(400);
    // Keys 2 and -3 are asked for; the -3 icon ends up under key 0.
    header->SetIcon(0xE145, header, nullptr, 2);
    header->SetIcon(0xE150, header, nullptr, -3);
    // Slots step 34 left per key: 348 - 2 * 34 = 280. Entries are encoded as key * 1000 + left.
    auto lefts = [&] {
        std::vector<int> found;
        for (auto const& entry : header->GetIcons())
            found.push_back(entry.key * 1000 + Left(*entry.icon));
        return found;
    };
    // Key 0 is the rightmost slot (400 - 52); key 1's slot stays empty.
    EXPECT_EQ(lefts(), std::vector<int>({ 0 * 1000 + 348, 2 * 1000 + 280 }));
    // A second icon for key 2 takes that slot: positions stay the same and the header still has
    // only 2 children.
    header->SetIcon(0xE3C9, header, nullptr, 2);
    EXPECT_EQ(lefts(), std::vector<int>({ 0 * 1000 + 348, 2 * 1000 + 280 }));
    EXPECT_EQ(header->GetChildren().GetCount(), 2u);
}

TEST_F(TableRowKindsTest, AGenericRowFitsAroundItsView)
{
    struct {
        char const* what;
        int viewWidth, viewHeight;
        bool fit;
        std::vector<int> expected; // row height, view x, view width
    } const cases[] = {
        { "a tall view", 100, 100, false, { 120, 150, 100 } },
        { "a low view", 100, 20, false, { 50, 150, 100 } },
        { "fitted", 100, 30, true, { 50, 10, 380 } },
    };
    // A tall view makes the row 10 + 100 + 10 = 120 high and sits at x 150, which is (400 - 100) /
    // 2; a low one leaves the row at 50; fitting stretches the view to 400 - 2 * 10 = 380 at x 10.
    // The view's top is 10 in each case.
    for (auto const& c : cases) {
        ClsPointer<ClsTableGenericRowView> row(new ClsTableGenericRowView);
        row->SetSize(400, 50, 0, animationEaseOut, 1.2);
        auto view = Block(c.viewWidth, c.viewHeight);
        row->SetView(view, c.fit);
        EXPECT_EQ(std::vector<int>({ Height(*row), Left(*view), Width(*view) }), c.expected) << c.what;
        EXPECT_EQ(Top(*view), 10) << c.what;
    }
}

} // namespace
