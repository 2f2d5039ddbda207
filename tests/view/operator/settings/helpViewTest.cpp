// The help topic and the acknowledgements on the operator window's stack: what they show, and that a change
// of width builds every paragraph again at the new width.
#include "view/operator/settings/helpView.h"
#include "view/operator/settings/acknowledgementsView.h"

#include "tests/support/view/screenFixture.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A caption as the table shows it, header or footer plus its text. The defaulted == lets EXPECT_EQ
// compare whole vectors of captions, and PrintTo makes a mismatch print as header "…" or footer
// "…".
struct HelpCaption {
    bool header;
    std::string text;
    bool operator==(HelpCaption const&) const = default;
    friend void PrintTo(HelpCaption const& caption, std::ostream* out)
    {
        *out << (caption.header ? "header \"" : "footer \"") << caption.text << "\"";
    }
};

class HelpViewTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Start follows the base SetUp, so every test body begins with the screen harness started
        // and can push at once.
        Start();
    }

    // Pushes the screen on the operator window's stack above the switcher, as an opener would.
    template <typename Screen> void Push(ClsPointer<Screen> const& screen)
    {
        // Init and PushView run in one Run call, so both happen on the loop thread in the same
        // turn. Settle is called only after that call returns, so callers read the screen once the
        // push has ended.
        Run([&] {
            screen->Init();
            // The switcher is given as the view below the pushed screen. It is wrapped with
            // NotOwning from the address of the root's own member.
            Root().GetStack().PushView(
                ClsPointer<ClsStackableView>(screen), ClsPointer<ClsStackableView>::NotOwning(&Root().GetLeftRight()));
        });
        Settle();
    }
    // The headers and footers the table holds, in the order they are shown.
    std::vector<HelpCaption> Captions(ClsTableView& table)
    {
        // The walk runs inside Run, so the view tree is read on the loop thread. It starts at the
        // table's scroll view, and the captions come out depth first in child order.
        return Run([&] {
            std::vector<HelpCaption> captions;
            Collect(table.GetScrollView(), captions);
            return captions;
        });
    }
    // Each row's width and height.
    struct Built {
        int width;
        int height;
    };
    std::vector<Built> Paragraphs(ClsTableView& table)
    {
        return Run([&] {
            std::vector<Built> built;
            // Each section and row the table reports is visited. A row that GetRow cannot provide
            // is skipped, so the result can be shorter than the row count.
            for (unsigned long section = 0; section < table.GetSectionCount(); section++) {
                for (unsigned long index = 0; index < table.GetRowCount(section); index++) {
                    ClsPointer<ClsTableRowView> row;
                    if (table.GetRow(section, index, row))
                        built.push_back({ FinalWidth(*row), FinalHeight(*row) });
                }
            }
            return built;
        });
    }

private:
    // Depth first. Each child is first checked for being a header or footer and then descended
    // into either way, so captions nested inside other views are found too. Null children are
    // skipped.
    static void Collect(ClsView const& view, std::vector<HelpCaption>& captions)
    {
        for (ClsPointer<ClsView> const& child : view.GetChildren()) {
            if (!child)
                continue;
            if (auto* caption = dynamic_cast<ClsTableHeaderFooterView*>(child.Get()))
                captions.push_back({ caption->IsHeader(), std::string(caption->GetText()) });
            Collect(*child, captions);
        }
    }
};

TEST_F(HelpViewTest, ATopicWithoutSectionsShowsItsTitleAndTheBlankFooter)
{
    ClsPointer<ClsHelpView> help(new ClsHelpView);
    Run([&] { help->SetHelpTitle("Nothing yet"); });
    Push(help);
    EXPECT_EQ(Run([&] { return std::string(help->GetTitle()); }), "Nothing yet");
    // A topic with no sections has no rows. The only caption is a footer of one space, which is
    // how the blank footer appears.
    EXPECT_TRUE(Rows(*help).empty());
    EXPECT_EQ(Captions(*help), (std::vector<HelpCaption> { { false, " " } }));
    // The screen is released inside Run, so the view is dropped on the loop thread before the
    // fixture tears down.
    Run([&] { help = ClsPointer<ClsHelpView>(); });
}

TEST_F(HelpViewTest, HowSlidesWorkRewrapsEveryParagraphAtTheNewWidth)
{
    ClsPointer<ClsHelpView> help = Run([] { return ClsHelpView::CreateSlidePagesHelp(); });
    Push(help);
    EXPECT_EQ(Run([&] { return std::string(help->GetTitle()); }), "How slides work");
    std::vector<ScreenRow> const rows = Rows(*help);
    // Three paragraphs, one under each of the three headers checked below.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].text,
        "A blank line starts a new page. This means one text slide can contain a whole reading, notice, prayer, "
        "or responsive section, split into clear pages just by adding space where you want the next screen to "
        "begin.");
    for (ScreenRow const& row : rows)
        EXPECT_FALSE(row.selectable);
    std::vector<HelpCaption> const captions = Captions(*help);
    ASSERT_EQ(captions.size(), 4u);
    EXPECT_EQ(captions[0], (HelpCaption { true, "SIMPLE BY DESIGN" })) << "the style shows headers in capitals";
    EXPECT_EQ(captions[1], (HelpCaption { true, "BLANK LINES MAKE PAGES" }));
    EXPECT_EQ(captions[2], (HelpCaption { true, "FAST PREPARATION" }));
    EXPECT_EQ(captions[3], (HelpCaption { false, " " }));

    // Widths and heights are measured at the starting width, so the narrow layout can be compared
    // with them row by row.
    std::vector<Built> const wide = Paragraphs(*help);
    int const wideScreen = Run([&] { return FinalWidth(*help); });
    // Only the width changes; kHeight stays the same. Settle lets the new layout finish before
    // anything is measured.
    Resize(300, kHeight);
    Settle();
    std::vector<Built> const narrow = Paragraphs(*help);
    int const narrowScreen = Run([&] { return FinalWidth(*help); });
    // If the screen did not get narrower, the per-row comparisons below would prove nothing, so
    // the test stops here.
    ASSERT_LT(narrowScreen, wideScreen);
    // The same paragraphs, each built again narrower and wrapped to more lines.
    EXPECT_EQ(Rows(*help), rows);
    // Equal counts keep narrow[i] in range in the loop below.
    ASSERT_EQ(narrow.size(), wide.size());
    for (size_t i = 0; i < wide.size(); i++) {
        EXPECT_LT(narrow[i].width, wide[i].width) << "row " << i;
        EXPECT_GT(narrow[i].height, wide[i].height) << "row " << i << " wraps to more lines";
    }
    Run([&] { help = ClsPointer<ClsHelpView>(); });
}

TEST_F(HelpViewTest, TheAcknowledgementsShowTheNoticeAndTheTimeStretcher)
{
    ClsPointer<ClsAcknowledgementsView> acknowledgements(new ClsAcknowledgementsView);
    Push(acknowledgements);
    EXPECT_EQ(Run([&] { return std::string(acknowledgements->GetTitle()); }), "Acknowledgements");
    // __DATE__ has the form "Mmm dd yyyy", so substr(7) leaves the four-digit year of the build.
    std::string const year = std::string(__DATE__).substr(7);
    std::vector<ScreenRow> const rows = Rows(*acknowledgements);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, "Copyright \xC2\xA9 " + year + " PsalmLantern. All rights reserved.");
    EXPECT_EQ(rows[1].text, "This product uses the Rubber Band Library audio timestretcher by Breakfast Quay.");
    // The second notice sits in a section of its own.
    EXPECT_EQ(rows[1].section, 1u);
    for (ScreenRow const& row : rows)
        EXPECT_FALSE(row.selectable);
    // Each of the two sections has a header with empty text, and there is no footer caption.
    EXPECT_EQ(Captions(*acknowledgements), (std::vector<HelpCaption> { { true, "" }, { true, "" } }));
    Run([&] { acknowledgements = ClsPointer<ClsAcknowledgementsView>(); });
}

} // namespace
