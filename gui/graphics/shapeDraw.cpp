/*
 * Draw nodes for lines, shapes, rectangles, circles, gradients and pictures, each storing its
 * geometry, colour and alpha when it is built. Draw passes nextMs and any animated coordinates to
 * Advance (or AdvanceNode), reads the current values and calls the matching raster function with
 * the caller's alpha combined with the node's own. Fingerprint mixes geometry and look into a
 * ClsDrawPrint and returns a result built from the Mix and PrintLook returns. Every Draw here
 * returns true.
 */
#include "gui/graphics/shapeDraw.h"

#include "core/base/utilities.h"

namespace {

// The cast truncates toward zero, so 2.9 draws at 2 and -2.9 at -2.
int Truncated(ClsAnimatedValue const& value)
{
    return (int)value.CurrentValue();
}

} // namespace

ClsLineDraw::ClsLineDraw(ClsArray<ClsPoint> const& points, double width, double dash, bool roundCaps,
    ClsColour const& colour, ClsAnimatedValue const& alpha)
    : ClsColouredDraw(colour, alpha)
    , m_points(points)
    , m_width(width)
    , m_dash(dash)
    , m_bRoundCaps(roundCaps)
{
}

bool ClsLineDraw::Draw(ClsSurface const& surface, unsigned char alpha, int& nextMs)
{
    colourRGB const c = Advance(nextMs);
    // Width and dash are doubles cut to int, so a width of 1.9 draws as 1.
    drawLine(surface, m_points, (int)m_width, (int)m_dash, m_bRoundCaps, c.r, c.g, c.b, Opacity(alpha));
    return true;
}

ClsLine2Draw::ClsLine2Draw(ClsAnimatedValue const& x1, ClsAnimatedValue const& y1, ClsAnimatedValue const& x2,
    ClsAnimatedValue const& y2, double width, double dash, bool roundCaps, ClsColour const& colour,
    ClsAnimatedValue const& alpha)
    : ClsColouredDraw(colour, alpha)
    , m_x1(x1)
    , m_y1(y1)
    , m_x2(x2)
    , m_y2(y2)
    , m_width(width)
    , m_dash(dash)
    , m_bRoundCaps(roundCaps)
{
}

bool ClsLine2Draw::Draw(ClsSurface const& surface, unsigned char alpha, int& nextMs)
{
    // The coordinates go to Advance before Truncated reads their current values, so this order
    // decides which values are drawn.
    colourRGB const c = Advance(nextMs, m_x1, m_y1, m_x2, m_y2);
    drawLine2(surface, Truncated(m_x1), Truncated(m_y1), Truncated(m_x2), Truncated(m_y2), (int)m_width, (int)m_dash,
        m_bRoundCaps, c.r, c.g, c.b, Opacity(alpha));
    return true;
}

ClsShapeDraw::ClsShapeDraw(ClsArray<ClsPoint> const& points, ClsColour const& colour, ClsAnimatedValue const& alpha)
    : ClsColouredDraw(colour, alpha)
    , m_points(points)
{
}

bool ClsShapeDraw::Draw(ClsSurface const& surface, unsigned char alpha, int& nextMs)
{
    colourRGB const c = Advance(nextMs);
    drawShape(surface, m_points, c.r, c.g, c.b, Opacity(alpha));
    return true;
}

ClsSquareDraw::ClsSquareDraw(int x1, int y1, int x2, int y2, ClsColour const& colour, unsigned char alpha)
    : ClsColouredDraw(colour, alpha)
    , m_x1(x1)
    , m_y1(y1)
    , m_x2(x2)
    , m_y2(y2)
{
}

bool ClsSquareDraw::Fingerprint(ClsDrawPrint& print) const
{
    // The coordinate mixes' return values are not used; only PrintLook decides the result.
    print.Mix(m_x1);
    print.Mix(m_y1);
    print.Mix(m_x2);
    print.Mix(m_y2);
    return PrintLook(print);
}

bool ClsSquareDraw::Draw(ClsSurface const& surface, unsigned char alpha, int& nextMs)
{
    colourRGB const c = Advance(nextMs);
    drawSquare(surface, m_x1, m_y1, m_x2, m_y2, c.r, c.g, c.b, Opacity(alpha));
    return true;
}

ClsGradientFillDraw::ClsGradientFillDraw(
    int x1, int y1, int x2, int y2, ClsColour const& top, ClsColour const& bottom, unsigned char alpha)
    : m_x1(x1)
    , m_y1(y1)
    , m_x2(x2)
    , m_y2(y2)
    , m_top(top)
    , m_bottom(bottom)
    , m_alpha(alpha)
{
}

// Delegates with a left edge of 0 and a right edge of -1; the constructor stores -1 unchanged, so
// its meaning is left to drawGradientFill.
ClsGradientFillDraw::ClsGradientFillDraw(int height, ClsColour const& top, ClsColour const& bottom, unsigned char alpha)
    : ClsGradientFillDraw(0, 0, -1, height, top, bottom, alpha)
{
}

bool ClsGradientFillDraw::Fingerprint(ClsDrawPrint& print) const
{
    print.Mix(m_x1);
    print.Mix(m_y1);
    print.Mix(m_x2);
    print.Mix(m_y2);
    print.Mix(m_alpha);
    // Both colours are mixed before combining the results; writing the two Mix calls joined by &&
    // would skip m_bottom whenever m_top's Mix returns false.
    bool const top = print.Mix(m_top);
    return print.Mix(m_bottom) && top;
}

bool ClsGradientFillDraw::Draw(ClsSurface const& surface, unsigned char alpha, int& nextMs)
{
    // This node has no ClsColouredDraw base, so it advances its two colours through AdvanceNode
    // and scales its fixed m_alpha with blend instead of Opacity.
    AdvanceNode(*this, nextMs, m_top, m_bottom);
    colourRGB const top = m_top;
    colourRGB const bottom = m_bottom;
    drawGradientFill(
        surface, m_x1, m_y1, m_x2, m_y2, top.r, top.g, top.b, bottom.r, bottom.g, bottom.b, blend(alpha, m_alpha));
    return true;
}

ClsRectDraw::ClsRectDraw(ClsAnimatedValue const& x1, int y1, ClsAnimatedValue const& x2, int y2,
    ClsColour const& colour, ClsAnimatedValue const& alpha)
    : ClsColouredDraw(colour, alpha)
    , m_x1(x1)
    , m_y1(y1)
    , m_x2(x2)
    , m_y2(y2)
{
}

bool ClsRectDraw::Fingerprint(ClsDrawPrint& print) const
{
    print.Mix(m_y1);
    print.Mix(m_y2);
    // The y edges are always mixed, but && stops early, so m_x1 and m_x2 are mixed only when
    // PrintLook returns true.
    return PrintLook(print) && print.Mix(m_x1) && print.Mix(m_x2);
}

bool ClsRectDraw::Draw(ClsSurface const& surface, unsigned char alpha, int& nextMs)
{
    colourRGB const c = Advance(nextMs, m_x1, m_x2);
    drawRect(surface, Truncated(m_x1), m_y1, Truncated(m_x2), m_y2, c.r, c.g, c.b, Opacity(alpha));
    return true;
}

ClsRoundedRectDraw::ClsRoundedRectDraw(ClsAnimatedValue const& x1, ClsAnimatedValue const& y1,
    ClsAnimatedValue const& x2, ClsAnimatedValue const& y2, ClsColour const& colour, ClsAnimatedValue const& alpha,
    int radius, int lineWidth)
    : ClsColouredDraw(colour, alpha)
    , m_x1(x1)
    , m_y1(y1)
    , m_x2(x2)
    , m_y2(y2)
    , m_nRadius(radius)
    , m_nLineWidth(lineWidth)
{
}

bool ClsRoundedRectDraw::Fingerprint(ClsDrawPrint& print) const
{
    print.Mix(m_nRadius);
    print.Mix(m_nLineWidth);
    // As above, the animated corners are mixed only after PrintLook returns true; radius and line
    // width always are.
    return PrintLook(print) && print.Mix(m_x1) && print.Mix(m_y1) && print.Mix(m_x2) && print.Mix(m_y2);
}

bool ClsRoundedRectDraw::Draw(ClsSurface const& surface, unsigned char alpha, int& nextMs)
{
    colourRGB const c = Advance(nextMs, m_x1, m_y1, m_x2, m_y2);
    // Unlike the other nodes, the corners go through Round rather than the truncating cast.
    drawRoundedRect(surface, Round(m_x1.CurrentValue()), Round(m_y1.CurrentValue()), Round(m_x2.CurrentValue()),
        Round(m_y2.CurrentValue()), m_nRadius, m_nLineWidth, c.r, c.g, c.b, Opacity(alpha));
    return true;
}

ClsCircleDraw::ClsCircleDraw(int x, int y, ClsColour const& colour, unsigned char alpha, int radius)
    : ClsColouredDraw(colour, alpha)
    , m_x(x)
    , m_y(y)
    , m_nRadius(radius)
{
}

bool ClsCircleDraw::Fingerprint(ClsDrawPrint& print) const
{
    print.Mix(m_x);
    print.Mix(m_y);
    print.Mix(m_nRadius);
    return PrintLook(print);
}

bool ClsCircleDraw::Draw(ClsSurface const& surface, unsigned char alpha, int& nextMs)
{
    colourRGB const c = Advance(nextMs);
    drawCircle(surface, m_x, m_y, m_nRadius, c.r, c.g, c.b, Opacity(alpha));
    return true;
}

ClsSurfaceDraw::ClsSurfaceDraw(ClsSurface const& picture, int x, int y, bool opaque)
    : m_x(x)
    , m_y(y)
    , m_bOpaque(opaque)
{
    // When AllocLike fails, CopyFrom is not reached; on either failure the picture is freed so no
    // partly copied surface is kept.
    if (!m_picture.AllocLike(picture) || !m_picture.CopyFrom(picture))
        m_picture.Free();
}

// nextMs is not written, as a still picture has nothing to advance.
bool ClsSurfaceDraw::Draw(ClsSurface const& surface, unsigned char alpha, int&)
{
    // The position is in logical units and drawSurface multiplies it by the target's scale; an
    // alpha of 0 makes it return without drawing.
    drawSurface(surface, m_picture, m_x, m_y, alpha, m_bOpaque);
    return true;
}
