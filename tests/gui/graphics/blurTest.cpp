/*
 * Checks the box-blur approximation of a Gaussian piece by piece. It covers the box widths chosen
 * for a sigma, single horizontal and transposed passes in one and four channels, and full blurs of
 * uniform and single-point images. Zero and negative sizes must leave the buffers untouched.
 */
#include "gui/graphics/blur.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

TEST(BlurTest, BoxWidthsApproximateTheGaussian)
{
    struct {
        double sigma;
        double sizes[3];
    } const cases[] = {
        { 2, { 3, 3, 5 } },
        { 1, { 1, 1, 3 } },
        { 0.5, { 1, 1, 1 } },
        { 3, { 5, 5, 7 } },
        { 10, { 19, 19, 21 } },
    };
    for (auto const& c : cases) {
        double sizes[3] = { -1, -1, -1 };
        // Fills the given count of widths, e.g. sigma 2 gives 3, 3, 5. A count of 0 writes
        // nothing, as the check at 589 expects.
        boxesForGauss(c.sigma, sizes, 3);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(sizes[i], c.sizes[i]) << "sigma " << c.sigma << " box " << i;
    }
    double untouched = -1;
    boxesForGauss(2, &untouched, 0);
    EXPECT_EQ(untouched, -1);
}

// One-channel passes over a row (or, transposed, a column), with the ends repeated outwards: a box of radius
// 2 over three pixels reads the first pixel three times at the left.
TEST(BlurTest, PassesAverageTheBoxAndRepeatTheEndsEvenBeyondANarrowImage)
{
    struct {
        Bytes line;
        double r;
        Bytes blurred;
    } const cases[] = {
        { { 0, 0, 0, 90, 0, 0, 0 }, 1, { 0, 0, 30, 30, 30, 0, 0 } },
        { { 90, 0, 0, 0, 0 }, 1, { 60, 30, 0, 0, 0 } },
        { { 10, 20, 30 }, 2, { 16, 20, 24 } },
        { { 200 }, 3, { 200 } },
        // Averages are rounded: 1.33 down, 3.67 up.
        { { 1, 2, 8 }, 1, { 1, 4, 6 } },
        { { 7, 9, 250, 3 }, 0, { 7, 9, 250, 3 } },
    };
    for (auto const& c : cases) {
        int const n = int(c.line.size());
        // Outputs start at 77, so any pixel a pass fails to write stands out.
        Bytes row(c.line.size(), 77);
        boxBlurHMono(c.line.data(), row.data(), n, 1, c.r);
        EXPECT_EQ(row, c.blurred) << "row, radius " << c.r;
        Bytes column(c.line.size(), 77);
        // A one-pixel-wide image n tall holds the same line as a column, so the transposed pass
        // must give the same result.
        boxBlurTMono(c.line.data(), column.data(), 1, n, c.r);
        EXPECT_EQ(column, c.blurred) << "column, radius " << c.r;

        // The four-channel passes blur each channel on its own.
        Bytes pixels, expected;
        for (int i = 0; i < n; i++) {
            // Each pixel carries the line, a constant 0 and 255, and the line reversed as its
            // fourth channel.
            pixels.insert(pixels.end(), { c.line[size_t(i)], 0, 255, c.line[size_t(n - 1 - i)] });
            expected.insert(expected.end(), { c.blurred[size_t(i)], 0, 255, c.blurred[size_t(n - 1 - i)] });
        }
        // The mirrored alpha line blurs to the mirrored result.
        Bytes out(pixels.size(), 77);
        boxBlurH(pixels.data(), out.data(), n, 1, c.r);
        EXPECT_EQ(out, expected) << "four channels, radius " << c.r;
        boxBlurT(pixels.data(), out.data(), 1, n, c.r);
        EXPECT_EQ(out, expected) << "four channels by column, radius " << c.r;
    }
}

TEST(BlurTest, AUniformImageStaysAsItIsWhateverItsSize)
{
    struct {
        int w, h;
        double sigma;
    } const cases[] = { { 16, 9, 2 }, { 1, 1, 3 }, { 2, 7, 5 }, { 9, 1, 4 }, { 3, 3, 0.5 } };
    for (auto const& c : cases) {
        // The sizes include 1 × 1 and single rows and columns, where boxes reach well past both
        // edges. An average of equal values must still come back unchanged.
        size_t const count = size_t(c.w) * size_t(c.h);
        Bytes source(count * 4), target(count * 4);
        for (size_t i = 0; i < count; i++)
            std::copy_n(Bytes { 12, 200, 255, 90 }.begin(), 4, source.begin() + long(i) * 4);
        Bytes const uniform = source;
        gaussianBlur(source.data(), target.data(), c.w, c.h, c.sigma);
        EXPECT_EQ(target, uniform) << c.w << " x " << c.h << " sigma " << c.sigma;

        Bytes mono(count, 133), monoTarget(count);
        gaussianBlurMono(mono.data(), monoTarget.data(), c.w, c.h, c.sigma);
        EXPECT_EQ(monoTarget, Bytes(count, 133)) << c.w << " x " << c.h;
        boxBlurMono(mono.data(), monoTarget.data(), c.w, c.h, 2);
        EXPECT_EQ(monoTarget, Bytes(count, 133)) << c.w << " x " << c.h;
    }
}

TEST(BlurTest, AGaussianSpreadsAPointEvenlyAndASmallSigmaKeepsTheImage)
{
    int const size = 21;
    Bytes source(size * size), target(size * size);
    // A single 255 at the centre (10, 10) of a 21 × 21 image.
    source[10 * size + 10] = 255;
    Bytes const point = source;
    gaussianBlurMono(source.data(), target.data(), size, size, 2);
    int total = 0;
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            total += target[size_t(y * size + x)];
            EXPECT_EQ(target[size_t(y * size + x)], target[size_t((size - 1 - y) * size + x)]) << x << "," << y;
            EXPECT_EQ(target[size_t(y * size + x)], target[size_t(y * size + (size - 1 - x))]) << x << "," << y;
            EXPECT_LE(target[size_t(y * size + x)], target[size_t(10 * size + 10)]);
        }
    }
    EXPECT_GT(target[10 * size + 10], 0);
    EXPECT_LT(target[10 * size + 10], 255);
    // The spread point must stay symmetric in both axes and peak at the centre. Its total stays
    // near 255, within 60, allowing for rounding.
    EXPECT_NEAR(total, 255, 60);

    source = point;
    // Sigma 0.5 gives boxes of width 1, 1, 1, so the image comes back unchanged.
    gaussianBlurMono(source.data(), target.data(), size, size, 0.5);
    EXPECT_EQ(target, point);

    Bytes untouched(4, 5);
    // A zero width, zero height or negative width must write nothing, leaving all four 5s.
    gaussianBlur(untouched.data(), untouched.data(), 0, 1, 2);
    boxBlurH(untouched.data(), untouched.data(), 1, 0, 2);
    boxBlurT(untouched.data(), untouched.data(), -1, 1, 2);
    EXPECT_EQ(untouched, Bytes(4, 5));
}

} // namespace
