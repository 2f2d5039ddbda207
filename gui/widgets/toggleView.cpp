/*
 * Draws a segmented control: a darkened rounded background, a rounded highlight behind the
 * selected segment, and each segment's text centred in its span. SegmentWidth scales each text's
 * width by m_scale so that the segments fill the view. Rescale recomputes that scale and moves the
 * highlight's edges to the selected segment, at once or animated. SetItem, SetValue and OnResize
 * all go through Rescale, and OnClick walks the same widths to find the segment under x.
 */
#include "gui/widgets/toggleView.h"

#include "core/base/directories.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/graphics/textDraw.h"
#include "gui/widgets/buttonView.h"

int ClsToggleView::s_text_size = 18;
int ClsToggleView::s_gap = 2;
float ClsToggleView::s_background_darker = 0.1f;
int ClsToggleView::s_corner = 3;
int ClsToggleView::s_corner_2 = 4;

bool ClsToggleView::Init()
{
    // The font is loaded first so that the items' texts are measured with it.
    m_font.Init(g_directoryResource + s_font_name, s_text_size);
    SetItem(0, "On", s_main_colour);
    SetItem(1, "Off", s_main_colour);
    // After SetItem, which sets the button's default text colour.
    m_items[0].textColour = s_text_colour;
    m_items[1].textColour = s_text_colour;
    // Set directly, not through SetValue, so that the following Rescale places the highlight at
    // once.
    m_value = 1;
    return Rescale(false);
}

bool ClsToggleView::SetCallback(ClsPointer<ClsView> target, ClsViewCallback callback)
{
    m_callback.Set(target, callback);
    return true;
}

bool ClsToggleView::SetValue(unsigned long value)
{
    // The same value changes nothing; a new one slides the highlight. A value past the last
    // segment leaves the highlight where it was, since Rescale returns early.
    if (value != m_value) {
        m_value = value;
        Rescale(true);
        SetChanged(true);
    }
    return true;
}

bool ClsToggleView::SetItem(unsigned long n, ClsString const& text, ClsColour const& colour)
{
    if (m_items.GetCount() <= n)
        SetCount(n + 1);
    Item& item = m_items[n];
    item.text.setFont(m_font);
    item.text = text;
    item.colour = colour;
    item.textColour = ClsButtonView::s_default_text_colour();
    // A new text changes its width, so the scale and highlight are recomputed.
    Rescale(false);
    SetChanged(true);
    return true;
}

bool ClsToggleView::SetCount(unsigned long count)
{
    m_items.SetSize(count);
    SetChanged(true);
    return true;
}

double ClsToggleView::TextTotal() const
{
    double total = 0;
    for (Item const& item : m_items)
        total += item.text.Width();
    return total;
}

double ClsToggleView::SegmentWidth(size_t index) const
{
    if (index >= m_items.GetCount())
        return 0;
    // Texts that measure nothing (all empty, or no font) share the width equally rather than dividing by 0.
    if (TextTotal() == 0)
        return double(ClampedInt(GetWidth().FinalValue())) / double(m_items.GetCount());
    return m_items[index].text.Width() * m_scale;
}

bool ClsToggleView::Rescale(bool animate)
{
    double const total = TextTotal();
    // A total of 0 gives scale 0, which SegmentWidth never uses, since it shares equally in that
    // case.
    m_scale = total == 0 ? 0 : ClampedInt(GetWidth().FinalValue()) / total;
    if (m_value >= m_items.GetCount())
        return true;
    double x = 0;
    for (size_t i = 0; i < m_value; ++i)
        x += SegmentWidth(i);
    // The highlight is inset s_gap on both sides: segment 1 above has x = 40, so left 42 and right
    // 118.
    int const left = ClampedInt(s_gap + x);
    int const right = ClampedInt(x + SegmentWidth(m_value) - s_gap);
    if (animate) {
        FadeTo(m_highlightLeft, left);
        FadeTo(m_highlightRight, right);
    } else {
        m_highlightLeft = double(left);
        m_highlightRight = double(right);
    }
    return true;
}

bool ClsToggleView::OnDraw(ClsViewDraw& node)
{
    int const width = ClampedInt(GetWidth().FinalValue());
    int const height = ClampedInt(GetHeight().FinalValue());
    ClsAnimatedValue const opaque = AtOnce(255);
    node.Add(new ClsRoundedRectDraw(AtOnce(0), AtOnce(0), AtOnce(width), AtOnce(height),
        s_background_colour.darker(s_background_darker, 0), opaque, WidgetCorner(s_corner_2), 0));
    bool animating = !m_highlightLeft.IsFinished() || !m_highlightRight.IsFinished();
    // Texts are placed from s_text_size, not from the font's measured height.
    int const textY = (height - s_text_size) / 2 - s_gap;
    double x = 0;
    for (size_t i = 0; i < m_items.GetCount(); ++i) {
        Item& item = m_items[i];
        double const segment = SegmentWidth(i);
        // Centred in its segment: a 40-wide segment with a 20-wide text at x = 0 puts the text at
        // 10.
        ClsAnimatedValue const textX = AtOnce(ClampedInt((segment - item.text.Width()) / 2 + x));
        if (i == m_value) {
            // The advance comes first so that it runs even when the highlight is already
            // animating.
            animating = AdvanceAnimations(item.colour, item.textColour) || animating;
            node.Add(new ClsRoundedRectDraw(m_highlightLeft, AtOnce(s_gap), m_highlightRight, AtOnce(height - s_gap),
                item.colour, opaque, WidgetCorner(s_corner), 0));
            node.Add(new ClsFontDraw(m_font, item.text.GetText(), textX, textY, item.textColour, opaque, 0, 0));
        } else {
            // Unselected texts are drawn in a fixed grey, whatever textColour holds.
            node.Add(new ClsFontDraw(
                m_font, item.text.GetText(), textX, textY, ClsColour(colourRGB { 192, 192, 192 }), opaque, 0, 0));
        }
        x += segment;
    }
    return animating;
}

bool ClsToggleView::OnResize(int, int)
{
    Rescale(false);
    SetChanged(true);
    return true;
}

// The whole view is clickable; OnClick decides what a click means.
bool ClsToggleView::IsClickable(int, int)
{
    return true;
}

bool ClsToggleView::OnClick(int x, int)
{
    int right = 0;
    for (size_t i = 0; i < m_items.GetCount(); ++i) {
        // Truncated widths add up: with segments of 40 and 80, x = 50 passes 40, then reaches 120
        // > 50 and selects segment 1.
        right += ClampedInt(SegmentWidth(i));
        if (right > x) {
            SetValue(i);
            return m_callback.Call(GetThis().Counted());
        }
    }
    // A click past the last segment calls no callback.
    return true;
}
