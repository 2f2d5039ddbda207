// The screen harness's readers and pointer helpers, which every screen's tests rely on: a table's rows as their
// screen built them, a row clicked where it is shown, and the modal on top with the button Return presses.
#include "tests/support/view/screenFixture.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

class ScreenFixtureTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        Start();
    }
    ClsTableView& Services()
    {
        // The services table is the view on top of the prepare screen's first stack.
        return dynamic_cast<ClsTableView&>(*Root().GetPrepare().GetStack(0)->GetStack().GetHead()->data.view);
    }
};

TEST_F(ScreenFixtureTest, RowsAreReadAsTheirScreenBuiltThem)
{
    Run([&] {
        ClsTableView& table = Services();
        // Rows are replaced with a known set so the reader's output can be compared field by
        // field.
        table.RemoveAllRows();
        ClsPointer<ClsTableTextRowView> song(new ClsTableTextRowView);
        song->SetText("Amazing Grace");
        song->SetDetailText("John Newton");
        song->SetIcon(1);
        song->SetSelectable(true);
        song->m_nTag = 7;
        song->SetBackground(ClsColour(colourRGB { 255, 50, 50 }));
        table.AddRow(song);
        // Rows after AddSection are counted in section 1 from row 0.
        table.AddSection();
        ClsPointer<ClsTableButtonRowView> play(new ClsTableButtonRowView);
        play->SetText("Play");
        table.AddRow(play);
        ClsPointer<ClsTableToggleRowView> toggle(new ClsTableToggleRowView);
        toggle->SetText("Show chords");
        table.AddRow(toggle);
        table.FinishedRows();
    });
    // Settle lets the screen finish its layout before the rows are read.
    Settle();
    // Section and row come first: the song is 0,0 with its tag 7, and the button and toggle rows
    // are 1,0 and 1,1; the song's background 255, 50, 50 reads back as a hex colour.
    std::vector<ScreenRow> const expected = {
        { 0, 0, 7, "Amazing Grace", "John Newton", 0xE00B, true, "#ff3232" },
        { 1, 0, 0, "Play", "", 0, true, "" },
        { 1, 1, 0, "Show chords", "", 0, false, "" },
    };
    ClsTableView* table = Run([&] { return &Services(); });
    EXPECT_EQ(Rows(*table), expected);
}

TEST_F(ScreenFixtureTest, ARowBelowTheFoldIsScrolledIntoViewBeforeItIsClicked)
{
    Run([&] {
        // An empty left view and the services screen, so the table is the one shown.
        Root().GetLeftRight().ShowLeft(ClsPointer<ClsView>());
        Root().GetPrepare().ShowServices();
        ClsTableView& table = Services();
        table.RemoveAllRows();
        // Forty rows are too many for the window, so the last one starts below its bottom edge.
        for (int i = 0; i < 40; i++) {
            ClsPointer<ClsTableTextRowView> row(new ClsTableTextRowView);
            row->SetText("Row");
            table.AddRow(row);
        }
        table.FinishedRows();
    });
    Settle();
    ClsTableView& table = *Run([&] { return &Services(); });
    // Reads the last row's middle on the loop each time, so it reflects any scrolling since.
    auto const middleOfLast = [&] { return Run([&] { return Middle(*RowOf(table, 0, 39)); }); };
    EXPECT_GT(middleOfLast().second, kHeight) << "below the fold at first";
    ShowRow(table, 0, 39);
    EXPECT_GT(middleOfLast().second, 0);
    EXPECT_LT(middleOfLast().second, kHeight);
    EXPECT_TRUE(ClickRow(table, 0, 39));
    // Rows are 0 to 39, so row 40 does not exist and the click fails.
    EXPECT_FALSE(ClickRow(table, 0, 40)) << "no such row";
}

TEST_F(ScreenFixtureTest, TheTopModalIsReadAndItsButtonsPressedWhereTheyAreShown)
{
    EXPECT_EQ(TopModal().kind, "");
    EXPECT_FALSE(Press("OK")) << "no modal, no button";
    // The message is shown first and the shortcuts question over it, so the question is the top
    // modal.
    Run([&] { ClsMessageView::Show("Error", "Failed to update slide."); });
    Run([&] { Root().showKeyboardShortcuts(); });
    ScreenModal const top = TopModal();
    EXPECT_EQ(top.kind, "question");
    EXPECT_EQ(top.defaultButton, "OK");
    // The question has no Cancel button, so the press fails and the question stays.
    EXPECT_FALSE(Press("Cancel"));
    // Pressing OK closes the question, leaving the message on top.
    ASSERT_TRUE(Press("OK"));
    ScreenModal const message = TopModal();
    EXPECT_EQ(message.kind, "message");
    EXPECT_EQ(message.title, "Error");
    EXPECT_EQ(message.message, "Failed to update slide.");
    // The message's first button closes it, leaving no modal.
    ASSERT_TRUE(Press(message.buttons.at(0)));
    EXPECT_EQ(TopModal().kind, "");
}

TEST_F(ScreenFixtureTest, AFrameShowsTheWindowAsItIsNow)
{
    std::optional<HeadlessDisplay::Frame> frame = Frame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->picture.width, kWidth);
    EXPECT_EQ(frame->picture.height, kHeight);
    // The switcher's "Prepare" button, in the main colour, at the top of the left column (above its title).
    unsigned char const* pixel = &frame->picture.rgba[(size_t(8) * kWidth + 22) * 4];
    ClsColour const main = ClsView::s_main_colour;
    colourRGB const expected = main;
    EXPECT_EQ(
        (std::vector<int> { pixel[0], pixel[1], pixel[2] }), (std::vector<int> { expected.r, expected.g, expected.b }));
}

} // namespace
