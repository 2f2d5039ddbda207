// The pixel-loop primitives, pixel by pixel: the documented cases, and each fast path against a plain
// per-pixel form of its formula over random surfaces, clips, scales and alphas.
#include "gui/graphics/raster.h"
#include "tests/support/gui/testSurface.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <thread>

namespace {

// All four channels are 0, alpha included, so PixelIs against it also shows whether a primitive
// left alpha untouched.
Rgba const g_black { 0, 0, 0, 0 };

// The documented form of each blend rule, signed, one channel at a time.
int PlusOneBlend(int d, int c, int a)
{
    // At a = 255 this is (d + 256c) >> 8 = c for any d below 256, so full alpha gives the exact
    // colour. Example: 255 over 0 at a = 128 gives 255 × 129 >> 8 = 128.
    return (d * (256 - a) + c * (a + 1)) >> 8;
}
int RoundedBlend(int d, int c, int a)
{
    // The shift is signed, so a colour darker than the destination rounds towards it as well.
    // Example: 255 over 0 at 128 gives (32640 + 128) >> 8 = 128.
    return d + (((c - d) * a + 128) >> 8);
}
int ABlend(int d, int c, int a)
{
    // Never quite reaches the colour: 255 over 0 gives 127 at a = 128 and 254 at a = 255.
    return (d * (256 - a) + c * a) >> 8;
}

// Applies rule to each colour channel. The alpha of the result is always 255, whatever the
// destination's alpha was.
Rgba Blended(Rgba d, int r, int g, int b, int a, int (*rule)(int, int, int))
{
    return Rgba { (unsigned char)rule(d.r, r, a), (unsigned char)rule(d.g, g, a), (unsigned char)rule(d.b, b, a), 255 };
}

// Each case draws on a fresh 4 × 4 surface of transparent black and checks pixel (0, 0), including
// that its alpha becomes 255.
TEST(RasterTest, EachPrimitiveKeepsItsOwnBlendRule)
{
    // Colour 255 at alpha 128 over black: 128 by the (a + 1) and rounded rules, 127 by the a rule.
    struct {
        char const* name;
        void (*draw)(ClsSurface const&);
        int value;
    } const cases[] = {
        { "drawHLine", [](ClsSurface const& s) { drawHLine(s, 0, 0, 4, 255, 255, 255, 128); }, 128 },
        { "drawVLine", [](ClsSurface const& s) { drawVLine(s, 0, 0, 4, 255, 255, 255, 128); }, 128 },
        { "drawRect", [](ClsSurface const& s) { drawRect(s, 0, 0, 4, 4, 255, 255, 255, 128); }, 128 },
        { "drawRect1", [](ClsSurface const& s) { drawRect1(s, 0, 0, 4, 4, 255, 255, 255, 128); }, 128 },
        { "drawGradientFill",
            [](ClsSurface const& s) { drawGradientFill(s, 0, 0, 4, 4, 255, 255, 255, 255, 255, 255, 128); }, 127 },
    };
    for (auto const& c : cases) {
        TestSurface surface(4, 4, 1, g_black);
        c.draw(surface.Surface());
        unsigned char const v = (unsigned char)c.value;
        EXPECT_TRUE(surface.PixelIs(0, 0, Rgba { v, v, v, 255 })) << c.name;
    }
}

// At scale 2, logical row 3 and columns 1 up to 4 (exclusive) become device rows 6–7 and columns
// 2–7. Opaque alpha writes the colour with alpha 255.
TEST(RasterTest, LinesCoverWholeLogicalUnitsAtTheSurfaceScale)
{
    TestSurface surface(10, 10, 2, Rgba { 10, 20, 30, 40 });
    drawHLine(surface.Surface(), 3, 1, 4, 200, 100, 0, 255);
    for (int py = 0; py < 20; py++) {
        for (int px = 0; px < 20; px++) {
            bool const touched = (py == 6 || py == 7) && px >= 2 && px <= 7;
            EXPECT_TRUE(surface.PixelIs(px, py, touched ? Rgba { 200, 100, 0, 255 } : Rgba { 10, 20, 30, 40 }));
        }
    }
    // The vertical line runs from logical row 8 to row 20, past the 10-row surface. Only device
    // rows 16–19 of columns 18–19 are drawn, by PlusOneBlend at alpha 64; device row 15 stays
    // untouched.
    surface.Remember();
    drawVLine(surface.Surface(), 9, 8, 20, 0, 0, 0, 64);
    EXPECT_TRUE(surface.PixelIs(18, 16, Blended(Rgba { 10, 20, 30, 40 }, 0, 0, 0, 64, PlusOneBlend)));
    EXPECT_TRUE(surface.PixelIs(19, 19, Blended(Rgba { 10, 20, 30, 40 }, 0, 0, 0, 64, PlusOneBlend)));
    EXPECT_TRUE(surface.PixelIs(18, 15, Rgba { 10, 20, 30, 40 }));
}

// The corner (0, 0) is blended twice: 128 first, then (128 × 128 + 255 × 129) >> 8 = 192. The
// other three edges get one blend (128), while (10, 10) and the interior are left black.
TEST(RasterTest, SquareBlendsItsTopLeftCornerTwiceAndLeavesTheBottomRightOne)
{
    TestSurface surface(12, 12, 1, g_black);
    drawSquare(surface.Surface(), 0, 0, 10, 10, 255, 255, 255, 128);
    EXPECT_TRUE(surface.PixelIs(0, 0, Rgba { 192, 192, 192, 255 }));
    for (auto [px, py] : { std::pair { 10, 0 }, { 0, 10 }, { 5, 0 }, { 10, 5 }, { 5, 10 }, { 0, 5 } })
        EXPECT_TRUE(surface.PixelIs(px, py, Rgba { 128, 128, 128, 255 }));
    EXPECT_TRUE(surface.PixelIs(10, 10, g_black));
    EXPECT_TRUE(surface.PixelIs(5, 5, g_black));
}

// At scale 3 the logical rectangle (1, 1)–(5, 3) covers device columns 3–14 and rows 3–8. before
// keeps a copy of the random alphas so colourize can be checked to set r, g and b everywhere while
// keeping each pixel's alpha.
TEST(RasterTest, AnOpaqueRectangleWritesTheExactColourAndColourizeKeepsAlpha)
{
    TestSurface surface(6, 4, 3);
    std::mt19937 random(7);
    surface.FillRandom(random);
    drawRect(surface.Surface(), 1, 1, 5, 3, 9, 8, 7, 255);
    for (int py = 3; py < 9; py++) {
        for (int px = 3; px < 15; px++)
            EXPECT_TRUE(surface.PixelIs(px, py, Rgba { 9, 8, 7, 255 }));
    }
    surface.FillRandom(random);
    TestSurface before(6, 4, 3);
    before.CopyPixelsFrom(surface);
    colourize(surface.Surface(), 1, 2, 3);
    for (int py = 0; py < 12; py++) {
        for (int px = 0; px < 18; px++)
            EXPECT_TRUE(surface.PixelIs(px, py, Rgba { 1, 2, 3, before.At(px, py).a }));
    }
}

// At scale 2, 128 logical rows are 256 device rows. Black to white steps 255 × 65536 / 256 = 65280
// per row: row 0 is exactly 0 and never dithers, and row 1 is 0 with fraction 65280. The 16 pixels
// of row 0 use up the first 16 generator values.
TEST(RasterTest, GradientDithersWithItsOwnGeneratorFromEveryCall)
{
    // Black to white over 256 device rows: the second row is 0 plus a dither of 1 wherever the generator's
    // value lies below the fraction 65280.
    TestSurface surface(8, 128, 2, g_black);
    drawGradientFill(surface.Surface(), 0, 0, 8, 128, 0, 0, 0, 255, 255, 255, 255);
    unsigned q = 12345;
    for (int i = 0; i < 16; i++)
        q = (q * 75 + 74) & 0xFFFF;
    for (int px = 0; px < 16; px++) {
        q = (q * 75 + 74) & 0xFFFF;
        unsigned char const v = q < 65280 ? 1 : 0;
        EXPECT_TRUE(surface.PixelIs(px, 1, Rgba { v, v, v, 255 })) << "generator " << q;
    }
    EXPECT_TRUE(surface.PixelIs(0, 0, Rgba { 0, 0, 0, 255 }));
    // The second fill starts again from black and must give the same checksum, so the generator
    // restarts at 12345 in every call instead of carrying on from the last one.
    uint32_t const first = surface.ClipChecksum();
    surface.Fill(g_black);
    drawGradientFill(surface.Surface(), 0, 0, 8, 128, 0, 0, 0, 255, 255, 255, 255);
    EXPECT_EQ(surface.ClipChecksum(), first);
}

TEST(RasterTest, GradientReachesTheRightEdgeForMinusOneAndDrawsNothingWithoutHeight)
{
    TestSurface surface(7, 5, 1, g_black);
    surface.SetClip(ClsRect(1, 0, 6, 5));
    // With right = −1 the fill runs up to the clip's right edge (logical 6, exclusive), so it
    // covers columns 2–5 and rows 1–2. Column 1 lies left of x1, and row 3 is the exclusive
    // bottom.
    drawGradientFill(surface.Surface(), 2, 1, -1, 3, 50, 50, 50, 50, 50, 50, 255);
    EXPECT_TRUE(surface.PixelIs(5, 1, Rgba { 50, 50, 50, 255 }));
    EXPECT_TRUE(surface.PixelIs(2, 2, Rgba { 50, 50, 50, 255 }));
    EXPECT_TRUE(surface.PixelIs(1, 1, g_black));
    EXPECT_TRUE(surface.PixelIs(5, 3, g_black));
    EXPECT_TRUE(surface.UnchangedOutsideClip());
    surface.Remember();
    // A height of 0 (rows 2 to 2) and a negative height (rows 3 to 1) must both draw nothing.
    drawGradientFill(surface.Surface(), 0, 2, 7, 2, 50, 50, 50, 200, 200, 200, 255);
    drawGradientFill(surface.Surface(), 0, 3, 7, 1, 50, 50, 50, 200, 200, 200, 255);
    EXPECT_TRUE(surface.Unchanged());
}

// A source of 4 × 3 logical pixels at scale 1: column x, row y is (x, y, 7, alpha).
void FillSource(TestSurface& source, unsigned char alpha)
{
    // At scale 1 logical and device pixels coincide, so each pixel's red and green give its own
    // column and row, which tells where a drawn pixel was taken from.
    for (int y = 0; y < source.Height(); y++) {
        for (int x = 0; x < source.Width(); x++)
            source.Put(x, y, Rgba { (unsigned char)x, (unsigned char)y, 7, alpha });
    }
}

// drawSurface's tests run on each of its vector paths; one the processor lacks is skipped.
class RasterVectorsTest : public testing::TestWithParam<RasterVectors> {
protected:
    // The current path is saved before switching. When the processor lacks the path,
    // setRasterVectors returns false and the test is skipped.
    void SetUp() override
    {
        m_saved = rasterVectors();
        if (!setRasterVectors(GetParam()))
            GTEST_SKIP() << "the processor has no AVX2";
    }
    // The saved path is restored, so later tests run on the path they would have had anyway.
    void TearDown() override { setRasterVectors(m_saved); }

private:
    RasterVectors m_saved = RasterVectors::Sse2;
};

// Each TEST_P of the suite runs twice, once per path, named Sse2 and Avx2 in the test names.
INSTANTIATE_TEST_SUITE_P(Paths, RasterVectorsTest, testing::Values(RasterVectors::Sse2, RasterVectors::Avx2),
    [](testing::TestParamInfo<RasterVectors> const& info) {
        return info.param == RasterVectors::Sse2 ? "Sse2" : "Avx2";
    });

// Scale 1 onto scale 2 makes each source pixel a 2 × 2 block: the 4 × 3 source fills device
// columns 0–7 and rows 0–5, and column 8 stays black.
TEST_P(RasterVectorsTest, SurfaceOfScaleOneOnScaleTwoDoublesEveryPixel)
{
    TestSurface source(4, 3, 1);
    FillSource(source, 255);
    TestSurface surface(6, 4, 2, g_black);
    drawSurface(surface.Surface(), source.Surface(), 0, 0, 255, true);
    for (int py = 0; py < 6; py++) {
        for (int px = 0; px < 8; px++)
            EXPECT_TRUE(surface.PixelIs(px, py, Rgba { (unsigned char)(px / 2), (unsigned char)(py / 2), 7, 255 }));
    }
    EXPECT_TRUE(surface.PixelIs(8, 0, g_black));

    // A clip area 3 logical units right of x starts at device column 6: source column 3.
    TestSurface clipped(6, 4, 2, g_black);
    clipped.SetClip(ClsRect(3, 0, 6, 4));
    drawSurface(clipped.Surface(), source.Surface(), 0, 0, 255, true);
    EXPECT_TRUE(clipped.PixelIs(6, 0, Rgba { 3, 0, 7, 255 }));
    EXPECT_TRUE(clipped.UnchangedOutsideClip());
}

// Source alpha 0 without opaque gives weight 0, so nothing changes. With opaque at alpha 255 on
// equal scales the bytes are copied, and even the 0 alpha lands in the destination.
TEST_P(RasterVectorsTest, SurfaceWeightsFollowTheSourceAlphaUnlessOpaque)
{
    TestSurface source(4, 3, 1);
    FillSource(source, 0);
    TestSurface surface(4, 3, 1, Rgba { 100, 100, 100, 100 });
    drawSurface(surface.Surface(), source.Surface(), 0, 0, 255, false);
    EXPECT_TRUE(surface.Unchanged());

    // Opaque at alpha 255 on equal scales: the bytes are the source's, alpha included.
    drawSurface(surface.Surface(), source.Surface(), 0, 0, 255, true);
    EXPECT_TRUE(surface.PixelIs(3, 2, Rgba { 3, 2, 7, 0 }));

    FillSource(source, 128);
    surface.Fill(Rgba { 100, 100, 100, 100 });
    drawSurface(surface.Surface(), source.Surface(), 0, 0, 200, false);
    // Weight (128 × 200 + 127) / 255 = 100, the rounded blend towards (3, 2, 7).
    EXPECT_TRUE(surface.PixelIs(3, 2, Blended(Rgba { 100, 100, 100, 100 }, 3, 2, 7, 100, RoundedBlend)));
    surface.Fill(Rgba { 100, 100, 100, 100 });
    // With opaque set, the weight is the call's alpha itself (200) rather than scaled by the
    // source alpha.
    drawSurface(surface.Surface(), source.Surface(), 0, 0, 200, true);
    EXPECT_TRUE(surface.PixelIs(3, 2, Blended(Rgba { 100, 100, 100, 100 }, 3, 2, 7, 200, RoundedBlend)));
}

TEST(RasterTest, TheSharedDitherSeedStartsAt12345AndRepeatsEvery8192Values)
{
    // The generator's first value is 12345 × 75 + 74 = 925949, which is 8445 mod 65536. This is
    // the same step the gradient references use.
    init_fast_random();
    EXPECT_EQ(fast_random(), 8445u);
    EXPECT_EQ(fast_random(), 43625u);
    EXPECT_EQ(fast_random(), 60685u);
    init_fast_random();
    unsigned const first = fast_random();
    // The first value does not recur in the next 8191 calls but does at call 8192, so the sequence
    // has a period of exactly 8192.
    for (int i = 1; i < 8192; i++)
        ASSERT_NE(fast_random(), first) << i;
    EXPECT_EQ(fast_random(), first);
}

TEST(RasterTest, TheAlternativeFormsFollowTheirOwnRules)
{
    // drawCircle1: coverage trunc(clamp(r + 1 − distance, 0, 1) × alpha), the a blend.
    TestSurface disc(9, 9, 1, g_black);
    // Centre (4, 4), radius 2. At (6, 4) the distance is 2, so coverage is clamp(3 − 2) = 1. At
    // (6, 5) the distance is √5 ≈ 2.236, so coverage is 0.764 × 255, truncated to 194. At (7, 4)
    // the distance is 3, so coverage is 0.
    drawCircle1(disc.Surface(), 4, 4, 2, 255, 255, 255, 255);
    // Full coverage is the a blend at 255: 254 over black.
    EXPECT_TRUE(disc.PixelIs(4, 4, Rgba { 254, 254, 254, 255 }));
    EXPECT_TRUE(disc.PixelIs(6, 4, Rgba { 254, 254, 254, 255 }));
    unsigned char const at21 = (unsigned char)ABlend(0, 255, int(float(3 - std::sqrt(5.0)) * 255.0f));
    EXPECT_TRUE(disc.PixelIs(6, 5, Rgba { at21, at21, at21, 255 }));
    EXPECT_TRUE(disc.PixelIs(7, 4, g_black));
    EXPECT_TRUE(disc.PixelIs(7, 7, g_black));

    // drawRoundedRect1: straight parts by the (a + 1) blend, corners by coverage.
    TestSurface rounded(12, 12, 1, g_black);
    // Alpha 128: the centre (6, 6) and the middle of the top edge (6, 1) get the (a + 1) blend,
    // 128 over black.
    drawRoundedRect1(rounded.Surface(), 1, 1, 11, 11, 2, 255, 255, 255, 128);
    EXPECT_TRUE(rounded.PixelIs(6, 6, Rgba { 128, 128, 128, 255 }));
    EXPECT_TRUE(rounded.PixelIs(6, 1, Rgba { 128, 128, 128, 255 }));
    // The top-left corner centres on (3, 3): (1, 1) lies 2.83 away, coverage 0.17 × 128.
    unsigned char const corner = (unsigned char)ABlend(0, 255, int(float(3 - std::sqrt(8.0)) * 128.0f));
    EXPECT_TRUE(rounded.PixelIs(1, 1, Rgba { corner, corner, corner, 255 }));
    EXPECT_TRUE(rounded.PixelIs(0, 0, g_black));

    // drawGradientFill1 dithers with the shared seed, from 12345 in every call.
    TestSurface gradient(4, 2, 1, g_black);
    // Advancing the shared seed first shows that drawGradientFill1 resets it to 12345 itself
    // instead of continuing from here.
    fast_random();
    drawGradientFill1(gradient.Surface(), 0, 0, 4, 2, 0, 0, 0, 1, 1, 1, 255);
    // The shared seed is left at the eighth value, so the next call gives the ninth.
    unsigned const afterwards = fast_random();
    // Row 1 has the value 0.5: threshold 32767; the generator gives 8445, 43625, 60685, ...
    init_fast_random();
    // Row 0 has four pixels, so it uses up the first four values, and row 1 takes the next four.
    for (int i = 0; i < 4; i++)
        fast_random();
    for (int px = 0; px < 4; px++) {
        unsigned char const v = fast_random() < 32767 ? 1 : 0;
        EXPECT_TRUE(gradient.PixelIs(px, 1, Rgba { v, v, v, 255 })) << px;
    }
    // Replaying eight values leaves the seed where the draw left it, so the next value is the one
    // read just after the draw.
    EXPECT_EQ(fast_random(), afterwards);

    // drawSurface1 weighs (source alpha × (alpha + 1)) >> 8 whatever opaque says, by the (a + 1) blend.
    TestSurface source(4, 3, 1);
    FillSource(source, 128);
    TestSurface surface(4, 3, 1, Rgba { 100, 100, 100, 100 });
    // Weight is (128 × 201) >> 8 = 100 by the (a + 1) blend, although opaque is set, because alpha
    // is below 255.
    drawSurface1(surface.Surface(), source.Surface(), 0, 0, 200, true);
    EXPECT_TRUE(surface.PixelIs(3, 2, Blended(Rgba { 100, 100, 100, 100 }, 3, 2, 7, (128 * 201) >> 8, PlusOneBlend)));
    surface.Fill(g_black);
    // At alpha 255 with opaque set the source bytes are copied, alpha 128 included. The copy
    // starts at device column 1, so (3, 2) holds source column 2 and column 0 stays black.
    drawSurface1(surface.Surface(), source.Surface(), 1, 0, 255, true);
    EXPECT_TRUE(surface.PixelIs(3, 2, Rgba { 2, 2, 7, 128 }));
    EXPECT_TRUE(surface.PixelIs(0, 2, g_black));
}

// The plain per-pixel forms of the fast primitives: every device pixel of the clip area is visited and
// decided on its own.
template <typename Pixel> void ForEachClipPixel(TestSurface& surface, Pixel pixel)
{
    // Rows are visited from the top and each row from left to right. The gradient references rely
    // on this order, because their generator advances once per drawn pixel.
    ClsRect const clip = surface.Clip();
    int const s = surface.Scale();
    for (int py = clip.m_y1 * s; py < clip.m_y2 * s; py++) {
        for (int px = clip.m_x1 * s; px < clip.m_x2 * s; px++) {
            Rgba value = surface.At(px, py);
            // The callback returns true when it changed the pixel, and only then is the pixel
            // written back.
            if (pixel(px, py, value))
                surface.Put(px, py, value);
        }
    }
}

// Coordinates are logical. r2, g2 and b2 are a gradient's second colour, and other checks also
// read them as spare random numbers (a radius, a source clip, the opaque flag).
struct Case {
    int scale;
    ClsRect clip;
    int x1, y1, x2, y2;
    int r, g, b, r2, g2, b2;
    int alpha;
};

// All four clip corners are drawn independently, so the clip may be inverted or empty. Rectangle
// corners range 4 units past each side of the surface. x2 is −1 in one case of six (number(0, 5)
// == 0), which exercises the fill to the right edge.
Case RandomCase(std::mt19937& random, int width, int height)
{
    auto number = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    Case c;
    c.scale = number(1, 3);
    c.clip = ClsRect(number(0, width), number(0, height), number(0, width), number(0, height));
    c.x1 = number(-4, width + 4);
    c.y1 = number(-4, height + 4);
    c.x2 = number(0, 5) == 0 ? -1 : number(-4, width + 4);
    c.y2 = number(-4, height + 4);
    c.r = number(0, 255), c.g = number(0, 255), c.b = number(0, 255);
    c.r2 = number(0, 255), c.g2 = number(0, 255), c.b2 = number(0, 255);
    int const alphas[] = { 255, 1, 128, 254, number(1, 255) };
    // Each of the five alphas is equally likely: full, the smallest, half, one short of full, or
    // any.
    c.alpha = alphas[number(0, 4)];
    return c;
}

// Draws with the primitive on one copy and with its per-pixel form on another, over the same random pixels;
// prepare makes whatever else a case needs (a source surface), handed to both.
template <typename Prepare, typename Draw, typename Reference>
void ExpectSameAsReference(int seed, Prepare prepare, Draw draw, Reference reference)
{
    // A fixed seed makes all 150 cases, the source from prepare and the random pixels repeat in
    // the same order, so the case number in a failure reproduces it.
    std::mt19937 random((unsigned)seed);
    int const width = 13, height = 9;
    for (int i = 0; i < 150; i++) {
        Case const c = RandomCase(random, width, height);
        auto const context = prepare(random, c);
        TestSurface actual(width, height, c.scale), expected(width, height, c.scale);
        actual.FillRandom(random);
        // Both surfaces start from the same random pixels and get the same clip, so any difference
        // comes from the drawing alone.
        expected.CopyPixelsFrom(actual);
        actual.SetClip(c.clip);
        expected.SetClip(c.clip);
        draw(actual, c, context);
        reference(expected, c, context);
        ASSERT_TRUE(actual.SameAs(expected)) << "case " << i << ": scale " << c.scale << ", rectangle " << c.x1 << ", "
                                             << c.y1 << ", " << c.x2 << ", " << c.y2 << ", alpha " << c.alpha;
    }
}

// Context for primitives that need nothing beyond the case.
int NoContext(std::mt19937&, Case const&)
{
    return 0;
}

// The right and bottom edges are exclusive, so an inverted or empty rectangle covers no pixel.
bool Covers(Case const& c, int px, int py)
{
    int const s = c.scale;
    return px >= c.x1 * s && px < c.x2 * s && py >= c.y1 * s && py < c.y2 * s;
}

Rgba Solid(Case const& c)
{
    return Rgba { (unsigned char)c.r, (unsigned char)c.g, (unsigned char)c.b, 255 };
}

// drawRect must write the exact colour at full alpha and use the rounded blend otherwise, while
// drawRect1 uses the (a + 1) blend. Pixels outside the rectangle or the clip stay as they were.
TEST(RasterTest, RectanglesAndLinesMatchTheirPerPixelForms)
{
    ExpectSameAsReference(
        1, NoContext,
        [](TestSurface& t, Case const& c, int) {
            drawRect(t.Surface(), c.x1, c.y1, c.x2, c.y2, c.r, c.g, c.b, c.alpha);
        },
        [](TestSurface& t, Case const& c, int) {
            ForEachClipPixel(t, [&](int px, int py, Rgba& p) {
                if (!Covers(c, px, py))
                    return false;
                p = c.alpha == 255 ? Solid(c) : Blended(p, c.r, c.g, c.b, c.alpha, RoundedBlend);
                return true;
            });
        });
    ExpectSameAsReference(
        2, NoContext,
        [](TestSurface& t, Case const& c, int) {
            drawRect1(t.Surface(), c.x1, c.y1, c.x2, c.y2, c.r, c.g, c.b, c.alpha);
        },
        [](TestSurface& t, Case const& c, int) {
            ForEachClipPixel(t, [&](int px, int py, Rgba& p) {
                if (!Covers(c, px, py))
                    return false;
                p = c.alpha == 255 ? Solid(c) : Blended(p, c.r, c.g, c.b, c.alpha, PlusOneBlend);
                return true;
            });
        });
    ExpectSameAsReference(
        3, NoContext,
        [](TestSurface& t, Case const& c, int) { drawHLine(t.Surface(), c.y1, c.x1, c.x2, c.r, c.g, c.b, c.alpha); },
        [](TestSurface& t, Case const& c, int) {
            ForEachClipPixel(t, [&](int px, int py, Rgba& p) {
                // py / scale names the logical row, so every device row of logical row y1 is
                // drawn. No full-alpha case is needed, because the (a + 1) blend at 255 already
                // gives the exact colour.
                if (px < c.x1 * c.scale || px >= c.x2 * c.scale || py / c.scale != c.y1)
                    return false;
                p = Blended(p, c.r, c.g, c.b, c.alpha, PlusOneBlend);
                return true;
            });
        });
    ExpectSameAsReference(
        4, NoContext,
        [](TestSurface& t, Case const& c, int) { drawVLine(t.Surface(), c.x1, c.y1, c.y2, c.r, c.g, c.b, c.alpha); },
        [](TestSurface& t, Case const& c, int) {
            ForEachClipPixel(t, [&](int px, int py, Rgba& p) {
                if (py < c.y1 * c.scale || py >= c.y2 * c.scale || px / c.scale != c.x1)
                    return false;
                p = Blended(p, c.r, c.g, c.b, c.alpha, PlusOneBlend);
                return true;
            });
        });
}

TEST(RasterTest, GradientMatchesItsPerPixelForm)
{
    ExpectSameAsReference(
        5, NoContext,
        [](TestSurface& t, Case const& c, int) {
            drawGradientFill(t.Surface(), c.x1, c.y1, c.x2, c.y2, c.r, c.g, c.b, c.r2, c.g2, c.b2, c.alpha);
        },
        [](TestSurface& t, Case const& c, int) {
            int const s = c.scale;
            // −1 as the right coordinate means the clip's right edge.
            int const right = c.x2 == -1 ? t.Clip().m_x2 : c.x2;
            // The span is the device height, taken as 1 when it is below 2 so the step never
            // divides by zero. A rectangle of one device row then steps by the whole colour
            // difference, though only its first row is drawn.
            int const span = (c.y2 - c.y1) * s < 2 ? 1 : (c.y2 - c.y1) * s;
            int const from[3] = { c.r, c.g, c.b }, to[3] = { c.r2, c.g2, c.b2 };
            // One generator value a drawn pixel, in drawing order, from 12345.
            unsigned q = 12345;
            ForEachClipPixel(t, [&](int px, int py, Rgba& p) {
                if (px < c.x1 * s || px >= right * s || py < c.y1 * s || py >= c.y2 * s)
                    return false;
                q = (q * 75 + 74) % 65536;
                unsigned char value[3];
                for (int i = 0; i < 3; i++) {
                    // 16.16 fixed point per device row. Example: 0 to 255 over 256 rows gives a
                    // step of 65280, so row 1 is whole 0 with fraction 65280.
                    int const step = (to[i] - from[i]) * 65536 / span;
                    int const v = from[i] * 65536 + step * (py - c.y1 * s);
                    int const whole = v >> 16;
                    // Rounds up by one when the generator value lies below the fraction, except at
                    // 255, which never rises past the top.
                    value[i] = (unsigned char)(whole != 255 && q < unsigned(v & 0xFFFF) ? whole + 1 : whole);
                }
                p = c.alpha == 255 ? Rgba { value[0], value[1], value[2], 255 }
                                   : Blended(p, value[0], value[1], value[2], c.alpha, ABlend);
                return true;
            });
        });
}

struct SourceCase {
    // Held by shared_ptr, so the context copied out of prepare and handed to both lambdas refers
    // to one source surface.
    std::shared_ptr<TestSurface> source;
    bool opaque;
};

// A source of random pixels, transparent and opaque ones among them, at its own scale, with a rectangle that
// need not start at its origin.
SourceCase RandomSource(std::mt19937& random, Case const& c)
{
    // The source has its own scale, 1 to 3. On every second device row, every third pixel from a
    // shifting offset gets alpha 255 or 0 by the parity of px + py, so the opaque and transparent
    // cases both occur.
    int const ss = std::uniform_int_distribution<int>(1, 3)(random);
    auto source = std::make_shared<TestSurface>(7, 5, ss);
    source->FillRandom(random);
    for (int py = 0; py < 5 * ss; py += 2) {
        for (int px = py % 3; px < 7 * ss; px += 3) {
            Rgba pixel = source->At(px, py);
            pixel.a = (px + py) % 2 ? 255 : 0;
            source->Put(px, py, pixel);
        }
    }
    // The source's clip, and with it the part that is copied, is taken from the case's colour
    // values: left 0–2, top 0–1, right 5–7, bottom 4–5. g2's parity sets opaque.
    source->SetClip(ClsRect(c.r % 3, c.g % 2, 7 - c.b % 3, 5 - c.r2 % 2));
    return SourceCase { source, c.g2 % 2 == 0 };
}

TEST_P(RasterVectorsTest, SurfaceMatchesItsPerPixelFormAtEveryPairOfScales)
{
    ExpectSameAsReference(
        6, RandomSource,
        [](TestSurface& t, Case const& c, SourceCase const& s) {
            drawSurface(t.Surface(), s.source->Surface(), c.x1, c.y1, c.alpha, s.opaque);
        },
        [](TestSurface& t, Case const& c, SourceCase const& s) {
            int const ds = c.scale, ss = s.source->Scale();
            ClsRect const area = s.source->Clip();
            int const SL = area.m_x1 * ss, ST = area.m_y1 * ss, SR = area.m_x2 * ss, SB = area.m_y2 * ss;
            int const X = c.x1 * ds, Y = c.y1 * ds;
            // 16.16 source pixels per device pixel. Example: a scale 1 source on scale 2 gives
            // 32768, so device columns 0 and 1 both read source column 0. A scale 3 source on
            // scale 2 gives 98304, so device column 1 reads source column 1 (1.5, floored).
            int const step = (ss << 16) / ds;
            ForEachClipPixel(t, [&](int px, int py, Rgba& p) {
                if (px < X || py < Y)
                    return false;
                int const column = ds == ss ? SL + (px - X) : ((SL << 16) + (px - X) * step) >> 16;
                int const row = ds == ss ? ST + (py - Y) : ((ST << 16) + (py - Y) * step) >> 16;
                // Device pixels that map past the source's clip area stay untouched.
                if (column >= SR || row >= SB)
                    return false;
                Rgba const source = s.source->At(column, row);
                // The exact byte copy, alpha included, happens only when the scales are equal,
                // opaque is set and alpha is 255.
                if (ds == ss && s.opaque && c.alpha == 255) {
                    p = source;
                    return true;
                }
                // Without opaque, the weight is source alpha × alpha / 255 rounded, so transparent
                // source pixels give 0 and leave the destination as it was.
                int const w = s.opaque ? c.alpha : (source.a * c.alpha + 127) / 255;
                if (w == 0)
                    return false;
                p = w == 255 ? Rgba { source.r, source.g, source.b, 255 }
                             : Blended(p, source.r, source.g, source.b, w, RoundedBlend);
                return true;
            });
        });
}

// The alternative forms' own per-pixel definitions: coverage from the distance in double precision, clamped
// in single precision.
int CoverageOf(int edge, int dx, int dy, int alpha)
{
    // The distance is taken in double and the clamp in float, and the product is truncated.
    // Example: edge 2, offset (2, 1): 3 − 2.236 = 0.764, × 255 = 194.
    double const distance = std::sqrt(double(dx * dx + dy * dy));
    return int(std::clamp(float(edge + 1 - distance), 0.0f, 1.0f) * float(alpha));
}

bool InClip(TestSurface const& t, int px, int py)
{
    ClsRect const c = t.Clip();
    int const s = t.Scale();
    // Right and bottom edges are exclusive, in device pixels.
    return px >= c.m_x1 * s && px < c.m_x2 * s && py >= c.m_y1 * s && py < c.m_y2 * s;
}

void BlendAt(TestSurface& t, int px, int py, Case const& c, int a, int (*rule)(int, int, int))
{
    t.Put(px, py, Blended(t.At(px, py), c.r, c.g, c.b, a, rule));
}

TEST(RasterTest, TheAlternativeFormsMatchTheirPerPixelDefinitions)
{
    ExpectSameAsReference(
        8, NoContext,
        [](TestSurface& t, Case const& c, int) {
            drawCircle1(t.Surface(), c.x1, c.y1, c.x2 - c.x1, c.r, c.g, c.b, c.alpha);
        },
        [](TestSurface& t, Case const& c, int) {
            // The centre is (x1, y1) scaled and the radius is (x2 − x1) × scale in device pixels.
            // Each pixel of the (2rs + 1)-wide square with non-zero coverage is blended by the a
            // rule, and a negative radius visits nothing.
            int const s = c.scale, rs = (c.x2 - c.x1) * s;
            for (int dy = -rs; dy <= rs; dy++) {
                for (int dx = -rs; dx <= rs; dx++) {
                    int const coverage = CoverageOf(rs, dx, dy, c.alpha);
                    if (coverage != 0 && InClip(t, c.x1 * s + dx, c.y1 * s + dy))
                        BlendAt(t, c.x1 * s + dx, c.y1 * s + dy, c, coverage, ABlend);
                }
            }
        });
    ExpectSameAsReference(
        9, NoContext,
        [](TestSurface& t, Case const& c, int) {
            drawRoundedRect1(t.Surface(), c.x1, c.y1, c.x2, c.y2, c.r2 % 4, c.r, c.g, c.b, c.alpha);
        },
        [](TestSurface& t, Case const& c, int) {
            // The radius is r2 % 4, so 0 to 3 logical units.
            int const s = c.scale, X1 = c.x1 * s, Y1 = c.y1 * s, X2 = c.x2 * s, Y2 = c.y2 * s, rr = (c.r2 % 4) * s;
            int const XL = X1 + rr, XR = X2 - rr;
            if (Y1 < Y2 && X1 < X2) {
                for (int py = Y1; py < Y2; py++) {
                    for (int px = X1; px < X2; px++) {
                        // Rows within the radius of the top or bottom draw only strictly between
                        // the corner centres, leaving the corners to the coverage pass below. With
                        // radius 0 the top row skips only its first pixel, and the corner pass
                        // blends exactly that pixel at full alpha (distance 0, coverage 1).
                        bool const cornerRow = py <= Y1 + rr || py >= Y2 - rr;
                        if (InClip(t, px, py) && (!cornerRow || (XL < px && px < XR)))
                            BlendAt(t, px, py, c, c.alpha, PlusOneBlend);
                    }
                }
            }
            for (int dy = -rr; dy <= rr; dy++) {
                for (int dx = -rr; dx <= rr; dx++) {
                    // Offsets up to 0 use the left or top corner centre and offsets from 1 the
                    // right or bottom one, so the four quarters meet without overlap.
                    int const px = (dx < 1 ? XL : X2 - rr - 1) + dx, py = (dy < 1 ? Y1 + rr : Y2 - rr - 1) + dy;
                    if (InClip(t, px, py))
                        BlendAt(t, px, py, c, CoverageOf(rr, dx, dy, c.alpha), ABlend);
                }
            }
        });
    ExpectSameAsReference(
        10, NoContext,
        [](TestSurface& t, Case const& c, int) {
            drawGradientFill1(t.Surface(), c.x1, c.y1, c.x2, c.y2, c.r, c.g, c.b, c.r2, c.g2, c.b2, c.alpha);
        },
        [](TestSurface& t, Case const& c, int) {
            int const s = c.scale;
            int const right = c.x2 == -1 ? t.Clip().m_x2 : c.x2;
            float const inverse = 1.0f / float((c.y2 - c.y1) * s);
            float const from[3] = { float(c.r), float(c.g), float(c.b) },
                        to[3] = { float(c.r2), float(c.g2), float(c.b2) };
            unsigned q = 12345;
            ForEachClipPixel(t, [&](int px, int py, Rgba& p) {
                if (px < c.x1 * s || px >= right * s || py < c.y1 * s || py >= c.y2 * s)
                    return false;
                q = (q * 75 + 74) % 65536;
                // The fraction of the way down, in float: row 1 of a 2-row gradient is 0.5.
                float const along = float(py - c.y1 * s) * inverse;
                unsigned char value[3];
                for (int i = 0; i < 3; i++) {
                    float const v = along * to[i] + (1 - along) * from[i];
                    // The fraction scaled to 65535: 0.5 gives threshold 32767, and a generator
                    // value below it adds one.
                    int const threshold = int(double(v - std::trunc(v)) * 65535.0);
                    value[i] = (unsigned char)((long long)(int(q) < threshold ? v + 1 : v) % 256);
                }
                p = c.alpha == 255 ? Rgba { value[0], value[1], value[2], 255 }
                                   : Blended(p, value[0], value[1], value[2], c.alpha, PlusOneBlend);
                return true;
            });
        });
    ExpectSameAsReference(
        11, RandomSource,
        [](TestSurface& t, Case const& c, SourceCase const& s) {
            drawSurface1(t.Surface(), s.source->Surface(), c.x1, c.y1, c.alpha, s.opaque);
        },
        [](TestSurface& t, Case const& c, SourceCase const& s) {
            int const ds = c.scale, ss = s.source->Scale();
            ClsRect const area = s.source->Clip();
            int const SL = area.m_x1 * ss, ST = area.m_y1 * ss, SR = area.m_x2 * ss, SB = area.m_y2 * ss;
            int const X = c.x1 * ds, Y = c.y1 * ds;
            // The straight copy is device pixel for device pixel, whatever the two scales,
            // starting where the clip and the drawing position both allow.
            if (s.opaque && c.alpha == 255) {
                int const skipX = std::max(0, t.Clip().m_x1 * ds - X), skipY = std::max(0, t.Clip().m_y1 * ds - Y);
                ForEachClipPixel(t, [&](int px, int py, Rgba& p) {
                    int const i = px - X - skipX, j = py - Y - skipY;
                    if (i < 0 || j < 0 || SL + skipX + i >= SR || ST + skipY + j >= SB)
                        return false;
                    p = s.source->At(SL + skipX + i, ST + skipY + j);
                    return true;
                });
                return;
            }
            ForEachClipPixel(t, [&](int px, int py, Rgba& p) {
                if (px < X || py < Y)
                    return false;
                // Integer division maps device to source pixels: a scale 1 source on scale 2 reads
                // column (px − X) / 2.
                int const column = SL + (px - X) * ss / ds, row = ST + (py - Y) * ss / ds;
                if (column >= SR || row >= SB)
                    return false;
                Rgba const source = s.source->At(column, row);
                // Weight (source alpha × (alpha + 1)) >> 8: source alpha 255 at alpha 255 gives
                // 255, which is the exact colour by the (a + 1) blend.
                p = Blended(p, source.r, source.g, source.b, (source.a * (c.alpha + 1)) >> 8, PlusOneBlend);
                return true;
            });
        });
}

// Two displays draw on two render threads at once: nothing one draws may depend on what the other does.
TEST(RasterTest, TwoThreadsDrawingAtOnceGetWhatOneThreadGets)
{
    // Forty rounds of a gradient, a rectangle and a disc, all below full alpha, so the dithering,
    // blending and anti-aliasing paths all run on both threads at once.
    auto scene = [](TestSurface& t) {
        for (int i = 0; i < 40; i++) {
            drawGradientFill(t.Surface(), 0, i % 7, -1, 40 - i % 5, 10, 200, 30, 250, 20, 90, 128 + i);
            drawRect(t.Surface(), i % 11, 3, 50 - i % 13, 30, 90, 60, 30, 100);
            drawCircle(t.Surface(), 25, 20, 4 + i % 9, 255, 255, 255, 90);
        }
    };
    TestSurface expected(60, 40, 2);
    scene(expected);
    TestSurface first(60, 40, 2), second(60, 40, 2);
    // The second surface is drawn on another thread while this thread draws the first. Both must
    // equal the one drawn alone beforehand.
    std::thread other([&] { scene(second); });
    scene(first);
    other.join();
    EXPECT_TRUE(first.SameAs(expected));
    EXPECT_TRUE(second.SameAs(expected));
}

// The other drawing suites run once more on the path the processor would not choose (see tests/gui's
// CMakeLists.txt), which names it in PSALM_RASTER_VECTORS.
class RasterVectorsFromEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // Only the value "sse2" changes the path; unset or any other value leaves the processor's
        // choice.
        char const* path = getenv("PSALM_RASTER_VECTORS");
        if (path && strcmp(path, "sse2") == 0)
            setRasterVectors(RasterVectors::Sse2);
    }
};
// Registered during static initialisation. Google Test takes ownership of the environment and runs
// its SetUp before any test.
testing::Environment* const g_rasterVectors = testing::AddGlobalTestEnvironment(new RasterVectorsFromEnvironment);

} // namespace
