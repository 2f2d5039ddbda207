/*
 * Checks the four glyph blits pixel by pixel against per-channel rules computed in the test. It
 * also covers CopyGlyphCoverage's handling of FreeType pixel modes, MakeShadowBitmap's padding and
 * symmetry, and PrepareShadowBitmap against drawing the shadow and then the glyph. AllCoverages
 * supplies every 8-bit coverage value once. Expected turns a rule, an old pixel, a colour, a
 * coverage and an opacity into the pixel the blit must leave, scaling coverage by opacity as each
 * form does. Surfaces start random so that unwritten pixels are checked too.
 */
#include "gui/graphics/glyphBitmap.h"
#include "gui/graphics/colour.h"
#include "tests/support/gui/testSurface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numeric>
#include <random>

namespace {

// Every coverage value once, 16 a row, in rows longer than the glyph: the padding must never be read.
ClsGlyphBitmap AllCoverages()
{
    ClsGlyphBitmap bitmap;
    bitmap.rows = 16;
    bitmap.width = 16;
    bitmap.pitch = 20;
    bitmap.buffer.reset(new unsigned char[16 * 20]);
    for (int row = 0; row < 16; row++) {
        for (int column = 0; column < 20; column++)
            bitmap.buffer[row * 20 + column] = column < 16 ? (unsigned char)(row * 16 + column) : 0xAB;
    }
    return bitmap;
}

int LinearLight(int i)
{
    // Maps 8-bit light to 16-bit linear light with exponent 1.6; for example, 128 gives about
    // 21760.
    return int(std::lround(std::pow(i / 255.0, 1.6) * 65535));
}

int GammaLight(int j)
{
    // Uses exponent 0.625, which is 1/1.6, so it inverts LinearLight; the result is clamped to
    // 0–255.
    return int(std::clamp(std::lround(std::pow(j / 65535.0, 0.625) * 255), 0L, 255L));
}

using ChannelBlend = std::function<int(int colour, int old, int k)>;

// The blits' rules, one per pixel: what a pixel of the given coverage becomes.
struct BlitRule {
    char const* name;
    void (*blit)(ClsGlyphBitmap const&, ClsSurface const&, int, int, int, int, colourRGB, unsigned char);
    bool olderForm; // the forms ending in 1: blend() coverage, no shortcut at full coverage
    ChannelBlend channel;
};

BlitRule const g_rules[] = {
    { "draw_bitmap", draw_bitmap, false,
        [](int c, int o, int k) { return o + int(std::floor(((c - o) * k + 128) / 256.0)); } },
    { "draw_bitmap_gamma", draw_bitmap_gamma, false,
        [](int c, int o, int k) { return GammaLight((k * LinearLight(c) + (255 - k) * LinearLight(o) + 127) / 255); } },
    { "draw_bitmap1", draw_bitmap1, true, [](int c, int o, int a) { return (o * (255 - a) + c * a) >> 8; } },
    { "draw_bitmap_gamma1", draw_bitmap_gamma1, true,
        [](int c, int o, int a) { return GammaLight((a * LinearLight(c) + (255 - a) * LinearLight(o) + 127) / 255); } },
};

Rgba Expected(BlitRule const& rule, Rgba old, colourRGB colour, int k, int opacity)
{
    if (rule.olderForm)
        k = opacity == 255 ? k : blend((unsigned char)opacity, (unsigned char)k);
    else
        k = opacity == 255 ? k : (k * opacity + 127) / 255;
    // Zero coverage leaves the pixel as it was in every form.
    if (k == 0)
        return old;
    // Full coverage in the newer forms writes the colour exactly, skipping the channel rule.
    if (k == 255 && !rule.olderForm)
        return Rgba { colour.r, colour.g, colour.b, 255 };
    return Rgba { (unsigned char)rule.channel(colour.r, old.r, k), (unsigned char)rule.channel(colour.g, old.g, k),
        (unsigned char)rule.channel(colour.b, old.b, k), 255 };
}

TEST(GlyphBitmapTest, EveryBlitFollowsItsRuleInsideTheClipOnly)
{
    ClsGlyphBitmap const bitmap = AllCoverages();
    colourRGB const colour { 250, 30, 140 };
    std::mt19937 random(19);
    for (BlitRule const& rule : g_rules) {
        for (int scale : { 1, 2 }) {
            for (int opacity : { 255, 200, 1 }) {
                TestSurface drawn(14, 14, scale);
                drawn.FillRandom(random);
                // The glyph's box starts at device (3·scale + 2, 5·scale − 4) and crosses the clip's edges.
                ClsRect const clip(4, 2, 9, 12);
                drawn.SetClip(clip);
                TestSurface expected(14, 14, scale);
                expected.CopyPixelsFrom(drawn);
                // Bearings are device pixels: left is added to the scaled x and top is subtracted
                // from the scaled y. At scale 2 the origin is (8, 6).
                int const originX = 3 * scale + 2;
                int const originY = 5 * scale - 4;
                for (int row = 0; row < 16; row++) {
                    for (int column = 0; column < 16; column++) {
                        int const px = originX + column;
                        int const py = originY + row;
                        // The clip is in logical units, so it is scaled to device pixels before
                        // each pixel is tested.
                        if (px < clip.m_x1 * scale || px >= clip.m_x2 * scale || py < clip.m_y1 * scale
                            || py >= clip.m_y2 * scale)
                            continue;
                        expected.Put(px, py, Expected(rule, drawn.At(px, py), colour, row * 16 + column, opacity));
                    }
                }
                rule.blit(bitmap, drawn.Surface(), 3, 5, 2, 4, colour, (unsigned char)opacity);
                EXPECT_TRUE(drawn.SameAs(expected)) << rule.name << " at scale " << scale << ", opacity " << opacity;
            }
        }
    }
}

TEST(GlyphBitmapTest, NothingIsDrawnAtOpacityZeroOrOutsideTheSurface)
{
    ClsGlyphBitmap const bitmap = AllCoverages();
    for (BlitRule const& rule : g_rules) {
        TestSurface drawn(10, 10, 1, Rgba { 9, 9, 9, 9 });
        // The four calls are: opacity 0, a box entirely left of the surface, a box entirely below
        // it, and an empty bitmap.
        rule.blit(bitmap, drawn.Surface(), 2, 2, 0, 0, colourRGB { 255, 255, 255 }, 0);
        rule.blit(bitmap, drawn.Surface(), -40, 3, 0, 0, colourRGB { 255, 255, 255 }, 255);
        rule.blit(bitmap, drawn.Surface(), 3, 40, 0, 0, colourRGB { 255, 255, 255 }, 255);
        rule.blit(ClsGlyphBitmap(), drawn.Surface(), 3, 3, 0, 0, colourRGB { 255, 255, 255 }, 255);
        EXPECT_TRUE(drawn.Unchanged()) << rule.name;
    }
}

TEST(GlyphBitmapTest, OnlyGreyAndOneBitCoverageIsKept)
{
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    unsigned char mono[] = { 0b10100000, 0b01000000, 0b11111111, 0b11000000 };
    unsigned char grey[] = { 0, 128, 255, 7, 1, 2 };
    FT_Bitmap source;
    FT_Bitmap_Init(&source);
    source.rows = 2;
    source.width = 10;
    source.pitch = 2;
    source.pixel_mode = FT_PIXEL_MODE_MONO;
    source.buffer = mono;
    ClsGlyphBitmap copy;
    // In mono mode, bits are read most significant first, one bit per pixel, and a set bit becomes
    // 255. A width of 10 spans two bytes per row: 10100000 01000000 gives 255, 0, 255, then six
    // zeros, then 255.
    ASSERT_TRUE(CopyGlyphCoverage(library, source, copy));
    ASSERT_EQ(copy.rows, 2);
    ASSERT_EQ(copy.width, 10);
    std::vector<int> const firstRow(copy.Row(0), copy.Row(0) + 10);
    std::vector<int> const secondRow(copy.Row(1), copy.Row(1) + 10);
    EXPECT_EQ(firstRow, (std::vector<int> { 255, 0, 255, 0, 0, 0, 0, 0, 0, 255 }));
    EXPECT_EQ(secondRow, (std::vector<int> { 255, 255, 255, 255, 255, 255, 255, 255, 255, 255 }));

    source.rows = 2;
    source.width = 3;
    source.pitch = 3;
    source.pixel_mode = FT_PIXEL_MODE_GRAY;
    source.buffer = grey;
    // Grey coverage is copied as it is, row by row at the source pitch. The same copy object is
    // reused, so its previous contents are replaced.
    ASSERT_TRUE(CopyGlyphCoverage(library, source, copy));
    EXPECT_EQ(std::vector<int>(copy.Row(1), copy.Row(1) + 3), (std::vector<int> { 7, 1, 2 }));

    for (unsigned char mode : { FT_PIXEL_MODE_LCD, FT_PIXEL_MODE_BGRA, FT_PIXEL_MODE_GRAY4 }) {
        source.pixel_mode = mode;
        // Other pixel modes are not an error: the call succeeds and leaves an empty bitmap.
        ASSERT_TRUE(CopyGlyphCoverage(library, source, copy));
        EXPECT_TRUE(copy.IsEmpty()) << int(mode);
    }
    FT_Done_FreeType(library);
}

TEST(GlyphBitmapTest, ShadowsArePaddedByTheBlurAndSpreadEvenly)
{
    ClsGlyphBitmap dot;
    dot.rows = dot.width = dot.pitch = 1;
    dot.buffer.reset(new unsigned char[1] { 255 });
    ClsGlyphBitmap shadow;
    ASSERT_TRUE(MakeShadowBitmap(dot, 6, shadow));
    // The blur pads each side, so 1 + 2 × 6 = 13, and the rows are packed with pitch equal to
    // width.
    ASSERT_EQ(shadow.rows, 13);
    ASSERT_EQ(shadow.width, 13);
    ASSERT_EQ(shadow.pitch, 13);
    auto at = [&](int x, int y) { return int(shadow.Row(y)[x]); };
    int total = 0;
    for (int y = 0; y < 13; y++) {
        for (int x = 0; x < 13; x++) {
            total += at(x, y);
            EXPECT_EQ(at(x, y), at(12 - x, y)) << x << ", " << y;
            EXPECT_EQ(at(x, y), at(x, 12 - y)) << x << ", " << y;
            // The result must be mirror-symmetric on both axes and peak at the centre.
            EXPECT_LE(at(x, y), at(6, 6));
        }
    }
    EXPECT_GT(at(6, 6), 0);
    // Each of the six 8-bit passes rounds, so a dot this faint loses part of its weight on the way.
    EXPECT_GT(total, 100);

    // A blur of 0 returns the dot unchanged, and an empty input yields an empty shadow with
    // success.
    ASSERT_TRUE(MakeShadowBitmap(dot, 0, shadow));
    EXPECT_EQ(shadow.rows, 1);
    EXPECT_EQ(at(0, 0), 255);
    ASSERT_TRUE(MakeShadowBitmap(ClsGlyphBitmap(), 3, shadow));
    EXPECT_TRUE(shadow.IsEmpty());
}

// A glyph with a solid middle, soft edges and a blurred shadow of it, as a large letter has.
void SolidGlyph(ClsGlyphBitmap& glyph, ClsGlyphBitmap& shadow)
{
    glyph.rows = 14;
    glyph.width = 11;
    // The pitch is one byte longer than the width, and the buffer is zeroed so the padding byte is
    // defined.
    glyph.pitch = 12;
    glyph.buffer.reset(new unsigned char[14 * 12]());
    for (int row = 0; row < 14; row++) {
        for (int column = 0; column < 11; column++) {
            bool const edge = row == 0 || row == 13 || column == 0 || column == 10;
            glyph.buffer[row * 12 + column] = edge ? (unsigned char)(40 + 13 * (row + column)) : 255;
        }
    }
    // A blur of 3 grows the shadow by 3 on every side relative to the glyph.
    MakeShadowBitmap(glyph, 3, shadow);
}

TEST(GlyphBitmapTest, APreparedShadowUnderItsGlyphDrawsWhatTheShadowAndGlyphDraw)
{
    ClsGlyphBitmap glyph, shadow;
    SolidGlyph(glyph, shadow);
    colourRGB const black { 0, 0, 0 }, white { 255, 255, 255 };
    struct {
        char const* what;
        int scale;
        int shift; // the shadow's offset from the glyph, in logical units
        unsigned char opacity;
        ClsRect clip;
    } const cases[] = {
        { "offset 2 at half opacity", 1, 2, 128, ClsRect(0, 0, 40, 40) },
        { "no offset, the usual 163", 1, 0, 163, ClsRect(0, 0, 40, 40) },
        { "offset 2 on a double-density surface", 2, 2, 163, ClsRect(0, 0, 40, 40) },
        { "clipped through the glyph's middle", 1, 2, 163, ClsRect(0, 14, 17, 40) },
        { "a negative offset", 1, -4, 200, ClsRect(0, 0, 40, 40) },
        { "faint", 1, 1, 3, ClsRect(0, 0, 40, 40) },
    };
    for (auto const& c : cases) {
        std::mt19937 random(7);
        TestSurface expected(40, 40, c.scale), actual(40, 40, c.scale);
        expected.FillRandom(random);
        actual.CopyPixelsFrom(expected);
        expected.SetClip(c.clip);
        actual.SetClip(c.clip);
        // The glyph's placement and bearings are shared by both paths, so only the shadow handling
        // differs.
        int const glyphX = 12, glyphY = 20, left = 1, top = 13;
        draw_bitmap(shadow, expected.Surface(), glyphX + c.shift, glyphY + c.shift, left, top, black, c.opacity);
        draw_bitmap(glyph, expected.Surface(), glyphX, glyphY, left, top, white, 255);
        ClsGlyphBitmap prepared;
        // The shadow's offset from the glyph is passed in device pixels, i.e. the logical shift
        // times the scale. The prepared bitmap is then drawn at full opacity where the reference
        // drew the shadow at c.opacity.
        ASSERT_TRUE(PrepareShadowBitmap(shadow, glyph, c.opacity, c.shift * c.scale, c.shift * c.scale, prepared));
        draw_bitmap(prepared, actual.Surface(), glyphX + c.shift, glyphY + c.shift, left, top, black, 255);
        draw_bitmap(glyph, actual.Surface(), glyphX, glyphY, left, top, white, 255);
        // Only the pixels inside the clip area are compared.
        EXPECT_EQ(actual.AreaPicture().rgba, expected.AreaPicture().rgba) << c.what;
    }
}

} // namespace
