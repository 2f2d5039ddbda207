// The gradient editor on the screen harness: both pickers start from the stored default background, every
// change reports both colours at once, and a resize starts the pickers from the settings again.
#include "view/operator/pickers/backgroundColourView.h"

#include "gui/tables/tableGenericRowView.h"
#include "tests/view/operator/pickers/pickerFixture.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// Channels within 2 of each other: the pickers keep hue, saturation and lightness, not the channels.
bool Near(colourRGB a, colourRGB b)
{
    // A tolerance of 2 per channel absorbs the rounding of the HSL round trip.
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

std::string Text(colourRGB c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// The editor's tests share this fixture; each report's two colours are recorded in m_reports.
class BackgroundColourViewTest : public PickerTest {
protected:
    struct Report {
        colourRGB from;
        colourRGB to;
    };

    // An empty colour unsets the key, so the default the editor falls back to is tested.
    void StoreColour(char const* key, std::optional<colourRGB> colour)
    {
        Run([&] {
            if (colour)
                ASSERT_TRUE(ClsSettings::GetSingleton()->Set(key, *colour));
            else
                ASSERT_TRUE(ClsSettings::GetSingleton()->Unset(key));
        });
    }
    void Open()
    {
        Run([&] {
            PickerOwner& owner = Owner();
            owner.read = [this](ClsView& sender) {
                auto& editor = dynamic_cast<ClsBackgroundColourView&>(sender);
                m_reports.push_back({ editor.GetColourFrom(), editor.GetColourTo() });
            };
            ClsPointer<ClsBackgroundColourView> editor(new ClsBackgroundColourView);
            editor->Init();
            editor->SetCallback(owner.GetThis(), ViewCallback(&PickerOwner::OnChoice));
            Root().GetStack().PushView(editor, owner.GetThis());
        });
        Settle();
    }
    // Section 0 holds the first colour's picker and section 1 the second's, each in row 0.
    ClsColourView& Picker(unsigned long section)
    {
        ClsPointer<ClsTableRowView> row;
        Top<ClsBackgroundColourView>()->GetRow(section, 0, row);
        return dynamic_cast<ClsColourView&>(*dynamic_cast<ClsTableGenericRowView&>(*row).GetView());
    }
    Report Shown()
    {
        return Run([&] { return Report { Picker(0).GetColour(), Picker(1).GetColour() }; });
    }
    // Drags across the first picker's wheel, from its centre outwards.
    void DragFirstWheel()
    {
        // The wheel centre is turned into root coordinates for Drag, and the drag runs half a
        // radius to the right.
        auto const [x, y, radius] = Run([&] {
            ClsColourView& picker = Picker(0);
            int cx, cy, r;
            picker.getWheelDimensions(cx, cy, r);
            picker.LocalToRoot(cx, cy);
            return std::make_tuple(cx, cy, r);
        });
        Drag({ { x, y }, { x + radius / 2, y } });
    }

    std::vector<Report> m_reports;
};

TEST_F(BackgroundColourViewTest, ThePickersStartFromTheStoredColours)
{
    colourRGB const red { 200, 40, 40 };
    colourRGB const blue { 40, 40, 200 };
    struct Case {
        std::optional<colourRGB> from;
        std::optional<colourRGB> to;
        colourRGB shownFrom;
        colourRGB shownTo;
    };
    // A missing colourTo shows the colourFrom; a missing colourFrom shows the zero colour whatever
    // colourTo holds.
    Case const cases[] = {
        { red, blue, red, blue },
        { red, std::nullopt, red, red },
        { std::nullopt, blue, colourRGB {}, blue },
        { std::nullopt, std::nullopt, colourRGB {}, colourRGB {} },
    };
    for (Case const& c : cases) {
        StoreColour("colourFrom", c.from);
        StoreColour("colourTo", c.to);
        Open();
        Report const shown = Shown();
        EXPECT_TRUE(Near(shown.from, c.shownFrom)) << Text(shown.from) << " for " << Text(c.shownFrom);
        EXPECT_TRUE(Near(shown.to, c.shownTo)) << Text(shown.to) << " for " << Text(c.shownTo);
        EXPECT_EQ(Run([&] { return std::string(Top<ClsBackgroundColourView>()->GetTitle()); }), "Background Colour");
    }
}

TEST_F(BackgroundColourViewTest, EveryChangeReportsBothColoursAndAResizeStartsAgainFromTheSettings)
{
    colourRGB const red { 200, 40, 40 };
    colourRGB const blue { 40, 40, 200 };
    StoreColour("colourFrom", red);
    StoreColour("colourTo", blue);
    Open();
    DragFirstWheel();
    // The drag passes through more than one point, and each step reports.
    ASSERT_GE(m_reports.size(), 2u) << "a report for every step";
    // The first report already holds the dragged colour, with the other end unchanged.
    EXPECT_FALSE(Near(m_reports.front().from, red)) << Text(m_reports.front().from) << ": the dragged colour";
    EXPECT_TRUE(Near(m_reports.front().to, blue)) << Text(m_reports.front().to) << ": the other one, unchanged";
    EXPECT_FALSE(Near(Shown().from, red));

    // After the resize the first picker is near red again, so the drag had not written the
    // setting.
    Resize(600, kHeight);
    Report const shown = Shown();
    EXPECT_TRUE(Near(shown.from, red)) << Text(shown.from);
    EXPECT_TRUE(Near(shown.to, blue)) << Text(shown.to);
    // The picker takes the new width of 600.
    EXPECT_EQ(Run([&] { return int(Picker(0).GetWidth().FinalValue()); }), 600) << "the pickers follow the width";
}

} // namespace
