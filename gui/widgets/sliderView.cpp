/*
 * Maps a double in a knob's minimum-to-maximum range to a pixel position along the rail, and a
 * pointer position back to a value. Two Knob records share that code: m_knob points at m_value and
 * follows the pointer, m_secondary points at m_secondaryValue and moves only when set. Every
 * change of value, range, orientation, knob size or frame goes through Rescale, which re-places
 * both knobs, animated or at once, and OnDraw draws frame, rail, secondary knob and main knob from
 * those positions. FollowPointer turns the pointer into a value held within the range and then
 * runs the callback.
 */
#include "gui/widgets/sliderView.h"

#include "gui/graphics/shapeDraw.h"

#include <algorithm>

int ClsSliderView::s_corner = 3;
int ClsSliderView::s_rail_gap = 4;
int ClsSliderView::s_rail_height = 3;
int ClsSliderView::s_rail_corner = 1;
int ClsSliderView::s_slider_gap = 2;
int ClsSliderView::s_default_slider_size = 18;
int ClsSliderView::s_slider_corner = 5;
float ClsSliderView::s_slider_darker = 0.1f;

namespace {

// Where value lies in the range, 0 at the minimum; 0 for an empty range, where no place is defined.
double Fraction(double value, double minimum, double maximum)
{
    double const span = maximum - minimum;
    // Example: minimum 10, maximum 20, value 15 gives 0.5; values outside the range give less than
    // 0 or more than 1, not clamped here.
    return span == 0 ? 0 : (value - minimum) / span;
}

} // namespace

ClsSliderView::ClsSliderView()
    : m_nSliderSize(s_default_slider_size)
    , m_nHalfSliderSize(s_default_slider_size / 2)
{
    // Each knob holds a pointer to its value field in this object, so the same setters serve both.
    // The secondary range starts at 0 to 0, which places its knob at fraction 0 until a range is
    // set.
    m_knob.value = &m_value;
    m_knob.minimum = 0;
    m_knob.maximum = 1;
    m_knob.position = AtOnce(0);
    m_secondary.value = &m_secondaryValue;
    m_secondary.minimum = 0;
    m_secondary.maximum = 0;
    m_secondary.position = AtOnce(0);
}

bool ClsSliderView::Init()
{
    return Rescale(false);
}

bool ClsSliderView::SetCallback(ClsPointer<ClsView> target, ClsViewCallback callback)
{
    m_callback.Set(target, callback);
    return true;
}

bool ClsSliderView::SetKnobValue(Knob& knob, double value, bool animate)
{
    // A hidden knob set to its current value is still shown and placed.
    if (knob.shown && *knob.value == value)
        return true;
    *knob.value = value;
    knob.shown = true;
    Rescale(animate);
    SetChanged(true);
    return true;
}

bool ClsSliderView::ClearKnob(Knob& knob)
{
    // Clearing only hides the knob; its value and position stay.
    if (knob.shown) {
        knob.shown = false;
        SetChanged(true);
    }
    return true;
}

bool ClsSliderView::SetKnobRange(Knob& knob, double minimum, double maximum)
{
    if (knob.minimum != minimum || knob.maximum != maximum) {
        knob.minimum = minimum;
        knob.maximum = maximum;
        Rescale(false);
        SetChanged(true);
    }
    return true;
}

bool ClsSliderView::SetValue(double value, bool animate)
{
    return SetKnobValue(m_knob, value, animate);
}

bool ClsSliderView::ClearValue()
{
    return ClearKnob(m_knob);
}

bool ClsSliderView::SetRange(double minimum, double maximum)
{
    return SetKnobRange(m_knob, minimum, maximum);
}

bool ClsSliderView::SetSecondaryValue(double value, bool animate)
{
    return SetKnobValue(m_secondary, value, animate);
}

bool ClsSliderView::ClearSecondaryValue()
{
    return ClearKnob(m_secondary);
}

bool ClsSliderView::SetSecondaryRange(double minimum, double maximum)
{
    return SetKnobRange(m_secondary, minimum, maximum);
}

bool ClsSliderView::SetVertical(bool vertical)
{
    if (vertical != m_bVertical) {
        m_bVertical = vertical;
        Rescale(false);
        SetChanged(true);
    }
    return true;
}

bool ClsSliderView::SetSliderSize(int size)
{
    if (size != m_nSliderSize) {
        m_nSliderSize = size;
        // A size of 18 gives a half of 9; odd sizes round down.
        m_nHalfSliderSize = size >> 1;
        Rescale(false);
        SetChanged(true);
    }
    return true;
}

int ClsSliderView::Length() const
{
    return ClampedInt(m_bVertical ? GetHeight().FinalValue() : GetWidth().FinalValue());
}

void ClsSliderView::PlaceKnob(Knob& knob, bool animate)
{
    double fraction = Fraction(*knob.value, knob.minimum, knob.maximum);
    // Vertical sliders flip the fraction so the maximum sits at the top, where y is smallest.
    if (m_bVertical)
        fraction = 1 - fraction;
    int const travel = ClampedInt(double(Length()) - (m_nSliderSize + s_rail_gap));
    // Example: length 200, knob 18, rail gap 4 gives travel 178; fraction 0.5 places the knob
    // centre at 2 + 9 + 89 = 100, fraction 0 at 11 and fraction 1 at 189.
    int const position = ClampedInt(s_rail_gap / 2 + m_nHalfSliderSize + double(ClampedInt(travel * fraction)));
    if (animate)
        knob.position.AddAnimation(position, animationSpeedMedium, animationEaseOut, 1.2);
    else
        knob.position = double(position);
}

bool ClsSliderView::Rescale(bool animate)
{
    PlaceKnob(m_knob, animate);
    PlaceKnob(m_secondary, animate);
    return true;
}

bool ClsSliderView::FollowPointer(int x, int y)
{
    // A knob as long as the rail leaves no travel: the value goes to the minimum.
    double const rail = double(Length()) - m_nSliderSize;
    // Subtracting half the knob keeps the knob's centre under the pointer. Example: length 200 and
    // knob 18 give a rail of 182; x 100 gives along 91, fraction 0.5, and on a range 0 to 10 the
    // value 5.
    double const along = m_bVertical ? double(y) - m_nHalfSliderSize : double(x) - m_nHalfSliderSize;
    double fraction = rail == 0 ? 0 : along / rail;
    if (m_bVertical && rail != 0)
        fraction = 1 - fraction;
    fraction = std::clamp(fraction, 0.0, 1.0);
    m_value = (m_knob.maximum - m_knob.minimum) * fraction + m_knob.minimum;
    m_knob.shown = true;
    Rescale(false);
    SetChanged(true);
    // The callback's result is the method's result, which for a press decides whether the drag is
    // taken.
    return m_callback.Call(GetThis().Counted());
}

bool ClsSliderView::IsDraggable(int x, int y)
{
    // Written as a negated comparison, so a range whose bounds cannot be compared is refused too.
    if (!(m_knob.maximum > m_knob.minimum))
        return false;
    return FollowPointer(x, y);
}

bool ClsSliderView::OnDrag(int x, int y, int, int)
{
    return FollowPointer(x, y);
}

bool ClsSliderView::OnRelease(int, int, float, float)
{
    // The release runs the callback once more without moving the knob.
    return m_callback.Call(GetThis().Counted());
}

bool ClsSliderView::OnResize(int, int)
{
    return Rescale(false);
}

void ClsSliderView::AddKnob(ClsViewDraw& node, Knob const& knob, ClsColour const& colour) const
{
    int const width = ClampedInt(GetWidth().FinalValue());
    int const height = ClampedInt(GetHeight().FinalValue());
    // The knob spans its position plus and minus half its size along the rail, and is inset by
    // s_slider_gap across it.
    ClsAnimatedValue const before = knob.position - m_nHalfSliderSize;
    ClsAnimatedValue const after = knob.position + m_nHalfSliderSize;
    int const corner = WidgetCorner(s_slider_corner);
    if (m_bVertical)
        node.Add(new ClsRoundedRectDraw(
            AtOnce(s_slider_gap), before, AtOnce(width - s_slider_gap), after, colour, AtOnce(255), corner, 0));
    else
        node.Add(new ClsRoundedRectDraw(
            before, AtOnce(s_slider_gap), after, AtOnce(height - s_slider_gap), colour, AtOnce(255), corner, 0));
}

bool ClsSliderView::OnDraw(ClsViewDraw& node)
{
    int const width = ClampedInt(GetWidth().FinalValue());
    int const height = ClampedInt(GetHeight().FinalValue());
    ClsAnimatedValue const opaque = AtOnce(255);
    node.Add(new ClsRoundedRectDraw(AtOnce(0), AtOnce(0), AtOnce(width), AtOnce(height),
        s_background_colour.darker(s_slider_darker, 0), opaque, WidgetCorner(s_corner), 0));
    ClsColour const grey(colourRGB { 128, 128, 128 });
    int const railCorner = WidgetCorner(s_rail_corner);
    if (m_bVertical)
        node.Add(new ClsRoundedRectDraw(AtOnce((width - s_rail_height) / 2), AtOnce(s_rail_gap),
            AtOnce((width + s_rail_height) / 2), AtOnce(height - s_rail_gap), grey, opaque, railCorner, 0));
    else
        node.Add(new ClsRoundedRectDraw(AtOnce(s_rail_gap), AtOnce((height - s_rail_height) / 2),
            AtOnce(width - s_rail_gap), AtOnce((height + s_rail_height) / 2), grey, opaque, railCorner, 0));
    if (m_secondary.shown)
        AddKnob(node, m_secondary, ClsColour(colourRGB { 64, 64, 64 }));
    if (m_knob.shown)
        AddKnob(node, m_knob, s_main_colour);
    // True while either knob's position is still animating.
    return !m_knob.position.IsFinished() || !m_secondary.position.IsFinished();
}
