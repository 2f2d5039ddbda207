/*
 * ClsSpinnerView records its start time in Init and, on each draw, adds one ClsSpinnerDraw node
 * that carries that time. The node works out the head angle from the time elapsed and draws
 * s_count dots backwards along a tail of kTailRadians, each fainter by DotAlpha.
 */
#include "gui/widgets/spinnerView.h"

#include "core/system/time2.h"
#include "gui/graphics/raster.h"
#include "gui/views/widgetCallback.h"

#include <algorithm>
#include <cmath>

int ClsSpinnerView::s_radius = 30;
int ClsSpinnerView::s_size = 4;
int ClsSpinnerView::s_speed = 100;
int ClsSpinnerView::s_count = 10;

namespace {
// The tail of the ring spans this many radians behind the head, whatever the number of dots.
constexpr double kTailRadians = 4.0;
} // namespace

bool ClsSpinnerView::Init()
{
    m_nStart = ClsTime::GetMilliseconds();
    return true;
}

bool ClsSpinnerView::OnDraw(ClsViewDraw& node)
{
    int const width = ClampedInt(GetWidth().FinalValue());
    int const height = ClampedInt(GetHeight().FinalValue());
    node.Add(new ClsSpinnerDraw(
        (width - s_size) / 2, (height - s_size) / 2, (width + s_size) / 2, (height + s_size) / 2, m_nStart));
    // The view has nothing more to animate; the node asks for its own frames.
    return false;
}

bool ClsSpinnerView::OnResize(int, int)
{
    SetChanged(true);
    return true;
}

ClsSpinnerDraw::ClsSpinnerDraw(int left, int top, int right, int bottom, unsigned long long start)
    : m_nLeft(left)
    , m_nTop(top)
    , m_nRight(right)
    , m_nBottom(bottom)
    , m_nStart(start)
    , m_colour(ClsView::s_main_colour)
{
}

int ClsSpinnerDraw::DotAlpha(unsigned char alpha, int k)
{
    // Example: s_count 10 gives a step of 25, so at alpha 255 the last dot is drawn at 30; a count
    // of 0 gives no step.
    int const step = ClsSpinnerView::s_count > 0 ? 255 / ClsSpinnerView::s_count : 0;
    return std::max(int(alpha) - k * step, 0);
}

bool ClsSpinnerDraw::Draw(ClsSurface const& surface, unsigned char alpha, ClsRect const&, ClsRect& dirty, int& nextMs)
{
    MergeFrameDelay(nextMs, -1);
    int const cx = m_nLeft;
    int const cy = m_nTop;
    int const reach = ClsSpinnerView::s_size + ClsSpinnerView::s_radius;
    // The dirty area covers the ring and the dots' radius around the centre.
    dirty = ClsRect(cx - reach, cy - reach, cx + reach, cy + reach);
    m_colour.DoAnimation();
    int const count = ClsSpinnerView::s_count;
    if (count < 1)
        return true;
    // Signed, so a clock behind the start turns the ring backwards rather than by an enormous angle.
    double const elapsed = double((long long)(ClsTime::GetMilliseconds() - m_nStart));
    // Example: s_speed 100 puts the head at 10 radians after 1000 ms; with 10 dots each trails 0.4
    // radians behind the one before.
    double const head = elapsed / ClsSpinnerView::s_speed;
    double const step = kTailRadians / count;
    colourRGB const c = m_colour;
    for (int k = 0; k < count; ++k) {
        int const dotAlpha = DotAlpha(alpha, k);
        // Alphas only fall with k, so the first invisible dot ends the loop.
        if (dotAlpha == 0)
            break;
        double const angle = head - k * step;
        int const x = cx + ClampedInt(std::cos(angle) * ClsSpinnerView::s_radius);
        int const y = cy + ClampedInt(std::sin(angle) * ClsSpinnerView::s_radius);
        drawCircle(surface, x, y, ClsSpinnerView::s_size, c.r, c.g, c.b, dotAlpha);
    }
    return true;
}
