// What holds for every primitive at scales 1, 2 and 3: alpha 0 draws nothing, and nothing is written outside
// the clip area, whatever the rectangle handed down (beyond the surface, negative or inverted, as the draw tree
// passes when a clip misses).
#include "gui/graphics/raster.h"
#include "tests/support/gui/testSurface.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace {

using Draw = std::function<void(ClsSurface const&, ClsRect const&, int alpha)>;

// Corners as given, not normalised.
ClsRect Corners(int x1, int y1, int x2, int y2)
{
    // Each field is set on its own, so inverted and negative corners reach the primitives
    // unchanged.
    ClsRect r;
    r.m_x1 = x1, r.m_y1 = y1, r.m_x2 = x2, r.m_y2 = y2;
    return r;
}

// Top-left, top-right, bottom-left: drawLine gets a two-segment polyline and drawShape a triangle.
// An inverted rectangle gives the same three points mirrored.
ClsArray<ClsPoint> PointsOf(ClsRect const& r)
{
    ClsArray<ClsPoint> points;
    points.Add(ClsPoint { r.m_x1, r.m_y1 });
    points.Add(ClsPoint { r.m_x2, r.m_y1 });
    points.Add(ClsPoint { r.m_x1, r.m_y2 });
    return points;
}

// A small opaque source picture for the two surface copies.
ClsSurface const& Opaque()
{
    static ClsSurface const picture = [] {
        ClsSurface s;
        s.Alloc(5, 4, 1, 0);
        unsigned char* p;
        int x1, y1, x2, y2, scale;
        unsigned long stride;
        // Get fills in the pixel pointer and geometry of the picture; only the pointer is used,
        // and GetSize bounds the loop over its bytes.
        s.Get(p, x1, y1, x2, y2, scale, stride);
        for (unsigned long i = 0; i < s.GetSize(); i++)
            p[i] = (unsigned char)(i * 37 + 255 * (i % 4 == 3));
        return s;
    }();
    return picture;
}

// name labels failures; draw maps a rectangle and alpha onto one primitive's own arguments;
// takesAlpha false keeps a primitive out of AlphaZeroDrawsNothing.
struct Primitive {
    char const* name;
    Draw draw;
    bool takesAlpha;
};

std::vector<Primitive> const& Primitives()
{
    // Built once. Each lambda uses the rectangle in its primitive's own argument order: drawHLine
    // takes y before x1 and x2, drawCircle and drawCircle1 take (x1, y1) as centre and x2 − x1 as
    // radius, so an inverted rectangle gives them a negative radius.
    static std::vector<Primitive> const all = {
        { "drawHLine", [](auto& s, auto& r, int a) { drawHLine(s, r.m_y1, r.m_x1, r.m_x2, 200, 10, 90, a); }, true },
        { "drawVLine", [](auto& s, auto& r, int a) { drawVLine(s, r.m_x1, r.m_y1, r.m_y2, 200, 10, 90, a); }, true },
        { "drawSquare", [](auto& s, auto& r, int a) { drawSquare(s, r.m_x1, r.m_y1, r.m_x2, r.m_y2, 200, 10, 90, a); },
            true },
        { "drawRect", [](auto& s, auto& r, int a) { drawRect(s, r.m_x1, r.m_y1, r.m_x2, r.m_y2, 200, 10, 90, a); },
            true },
        { "drawRect1", [](auto& s, auto& r, int a) { drawRect1(s, r.m_x1, r.m_y1, r.m_x2, r.m_y2, 200, 10, 90, a); },
            true },
        { "drawRoundedRect1",
            [](auto& s, auto& r, int a) { drawRoundedRect1(s, r.m_x1, r.m_y1, r.m_x2, r.m_y2, 3, 200, 10, 90, a); },
            true },
        { "drawCircle1",
            [](auto& s, auto& r, int a) { drawCircle1(s, r.m_x1, r.m_y1, r.m_x2 - r.m_x1, 200, 10, 90, a); }, true },
        { "drawGradientFill",
            [](auto& s, auto& r, int a) {
                drawGradientFill(s, r.m_x1, r.m_y1, r.m_x2, r.m_y2, 200, 10, 90, 0, 255, 30, a);
            },
            true },
        { "drawGradientFill to the right edge",
            [](auto& s, auto& r, int a) {
                // −1 as the right coordinate asks for a fill up to the right edge of the clip
                // area.
                drawGradientFill(s, r.m_x1, r.m_y1, -1, r.m_y2, 200, 10, 90, 0, 255, 30, a);
            },
            true },
        { "drawGradientFill1",
            [](auto& s, auto& r, int a) {
                drawGradientFill1(s, r.m_x1, r.m_y1, r.m_x2, r.m_y2, 200, 10, 90, 0, 255, 30, a);
            },
            true },
        { "drawSurface", [](auto& s, auto& r, int a) { drawSurface(s, Opaque(), r.m_x1, r.m_y1, a, false); }, true },
        { "drawSurface opaque", [](auto& s, auto& r, int a) { drawSurface(s, Opaque(), r.m_x1, r.m_y1, a, true); },
            true },
        // No alpha test: even alpha 0 writes alpha bytes.
        { "drawSurface1", [](auto& s, auto& r, int a) { drawSurface1(s, Opaque(), r.m_x2, r.m_y2, a, false); }, false },
        { "colourize", [](auto& s, auto&, int) { colourize(s, 1, 2, 3); }, false },
        { "drawLine", [](auto& s, auto& r, int a) { drawLine(s, PointsOf(r), 3, 2, true, 200, 10, 90, a); }, true },
        { "drawLine2",
            [](auto& s, auto& r, int a) { drawLine2(s, r.m_x1, r.m_y1, r.m_x2, r.m_y2, 5, 0, false, 200, 10, 90, a); },
            true },
        { "drawShape", [](auto& s, auto& r, int a) { drawShape(s, PointsOf(r), 200, 10, 90, a); }, true },
        { "drawRoundedRect filled",
            [](auto& s, auto& r, int a) { drawRoundedRect(s, r.m_x1, r.m_y1, r.m_x2, r.m_y2, 4, 0, 200, 10, 90, a); },
            true },
        { "drawRoundedRect stroked",
            [](auto& s, auto& r, int a) { drawRoundedRect(s, r.m_x1, r.m_y1, r.m_x2, r.m_y2, 4, 3, 200, 10, 90, a); },
            true },
        { "drawCircle", [](auto& s, auto& r, int a) { drawCircle(s, r.m_x1, r.m_y1, r.m_x2 - r.m_x1, 200, 10, 90, a); },
            true },
    };
    return all;
}

// Rectangles that cross the clip, enclose the whole surface, lie wholly above and left of it, lie
// wholly below and right of it, are inverted on both axes, are inverted on x only, and have no
// area.
ClsRect const g_rectangles[] = {
    Corners(1, 1, 12, 9),
    Corners(-50, -40, 100, 90),
    Corners(-20, -20, -5, -5),
    Corners(30, 30, 60, 50),
    Corners(10, 8, 2, 1),
    Corners(12, 1, -3, 9),
    Corners(4, 3, 4, 3),
};

// Each primitive that takes alpha draws at scales 1 to 3 over random pixels, at alpha 0 and at the
// negative −7. Unchanged must find every random pixel untouched.
TEST(RasterInvariantTest, AlphaZeroDrawsNothing)
{
    std::mt19937 random(11);
    for (Primitive const& primitive : Primitives()) {
        if (!primitive.takesAlpha)
            continue;
        for (int scale : { 1, 2, 3 }) {
            for (int alpha : { 0, -7 }) {
                TestSurface surface(14, 10, scale);
                surface.FillRandom(random);
                primitive.draw(surface.Surface(), Corners(1, 1, 12, 9), alpha);
                EXPECT_TRUE(surface.Unchanged()) << primitive.name << " at scale " << scale << ", alpha " << alpha;
            }
        }
    }
}

// Runs every primitive, including those without an alpha test. Alpha 255 reaches the opaque paths
// and alpha 100 the blending ones, for each rectangle and scale.
TEST(RasterInvariantTest, NothingIsWrittenOutsideTheClipArea)
{
    std::mt19937 random(12);
    for (Primitive const& primitive : Primitives()) {
        for (int scale : { 1, 2, 3 }) {
            for (ClsRect const& r : g_rectangles) {
                for (int alpha : { 255, 100 }) {
                    TestSurface surface(14, 10, scale);
                    surface.FillRandom(random);
                    // The clip (3, 2)–(11, 8) leaves a border of surface on all four sides of the
                    // 14 × 10 surface, so a write past any side of it is seen.
                    surface.SetClip(ClsRect(3, 2, 11, 8));
                    primitive.draw(surface.Surface(), r, alpha);
                    EXPECT_TRUE(surface.UnchangedOutsideClip())
                        << primitive.name << " at scale " << scale << ", alpha " << alpha << ", rectangle (" << r.m_x1
                        << ", " << r.m_y1 << ", " << r.m_x2 << ", " << r.m_y2 << ")";
                }
            }
        }
    }
}

// All three surfaces are degenerate: none has no pixels, inverted wraps the frame with its corners
// given as (8, 8) to (2, 2), and scaleless has scale 0. The last two share one 16 × 16 frame of
// 4-byte pixels (stride 64) filled with 9s. Every primitive draws an opaque full-size rectangle on
// each surface, and afterwards every byte must still be 9.
TEST(RasterInvariantTest, ASurfaceWithoutPixelsOrAreaTakesNothing)
{
    ClsSurface none;
    std::vector<unsigned char> frame(16 * 16 * 4, 9);
    ClsSurface inverted;
    inverted.Set(frame.data(), 8, 8, 2, 2, 1, 64);
    ClsSurface scaleless;
    scaleless.Set(frame.data(), 0, 0, 16, 16, 0, 64);
    for (Primitive const& primitive : Primitives()) {
        for (ClsSurface const* surface : { &none, &inverted, &scaleless })
            primitive.draw(*surface, Corners(0, 0, 16, 16), 255);
    }
    EXPECT_EQ(frame, std::vector<unsigned char>(16 * 16 * 4, 9));
}

} // namespace
