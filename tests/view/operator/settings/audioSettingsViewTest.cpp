// The audio settings and their advanced screen: the values shown from the settings, each change stored, and
// the engine's volume and fade length changed at once.
#include "view/operator/settings/audioSettingsView.h"

#include "media/multiPlayer.h"
#include "tests/view/operator/settings/settingsFixture.h"
#include "view/operator/settings/audioAdvancedSettingsView.h"

namespace {

// Fixture that opens the settings screen and removes any stored "useDoubleBuffer", so the advanced
// screen shows that setting's default.
class AudioSettingsViewTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        StartOnSettings();
        // The live harness starts with double buffering off; these screens are tried as a new user finds them.
        Run([] { ASSERT_TRUE(ClsSettings::GetSingleton()->Unset("useDoubleBuffer")); });
    }
    // The advanced screen is reached through row 1.0 of the audio settings.
    ClsAudioAdvancedSettingsView& OpenAdvanced()
    {
        auto& audio = Open<ClsAudioSettingsView>();
        EXPECT_TRUE(ClickRow(audio, 1, 0));
        ClsAudioAdvancedSettingsView* advanced = Run([&] { return Top<ClsAudioAdvancedSettingsView>(); });
        EXPECT_NE(advanced, nullptr);
        return *advanced;
    }
    // Reads the text beside a slider row. The dynamic_cast on a reference throws if the row is not
    // a slider.
    std::string SliderLabel(ClsTableView& table, unsigned long section, unsigned long row)
    {
        return Run([&] {
            ClsPointer<ClsTableRowView> shown;
            table.GetRow(section, row, shown);
            return std::string(dynamic_cast<ClsTableSliderRowView&>(*shown).GetText());
        });
    }
};

TEST_F(AudioSettingsViewTest, TheVolumeIsStoredAndHeardAtOnceAndFollowsChangedData)
{
    ASSERT_TRUE(AddSong(StoreSong("Grace", "Amazing grace")));
    auto& audio = Open<ClsAudioSettingsView>();
    // With no stored volume the slider shows 1.0.
    EXPECT_EQ(SliderOf(audio, 0, 0), 1.0);
    ASSERT_TRUE(MoveSlider(audio, 0, 0, 0.3));
    EXPECT_EQ(StoredDouble("mainVolume"), 0.3);
    // The move reaches the player's volume at once, not only the stored setting.
    EXPECT_EQ(Run([] { return ClsMultiPlayer::GetSingleton()->getVolume(); }), 0.3f);

    // After the stored value changes underneath, OnChangeUser makes the screen read the settings
    // again.
    Store("mainVolume", 0.6);
    Run([] { ClsDataManager::GetSingleton()->OnChangeUser(); });
    EXPECT_EQ(SliderOf(audio, 0, 0), 0.6);
}

TEST_F(AudioSettingsViewTest, TheAlgorithmShowsTheStoredChoiceAndAChangeLetsTheEngineAskAgain)
{
    // Each choice is made with "changeAudioIgnore" set, and every change removes it.
    Store("changeAudioIgnore", 1L);
    ClsAudioAdvancedSettingsView& advanced = OpenAdvanced();
    // With "pitchChoice" absent, the middle segment, "Auto", is chosen.
    EXPECT_EQ(ToggleOf(advanced, 0, 0), (ToggleShown { { "Fast", "Auto", "Quality" }, 1 })) << "absent";
    struct Case {
        unsigned long segment;
        long stored;
    };
    // Segments map to stored values: Fast stores -1, Quality stores 1 and Auto stores 0.
    for (Case const& c : { Case { 0, -1 }, Case { 2, 1 }, Case { 1, 0 } }) {
        Store("changeAudioIgnore", 1L);
        ASSERT_TRUE(ClickSegment(advanced, 0, 0, c.segment));
        EXPECT_EQ(StoredLong("pitchChoice"), c.stored);
        EXPECT_EQ(StoredLong("changeAudioIgnore"), std::nullopt);
    }
}

TEST_F(AudioSettingsViewTest, BufferingAndFadeTimeAreStoredAndTheFadeReachesTheEngine)
{
    ClsAudioAdvancedSettingsView& advanced = OpenAdvanced();
    // SetUp removed "useDoubleBuffer", so "On" is shown by default. Choosing "Off" stores 0.
    EXPECT_EQ(ToggleOf(advanced, 1, 0), (ToggleShown { { "Off", "On" }, 1 })) << "absent";
    ASSERT_TRUE(ClickSegment(advanced, 1, 0, 0));
    EXPECT_EQ(StoredLong("useDoubleBuffer"), 0);

    EXPECT_EQ(SliderOf(advanced, 2, 0), 2.0);
    EXPECT_EQ(SliderLabel(advanced, 2, 0), "2.0 Seconds");
    // The full 3.46 is stored and sent to the player, while the label rounds to one decimal: "3.5
    // Seconds".
    ASSERT_TRUE(MoveSlider(advanced, 2, 0, 3.46));
    EXPECT_EQ(StoredDouble("fadeTime"), 3.46);
    EXPECT_EQ(SliderLabel(advanced, 2, 0), "3.5 Seconds");
    EXPECT_EQ(Run([] { return ClsMultiPlayer::GetSingleton()->GetFadeTime(); }), 3.46f);
}

} // namespace
