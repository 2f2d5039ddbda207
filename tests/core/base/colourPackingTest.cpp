#include "core/base/colourPacking.h"

#include <gtest/gtest.h>

namespace {

struct PackingCase {
    unsigned char r, g, b;
    long packed;
};

TEST(ColourPackingTest, PacksInThirtyTwoBitsSignExtendedAndUnpacksBack)
{
    PackingCase const cases[] = {
        { 0x33, 0x29, 0x66, 0x33296600L },
        { 0, 0, 0, 0 },
        { 127, 255, 255, 0x7FFFFF00L },
        // A red of 128 or more sets the 32-bit sign bit: the stored value is negative.
        { 128, 0, 0, -0x80000000L },
        { 255, 255, 255, -256 },
        { 255, 0, 0, -0x1000000L },
    };
    for (auto const& c : cases) {
        long packed = 12345;
        RGBtoLong(colourRGB { c.r, c.g, c.b }, packed);
        EXPECT_EQ(packed, c.packed) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        colourRGB back { 1, 2, 3 };
        longtoRGB(c.packed, back);
        EXPECT_EQ(back.r, c.r);
        EXPECT_EQ(back.g, c.g);
        EXPECT_EQ(back.b, c.b);
    }
}

TEST(ColourPackingTest, UnpackingIgnoresTheLowByteAndBitsAboveThirtyTwo)
{
    struct {
        long packed;
        unsigned char r, g, b;
    } const cases[] = {
        { 0x336699FFL, 0x33, 0x66, 0x99 },
        { -1, 255, 255, 255 },
        // White written unsigned by some other writer reads the same as the sign-extended form.
        { 0xFFFFFF00L, 255, 255, 255 },
        { 0x1234567800L, 0x34, 0x56, 0x78 },
    };
    for (auto const& c : cases) {
        colourRGB colour {};
        longtoRGB(c.packed, colour);
        EXPECT_EQ(colour.r, c.r) << std::hex << c.packed;
        EXPECT_EQ(colour.g, c.g) << std::hex << c.packed;
        EXPECT_EQ(colour.b, c.b) << std::hex << c.packed;
    }
}

} // namespace
