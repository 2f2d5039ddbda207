// The leaf nodes of the draw tree that draw shapes and pictures, each with one raster primitive. Positions
// are logical units in the parent view node's coordinates; colours and animated values are copies taken at
// construction with their queued animations, so fades and moves run on the render thread. A node whose
// values or colours animate merges its frame delay into nextMs. Each draws at the parent's alpha combined
// with its own (blend); an "(int)" value below is truncated towards zero.
#pragma once

#include "core/base/array.h"
#include "gui/graphics/colour.h"
#include "gui/graphics/draw.h"
#include "gui/graphics/drawDamage.h"
#include "gui/graphics/raster.h"

#include <type_traits>

// The first step of a shape node's frame: advances the values and colours given and, while any of them moved,
// merges the node's frame delay into nextMs.
template <typename... Values> void AdvanceNode(ClsDraw const& node, int& nextMs, Values&... values)
{
    if (AdvanceAnimations(values...))
        MergeFrameDelay(nextMs, node.GetFrameDelay());
}

// The base of the nodes drawn in one colour: the colour and the node's own opacity of 0-255, a fixed byte or
// an animated value (read truncated).
template <typename Alpha> class ClsColouredDraw : public ClsDraw {
protected:
    ClsColouredDraw(ClsColour const& colour, Alpha const& alpha)
        : m_colour(colour)
        , m_alpha(alpha)
    {
    }
    // The frame's first step (AdvanceNode) over the colour, an animated opacity and the values given; the
    // colour as it is now, for the raster call.
    template <typename... Values> colourRGB Advance(int& nextMs, Values&... values)
    {
        if constexpr (std::is_same_v<Alpha, ClsAnimatedValue>)
            AdvanceNode(*this, nextMs, m_colour, m_alpha, values...);
        else
            AdvanceNode(*this, nextMs, m_colour, values...);
        return m_colour;
    }
    // Mixes the colour and the opacity into a print; false while either animates.
    bool PrintLook(ClsDrawPrint& print) const
    {
        bool const colour = print.Mix(m_colour);
        if constexpr (std::is_same_v<Alpha, ClsAnimatedValue>)
            return print.Mix(m_alpha) && colour;
        else
            print.Mix(m_alpha);
        return colour;
    }
    // The node's opacity combined with the parent's.
    unsigned char Opacity(unsigned char parent) const
    {
        if constexpr (std::is_same_v<Alpha, ClsAnimatedValue>)
            return blend(parent, (unsigned char)(int)m_alpha.CurrentValue());
        else
            return blend(parent, m_alpha);
    }

    ClsColour m_colour;
    Alpha m_alpha;
};

// A one-unit straight line drawn by the primitive given: at a row from one x to another, or at a column.
template <void (*Primitive)(ClsSurface const&, int, int, int, int, int, int, int)>
class ClsStraightLineDraw : public ClsColouredDraw<unsigned char> {
public:
    ClsStraightLineDraw(int at, int from, int to, ClsColour const& colour, unsigned char alpha)
        : ClsColouredDraw(colour, alpha)
        , m_nAt(at)
        , m_nFrom(from)
        , m_nTo(to)
    {
    }
    bool Fingerprint(ClsDrawPrint& print) const override
    {
        print.Mix(m_nAt);
        print.Mix(m_nFrom);
        print.Mix(m_nTo);
        return PrintLook(print);
    }
    using ClsDraw::Draw;
    bool Draw(ClsSurface const& surface, unsigned char alpha, int& nextMs) override
    {
        colourRGB const c = Advance(nextMs);
        Primitive(surface, m_nAt, m_nFrom, m_nTo, c.r, c.g, c.b, Opacity(alpha));
        return true;
    }

private:
    int m_nAt, m_nFrom, m_nTo;
};

// At row y from x1 to x2: (y, x1, x2, colour, alpha).
using ClsHLineDraw = ClsStraightLineDraw<drawHLine>;
// At column x from y1 to y2: (x, y1, y2, colour, alpha).
using ClsVLineDraw = ClsStraightLineDraw<drawVLine>;

// An anti-aliased polyline; width and dash are device pixels, cut to integers when drawn.
class ClsLineDraw : public ClsColouredDraw<ClsAnimatedValue> {
public:
    ClsLineDraw(ClsArray<ClsPoint> const& points, double width, double dash, bool roundCaps, ClsColour const& colour,
        ClsAnimatedValue const& alpha);
    using ClsDraw::Draw;
    bool Draw(ClsSurface const& surface, unsigned char alpha, int& nextMs) override;

private:
    ClsArray<ClsPoint> m_points;
    double m_width, m_dash;
    bool m_bRoundCaps;
};

// An anti-aliased line whose ends may move.
class ClsLine2Draw : public ClsColouredDraw<ClsAnimatedValue> {
public:
    ClsLine2Draw(ClsAnimatedValue const& x1, ClsAnimatedValue const& y1, ClsAnimatedValue const& x2,
        ClsAnimatedValue const& y2, double width, double dash, bool roundCaps, ClsColour const& colour,
        ClsAnimatedValue const& alpha);
    using ClsDraw::Draw;
    bool Draw(ClsSurface const& surface, unsigned char alpha, int& nextMs) override;

private:
    ClsAnimatedValue m_x1, m_y1, m_x2, m_y2;
    double m_width, m_dash;
    bool m_bRoundCaps;
};

// A filled anti-aliased polygon.
class ClsShapeDraw : public ClsColouredDraw<ClsAnimatedValue> {
public:
    ClsShapeDraw(ClsArray<ClsPoint> const& points, ClsColour const& colour, ClsAnimatedValue const& alpha);
    using ClsDraw::Draw;
    bool Draw(ClsSurface const& surface, unsigned char alpha, int& nextMs) override;

private:
    ClsArray<ClsPoint> m_points;
};

// A rectangle's outline.
class ClsSquareDraw : public ClsColouredDraw<unsigned char> {
public:
    ClsSquareDraw(int x1, int y1, int x2, int y2, ClsColour const& colour, unsigned char alpha);
    bool Fingerprint(ClsDrawPrint& print) const override;
    using ClsDraw::Draw;
    bool Draw(ClsSurface const& surface, unsigned char alpha, int& nextMs) override;

private:
    int m_x1, m_y1, m_x2, m_y2;
};

// A vertical gradient from top to bottom.
class ClsGradientFillDraw : public ClsDraw {
public:
    ClsGradientFillDraw(
        int x1, int y1, int x2, int y2, ClsColour const& top, ClsColour const& bottom, unsigned char alpha);
    // From the top-left corner across the whole width, height units down.
    ClsGradientFillDraw(int height, ClsColour const& top, ClsColour const& bottom, unsigned char alpha);
    bool Fingerprint(ClsDrawPrint& print) const override;
    using ClsDraw::Draw;
    bool Draw(ClsSurface const& surface, unsigned char alpha, int& nextMs) override;

private:
    int m_x1, m_y1, m_x2, m_y2; // x2 −1: the surface's right edge
    ClsColour m_top, m_bottom;
    unsigned char m_alpha;
};

// A filled rectangle whose sides may move; the views' shade is one.
class ClsRectDraw : public ClsColouredDraw<ClsAnimatedValue> {
public:
    ClsRectDraw(ClsAnimatedValue const& x1, int y1, ClsAnimatedValue const& x2, int y2, ClsColour const& colour,
        ClsAnimatedValue const& alpha);
    bool Fingerprint(ClsDrawPrint& print) const override;
    using ClsDraw::Draw;
    bool Draw(ClsSurface const& surface, unsigned char alpha, int& nextMs) override;

private:
    ClsAnimatedValue m_x1;
    int m_y1;
    ClsAnimatedValue m_x2;
    int m_y2;
};

// An anti-aliased rounded rectangle, stroked lineWidth pixels wide when that is at least 1, else filled.
class ClsRoundedRectDraw : public ClsColouredDraw<ClsAnimatedValue> {
public:
    ClsRoundedRectDraw(ClsAnimatedValue const& x1, ClsAnimatedValue const& y1, ClsAnimatedValue const& x2,
        ClsAnimatedValue const& y2, ClsColour const& colour, ClsAnimatedValue const& alpha, int radius, int lineWidth);
    bool Fingerprint(ClsDrawPrint& print) const override;
    using ClsDraw::Draw;
    bool Draw(ClsSurface const& surface, unsigned char alpha, int& nextMs) override;

private:
    ClsAnimatedValue m_x1, m_y1, m_x2, m_y2;
    int m_nRadius;
    int m_nLineWidth;
};

// An anti-aliased disc.
class ClsCircleDraw : public ClsColouredDraw<unsigned char> {
public:
    ClsCircleDraw(int x, int y, ClsColour const& colour, unsigned char alpha, int radius);
    bool Fingerprint(ClsDrawPrint& print) const override;
    using ClsDraw::Draw;
    bool Draw(ClsSurface const& surface, unsigned char alpha, int& nextMs) override;

private:
    int m_x, m_y;
    int m_nRadius;
};

// A picture at (x, y). The node keeps a private copy, so the render thread never reads a surface the loop
// thread may change or free; a copy that cannot be made draws nothing.
class ClsSurfaceDraw : public ClsDraw {
public:
    ClsSurfaceDraw(ClsSurface const& picture, int x, int y, bool opaque);
    using ClsDraw::Draw;
    bool Draw(ClsSurface const& surface, unsigned char alpha, int& nextMs) override;

private:
    ClsSurface m_picture; // owned copy
    int m_x, m_y;
    bool m_bOpaque;
};
