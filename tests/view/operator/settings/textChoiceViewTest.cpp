// The text style screen, opened from the display settings as the operator opens it: the values it stores, the
// margins' reset, the sample text on the output and what it never does to live lyrics.
#include "view/operator/settings/textChoiceView.h"

#include "tests/view/operator/settings/settingsFixture.h"
#include "view/operator/pickers/fontChoiceView.h"
#include "view/operator/settings/displaySettingsView.h"

#include <tuple>

namespace {

// What the player last sent its displays of the text style.
struct StyleWatch : ClsCorePlayerDisplayTarget {
    void foregroundChanged(colourRGB const&, ClsString const&, long changedAlign, float changedSize) override
    {
        align = changedAlign;
        size = changedSize;
    }
    void marginsChanged(float changedLeft, float, float, float) override { left = changedLeft; }
    long align = 0;
    float size = 0;
    float left = 0;
};

class TextChoiceViewTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        StartLive(kWidth, 1000);
        Run([&] { Player().AddDisplay(&m_style); });
    }
    void TearDown() override
    {
        Run([&] { Player().RemoveDisplay(&m_style); });
        SettingsTest::TearDown();
    }
    // The display settings, then the text style above them.
    ClsTextChoiceView& OpenText()
    {
        ShowSettings();
        auto& display = Open<ClsDisplaySettingsView>();
        EXPECT_TRUE(ClickRow(display, 0, 1));
        ClsTextChoiceView* text = Run([&] { return Top<ClsTextChoiceView>(); });
        EXPECT_NE(text, nullptr);
        return *text;
    }
    // The text style again, above the display settings already open.
    ClsTextChoiceView& OpenTextAgain()
    {
        ClsDisplaySettingsView* display = Run([&] { return Top<ClsDisplaySettingsView>(); });
        EXPECT_NE(display, nullptr);
        EXPECT_TRUE(ClickRow(*display, 0, 1));
        return *Run([&] { return Top<ClsTextChoiceView>(); });
    }
    // The current text child's left edge on the output window.
    int TextLeft()
    {
        return Run([&] {
            ClsOutputView& output = Output().GetOutput();
            return output.GetTexts().IsEmpty() ? -1 : int(output.GetTexts().GetTail()->data->GetX().FinalValue());
        });
    }

    StyleWatch m_style;
};

TEST_F(TextChoiceViewTest, AlignmentShowsTheStoredValueAndStoresTheSegmentLessOne)
{
    ClsTextChoiceView& text = OpenText();
    EXPECT_EQ(ToggleOf(text, 1, 1), (ToggleShown { { "Left", "Centre", "Right", "Justify" }, 1 })) << "absent";
    struct Case {
        unsigned long segment;
        long stored;
    };
    for (Case const& c : { Case { 0, -1 }, Case { 3, 2 }, Case { 2, 1 }, Case { 1, 0 } }) {
        ASSERT_TRUE(ClickSegment(text, 1, 1, c.segment));
        EXPECT_EQ(StoredLong("align"), c.stored) << "segment " << c.segment;
        EXPECT_EQ(m_style.align, c.stored) << "through the owner, the player sent it";
    }
}

// The sliders store what they show, anywhere in their ranges; a missing text size shows the size in force.
TEST_F(TextChoiceViewTest, SlidersStoreTheirRawValues)
{
    ClsTextChoiceView& text = OpenText();
    EXPECT_EQ(SliderOf(text, 1, 2), 1.0) << "the player's size when absent";
    for (unsigned long row = 0; row < 4; row++)
        EXPECT_EQ(SliderOf(text, 2, row), double(0.01f));
    ASSERT_TRUE(MoveSlider(text, 1, 2, 1.73));
    EXPECT_EQ(StoredDouble("textSize"), 1.73);
    EXPECT_EQ(m_style.size, 1.73f);
    char const* const keys[] = { "marginLeft", "marginRight", "marginTop", "marginBottom" };
    for (unsigned long row = 0; row < 4; row++) {
        ASSERT_TRUE(MoveSlider(text, 2, row, 0.37 - 0.01 * double(row)));
        EXPECT_EQ(StoredDouble(keys[row]), 0.37 - 0.01 * double(row)) << keys[row];
    }
    Store("textSize", 0.5);
    Back();
    EXPECT_EQ(SliderOf(OpenTextAgain(), 1, 2), 0.5) << "a stored size shows as stored";
}

TEST_F(TextChoiceViewTest, ResetMarginsRemovesTheFourKeysAndTheOutputFallsBack)
{
    for (char const* key : { "marginLeft", "marginRight", "marginTop", "marginBottom" })
        Store(key, 0.2);
    ClsTextChoiceView& text = OpenText();
    EXPECT_EQ(SliderOf(text, 2, 0), 0.2);
    Run([] { Player().OnChange(); });
    EXPECT_EQ(TextLeft(), int(kOutputWidth * 0.2f));
    ASSERT_TRUE(ClickRowShown(text, 2, 4));
    for (char const* key : { "marginLeft", "marginRight", "marginTop", "marginBottom" })
        EXPECT_EQ(StoredDouble(key), std::nullopt) << key;
    EXPECT_EQ(SliderOf(text, 2, 0), double(0.01f));
    EXPECT_EQ(m_style.left, 0.01f);
    EXPECT_EQ(TextLeft(), int(kOutputWidth * 0.01f));
}

TEST_F(TextChoiceViewTest, TheSampleStaysWhileTheFontChooserIsAboveAndGoesOnLeaving)
{
    ClsTextChoiceView& text = OpenText();
    EXPECT_EQ(Shown(), ClsTextChoiceView::strSample);
    ASSERT_TRUE(ClickRow(text, 1, 0));
    ASSERT_NE(Run([&] { return Top<ClsFontChoiceView>(); }), nullptr);
    EXPECT_EQ(Shown(), ClsTextChoiceView::strSample);
    Back();
    EXPECT_EQ(Shown(), ClsTextChoiceView::strSample);
    EXPECT_FALSE(Run([&] { return text.IsFontChooserShown(); }));
    Back();
    EXPECT_EQ(Shown(), "");
}

// The sample never replaces live lyrics, and a style change still reaches the output.
TEST_F(TextChoiceViewTest, WhileASongPlaysTheLyricsStayAndStyleChangesStillReachTheOutput)
{
    ASSERT_TRUE(AddSong(StoreSong("Grace", "Amazing grace")));
    Do("Return");
    ASSERT_EQ(Shown(), "Amazing grace");
    ClsTextChoiceView& text = OpenText();
    EXPECT_EQ(Shown(), "Amazing grace");
    ASSERT_TRUE(MoveSlider(text, 1, 2, 1.5));
    EXPECT_EQ(m_style.size, 1.5f);
    Back();
    EXPECT_EQ(Shown(), "Amazing grace");
}

// With an item current, of any kind, the screen shows no sample, and leaving it leaves the item on the output
// and on both previews: a slide made current from the list plays nothing, yet it is just as live.
class TextChoiceLiveTest : public TextChoiceViewTest, public testing::WithParamInterface<LiveItem> { };

TEST_P(TextChoiceLiveTest, TheLiveItemStaysOnTheOutputAndThePreviewsThroughTheScreen)
{
    std::string const live = MakeCurrent(GetParam());
    ASSERT_TRUE(HasCurrent());
    OutputTexts const shown { live, live, live };
    ASSERT_EQ(OutputsShow(), shown);
    ClsTextChoiceView& text = OpenText();
    EXPECT_EQ(OutputsShow(), shown) << "no sample over the live item";
    ASSERT_TRUE(MoveSlider(text, 1, 2, 1.5));
    EXPECT_EQ(m_style.size, 1.5f) << "style changes still reach the output";
    Back();
    EXPECT_EQ(OutputsShow(), shown) << "leaving puts nothing but the live item on the outputs";
    EXPECT_TRUE(HasCurrent());
}

INSTANTIATE_TEST_SUITE_P(EachKindOfItem, TextChoiceLiveTest,
    testing::Values(LiveItem::song, LiveItem::slide, LiveItem::folderPage, LiveItem::pause), LiveItemName);

} // namespace
