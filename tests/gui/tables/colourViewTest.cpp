/*
 * Tests a colour picker view made of a hue wheel and a lightness slider, whose geometry follows
 * the view's size. A press goes through IsDraggable, which sets the value under the pointer and
 * says whether the press was taken. OnDrag and OnRelease then continue a drag that began there,
 * and a drag begun on the slider stays on the slider. Reported changes reach a
 * ClsColourViewTarget, and the knobs are checked both by position and in a rendered frame.
 */
#include "gui/tables/colourView.h"
#include "tests/support/gui/renderTree.h"
#include "tests/support/gui/sceneViews.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Counts OnColourChanged calls and keeps the view that reported last, so a test can check how many
// changes were sent and by whom.
class CountingTarget : public ClsColourViewTarget {
public:
    bool OnColourChanged(ClsColourView* view) override
    {
        calls++;
        last = view;
        return true;
    }
    int calls = 0;
    ClsColourView* last = nullptr;
};

class ColourViewTest : public testing::Test {
protected:
    // The coordinates in the press, drag and knob tests all assume this 300 by 240 size.
    ColourViewTest() { Resize(300, 240); }
    void Resize(int width, int height) { m_view->SetSize(width, height, 0, animationEaseOut, 1.2); }

    ClsPointer<ClsColourView> m_view { new ClsColourView };
    CountingTarget m_target;
};

TEST_F(ColourViewTest, WheelAndSliderFollowTheViewsSize)
{
    struct {
        int width, height;
        int cx, cy, radius;
        int x1, y1, x2, y2;
    } const cases[] = {
        { 300, 240, 130, 120, 110, 250, 10, 270, 230 },
        // The radius never falls below 50, so the slider may reach past the right edge.
        { 100, 100, 30, 50, 50, 90, 0, 110, 100 },
    };
    // In both cases the wheel's centre sits at half the height, and the slider is 20 pixels wide
    // and runs the full height less any margin.
    for (auto const& c : cases) {
        Resize(c.width, c.height);
        int cx, cy, radius, x1, y1, x2, y2;
        m_view->getWheelDimensions(cx, cy, radius);
        m_view->getSliderDimensions(x1, y1, x2, y2);
        EXPECT_EQ(std::vector<int>({ cx, cy, radius, x1, y1, x2, y2 }),
            std::vector<int>({ c.cx, c.cy, c.radius, c.x1, c.y1, c.x2, c.y2 }))
            << c.width << " by " << c.height;
    }
}

TEST_F(ColourViewTest, APressSetsTheValueUnderItAndIsTakenOnlyOnTheWheelOrSlider)
{
    // The 300 by 240 view: wheel centre (130, 120), radius 110; slider x 250-270, y 10-230.
    struct {
        char const* what;
        int x, y;
        bool taken;
        float hue, saturation, lightness;
    } const cases[] = {
        { "the wheel's centre", 130, 120, true, 0, 0, 0.5f },
        { "halfway straight down", 130, 175, true, 90, 0.5f, 0.5f },
        { "beyond the rim is capped", 130 - 115, 120, true, 180, 1, 0.5f },
        { "the slider's middle", 260, 120, true, 0, 0, 0.5f },
        { "above the slider is clamped", 260, 0, true, 0, 0, 1 },
        { "below the slider is clamped", 275, 238, true, 0, 0, 0 },
        { "the empty corner", 5, 5, false, 0, 0, 0.5f },
    };
    // A fresh view for each case keeps an earlier press or slider drag from carrying over. It
    // starts at hue 0, saturation 0 and lightness 0.5, as the empty-corner case shows. Halfway
    // down means 55 of the 110 radius, so saturation is 0.5 and hue is 90. At 115 left of centre
    // the press is past the rim and is capped at saturation 1, hue 180.
    for (auto const& c : cases) {
        ClsPointer<ClsColourView> view(new ClsColourView);
        view->SetSize(300, 240, 0, animationEaseOut, 1.2);
        EXPECT_EQ(view->IsDraggable(c.x, c.y), c.taken) << c.what;
        EXPECT_NEAR(view->GetHue(), c.hue, 0.01) << c.what;
        EXPECT_NEAR(view->GetSaturation(), c.saturation, 0.001) << c.what;
        EXPECT_NEAR(view->GetLightness(), c.lightness, 0.001) << c.what;
    }
}

TEST_F(ColourViewTest, APressOnTheWheelAtWhiteFirstTakesTheLightnessToTheMiddle)
{
    m_view->SetColour(ClsColour(colourRGB { 255, 255, 255 }));
    EXPECT_FLOAT_EQ(m_view->GetLightness(), 1);
    // 240 is 110 right of the centre, on the rim, so saturation goes to 1 and lightness drops from
    // white's 1 to 0.5.
    EXPECT_TRUE(m_view->IsDraggable(240, 120));
    EXPECT_FLOAT_EQ(m_view->GetLightness(), 0.5f);
    EXPECT_NEAR(m_view->GetSaturation(), 1, 0.001);
}

TEST_F(ColourViewTest, OnlyPointerChangesTellTheTargetOnceEach)
{
    m_view->SetTarget(&m_target);
    m_view->SetColour(ClsColour(colourRGB { 200, 30, 30 }));
    EXPECT_EQ(m_target.calls, 0);

    // The press, the drag and the release each report once, making 3 calls. SetColour before them
    // and the untaken corner press after them add none.
    EXPECT_TRUE(m_view->IsDraggable(140, 120));
    EXPECT_TRUE(m_view->OnDrag(150, 120, 10, 0));
    EXPECT_TRUE(m_view->OnRelease(160, 120, 0, 0));
    EXPECT_EQ(m_target.calls, 3);
    EXPECT_EQ(m_target.last, m_view.Get());
    EXPECT_FALSE(m_view->IsDraggable(5, 5));
    EXPECT_EQ(m_target.calls, 3);
}

TEST_F(ColourViewTest, ADragThatBeganOnTheSliderChangesOnlyTheLightness)
{
    m_view->SetColour(ClsColour(colourRGB { 30, 200, 30 }));
    float const hue = m_view->GetHue();
    float const saturation = m_view->GetSaturation();
    // Pressing at y 65 on the slider (55 of its 220 rows down) starts a slider drag. The drag to y
    // 175 is 165 of 220 down, which gives lightness 0.25 even though the pointer is then over the
    // wheel.
    EXPECT_TRUE(m_view->IsDraggable(260, 65));
    EXPECT_TRUE(m_view->OnDrag(130, 175, -130, 110));
    EXPECT_FLOAT_EQ(m_view->GetHue(), hue);
    EXPECT_FLOAT_EQ(m_view->GetSaturation(), saturation);
    EXPECT_NEAR(m_view->GetLightness(), 0.25, 0.001);
    // The release ends the slider drag: the next press on the wheel moves the hue again.
    EXPECT_TRUE(m_view->OnRelease(130, 175, 0, 0));
    EXPECT_TRUE(m_view->IsDraggable(130, 175));
    EXPECT_NEAR(m_view->GetHue(), 90, 0.01);
}

TEST_F(ColourViewTest, AColourSetComesBackThroughLightnessAndHue)
{
    m_view->SetColour(ClsColour(colourRGB { 0, 0, 255 }));
    colourRGB const rgb = m_view->GetColour();
    EXPECT_EQ(std::vector<int>({ rgb.r, rgb.g, rgb.b }), std::vector<int>({ 0, 0, 255 }));
    EXPECT_NEAR(m_view->GetHue(), 240, 0.01);
}

TEST_F(ColourViewTest, KnobsAreDrawnWhiteRingedInBlackAtTheirCentres)
{
    // Hue 0, saturation 0.5: the hue knob sits 55 right of the centre; lightness 0.25 puts the slider's knob
    // three quarters down its right edge.
    EXPECT_TRUE(m_view->IsDraggable(185, 120));
    // At y 175 the slider's knob is three quarters down, so lightness is 0.25. The release that
    // follows ends the slider drag before rendering.
    EXPECT_TRUE(m_view->IsDraggable(260, 175));
    m_view->OnRelease(260, 175, 0, 0);
    struct {
        char const* what;
        int x, y;
    } const knobs[] = { { "hue", 185, 120 }, { "lightness", 270, 175 } };
    int x, y;
    m_view->getHueKnob(x, y);
    EXPECT_EQ(std::vector<int>({ x, y }), std::vector<int>({ 185, 120 }));
    m_view->getLightnessKnob(x, y);
    EXPECT_EQ(std::vector<int>({ x, y }), std::vector<int>({ 270, 175 }));

    // Renders the view into a 300 by 240 test surface so the knob pixels can be read.
    RenderTree frame(*m_view, 300, 240);
    for (auto const& knob : knobs) {
        EXPECT_TRUE(frame.surface.PixelIs(knob.x, knob.y, Rgba { 255, 255, 255, 255 })) << knob.what;
        // A disc centred on the point (x, y), the corner between four pixels, is mirrored around it: within
        // the white disc pixel x + d matches pixel x - 1 - d along both axes. The black ring shows 10 out.
        for (int d = 0; d <= 9; d++) {
            EXPECT_EQ(frame.surface.At(knob.x + d, knob.y), frame.surface.At(knob.x - 1 - d, knob.y))
                << knob.what << " across, " << d;
            EXPECT_EQ(frame.surface.At(knob.x, knob.y + d), frame.surface.At(knob.x, knob.y - 1 - d))
                << knob.what << " down, " << d;
        }
        // Ten pixels out from a knob's centre lies on its black ring, so the channel sum must stay
        // under 96.
        Rgba const ring = frame.surface.At(knob.x + 10, knob.y);
        EXPECT_LT(ring.r + ring.g + ring.b, 3 * 32) << knob.what;
    }
}

} // namespace
