/*
 * Tests the colour model functions that convert between RGB, HSB and HSL, plus the alpha blend.
 * Then it tests ClsColour on a fake clock: its constructors, fading towards another colour or new
 * channel values, and the brightness and hue shades. A ClsColour updates its HSB values at once
 * but moves its RGB channels only when DoAnimation runs.
 */
#include "gui/graphics/colour.h"
#include "tests/support/core/fakeClock.h"

#include <gtest/gtest.h>
#include <tuple>

namespace {

using RgbBytes = std::tuple<int, int, int>;

// Collects the channels as ints so whole colours compare as one tuple.
RgbBytes RgbOf(colourRGB c)
{
    return { c.r, c.g, c.b };
}

// Wraps the 8-bit HSB conversion so its output compares as a tuple.
RgbBytes HsbBytes(float h, float s, float v)
{
    unsigned char r, g, b;
    HSBtoRGB(h, s, v, r, g, b);
    return { r, g, b };
}

RgbBytes HslBytes(float h, float s, float l)
{
    unsigned char r, g, b;
    HSLtoRGB(h, s, l, r, g, b);
    return { r, g, b };
}

TEST(ColourModelTest, RgbToHsbFindsHueFromTheLargestChannelAndLeavesAGreysHue)
{
    struct {
        unsigned char r, g, b;
        float h, s, v;
    } const cases[] = {
        { 255, 0, 0, 0, 1, 1 },
        { 0, 0, 255, 240, 1, 1 },
        { 0, 255, 0, 120, 1, 1 },
        // The raw hue is negative and gets 360 added.
        { 255, 0, 128, 329.88f, 1, 1 },
        { 51, 41, 102, 249.84f, 0.598f, 0.4f },
    };
    for (auto const& c : cases) {
        float h = -1, s = -1, v = -1;
        RGBtoHSB(c.r, c.g, c.b, h, s, v);
        EXPECT_NEAR(h, c.h, 0.01) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_NEAR(s, c.s, 0.001);
        EXPECT_NEAR(v, c.v, 0.001);
    }
    float h = 77, s = -1, v = -1;
    RGBtoHSB((unsigned char)128, 128, 128, h, s, v);
    // A grey leaves the hue as it was, here 77, and sets saturation to 0.
    EXPECT_EQ(h, 77);
    EXPECT_EQ(s, 0);
    EXPECT_NEAR(v, 128 / 255.0, 1e-6);
    float l = -1;
    RGBtoHSL((unsigned char)0, 0, 0, h, s, l);
    EXPECT_EQ(h, 77);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(l, 0);
}

TEST(ColourModelTest, EightBitConversionsTruncateAndHoldTheChannelsInRange)
{
    struct Case {
        float h, s, x;
        RgbBytes rgb;
    };
    Case const hsb[] = {
        { 120, 1, 1, { 0, 255, 0 } },
        { 360, 1, 1, { 255, 0, 0 } },
        { 0, 0, 0.5f, { 127, 127, 127 } },
        { 210, 0.7f, 1, { 76, 165, 255 } },
        { 300, 0.5f, 0.5f, { 127, 63, 127 } },
        // Just beyond the rim of the colour wheel a channel falls below 0 and is held there.
        { 200, 1.05f, 1, { 0, 165, 255 } },
        { 0, 1, 1.2f, { 255, 0, 0 } },
    };
    for (auto const& c : hsb)
        EXPECT_EQ(HsbBytes(c.h, c.s, c.x), c.rgb) << c.h << " " << c.s << " " << c.x;
    Case const hsl[] = {
        { 120, 1, 0.5f, { 0, 255, 0 } },
        { 360, 1, 0.5f, { 255, 0, 0 } },
        { 0, 0, 0.5f, { 127, 127, 127 } },
        { 300, 0.5f, 0.5f, { 191, 63, 191 } },
        { 200, 1.05f, 0.5f, { 0, 172, 255 } },
    };
    for (auto const& c : hsl)
        EXPECT_EQ(HslBytes(c.h, c.s, c.x), c.rgb) << c.h << " " << c.s << " " << c.x;
}

TEST(ColourModelTest, HslAgreesWithHsbThroughTheConversionBetweenThem)
{
    unsigned char const samples[][3]
        = { { 255, 0, 0 }, { 51, 41, 102 }, { 10, 200, 90 }, { 250, 240, 3 }, { 1, 2, 3 } };
    for (auto const& rgb : samples) {
        float h1 = 0, s1, v, h2 = 0, s2, l, h3, s3, l3;
        RGBtoHSB(rgb[0], rgb[1], rgb[2], h1, s1, v);
        RGBtoHSL(rgb[0], rgb[1], rgb[2], h2, s2, l);
        HSBtoHSL(h1, s1, v, h3, s3, l3);
        EXPECT_FLOAT_EQ(h2, h3);
        EXPECT_NEAR(s2, s3, 1e-5);
        EXPECT_NEAR(l, l3, 1e-6);
        float hb, sb, vb;
        HSLtoHSB(h2, s2, l, hb, sb, vb);
        EXPECT_NEAR(sb, s1, 1e-5);
        EXPECT_NEAR(vb, v, 1e-6);
        float r, g, b;
        HSLtoRGB(h2, s2, l, r, g, b);
        EXPECT_NEAR(r * 255, rgb[0], 0.01);
        EXPECT_NEAR(g * 255, rgb[1], 0.01);
        EXPECT_NEAR(b * 255, rgb[2], 0.01);
    }
    float h, s, x;
    // At zero brightness, or at full brightness with no saturation, the HSL saturation comes out 0
    // rather than a division result.
    HSBtoHSL(10, 0.5f, 0, h, s, x);
    EXPECT_EQ(s, 0);
    HSBtoHSL(10, 0, 1, h, s, x);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(s, 0);
    // At zero lightness HSB is black with no saturation, and the hue passes through unchanged.
    HSLtoHSB(10, 0.5f, 0, h, s, x);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(h, 10);
}

TEST(ColourModelTest, BlendCombinesAlphas)
{
    // The result is the product of the two alphas scaled to 255: 127 and 200 give 100, and 0 with
    // anything gives 0.
    int const cases[][3] = { { 255, 200, 200 }, { 127, 200, 100 }, { 0, 200, 0 }, { 200, 0, 0 }, { 255, 255, 255 } };
    for (auto const& c : cases)
        EXPECT_EQ(blend((unsigned char)c[0], (unsigned char)c[1]), c[2]) << c[0] << " " << c[1];
}

class ColourTest : public FakeClockTest { };

TEST_F(ColourTest, ConstructorsSetTheChannelsAtOnce)
{
    ClsColour none;
    // A default colour is unset and black.
    EXPECT_FALSE(none.IsSet());
    EXPECT_EQ(RgbOf(none), RgbBytes(0, 0, 0));

    ClsColour accent(210.0f, 0.7f, 1.0f);
    EXPECT_TRUE(accent.IsSet());
    EXPECT_EQ(RgbOf(accent), RgbBytes(76, 165, 255));
    // A colour built from values has nothing to animate.
    EXPECT_FALSE(accent.DoAnimation());

    ClsColour packed(colourRGB { 0x33, 0x29, 0x66 });
    EXPECT_TRUE(packed.IsSet());
    EXPECT_EQ(RgbOf(packed), RgbBytes(0x33, 0x29, 0x66));
    float h, s, b;
    packed.getHSB(h, s, b);
    EXPECT_NEAR(h, 249.84, 0.01);
    EXPECT_TRUE(ClsColour((unsigned char)0x33, 0x29, 0x66) == packed);
}

TEST_F(ColourTest, SetColourFadesTheChannelsToTheOthersHsb)
{
    ClsColour colour((unsigned char)0, 0, 0);
    ClsColour target(210.0f, 0.7f, 1.0f);
    // The hue is taken at once while the channels are still black; they change only as the clock
    // advances through the 300 ms.
    colour.setColour(target, 300);
    EXPECT_EQ(RgbOf(colour), RgbBytes(0, 0, 0));
    float h, s, b;
    colour.getHSB(h, s, b);
    EXPECT_EQ(h, 210);
    m_clock.Advance(150);
    EXPECT_TRUE(colour.DoAnimation());
    RgbBytes const halfway = RgbOf(colour);
    EXPECT_GT(std::get<2>(halfway), 0);
    EXPECT_LT(std::get<2>(halfway), 255);
    m_clock.Advance(150);
    EXPECT_TRUE(colour.DoAnimation());
    EXPECT_EQ(RgbOf(colour), RgbBytes(76, 165, 255));
    EXPECT_FALSE(colour.DoAnimation());
    EXPECT_TRUE(colour == target);
}

TEST_F(ColourTest, SetRgbDerivesHsbAtOnceAndMovesTheChannelsAtTheNextAdvance)
{
    ClsColour colour(210.0f, 0.7f, 1.0f);
    // Even with zero duration the channels change only at the next DoAnimation, though the HSB
    // values change at once.
    colour.setRGB(128, 128, 128, 0);
    float h, s, b;
    colour.getHSB(h, s, b);
    // A grey keeps the hue it had.
    EXPECT_EQ(h, 210);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(RgbOf(colour), RgbBytes(76, 165, 255));
    EXPECT_TRUE(colour.DoAnimation());
    EXPECT_EQ(RgbOf(colour), RgbBytes(128, 128, 128));
    EXPECT_FALSE(colour == ClsColour(210.0f, 0.7f, 1.0f));

    colour.setHSB(210, 0.7f, 1, 0);
    EXPECT_EQ(RgbOf(colour), RgbBytes(76, 165, 255));
    colour.setHSL(120, 1, 0.5f, 0);
    EXPECT_EQ(RgbOf(colour), RgbBytes(0, 255, 0));
    float l;
    colour.getHSL(h, s, l);
    EXPECT_EQ(h, 120);
    EXPECT_FLOAT_EQ(s, 1);
    EXPECT_FLOAT_EQ(l, 0.5f);
}

TEST_F(ColourTest, ShadesWorkOnBrightnessAndHue)
{
    struct {
        ClsColour colour;
        float h, s, b;
    } const cases[] = {
        { ClsColour(200.0f, 0.5f, 0.95f).lighter(0.1f, 0), 200, 0.5f, 1.0f },
        { ClsColour(200.0f, 0.5f, 0.05f).darker(0.1f, 0), 200, 0.5f, 0.0f },
        { ClsColour(200.0f, 0.5f, 0.5f).contrast(0.3f, 0), 200, 0.5f, 0.2f },
        { ClsColour(200.0f, 0.5f, 0.4f).contrast(0.3f, 0), 200, 0.5f, 0.7f },
        { ClsColour(210.0f, 0.7f, 1.0f).hueAngle(180, 0), 30, 0.7f, 1.0f },
        { ClsColour(300.0f, 0.7f, 1.0f).hueAngle(90, 0), 30, 0.7f, 1.0f },
    };
    for (auto const& c : cases) {
        float h, s, b;
        c.colour.getHSB(h, s, b);
        EXPECT_FLOAT_EQ(h, c.h);
        EXPECT_FLOAT_EQ(s, c.s);
        EXPECT_NEAR(b, c.b, 1e-6);
        EXPECT_EQ(RgbOf(c.colour), HsbBytes(c.h, c.s, b));
    }
    ClsColour base(210.0f, 0.7f, 1.0f);
    ClsColour faded = base.darker(0.5f, 300);
    // With a 300 ms fade, the channels stay at the base colour until the clock advances.
    EXPECT_EQ(RgbOf(faded), RgbOf(base));
    m_clock.Advance(300);
    faded.DoAnimation();
    EXPECT_EQ(RgbOf(faded), HsbBytes(210, 0.7f, 0.5f));
}

} // namespace
