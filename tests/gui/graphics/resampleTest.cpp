/*
 * Tests for Resize_HQ_4ch and Resize_HQ_4ch_OLD, which resample 8-bit four-channel pictures
 * between sizes. SourcePicture holds a packed RGBA buffer with width × 4 bytes per row. Resized
 * fills a fresh output with the bytes {1, 2, 3, 4} before calling the chosen function, so any byte
 * the resizer does not write shows up in the comparisons. The cases cover block averaging when
 * shrinking, alpha weighting, equal sizes, interpolation when enlarging, refused sizes and
 * buffers, and the older form's handling of alpha.
 */
#include "gui/graphics/resample.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using Pixels = std::vector<unsigned char>;

struct SourcePicture {
    int width, height;
    Pixels rgba;

    // fill must hold at least four values, because byte i takes fill.begin()[i % 4], repeating the
    // pattern once per pixel.
    SourcePicture(int w, int h, std::initializer_list<unsigned char> fill = { 0, 0, 0, 0 })
        : width(w)
        , height(h)
        , rgba(size_t(w * h) * 4)
    {
        for (size_t i = 0; i < rgba.size(); i++)
            rgba[i] = fill.begin()[i % 4];
    }
    // The byte offset is (y × width + x) × 4. Callers must keep x and y inside the picture, since
    // the vector index is not checked.
    unsigned char* At(int x, int y) { return &rgba[size_t(y * width + x) * 4]; }
    void Put(int x, int y, std::initializer_list<unsigned char> pixel)
    {
        std::copy(pixel.begin(), pixel.end(), At(x, y));
    }
    // Copies the pixel's four bytes into a vector so that EXPECT_EQ can compare and print them.
    Pixels Pixel(int x, int y) { return Pixels(At(x, y), At(x, y) + 4); }
};

SourcePicture Resized(SourcePicture& source, int w2, int h2,
    void (*resize)(unsigned char const*, int, int, unsigned char*, int, int) = Resize_HQ_4ch)
{
    SourcePicture out(w2, h2, { 1, 2, 3, 4 });
    resize(source.rgba.data(), source.width, source.height, out.rgba.data(), w2, h2);
    return out;
}

TEST(ResampleTest, HalvingAveragesEachBlockAndTheLastRowAndColumnWeighOneLess)
{
    SourcePicture source(4, 4);
    for (int y = 0; y < 4; y++) {
        for (int x = 0; x < 4; x++)
            source.Put(x, y, { (unsigned char)(10 * x), (unsigned char)(10 * y), (unsigned char)(x * y * 20), 255 });
    }
    SourcePicture out = Resized(source, 2, 2);
    // Plain means of the top-left block.
    EXPECT_EQ(out.Pixel(0, 0), (Pixels { 5, 5, 5, 255 }));
    // Columns 2 and 3 weigh 256 and 255: (20 × 256 + 30 × 255) / 511 = 24.99.
    EXPECT_EQ(out.Pixel(1, 0), (Pixels { 24, 5, 24, 255 }));
    // Rows 2 and 3 carry the same 256 and 255 weights. Blue at x = 1 is 40 and 60 there against 0
    // at x = 0, which also gives 24.
    EXPECT_EQ(out.Pixel(0, 1), (Pixels { 5, 24, 24, 255 }));
}

TEST(ResampleTest, ColoursAreWeightedByAlphaAndTransparentBlocksStayEmpty)
{
    SourcePicture source(4, 4, { 0, 255, 0, 0 });
    source.Put(0, 0, { 255, 0, 0, 255 });
    source.Put(1, 1, { 255, 0, 0, 255 });
    SourcePicture out = Resized(source, 2, 2);
    // The two transparent green pixels add nothing to the colour, so red stays 255. Alpha is the
    // plain mean (255 + 255 + 0 + 0) / 4 = 127.5, truncated to 127.
    EXPECT_EQ(out.Pixel(0, 0), (Pixels { 255, 0, 0, 127 }));
    // A block with no opaque weight comes out as all zeros, not as the green stored under zero
    // alpha.
    EXPECT_EQ(out.Pixel(1, 1), (Pixels { 0, 0, 0, 0 }));
}

TEST(ResampleTest, EqualSizesCopyEveryPixelExceptThatTransparentOnesBecomeZero)
{
    SourcePicture source(3, 2, { 10, 20, 30, 200 });
    source.Put(2, 1, { 40, 50, 60, 0 });
    // Alpha 1, the smallest non-zero value, must still keep its colour bytes exactly.
    source.Put(0, 1, { 250, 1, 128, 1 });
    SourcePicture out = Resized(source, 3, 2);
    SourcePicture expected = source;
    expected.Put(2, 1, { 0, 0, 0, 0 });
    EXPECT_EQ(out.rgba, expected.rgba);
}

TEST(ResampleTest, EnlargingInterpolatesBetweenNeighboursUpToTheLastSourcePixel)
{
    SourcePicture source(2, 2, { 0, 0, 0, 255 });
    source.Put(1, 0, { 200, 0, 0, 255 });
    source.Put(1, 1, { 200, 0, 0, 255 });
    SourcePicture out = Resized(source, 4, 4);
    // Positions 0, 128, 255 and 255 in 1/256 source pixels: the last two stop at w1 × 256 − 257.
    unsigned char const expected[] = { 0, 100, 199, 199 };
    for (int y = 0; y < 4; y++) {
        for (int x = 0; x < 4; x++)
            EXPECT_EQ(out.Pixel(x, y), (Pixels { expected[x], 0, 0, 255 })) << x << "," << y;
    }

    // One source row is repeated in every destination row.
    SourcePicture row(2, 1, { 0, 0, 0, 255 });
    row.Put(1, 0, { 0, 0, 200, 255 });
    // A one-row source stretched to three rows gives every row the same value. Column 1 sits at
    // position 128 and gets half of 200.
    SourcePicture tall = Resized(row, 4, 3);
    for (int y = 0; y < 3; y++)
        EXPECT_EQ(tall.Pixel(1, y), (Pixels { 0, 0, 100, 255 })) << y;
}

TEST(ResampleTest, SizesBelowOneOrMissingBuffersWriteNothing)
{
    SourcePicture source(2, 2, { 9, 9, 9, 9 });
    SourcePicture out(2, 2, { 1, 2, 3, 4 });
    Pixels const untouched = out.rgba;
    // Each row sets one of source width, source height, destination width or destination height to
    // zero or below, in that order.
    int const sizes[][4] = { { 0, 2, 2, 2 }, { 2, 0, 2, 2 }, { 2, 2, 0, 2 }, { 2, 2, 2, -1 } };
    for (auto const& s : sizes) {
        Resize_HQ_4ch(source.rgba.data(), s[0], s[1], out.rgba.data(), s[2], s[3]);
        Resize_HQ_4ch_OLD(source.rgba.data(), s[0], s[1], out.rgba.data(), s[2], s[3]);
    }
    // Null buffers are tried on the newer form only.
    Resize_HQ_4ch(nullptr, 2, 2, out.rgba.data(), 2, 2);
    Resize_HQ_4ch(source.rgba.data(), 2, 2, nullptr, 2, 2);
    EXPECT_EQ(out.rgba, untouched);
}

TEST(ResampleTest, TheOlderFormIgnoresAlphaAndWritesItAsZero)
{
    SourcePicture source(4, 4, { 0, 255, 0, 0 });
    source.Put(0, 0, { 255, 0, 0, 255 });
    source.Put(1, 1, { 255, 0, 0, 255 });
    SourcePicture out = Resized(source, 2, 2, Resize_HQ_4ch_OLD);
    // The older form averages colour without regard to alpha: (255 + 255 + 0 + 0) / 4 truncates to
    // 127 for both red and green. It writes alpha as 0 even where the block is half opaque.
    EXPECT_EQ(out.Pixel(0, 0), (Pixels { 127, 127, 0, 0 }));
    EXPECT_EQ(out.Pixel(1, 1), (Pixels { 0, 255, 0, 0 }));

    SourcePicture row(2, 1, { 0, 0, 0, 255 });
    row.Put(1, 0, { 0, 0, 200, 0 });
    // Enlarging sums the two weighted neighbours and shifts by 16: 200 × 128 × 256 >> 16.
    EXPECT_EQ(Resized(row, 4, 2, Resize_HQ_4ch_OLD).Pixel(1, 1), (Pixels { 0, 0, 100, 0 }));
}

TEST(ResampleTest, AGreatReductionStillAveragesTheWholeSource)
{
    // 600 × 600 to 1 × 1: the weights lose 11 bits, the mean of a flat picture does not change.
    SourcePicture source(600, 600, { 30, 60, 90, 255 });
    EXPECT_EQ(Resized(source, 1, 1).Pixel(0, 0), (Pixels { 30, 60, 90, 255 }));
    // The older form still writes alpha 0 for a fully opaque source.
    EXPECT_EQ(Resized(source, 1, 1, Resize_HQ_4ch_OLD).Pixel(0, 0), (Pixels { 30, 60, 90, 0 }));
}

} // namespace
