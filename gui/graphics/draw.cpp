/*
 * Gives the base draw node its defaults and the view container its drawing. Each frame a view node
 * advances its animated values, reports the area it moved over as dirty, and draws its children
 * into a sub-surface at its position, clipped to the surface, the clip and its own size. The
 * children's frame requests and dirty rectangles merge upward through MergeFrameDelay and
 * rectangle unions. A view's own values feed the damage prints of drawDamage.cpp through
 * Fingerprint.
 */
#include "gui/graphics/draw.h"

#include "core/base/trace.h"
#include "core/base/utilities.h"
#include "gui/graphics/colour.h"
#include "gui/graphics/drawDamage.h"

#include <algorithm>

void MergeFrameDelay(int& nextMs, int delay)
{
    if (delay == 0)
        return;
    // For example, nextMs 0 with delay 40 gives 40, and nextMs 40 with delay −1 gives −1, because
    // the minimum favours −1.
    nextMs = nextMs == 0 ? delay : std::min(nextMs, delay);
}

bool ClsDraw::Size(int&, int&, int&, int&)
{
    return false;
}

bool ClsDraw::Fingerprint(ClsDrawPrint&) const
{
    return false;
}

bool ClsDraw::Draw(ClsSurface const&, unsigned char, int&)
{
    Assert("false", __FILE__, __LINE__);
    return false;
}

bool ClsDraw::Draw(ClsSurface const& surface, unsigned char alpha, ClsRect const&, ClsRect&, int& nextMs)
{
    return Draw(surface, alpha, nextMs);
}

ClsViewDraw::ClsViewDraw(ClsAnimatedValue const& alpha, ClsAnimatedValue const& x, ClsAnimatedValue const& y,
    ClsAnimatedValue const& width, ClsAnimatedValue const& height)
    : m_alpha(alpha)
    , m_x(x)
    , m_y(y)
    , m_width(width)
    , m_height(height)
{
}

ClsViewDraw::~ClsViewDraw()
{
    for (ClsDraw* child : m_children)
        delete child;
}

bool ClsViewDraw::Add(ClsDraw* child)
{
    m_children.AddTail(child);
    return true;
}

bool ClsViewDraw::Size(int& x, int& y, int& width, int& height)
{
    x = Round(m_x.CurrentValue());
    y = Round(m_y.CurrentValue());
    width = Round(m_width.CurrentValue());
    height = Round(m_height.CurrentValue());
    return true;
}

bool ClsViewDraw::Fingerprint(ClsDrawPrint& print) const
{
    return print.Mix(m_alpha) && print.Mix(m_x) && print.Mix(m_y) && print.Mix(m_width) && print.Mix(m_height);
}

bool ClsViewDraw::Draw(ClsSurface const& surface, unsigned char alpha, ClsRect const& clip, ClsRect& dirty, int& nextMs)
{
    unsigned char* pixels = nullptr;
    int sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0, scale = 1;
    unsigned long stride = 0;
    surface.Get(pixels, sx1, sy1, sx2, sy2, scale, stride);

    int x0, y0, w0, h0;
    // The bounds are read both before and after advancing so that the dirty rectangle covers old
    // and new places together: moving from x0 = 10, w0 = 50 to x = 30, w = 50 dirties x from 10 to
    // 80.
    Size(x0, y0, w0, h0);
    bool const animating = AdvanceAnimations(m_alpha, m_x, m_y, m_width, m_height);
    int x, y, w, h;
    Size(x, y, w, h);
    if (animating) {
        dirty.Union(ClsRect(
            std::min(x0, x), std::min(y0, y), std::max(x0, x) + std::max(w0, w), std::max(y0, y) + std::max(h0, h)));
        MergeFrameDelay(nextMs, m_nFrameDelay);
    }

    // The 0-1 alpha is scaled to 0-255. A fully transparent node, or one wholly outside the
    // surface, skips its children, but its motion has already been reported as dirty.
    unsigned char const own = (unsigned char)((int)(m_alpha.CurrentValue() * 255) & 0xFF);
    if (own == 0 || x + w < sx1 || x >= sx2 || y + h < sy1 || y >= sy2)
        return true;

    ClsRect localClip = clip;
    localClip.Translate(-x, -y);
    // Written field by field: where the clip misses this node the rectangle stays inverted, and every leaf
    // then draws nothing.
    ClsRect area;
    // The area is in the node's own coordinates: a node at x = 100 on a surface whose rectangle
    // starts at sx1 = 120 gets area.m_x1 = 20.
    area.m_x1 = std::max({ 0, sx1 - x, localClip.m_x1 });
    area.m_y1 = std::max({ 0, sy1 - y, localClip.m_y1 });
    area.m_x2 = std::min({ w, sx2 - x, localClip.m_x2 });
    area.m_y2 = std::min({ h, sy2 - y, localClip.m_y2 });
    bool const areaVisible = area.m_x1 < area.m_x2 && area.m_y1 < area.m_y2;
    // This points at the node's (0, 0) in device pixels, scale of them per unit and 4 bytes each;
    // a surface without pixels passes null on to the children.
    unsigned char* origin = pixels ? pixels + (long)y * scale * (long)stride + (long)x * scale * 4 : nullptr;
    unsigned char const childAlpha = blend(alpha, own);

    ClsRect childDirty;
    for (ClsDraw* child : m_children) {
        ClsSurface sub;
        sub.Set(origin, area.m_x1, area.m_y1, area.m_x2, area.m_y2, scale, stride);
        ClsRect reported;
        // This is reset for each child so that one child's request is not read as another's.
        int childNext = 0;
        child->Draw(sub, childAlpha, localClip, reported, childNext);
        if (childNext != 0) {
            // A child that wants another frame but names no rectangle makes the whole visible area
            // dirty.
            if (reported.IsEmpty() && areaVisible)
                reported = area;
            MergeFrameDelay(nextMs, childNext);
        }
        childDirty.Union(reported);
    }
    if (!childDirty.IsEmpty()) {
        // Only what the children reported is limited to this node's bounds, not the union with its own motion
        // above: that holds the rectangle the node moved away from, outside its new bounds, which must still
        // be drawn again or the node's last picture stays behind there.
        childDirty.Translate(x, y);
        // When the children's area falls wholly outside the node, nothing is added.
        if (childDirty.Intersection(ClsRect(x, y, x + w, y + h)))
            dirty.Union(childDirty);
    }
    return true;
}
