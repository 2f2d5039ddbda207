// The output window's advanced settings: defaults, each change stored and pushed to the output window, the
// zoom's floor, and "Show screen" while a song or a slide is live.
#include "view/operator/settings/displayAdvancedSettingsView.h"

#include "gui/views/platformServices.h"
#include "tests/view/operator/settings/settingsFixture.h"

namespace {

// Fixture for the output window's advanced settings. It replaces the wireless check with one that
// always answers false and puts the real one back after the base TearDown.
class DisplayAdvancedSettingsViewTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        ClsOutputView::s_pIsUsingWireless = [] { return false; };
    }
    void TearDown() override
    {
        SettingsTest::TearDown();
        ClsOutputView::s_pIsUsingWireless = &isUsingWireless;
    }
    // Whether the output controller currently wants its window on screen.
    bool OutputShown()
    {
        return Run([&] { return Output().getShouldShow(); });
    }
};

TEST_F(DisplayAdvancedSettingsViewTest, WithNoSettingsEveryRowShowsItsDefault)
{
    StartOnSettings();
    auto& screen = Open<ClsDisplayAdvancedSettingsView>();
    // With nothing stored: chords are off, smooth changes are on Auto, the brightness is 1.0, the
    // zoom is 1.0, and the window shows "Always".
    EXPECT_EQ(ToggleOf(screen, 0, 0), (ToggleShown { { "Off", "On" }, 0 }));
    EXPECT_EQ(ToggleOf(screen, 0, 1), (ToggleShown { { "Off", "Auto", "On" }, 1 }));
    EXPECT_EQ(SliderOf(screen, 0, 2), 1.0);
    EXPECT_EQ(SliderOf(screen, 1, 0), 1.0);
    EXPECT_EQ(ToggleOf(screen, 2, 0), (ToggleShown { { "When playing", "Always" }, 1 }));
}

TEST_F(DisplayAdvancedSettingsViewTest, EachChangeIsStoredAndReachesTheOutputWindowAlone)
{
    StartOnSettings();
    auto& screen = Open<ClsDisplayAdvancedSettingsView>();
    // Chords on stores 1. Smooth changes "Off" stores 0, which gives the output window a
    // transition time of 0.
    ASSERT_TRUE(ClickSegment(screen, 0, 0, 1));
    ASSERT_TRUE(ClickSegment(screen, 0, 1, 0));
    ASSERT_TRUE(MoveSlider(screen, 0, 2, 0.25));
    EXPECT_EQ(StoredLong("showChordsExternal"), 1);
    EXPECT_EQ(StoredLong("smoothChanges"), 0);
    EXPECT_EQ(StoredDouble("brightnessExternal"), 0.25);
    Run([&] {
        ClsOutputView& output = Output().GetOutput();
        EXPECT_TRUE(output.GetShowChords());
        EXPECT_EQ(output.GetTransitionTime(), 0);
        // The new brightness is applied to every background of the output window.
        for (auto const& background : output.GetBackgrounds())
            EXPECT_EQ(background->GetBrightness(), 0.25);
        // These are external settings, so the operator's preview does not show chords.
        EXPECT_FALSE(Root().GetPreview().GetShowChords()) << "the operator's preview keeps its own";
    });
    // "On" stores 2, which gives the fixed smooth transition length.
    ASSERT_TRUE(ClickSegment(screen, 0, 1, 2));
    EXPECT_EQ(StoredLong("smoothChanges"), 2);
    EXPECT_EQ(Run([&] { return Output().GetOutput().GetTransitionTime(); }), ClsOutputView::kSmoothTransitionMs);
}

// The slider cannot go below 0.9, and the output shrinks about its centre at once.
TEST_F(DisplayAdvancedSettingsViewTest, ZoomStopsAtItsFloorAndTheOutputIsLaidOutAtOnce)
{
    StartOnSettings();
    auto& screen = Open<ClsDisplayAdvancedSettingsView>();
    // The slider is dragged as far left as it goes, and its value stops at 0.9.
    DragSliderToLeftEnd(screen, 1, 0);
    EXPECT_EQ(StoredDouble("zoom"), 0.9);
    Run([&] {
        EXPECT_EQ(Output().GetZoom(), 0.9);
        // The output width shrinks by the zoom at once, truncated to whole pixels.
        EXPECT_EQ(int(Output().GetOutput().GetWidth().FinalValue()), int(kOutputWidth * 0.9));
    });
}

TEST_F(DisplayAdvancedSettingsViewTest, WhenPlayingLeavesAPlayingSongOnScreenAndHidesAnIdleOutput)
{
    StartLive(kWidth, 1000);
    ASSERT_TRUE(AddSong(StoreSong("Grace", "Amazing grace")));
    // "Return" starts the song in the live list, so something is playing when the setting changes.
    Do("Return");
    ASSERT_TRUE(Run([] { return Player().isPlaying(); }));
    ShowSettings();
    auto& screen = Open<ClsDisplayAdvancedSettingsView>();
    ASSERT_TRUE(ClickSegment(screen, 2, 0, 0));
    EXPECT_EQ(StoredLong("showExternalAlways"), 0);
    // "When playing" does not hide the window while a song plays.
    EXPECT_TRUE(OutputShown()) << "the player applies it when the song stops";

    Run([] { Player().Stop(true); });
    // With the song stopped, switching to "Always" and back to "When playing" hides the now-idle
    // window at once.
    ASSERT_TRUE(ClickSegment(screen, 2, 0, 1));
    EXPECT_TRUE(OutputShown());
    ASSERT_TRUE(ClickSegment(screen, 2, 0, 0));
    EXPECT_EQ(StoredLong("showExternalAlways"), 0);
    EXPECT_FALSE(OutputShown()) << "idle: hidden at once";
}

// A slide made current from the playing list plays nothing, yet the congregation is reading it.
TEST_F(DisplayAdvancedSettingsViewTest, WhenPlayingLeavesASlideMadeCurrentOnScreen)
{
    StartLive(kWidth, 1000);
    // A slide made current plays nothing, yet the window stays up under "When playing" and shows
    // the slide's text.
    ASSERT_EQ(MakeCurrent(LiveItem::slide), "Welcome to church");
    ShowSettings();
    auto& screen = Open<ClsDisplayAdvancedSettingsView>();
    ASSERT_TRUE(ClickSegment(screen, 2, 0, 0));
    EXPECT_EQ(StoredLong("showExternalAlways"), 0);
    EXPECT_TRUE(OutputShown());
    EXPECT_EQ(OutputsShow().output, "Welcome to church");
}

// A service of slides under "When playing": the window comes up for the slide made current from the playing
// list and goes once the operator takes it off.
TEST_F(DisplayAdvancedSettingsViewTest, WhenPlayingBringsTheWindowUpForASlideAndTakesItDownAfter)
{
    StartOnSettings();
    auto& screen = Open<ClsDisplayAdvancedSettingsView>();
    // With nothing live, "When playing" hides the window straight away.
    ASSERT_TRUE(ClickSegment(screen, 2, 0, 0));
    ASSERT_FALSE(OutputShown());
    // Shows the live side so that a slide can be made current from the playing list.
    Run([&] { Root().GetLeftRight().ShowRight(ClsPointer<ClsView>()); });
    Settle();
    ASSERT_EQ(MakeCurrent(LiveItem::slide), "Welcome to church");
    ASSERT_EQ(OutputsShow().output, "Welcome to church");
    EXPECT_TRUE(OutputShown());
    // "Escape" takes the slide off: the output text is cleared and the window is hidden again.
    Do("Escape");
    EXPECT_EQ(OutputsShow().output, "");
    EXPECT_FALSE(OutputShown());
}

} // namespace
