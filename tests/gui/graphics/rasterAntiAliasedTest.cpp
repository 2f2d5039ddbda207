// The anti-aliased primitives: what AGG must give for the pipeline we build (exact interiors, strokes where the
// outline says, dashes, caps, closure), and two goldens of every primitive together.
#include "gui/graphics/raster.h"
#include "tests/support/gui/goldens.h"
#include "tests/support/gui/testSurface.h"

#include <agg_conv_dash.h>
#include <agg_conv_stroke.h>
#include <agg_ellipse.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_u.h>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {

Rgba const g_grey { 40, 50, 60, 255 };
Rgba const g_red { 230, 20, 10, 255 };

ClsArray<ClsPoint> Points(std::initializer_list<ClsPoint> points)
{
    ClsArray<ClsPoint> array;
    for (ClsPoint const& point : points)
        array.Add(point);
    return array;
}

TEST(RasterAntiAliasedTest, ADiscIsExactInsideAndUntouchedBeyondItsRadius)
{
    for (int scale : { 1, 2, 3 }) {
        TestSurface surface(24, 24, scale, g_grey);
        drawCircle(surface.Surface(), 10, 10, 5, 230, 20, 10, 255);
        double const centre = 10.0 * scale, radius = 5.0 * scale;
        int changed = 0;
        for (int py = 0; py < 24 * scale; py++) {
            for (int px = 0; px < 24 * scale; px++) {
                double const distance = std::hypot(px + 0.5 - centre, py + 0.5 - centre);
                Rgba const pixel = surface.At(px, py);
                if (distance < radius - 1) {
                    ASSERT_TRUE(surface.PixelIs(px, py, g_red)) << "scale " << scale;
                }
                if (!(pixel == g_grey)) {
                    changed++;
                    ASSERT_LE(distance, radius + 1) << "scale " << scale << " at " << px << ", " << py;
                }
            }
        }
        // The disc covers about pi r² pixels.
        EXPECT_NEAR(changed, M_PI * radius * radius, 2 * M_PI * radius + 4) << "scale " << scale;
    }
}

TEST(RasterAntiAliasedTest, PartlyCoveredPixelsBlendTheirAlphaByte)
{
    TestSurface surface(20, 20, 1, Rgba { 0, 0, 0, 0 });
    drawCircle(surface.Surface(), 10, 10, 6, 230, 20, 10, 255);
    EXPECT_TRUE(surface.PixelIs(10, 10, g_red));
    int partly = 0;
    for (int py = 0; py < 20; py++) {
        for (int px = 0; px < 20; px++) {
            unsigned char const a = surface.At(px, py).a;
            partly += a > 0 && a < 255;
        }
    }
    // The rim of a disc of radius 6 crosses about 2 pi 6 pixels.
    EXPECT_GT(partly, 20);
}

TEST(RasterAntiAliasedTest, RoundedRectanglesFillAtWidthZeroAndStrokeInsetByHalfTheWidth)
{
    for (int scale : { 1, 2 }) {
        int const edge = 3 * scale, y = 12 * scale;
        // width 0: filled from the edge on.
        TestSurface filled(30, 24, scale, g_grey);
        drawRoundedRect(filled.Surface(), 3, 3, 27, 21, 4, 0, 230, 20, 10, 255);
        EXPECT_TRUE(filled.PixelIs(edge, y, g_red));
        EXPECT_TRUE(filled.PixelIs(15 * scale, y, g_red));
        EXPECT_TRUE(filled.PixelIs(edge - 1, y, g_grey));

        // width 1: one pixel centred on the edge, half on either side of it.
        TestSurface thin(30, 24, scale, g_grey);
        drawRoundedRect(thin.Surface(), 3, 3, 27, 21, 4, 1, 230, 20, 10, 255);
        EXPECT_TRUE(thin.PixelIs(edge - 2, y, g_grey)) << "scale " << scale;
        EXPECT_FALSE(thin.At(edge - 1, y) == g_grey) << "scale " << scale;
        EXPECT_FALSE(thin.At(edge - 1, y) == g_red) << "scale " << scale;
        EXPECT_FALSE(thin.At(edge, y) == g_red) << "scale " << scale;
        EXPECT_TRUE(thin.PixelIs(edge + 1, y, g_grey)) << "scale " << scale;
        EXPECT_TRUE(thin.PixelIs(15 * scale, y, g_grey)) << "scale " << scale;

        // width 3: inset by 1 (3 >> 1), so the stroke runs from half a pixel outside the edge to 2.5 inside.
        TestSurface wide(30, 24, scale, g_grey);
        drawRoundedRect(wide.Surface(), 3, 3, 27, 21, 4, 3, 230, 20, 10, 255);
        EXPECT_TRUE(wide.PixelIs(edge - 2, y, g_grey)) << "scale " << scale;
        EXPECT_FALSE(wide.At(edge - 1, y) == g_grey) << "scale " << scale;
        EXPECT_TRUE(wide.PixelIs(edge, y, g_red)) << "scale " << scale;
        EXPECT_TRUE(wide.PixelIs(edge + 1, y, g_red)) << "scale " << scale;
        EXPECT_FALSE(wide.At(edge + 2, y) == g_red) << "scale " << scale;
        EXPECT_TRUE(wide.PixelIs(edge + 3, y, g_grey)) << "scale " << scale;
    }
}

TEST(RasterAntiAliasedTest, DashesAndGapsAreDashPixelsLong)
{
    // A line along y = 10, 2 pixels wide, covers rows 9 and 10 whole.
    TestSurface dashed(44, 16, 1, g_grey);
    drawLine2(dashed.Surface(), 0, 10, 40, 10, 2, 4, false, 230, 20, 10, 255);
    TestSurface solid(44, 16, 1, g_grey);
    drawLine2(solid.Surface(), 0, 10, 40, 10, 2, 0, false, 230, 20, 10, 255);
    for (int px = 0; px < 44; px++) {
        bool const inDash = px < 40 && (px / 4) % 2 == 0;
        for (int py : { 9, 10 }) {
            EXPECT_TRUE(dashed.PixelIs(px, py, inDash ? g_red : g_grey));
            EXPECT_TRUE(solid.PixelIs(px, py, px < 40 ? g_red : g_grey));
        }
        EXPECT_TRUE(solid.PixelIs(px, 8, g_grey));
        EXPECT_TRUE(solid.PixelIs(px, 11, g_grey));
    }
}

TEST(RasterAntiAliasedTest, ButtCapsEndAtTheEndPointsAndRoundCapsHalfAWidthBeyond)
{
    TestSurface butt(32, 20, 1, g_grey);
    drawLine2(butt.Surface(), 10, 10, 20, 10, 4, 0, false, 230, 20, 10, 255);
    EXPECT_TRUE(butt.PixelIs(9, 10, g_grey));
    EXPECT_TRUE(butt.PixelIs(10, 10, g_red));
    EXPECT_TRUE(butt.PixelIs(19, 8, g_red));
    EXPECT_TRUE(butt.PixelIs(20, 10, g_grey));

    TestSurface round(32, 20, 1, g_grey);
    drawLine2(round.Surface(), 10, 10, 20, 10, 4, 0, true, 230, 20, 10, 255);
    EXPECT_FALSE(round.At(9, 10) == g_grey);
    EXPECT_FALSE(round.At(8, 10) == g_grey);
    EXPECT_TRUE(round.PixelIs(7, 10, g_grey));
    EXPECT_TRUE(round.PixelIs(20, 10, g_red));
    EXPECT_FALSE(round.At(21, 10) == g_grey);
    EXPECT_TRUE(round.PixelIs(22, 10, g_grey));
}

TEST(RasterAntiAliasedTest, WidthZeroStrokesAndEmptyArraysDrawNothing)
{
    TestSurface surface(20, 20, 2, g_grey);
    drawLine2(surface.Surface(), 2, 2, 18, 15, 0, 0, true, 230, 20, 10, 255);
    drawLine(surface.Surface(), ClsArray<ClsPoint>(), 3, 0, true, 230, 20, 10, 255);
    drawShape(surface.Surface(), ClsArray<ClsPoint>(), 230, 20, 10, 255);
    EXPECT_TRUE(surface.Unchanged());
}

TEST(RasterAntiAliasedTest, AShapeIsClosedByItsLastEdge)
{
    TestSurface surface(24, 24, 1, g_grey);
    drawShape(surface.Surface(), Points({ { 0, 0 }, { 20, 0 }, { 0, 20 } }), 230, 20, 10, 255);
    for (int y = 1; y < 18; y++)
        EXPECT_TRUE(surface.PixelIs(0, y, g_red)) << y;
    EXPECT_TRUE(surface.PixelIs(5, 5, g_red));
    EXPECT_TRUE(surface.PixelIs(12, 12, g_grey));

    // A polyline through the same points leaves the closing edge open.
    TestSurface open(24, 24, 1, g_grey);
    drawLine(open.Surface(), Points({ { 0, 0 }, { 20, 0 }, { 0, 20 } }), 2, 0, false, 230, 20, 10, 255);
    EXPECT_TRUE(open.PixelIs(0, 10, g_grey));
    EXPECT_TRUE(open.PixelIs(5, 0, g_red));
}

// Every anti-aliased primitive on one surface: opaque and half transparent, filled, stroked and dashed.
// AGG's own renderer, pixel by pixel over unpacked scanlines, into the surface's clip area: what every outline
// must give, whatever way its runs are blended.
template <typename VertexSource> void RenderPlainly(TestSurface& surface, VertexSource& outline, Rgba colour)
{
    int const s = surface.Scale();
    ClsRect const& clip = surface.Clip();
    agg::rendering_buffer buffer(
        surface.Origin(), unsigned(clip.m_x2 * s), unsigned(clip.m_y2 * s), int(surface.Stride()));
    agg::pixfmt_rgba32 format(buffer);
    agg::renderer_base<agg::pixfmt_rgba32> base(format);
    base.clip_box(clip.m_x1 * s, clip.m_y1 * s, clip.m_x2 * s, clip.m_y2 * s);
    agg::renderer_scanline_aa_solid<agg::renderer_base<agg::pixfmt_rgba32>> solid(base);
    solid.color(agg::rgba8(colour.r, colour.g, colour.b, colour.a));
    agg::rasterizer_scanline_aa<> rasteriser;
    agg::scanline_u8 scanline;
    // add_path with its vertex variables set first, which g++ cannot see AGG do.
    outline.rewind(0);
    double x = 0, y = 0;
    for (unsigned command; !agg::is_stop(command = outline.vertex(&x, &y));)
        rasteriser.add_vertex(x, y, command);
    agg::render_scanlines(rasteriser, scanline, solid);
}

TEST(RasterAntiAliasedTest, OutlinesBlendAsAggsPlainRendererDoesOverAnyPicture)
{
    std::mt19937 random(7);
    for (int scale : { 1, 2 }) {
        for (int alpha : { 1, 77, 200, 255 }) {
            Rgba const colour { 230, 20, 140, (unsigned char)alpha };
            TestSurface drawn(40, 30, scale), expected(40, 30, scale);
            drawn.FillRandom(random);
            expected.CopyPixelsFrom(drawn);
            // A clip area that cuts through both outlines, on every side.
            for (TestSurface* surface : { &drawn, &expected })
                surface->SetClip(ClsRect(3, 2, 37, 27));

            drawCircle(drawn.Surface(), 20, 15, 14, colour.r, colour.g, colour.b, alpha);
            agg::ellipse disc(20.0 * scale, 15.0 * scale, 14.0 * scale, 14.0 * scale);
            RenderPlainly(expected, disc, colour);

            drawShape(drawn.Surface(), Points({ { -5, 1 }, { 45, 8 }, { 30, 33 }, { 2, 20 } }), colour.r, colour.g,
                colour.b, alpha);
            agg::path_storage shape;
            shape.move_to(-5.0 * scale, 1.0 * scale);
            shape.line_to(45.0 * scale, 8.0 * scale);
            shape.line_to(30.0 * scale, 33.0 * scale);
            shape.line_to(2.0 * scale, 20.0 * scale);
            shape.close_polygon();
            RenderPlainly(expected, shape, colour);

            // A nearly level stroke: its edges come as short runs between single cells, gathered into one blend.
            drawLine2(drawn.Surface(), -4, 22, 44, 24, 3, 0, false, colour.r, colour.g, colour.b, alpha);
            agg::path_storage level;
            level.move_to(-4.0 * scale, 22.0 * scale);
            level.line_to(44.0 * scale, 24.0 * scale);
            agg::conv_stroke<agg::path_storage> stroke(level);
            stroke.width(3);
            RenderPlainly(expected, stroke, colour);

            for (int py = -TestSurface::kGuard; py < 30 * scale + TestSurface::kGuard; py++) {
                for (int px = -TestSurface::kGuard; px < 40 * scale + TestSurface::kGuard; px++)
                    ASSERT_EQ(drawn.At(px, py), expected.At(px, py))
                        << "scale " << scale << ", alpha " << alpha << " at " << px << ", " << py;
            }
        }
    }
}

// Strokes with a small box take their coverage from the cell grid rather than from AGG's rasteriser: every direction,
// width, cap and dash must still give AGG's pixels exactly, also where the stroke leaves the surface or its clip area,
// and so must a stroke left to the rasteriser.
TEST(RasterAntiAliasedTest, StrokesMatchAggsRasteriserInEveryDirection)
{
    struct Stroke {
        int x1, y1, x2, y2, width, dash;
        bool roundCap;
    };
    Stroke const strokes[] = {
        { 0, 10, 60, 11, 4, 0, true }, // nearly level, as a rule under a row
        { 60, 30, 0, 29, 4, 0, true }, // the same drawn right to left
        { 30, 0, 31, 40, 3, 0, false }, // nearly upright
        { 12, 2, 12, 38, 1, 0, false }, // upright, one pixel
        { 2, 20, 58, 20, 2, 0, false }, // level, on pixel edges
        { 3, 3, 57, 37, 5, 0, true }, // diagonal
        { 50, 5, 8, 36, 2, 6, false }, // diagonal back, dashed
        { -10, 15, 70, 25, 6, 0, true }, // past both sides of the surface
        { 5, -6, 40, 50, 3, 0, true }, // past its top and bottom
        { 20, 20, 20, 20, 4, 0, true }, // a point with round caps
        { 25, 33, 45, 33, 1, 3, false }, // a dashed hairline
        { -300, -250, 400, 300, 3, 0, true }, // too large a box for the grid: AGG's rasteriser draws it
    };
    std::mt19937 random(11);
    for (int scale : { 1, 2 }) {
        for (Stroke const& s : strokes) {
            Rgba const colour { 20, 200, 90, 180 };
            TestSurface drawn(60, 40, scale), expected(60, 40, scale);
            drawn.FillRandom(random);
            expected.CopyPixelsFrom(drawn);
            for (TestSurface* surface : { &drawn, &expected })
                surface->SetClip(ClsRect(1, 2, 57, 39));
            drawLine2(drawn.Surface(), s.x1, s.y1, s.x2, s.y2, s.width, s.dash, s.roundCap, colour.r, colour.g,
                colour.b, 180);

            agg::path_storage path;
            path.move_to(double(s.x1) * scale, double(s.y1) * scale);
            path.line_to(double(s.x2) * scale, double(s.y2) * scale);
            agg::line_cap_e const cap = s.roundCap ? agg::round_cap : agg::butt_cap;
            if (s.dash > 0) {
                agg::conv_dash<agg::path_storage> dashes(path);
                dashes.add_dash(s.dash, s.dash);
                agg::conv_stroke<agg::conv_dash<agg::path_storage>> stroke(dashes);
                stroke.width(s.width);
                stroke.line_cap(cap);
                RenderPlainly(expected, stroke, colour);
            } else {
                agg::conv_stroke<agg::path_storage> stroke(path);
                stroke.width(s.width);
                stroke.line_cap(cap);
                RenderPlainly(expected, stroke, colour);
            }

            for (int py = -TestSurface::kGuard; py < 40 * scale + TestSurface::kGuard; py++) {
                for (int px = -TestSurface::kGuard; px < 60 * scale + TestSurface::kGuard; px++)
                    ASSERT_EQ(drawn.At(px, py), expected.At(px, py))
                        << "scale " << scale << ", stroke from " << s.x1 << ", " << s.y1 << " at " << px << ", " << py;
            }
        }
    }
}

void DrawScene(ClsSurface const& surface)
{
    drawRoundedRect(surface, 4, 4, 76, 46, 10, 0, 30, 90, 200, 255);
    drawRoundedRect(surface, 8, 8, 72, 42, 6, 3, 250, 250, 250, 180);
    drawCircle(surface, 60, 25, 14, 230, 20, 10, 128);
    drawShape(surface, Points({ { 12, 40 }, { 30, 12 }, { 44, 38 }, { 28, 30 } }), 20, 200, 60, 220);
    drawLine(surface, Points({ { 2, 2 }, { 40, 20 }, { 78, 4 } }), 3, 0, true, 250, 220, 0, 255);
    drawLine2(surface, 4, 47, 76, 40, 2, 4, false, 255, 255, 255, 200);
}

TEST(RasterAntiAliasedTest, EveryPrimitiveTogetherMatchesTheGoldens)
{
    TestSurface one(80, 50, 1, g_grey);
    DrawScene(one.Surface());
    EXPECT_TRUE(MatchesGolden(one, "tests/gui/golden/antiAliasedScale1.png"));
    TestSurface two(80, 50, 2, g_grey);
    DrawScene(two.Surface());
    EXPECT_TRUE(MatchesGolden(two, "tests/gui/golden/antiAliasedScale2.png"));
}

} // namespace
