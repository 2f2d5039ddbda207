// The display settings: the rows shown from the settings (and their defaults when absent), each change stored
// and pushed to the views that show it, and the choosers' callbacks.
#include "view/operator/settings/displaySettingsView.h"

#include "gui/tables/colourView.h"
#include "gui/tables/tableGenericRowView.h"
#include "tests/view/operator/settings/settingsFixture.h"
#include "view/operator/pickers/backgroundChoiceView.h"
#include "view/operator/rows.h"
#include "view/operator/settings/displayAdvancedSettingsView.h"
#include "view/operator/settings/textChoiceView.h"
#include "view/output/backgroundView.h"

namespace {

using Row = ClsDisplaySettingsView;

// Fixture that opens the settings screen before each test. Its helpers read a row's swatch and the
// brightness of every background an output view holds.
class DisplaySettingsViewTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        StartOnSettings();
    }

    // The swatch at the right end of a row of the first section.
    struct Swatch {
        int kind = -1;
        std::string name;
        colourRGB from {}, to {};
    };
    Swatch SwatchOf(ClsTableView& table, unsigned long row)
    {
        return Run([&] {
            Swatch swatch;
            ClsPointer<ClsTableRowView> shown;
            if (!table.GetRow(0, row, shown))
                return swatch;
            for (ClsPointer<ClsView> const& child : shown->GetChildren()) {
                if (auto* view = dynamic_cast<ClsBackgroundView*>(child.Get())) {
                    swatch.kind = view->GetKind();
                    swatch.name = static_cast<char const*>(view->GetName());
                    swatch.from = view->GetColourFrom();
                    swatch.to = view->GetColourTo();
                }
            }
            return swatch;
        });
    }
    static std::vector<double> Brightness(ClsOutputView const& output)
    {
        std::vector<double> levels;
        for (auto const& background : output.GetBackgrounds())
            levels.push_back(background->GetBrightness());
        return levels;
    }
};

// Compares the three colour channels one by one.
bool SameRGB(colourRGB a, colourRGB b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

TEST_F(DisplaySettingsViewTest, WithNoSettingsEveryRowShowsItsDefault)
{
    // Removes the stored look so every row falls back to its default.
    Run([] {
        for (char const* key : { "background", "backgroundSmall", "colourFrom", "colourTo", "foreground" })
            ASSERT_TRUE(ClsSettings::GetSingleton()->Unset(key));
    });
    auto& screen = Open<ClsDisplaySettingsView>();
    std::vector<std::pair<int, std::string>> tags;
    for (ScreenRow const& row : Rows(screen))
        tags.emplace_back(row.tag, row.text);
    EXPECT_EQ(tags,
        (std::vector<std::pair<int, std::string>> { { Row::rowBackground, "Background" }, { Row::rowText, "Text" },
            { Row::rowShowChords, "Show chords" }, { Row::rowBrightness, "Background Brightness" },
            { Row::rowShowLyrics, "Show lyrics" }, { Row::rowAdvanced, "Advanced Settings" },
            { Row::rowMonitor, "Display choice" }, { Row::rowFullScreen, "Display type" },
            { Row::rowCcli, "CCLI Number" } }));

    Swatch const background = SwatchOf(screen, 0);
    // With nothing stored, the background swatch is a black-to-black gradient and the text swatch
    // is white.
    EXPECT_EQ(background.kind, ClsBackgroundView::kindGradient);
    EXPECT_TRUE(SameRGB(background.from, colourRGB {}) && SameRGB(background.to, colourRGB {})) << "black";
    Swatch const text = SwatchOf(screen, 1);
    EXPECT_TRUE(SameRGB(text.from, colourRGB { 255, 255, 255 }) && SameRGB(text.to, colourRGB { 255, 255, 255 }));

    EXPECT_EQ(ToggleOf(screen, 1, 0), (ToggleShown { { "Off", "On" }, 0 }));
    EXPECT_EQ(SliderOf(screen, 1, 1), 1.0);
    EXPECT_EQ(ToggleOf(screen, 2, 0), (ToggleShown { { "Off", "On" }, 1 }));
    // With one monitor, the numbered segment reads "  1  " and "Auto" is chosen.
    EXPECT_EQ(ToggleOf(screen, 2, 2), (ToggleShown { { "Off", "Auto", "  1  " }, 1 })) << "one monitor";
    EXPECT_EQ(ToggleOf(screen, 2, 3), (ToggleShown { { "Window", "Full Screen" }, 1 }));
    EXPECT_EQ(Run([&] { return std::string(RowAt<ClsTableEditRowView>(screen, 3, 0)->GetEditText()); }), "");
}

TEST_F(DisplaySettingsViewTest, ChoosingTheNumberedScreenStoresTwoAndMovesTheOutputWindow)
{
    auto& screen = Open<ClsDisplaySettingsView>();
    // The numbered segment stores 2 and moves the output window to monitor 2.
    ASSERT_TRUE(ClickSegment(screen, 2, 2, 2));
    EXPECT_EQ(StoredLong("monitorSelection"), 2);
    EXPECT_EQ(Run([&] { return Output().getMonitor(); }), 2);
    // "Window" stores 0 and takes the output window out of full screen.
    ASSERT_TRUE(ClickSegment(screen, 2, 3, 0));
    EXPECT_EQ(StoredLong("monitorFullScreen"), 0);
    EXPECT_FALSE(Run([&] { return Output().getFullScreen(); }));
}

TEST_F(DisplaySettingsViewTest, AStoredBackgroundShowsItsSmallPictureWhateverColoursAreStored)
{
    // A picture and both colours are stored together. The swatch shows the picture, using the
    // small file's name.
    Store("background", "Nature/lake.jpg");
    Store("backgroundSmall", "Nature/lake(sm).jpg");
    Store("colourFrom", colourRGB { 10, 20, 30 });
    Store("colourTo", colourRGB { 40, 50, 60 });
    auto& screen = Open<ClsDisplaySettingsView>();
    Swatch const swatch = SwatchOf(screen, 0);
    EXPECT_EQ(swatch.kind, ClsBackgroundView::kindPicture);
    EXPECT_EQ(swatch.name, "Nature/lake(sm).jpg");
}

// The operator window's previews follow the device rows, the output window the external ones, each alone.
TEST_F(DisplaySettingsViewTest, DeviceRowsReachBothPreviewsAndShowLyricsOnlyTheOutputWindow)
{
    auto& screen = Open<ClsDisplaySettingsView>();
    // Device (internal) rows: the brightness and chords reach both operator previews, while the
    // output window keeps a brightness of 1.0 and shows no chords.
    ASSERT_TRUE(MoveSlider(screen, 1, 1, 0.4));
    EXPECT_EQ(StoredDouble("brightnessInternal"), 0.4);
    ASSERT_TRUE(ClickSegment(screen, 1, 0, 1));
    EXPECT_EQ(StoredLong("showChordsInternal"), 1);
    Run([&] {
        for (ClsOutputView* preview : { &Root().GetLive().GetOutput(), &Root().GetPreview() }) {
            EXPECT_EQ(Brightness(*preview), std::vector<double>(preview->GetBackgrounds().GetCount(), 0.4));
            EXPECT_TRUE(preview->GetShowChords());
        }
        for (double level : Brightness(Output().GetOutput()))
            EXPECT_EQ(level, 1.0);
        EXPECT_FALSE(Output().GetOutput().GetShowChords());
    });

    // "Show lyrics" off stores 0 and hides the text only in the output window. Both previews still
    // show it.
    ASSERT_TRUE(ClickSegment(screen, 2, 0, 0));
    EXPECT_EQ(StoredLong("showText"), 0);
    Run([&] {
        EXPECT_FALSE(Output().GetOutput().GetShowText());
        EXPECT_TRUE(Root().GetLive().GetOutput().GetShowText());
        EXPECT_TRUE(Root().GetPreview().GetShowText());
    });
}

TEST_F(DisplaySettingsViewTest, TheCcliNumberIsStoredAtEveryKeystroke)
{
    auto& screen = Open<ClsDisplaySettingsView>();
    // Clicking the row puts the keyboard focus in the CCLI field.
    ASSERT_TRUE(ClickRowShown(screen, 3, 0));
    // The whole text is stored after each key, not only when editing ends: "1", then "123".
    Type("1");
    EXPECT_EQ(StoredText("ccliNumber"), "1");
    Type("2");
    Type("3");
    EXPECT_EQ(StoredText("ccliNumber"), "123");
}

// Each callback stores the chooser's result and has the player send the new look to the
// displays, and the swatches follow.
TEST_F(DisplaySettingsViewTest, TheChoosersCallbacksStoreTheirResultAndReachTheOutput)
{
    auto& screen = Open<ClsDisplaySettingsView>();
    ASSERT_TRUE(ClickRow(screen, 0, 0));
    ASSERT_NE(Run([&] { return Top<ClsBackgroundChoiceView>(); }), nullptr);
    Run([&] {
        // Sets the chooser's result by hand and calls the callback as the chooser would. Empty
        // picture names leave the red-to-blue gradient in use.
        ClsBackgroundChoiceView& chooser = *Top<ClsBackgroundChoiceView>();
        chooser.m_background = "";
        chooser.m_backgroundSmall = "";
        chooser.m_colourFrom = colourRGB { 200, 0, 0 };
        chooser.m_colourTo = colourRGB { 0, 0, 200 };
        EXPECT_TRUE(screen.OnBackgroundChange(chooser.GetThis()));
        ClsOutputView& output = Output().GetOutput();
        ASSERT_FALSE(output.GetBackgrounds().IsEmpty());
        // The new look reaches the output window: its last background starts red.
        EXPECT_TRUE(SameRGB(output.GetBackgrounds().GetTail()->data->GetColourFrom(), colourRGB { 200, 0, 0 }));
    });
    EXPECT_EQ(StoredText("background"), "");
    Swatch const swatch = SwatchOf(screen, 0);
    EXPECT_TRUE(SameRGB(swatch.from, colourRGB { 200, 0, 0 }) && SameRGB(swatch.to, colourRGB { 0, 0, 200 }));
    // Pops the chooser to return to the display settings.
    Back();

    ASSERT_TRUE(ClickRow(screen, 0, 1));
    ASSERT_NE(Run([&] { return Top<ClsTextChoiceView>(); }), nullptr);
    Run([&] {
        ClsTextChoiceView& text = *Top<ClsTextChoiceView>();
        auto* row = RowAt<ClsTableGenericRowView>(text, 0, 0);
        ASSERT_NE(row, nullptr);
        // Sets the colour on the text chooser's first row, then reports the change as that row
        // would.
        dynamic_cast<ClsColourView&>(*row->GetView()).SetColour(ClsColour(colourRGB { 255, 0, 0 }));
        EXPECT_TRUE(text.OnColourChanged(nullptr));
    });
    colourRGB stored {};
    Run([&] { EXPECT_TRUE(ClsSettings::GetSingleton()->Get("foreground", stored)); });
    EXPECT_TRUE(SameRGB(stored, colourRGB { 255, 0, 0 }));
    // The text swatch in row 0.1 follows the stored foreground colour.
    EXPECT_TRUE(SameRGB(SwatchOf(screen, 1).from, colourRGB { 255, 0, 0 }));
    Back();

    // Row 2.1 opens the advanced display settings.
    ASSERT_TRUE(ClickRowShown(screen, 2, 1));
    EXPECT_NE(Run([&] { return Top<ClsDisplayAdvancedSettingsView>(); }), nullptr);
}

} // namespace
