// Sliders, toggles and the spinner: knob places and values from the pointer, the callback at press, moves and
// release, the toggle's proportional segments and clicks, the spinner's dots, and degenerate ranges and sizes
// that must not reach undefined behaviour.
#include "gui/widgets/sliderView.h"
#include "gui/widgets/spinnerView.h"
#include "gui/widgets/toggleView.h"
#include "tests/gui/widgetFixture.h"
#include "tests/support/gui/renderTree.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

class SliderCounter : public ClsView {
public:
    bool OnChange(ClsPointer<ClsView> sender)
    {
        ++calls;
        // Only a sender that converts to a slider has its value logged, so a toggle using this
        // counter adds calls but no values.
        if (auto slider = ClsPointer<ClsSliderView>(sender))
            values.push_back(slider->m_value);
        // The answer is passed back to the view, and a slider's press uses it to decide whether to
        // take the drag.
        return answer;
    }
    int calls = 0;
    std::vector<double> values;
    bool answer = true;
};

class SliderTest : public WidgetTest {
protected:
    SliderTest()
    {
        m_slider = Make<ClsSliderView>(0, 0, 200, 22);
        // Init runs before the callback is set.
        m_slider->Init();
        m_slider->SetCallback(m_counter, ViewCallback(&SliderCounter::OnChange));
    }
    // Knob position as an int, for comparisons against whole pixel numbers.
    int Knob() const { return int(m_slider->GetKnobPosition().FinalValue()); }

    ClsPointer<SliderCounter> m_counter { new SliderCounter };
    ClsPointer<ClsSliderView> m_slider;
};

TEST_F(SliderTest, KnobSitsAtItsValueAndThePointerSetsTheValue)
{
    m_slider->SetValue(0.5, false);
    // In this 200-pixel slider the value 0.5 puts the knob at 2 + 9 + 89 = 100.
    EXPECT_EQ(Knob(), 2 + 9 + 89);
    EXPECT_TRUE(m_slider->IsDraggable(109, 10));
    // The press already sets the value from the pointer, as (x - 9) / 182: at 109 it is 100 / 182.
    EXPECT_DOUBLE_EQ(m_slider->m_value, (109.0 - 9) / 182);
    for (auto [x, value] : { std::pair { -50, 0.0 }, std::pair { 500, 1.0 } }) {
        m_slider->OnDrag(x, 10, 0, 0);
        // Pointer positions past either end clamp the value to 0 and 1.
        EXPECT_EQ(m_slider->m_value, value) << "clamped at the ends";
    }
}

TEST_F(WidgetTest, KnobPlaceFollowsTheStartupStyle)
{
    ApplyStartupWidgetStyle();
    ClsPointer<ClsSliderView> slider = Make<ClsSliderView>(0, 0, 200, 30);
    slider->Init();
    slider->SetValue(0.5, false);
    // With the startup style the same value gives 3 + 13 + 83 = 99, and a press maps as (x - 13) /
    // 174.
    EXPECT_EQ(slider->GetKnobPosition().FinalValue(), 3 + 13 + 83) << "knob 26, rail gap 7";
    EXPECT_TRUE(slider->IsDraggable(113, 10));
    EXPECT_DOUBLE_EQ(slider->m_value, (113.0 - 13) / 174);
    RenderTree frame(*slider, 200, 30);
}

TEST_F(SliderTest, VerticalSliderHasItsMaximumAtTheTop)
{
    m_slider->SetSize(22, 200, 0, animationEaseOut, 1.2);
    m_slider->SetVertical(true);
    m_slider->SetValue(1, false);
    EXPECT_EQ(Knob(), 2 + 9);
    m_slider->IsDraggable(10, 200 - 9);
    // A press near the bottom end gives 0, the reverse of the horizontal direction, while the
    // value 1 puts the knob at the top.
    EXPECT_EQ(m_slider->m_value, 0);
}

TEST_F(SliderTest, CallbackRunsAtThePressEveryMoveAndTheRelease)
{
    m_counter->answer = false;
    // The refused press still calls the callback once, which is the first of the four calls
    // counted below.
    EXPECT_FALSE(m_slider->IsDraggable(100, 10)) << "the callback decides whether the drag is taken";
    m_counter->answer = true;
    m_slider->OnDrag(120, 10, 20, 0);
    m_slider->OnDrag(140, 10, 20, 0);
    EXPECT_TRUE(m_slider->OnRelease(140, 10, 0, 0));
    // One call for the refused press at 100, two for the moves to 120 and 140, and one for the
    // release.
    ASSERT_EQ(m_counter->calls, 4);
    // The release adds no new position, so it repeats the value from the move to 140.
    EXPECT_EQ(m_counter->values.back(), m_counter->values[2]) << "the release reads the last value";
    EXPECT_LT(m_counter->values[0], m_counter->values[1]);
}

TEST_F(SliderTest, EqualValueChangesNothingAndAnimatesNothing)
{
    ClsPointer<ClsView> parent(new ClsView);
    // The slider is given a parent before SetValue is called with animation on.
    parent->AddChild(m_slider);
    m_slider->SetValue(0.25, false);
    m_slider->SetChanged(false);
    // Setting the same value again must neither mark the slider changed nor start a knob
    // animation; a new value does animate.
    m_slider->SetValue(0.25, true);
    EXPECT_FALSE(m_slider->IsChanged());
    EXPECT_TRUE(m_slider->GetKnobPosition().IsFinished());
    m_slider->SetValue(0.75, true);
    EXPECT_FALSE(m_slider->GetKnobPosition().IsFinished());
}

TEST_F(SliderTest, DegenerateRangesAndSizesStayDefined)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const infinity = std::numeric_limits<double>::infinity();
    m_slider->SetRange(1, 1);
    m_slider->SetValue(1, false);
    // When the minimum equals the maximum there is nothing to divide by, so the knob rests at its
    // start, 2 + 9.
    EXPECT_EQ(Knob(), 2 + 9) << "an empty range puts the knob at its start";
    EXPECT_FALSE(m_slider->IsDraggable(100, 10)) << "an empty range takes no press";
    m_slider->SetRange(0, 1);
    // NaN, infinities and values far out of range are only set and drawn here; the test checks
    // that neither step misbehaves.
    for (double value : { nan, infinity, -infinity, 1e300 }) {
        m_slider->SetValue(value, false);
        RenderTree frame(*m_slider, 200, 22);
    }
    // A knob 200 long on a 200-pixel rail leaves no travel, so any drag gives 0.
    m_slider->SetSliderSize(200);
    EXPECT_TRUE(m_slider->OnDrag(50, 10, 0, 0));
    EXPECT_EQ(m_slider->m_value, 0) << "a knob as long as the rail leaves no travel";
    // The secondary value of 3 lies outside the 0..1 range and is drawn as well.
    m_slider->SetSecondaryValue(3, false);
    RenderTree frame(*m_slider, 200, 22);
}

class ToggleTest : public WidgetTest {
protected:
    ToggleTest()
    {
        m_toggle = Make<ClsToggleView>(0, 0, 180, 30);
        m_toggle->Init();
        m_toggle->SetCallback(m_counter, ViewCallback(&SliderCounter::OnChange));
    }
    ClsPointer<SliderCounter> m_counter { new SliderCounter };
    ClsPointer<ClsToggleView> m_toggle;
};

TEST_F(ToggleTest, SegmentsShareTheWidthByTheirTexts)
{
    ClsDisplayFont font;
    font.Init(g_directoryResource + "inter-regular.ttf", 18);
    double const on = font.Width("On");
    double const off = font.Width("Off");
    // The 180 pixels are shared in proportion to the two texts' widths at size 18.
    double const scale = 180 / (on + off);
    EXPECT_DOUBLE_EQ(m_toggle->SegmentWidth(0), on * scale);
    EXPECT_DOUBLE_EQ(m_toggle->SegmentWidth(1), off * scale);
    EXPECT_EQ(m_toggle->m_value, 1u) << "Off is selected";
    // The highlight lies 2 pixels inside the selected second segment on each side.
    EXPECT_EQ(m_toggle->GetHighlightLeft().FinalValue(), int(2 + on * scale));
    EXPECT_EQ(m_toggle->GetHighlightRight().FinalValue(), int(on * scale + off * scale - 2));
}

TEST_F(ToggleTest, ClicksSelectAndCallAlsoForTheSelectedSegment)
{
    int const firstRight = int(m_toggle->SegmentWidth(0));
    struct Case {
        int x;
        unsigned long value;
        int calls;
    };
    // Clicking the already selected segment still calls back, so the count goes from 1 to 2. At x
    // equal to the first segment's width the second segment is chosen. A click at 500, past the
    // toggle, changes nothing but still returns true.
    for (Case const c : { Case { firstRight - 1, 0, 1 }, Case { firstRight - 1, 0, 2 }, Case { firstRight, 1, 3 },
             Case { 500, 1, 3 } }) {
        EXPECT_TRUE(m_toggle->OnClick(c.x, 5));
        EXPECT_EQ(m_toggle->m_value, c.value) << c.x;
        EXPECT_EQ(m_counter->calls, c.calls) << c.x;
    }
    EXPECT_FALSE(m_toggle->GetHighlightLeft().IsFinished()) << "the selection slides";
}

TEST_F(ToggleTest, TextsThatMeasureNothingShareTheWidthEqually)
{
    m_toggle->SetItem(0, "", ClsView::s_main_colour);
    m_toggle->SetItem(1, "", ClsView::s_main_colour);
    m_toggle->SetItem(2, "", ClsView::s_main_colour);
    // Empty texts measure nothing, so the three segments get 180 / 3 = 60 each, and x 130 falls
    // inside the third, from 120 to 180.
    EXPECT_DOUBLE_EQ(m_toggle->SegmentWidth(1), 60);
    m_toggle->OnClick(130, 5);
    EXPECT_EQ(m_toggle->m_value, 2u);
    RenderTree frame(*m_toggle, 180, 30);
}

TEST_F(WidgetTest, SpinnerDotsFadeAlongTheTail)
{
    std::vector<int> full, faint;
    for (int k = 0; k < ClsSpinnerView::s_count; ++k) {
        full.push_back(ClsSpinnerDraw::DotAlpha(255, k));
        faint.push_back(ClsSpinnerDraw::DotAlpha(100, k));
    }
    // The alpha drops by 25 for each dot along the tail and never goes below 0: a base of 100
    // reaches 0 by the fifth dot.
    EXPECT_EQ(full, (std::vector<int> { 255, 230, 205, 180, 155, 130, 105, 80, 55, 30 }));
    EXPECT_EQ(faint, (std::vector<int> { 100, 75, 50, 25, 0, 0, 0, 0, 0, 0 }));
}

TEST_F(WidgetTest, SpinnerNodeDrawsItsHeadDotAtTheClocksAngleAndAsksForTheNextFrame)
{
    ClsView::s_main_colour = ClsColour(colourRGB { 255, 0, 0 });
    ClsPointer<ClsSpinnerView> spinner = Make<ClsSpinnerView>(0, 0, 100, 100);
    spinner->Init();
    // Half a turn of π/2 radians: the head dot straight below the centre.
    m_clock.Advance(157);
    RenderTree frame(*spinner, 100, 100);
    // The drawing area is taken as 4 pixels smaller than the view, so its centre is (100 - 4) / 2
    // = 48. The head dot is 29 pixels from the centre, and the dirty square reaches 34 on every
    // side.
    int const centre = (100 - 4) / 2;
    EXPECT_EQ(frame.nextMs, -1);
    EXPECT_EQ(frame.dirty, ClsRect(centre - 34, centre - 34, centre + 34, centre + 34));
    EXPECT_TRUE(frame.surface.PixelIs(centre, centre + 29, Rgba { 255, 0, 0, 255 })) << "the head dot";
    EXPECT_TRUE(frame.surface.PixelIs(centre - 29, centre, Rgba {})) << "the gap between head and tail";
    for (int degenerate : { 0, -5 }) {
        // Zero and negative speeds are only drawn, to check that rendering still runs.
        ClsSpinnerView::s_speed = degenerate;
        RenderTree again(*spinner, 100, 100);
    }
    ClsSpinnerView::s_speed = 100;
    // With no dots, nothing is drawn where the head dot was.
    ClsSpinnerView::s_count = 0;
    RenderTree none(*spinner, 100, 100);
    EXPECT_TRUE(none.surface.PixelIs(centre, centre + 29, Rgba {}));
    // s_count and s_speed are static and shared by every test, so they are put back to 10 and 100.
    ClsSpinnerView::s_count = 10;
}

} // namespace
