/*
 * Lets the pointer pick a colour as hue and saturation on a wheel and lightness on a slider beside
 * it, reporting each pointer change through Changed to the target. Every geometry helper
 * recomputes wheel, slider and knob positions from the view's current size, so nothing is cached.
 * A press goes through IsDraggable, which picks the wheel or the slider and records which in
 * m_bSliderDrag. OnDrag and OnRelease then keep feeding that same control until the release clears
 * the flag. OnDraw paints the wheel, the slider gradient for the current hue and saturation, then
 * both knobs on top.
 */
#include "gui/tables/colourView.h"

#include "gui/graphics/draw.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/tables/colourWheel.h"

#include <algorithm>
#include <cmath>

namespace {

// Multiplying radians by this gives degrees (180 over pi).
float const degreesPerRadian = 57.295776f;
int const knobRadius = 10;
// How far outside the wheel and around the slider a press still counts as aimed at them.
int const pressMargin = 10;
// A press this close to the lightness knob's centre takes the slider even past the slider's
// margin, since the knob sits on the slider's right edge and sticks out beyond it.
int const knobReach = 20;

// A black circle one unit larger under a white one, so the white knob shows a thin dark rim
// against any colour.
void AddKnob(ClsViewDraw& node, int x, int y)
{
    node.Add(new ClsCircleDraw(x, y, ClsColour(colourRGB { 0, 0, 0 }), 255, knobRadius + 1));
    node.Add(new ClsCircleDraw(x, y, ClsColour(colourRGB { 255, 255, 255 }), 255, knobRadius));
}

} // namespace

bool ClsColourView::SetColour(ClsColour const& colour)
{
    colour.getHSL(m_fHue, m_fSaturation, m_fLightness);
    SetChanged(true);
    return true;
}

ClsColour ClsColourView::GetColour() const
{
    ClsColour colour;
    colour.setHSL(m_fHue, m_fSaturation, m_fLightness, 0);
    return colour;
}

void ClsColourView::getWheelDimensions(int& cx, int& cy, int& radius) const
{
    int const width = static_cast<int>(GetWidth().FinalValue());
    int const height = static_cast<int>(GetHeight().FinalValue());
    // The wheel centres in the width left after 40 units at the right for the slider. Example: a
    // 300 by 200 view gives centre (130, 100) and radius max(101, min(240, 180)) / 2 = 90.
    cx = (width - 40) / 2;
    cy = height / 2;
    // Never below 50, so a tiny view still has a wheel to aim at and no division by zero.
    radius = std::max(101, std::min(width - 60, height - 20)) / 2;
}

void ClsColourView::getSliderDimensions(int& x1, int& y1, int& x2, int& y2) const
{
    int cx, cy, radius;
    getWheelDimensions(cx, cy, radius);
    // A 20-unit strip starting 10 units right of the rim, as tall as the wheel's diameter; in the
    // 300 by 200 example, x from 230 to 250 and y from 10 to 190.
    x1 = cx + radius + 10;
    x2 = cx + radius + 30;
    y1 = cy - radius;
    y2 = cy + radius;
}

void ClsColourView::getHueKnob(int& x, int& y) const
{
    int cx, cy, radius;
    getWheelDimensions(cx, cy, radius);
    // The fmod keeps any hue above -360 within 0 up to 360; with y growing downward, hue 90 at
    // full saturation puts the knob straight below the centre.
    float const angle = std::fmod(m_fHue + 360, 360.0f) / degreesPerRadian;
    float const distance = radius * m_fSaturation;
    x = cx + static_cast<int>(std::cos(angle) * distance);
    y = cy + static_cast<int>(std::sin(angle) * distance);
}

void ClsColourView::getLightnessKnob(int& x, int& y) const
{
    int x1, y1, x2, y2;
    getSliderDimensions(x1, y1, x2, y2);
    // Lightness 1 puts the knob at the slider's top, 0.5 level with the wheel's centre.
    x = x2;
    y = y1 + static_cast<int>((1 - m_fLightness) * (y2 - y1));
}

bool ClsColourView::SetHueSaturationFromPoint(int x, int y)
{
    int cx, cy, radius;
    getWheelDimensions(cx, cy, radius);
    float const dx = static_cast<float>(x - cx);
    float const dy = static_cast<float>(y - cy);
    // atan2 gives -180 to 180 degrees, moved into 0 up to 360: a point straight above the centre
    // gives -90 + 360 = 270. Any point past the rim gets saturation 1; the centre itself gets hue
    // 0 and saturation 0.
    m_fHue = std::fmod(std::atan2(dy, dx) * degreesPerRadian + 360, 360.0f);
    m_fSaturation = std::min(1.0f, std::sqrt(dx * dx + dy * dy) / static_cast<float>(radius));
    return Changed();
}

bool ClsColourView::SetLightnessFromPoint(int, int y)
{
    int x1, y1, x2, y2;
    getSliderDimensions(x1, y1, x2, y2);
    // y1 gives 1 and y2 gives 0; y2 - y1 is at least 100 because the radius is never below 50. The
    // x is not used.
    m_fLightness = std::clamp(1 - static_cast<float>(y - y1) / static_cast<float>(y2 - y1), 0.0f, 1.0f);
    return Changed();
}

bool ClsColourView::Changed()
{
    SetChanged(true);
    if (m_pTarget)
        m_pTarget->OnColourChanged(this);
    return true;
}

bool ClsColourView::TakeSliderPress(int x, int y)
{
    // Set before the update so later drags and the release keep going to the slider.
    m_bSliderDrag = true;
    return SetLightnessFromPoint(x, y);
}

bool ClsColourView::IsDraggable(int x, int y)
{
    int cx, cy, radius;
    getWheelDimensions(cx, cy, radius);
    // Tested first, so a press in the margins shared by rim and slider goes to the wheel.
    if (std::hypot(x - cx, y - cy) <= radius + pressMargin) {
        // At white or black every hue looks the same, so the hue just picked would not show.
        if (m_fLightness == 0 || m_fLightness == 1)
            m_fLightness = 0.5f;
        return SetHueSaturationFromPoint(x, y);
    }
    int x1, y1, x2, y2;
    getSliderDimensions(x1, y1, x2, y2);
    // Within pressMargin of the slider strip on any side counts as on the slider.
    if (x >= x1 - pressMargin && x <= x2 + pressMargin && y >= y1 - pressMargin && y <= y2 + pressMargin)
        return TakeSliderPress(x, y);
    int knobX, knobY;
    getLightnessKnob(knobX, knobY);
    if (std::hypot(x - knobX, y - knobY) <= knobReach)
        return TakeSliderPress(x, y);
    // Not claimed: the view does not take the drag.
    return false;
}

bool ClsColourView::OnDraw(ClsViewDraw& node)
{
    int cx, cy, radius;
    getWheelDimensions(cx, cy, radius);
    int x1, y1, x2, y2;
    getSliderDimensions(x1, y1, x2, y2);
    node.Add(new ClsColourWheelDraw(cx, cy, radius));
    // The slider runs from white at the top through this colour at its middle to black at the
    // bottom, matching SetLightnessFromPoint's 1 at the top and 0 at the bottom.
    ClsColour const middle(m_fHue, m_fSaturation, 0.5f);
    node.Add(new ClsGradientFillDraw(x1, y1, x2, cy, ClsColour(colourRGB { 255, 255, 255 }), middle, 255));
    node.Add(new ClsGradientFillDraw(x1, cy, x2, y2, middle, ClsColour(colourRGB { 0, 0, 0 }), 255));
    int knobX, knobY;
    getHueKnob(knobX, knobY);
    // Knobs are added after the wheel and gradients so they draw on top.
    AddKnob(node, knobX, knobY);
    getLightnessKnob(knobX, knobY);
    AddKnob(node, knobX, knobY);
    return true;
}

bool ClsColourView::OnResize(int, int)
{
    // All geometry is computed from the current size, so marking the view changed is all a resize
    // needs.
    SetChanged(true);
    return true;
}

bool ClsColourView::OnDrag(int x, int y, int, int)
{
    return m_bSliderDrag ? SetLightnessFromPoint(x, y) : SetHueSaturationFromPoint(x, y);
}

bool ClsColourView::OnRelease(int x, int y, float, float)
{
    // A wheel drag ends by applying the release point to hue and saturation; a slider drag applies
    // it to lightness and clears the flag for the next press.
    if (!m_bSliderDrag)
        return SetHueSaturationFromPoint(x, y);
    m_bSliderDrag = false;
    return SetLightnessFromPoint(x, y);
}
