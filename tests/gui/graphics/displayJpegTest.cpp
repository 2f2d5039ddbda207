/*
 * Tests ClsDisplayJpeg reading JPEG files into surfaces, at full size or at the fewest eighths of
 * each side that cover a requested size. They also cover saving a surface's clipped rectangle at
 * device pixels and replacing an existing file. Cut, damaged or oversized files are expected to
 * fail with the traced library or reader message, and size bombs to be refused from their headers
 * before a large allocation. Fixtures come from the picture fixture helpers. Comparisons allow a
 * few levels of loss per channel, since JPEG is lossy.
 */
#include "gui/graphics/displayJpeg.h"
#include "tests/support/core/allocationPeak.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/tempFolder.h"
#include "tests/support/gui/pictureFixtures.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace {

// A smooth picture, which JPEG keeps close.
std::vector<unsigned char> Gradient(int width, int height)
{
    // Rows in order, three bytes a pixel: red rises with x, green with y, and blue stays 128. At
    // width 40, x of 20 gives red 127.
    std::vector<unsigned char> rgb;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++)
            rgb.insert(rgb.end(), { (unsigned char)(x * 255 / width), (unsigned char)(y * 255 / height), 128 });
    }
    return rgb;
}

// The largest of the four channel differences serves as the loss tolerance between a read pixel
// and its expected one.
int LargestDifference(Rgba a, Rgba b)
{
    return std::max({ std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a) });
}

TEST(DisplayJpegTest, ReadsRgbWithOpaqueAlpha)
{
    TempFolder folder;
    ASSERT_TRUE(WriteJpegFixture(folder.File("in.jpg"), 40, 30, Gradient(40, 30), 95));
    ClsSurface surface;
    ASSERT_TRUE(ClsDisplayJpeg().OpenFile(folder.File("in.jpg").c_str(), surface));
    EXPECT_EQ(SurfaceRect(surface), ClsRect(0, 0, 40, 30));
    std::vector<Rgba> const pixels = SurfacePixels(surface);
    std::vector<unsigned char> const expected = Gradient(40, 30);
    // Pixel i compares with bytes 3i to 3i+2 of the gradient. Alpha is expected to be 255 because
    // JPEG stores none.
    for (size_t i = 0; i < pixels.size(); i++) {
        Rgba const want { expected[i * 3], expected[i * 3 + 1], expected[i * 3 + 2], 255 };
        ASSERT_LE(LargestDifference(pixels[i], want), 6) << "pixel " << i << ": " << pixels[i] << " for " << want;
    }
}

TEST(DisplayJpegTest, ReadingForASizeDecodesTheFewestEighthsThatCoverIt)
{
    TempFolder folder;
    ASSERT_TRUE(WriteJpegFixture(folder.File("in.jpg"), 800, 400, Gradient(800, 400), 95));
    std::vector<unsigned char> const whole = ReadFileBytes(folder.File("in.jpg"));
    // cut.jpg keeps only the first three quarters of the bytes of the 800 x 400 file.
    ASSERT_TRUE(WriteFileBytes(folder.File("cut.jpg"), { whole.begin(), whole.begin() + long(whole.size() * 3 / 4) }));
    struct {
        int width, height;
        ClsRect read;
    } const cases[] = {
        { 100, 50, ClsRect(0, 0, 100, 50) },
        { 101, 10, ClsRect(0, 0, 200, 100) },
        { 10, 51, ClsRect(0, 0, 200, 100) },
        { 144, 90, ClsRect(0, 0, 200, 100) },
        { 288, 180, ClsRect(0, 0, 400, 200) },
        { 900, 10, ClsRect(0, 0, 800, 400) },
        { 0, 0, ClsRect(0, 0, 800, 400) },
    };
    // For the 800 x 400 file, the read takes the smallest n/8 of each side that covers the
    // request. 100 x 50 is exactly 1/8. 101 x 10 needs 2/8, giving 200 x 100. For 288 x 180, 3/8
    // gives only 150 rows, so 4/8 gives 400 x 200. A request past the file, or 0 x 0, reads it
    // whole.
    for (auto const& c : cases) {
        ClsSurface surface;
        ASSERT_TRUE(ClsDisplayJpeg().OpenFile(folder.File("in.jpg").c_str(), surface, c.width, c.height));
        EXPECT_EQ(SurfaceRect(surface), c.read) << c.width << " x " << c.height;
    }
    ClsSurface small;
    ASSERT_TRUE(ClsDisplayJpeg().OpenFile(folder.File("in.jpg").c_str(), small, 100, 50));
    // In the 100 x 50 read, row 25 and column 50 lie at the middle of the gradient, near 127, 127,
    // 128.
    EXPECT_LE(LargestDifference(SurfacePixels(small)[25 * 100 + 50], Rgba { 127, 127, 128, 255 }), 8)
        << "the middle of the gradient";
    // A file cut short fails however little of it is decoded.
    StderrDuring([&] { EXPECT_FALSE(ClsDisplayJpeg().OpenFile(folder.File("cut.jpg").c_str(), small, 100, 50)); });
}

TEST(DisplayJpegTest, SavesEveryDevicePixelAndReadsItBack)
{
    TempFolder folder;
    // 100 x 50 logical pixels at scale 2 make 200 x 100 device pixels, and all of them are
    // expected in the file.
    TestSurface drawn(100, 50, 2);
    for (int py = 0; py < 100; py++) {
        for (int px = 0; px < 200; px++) {
            // Each pixel sits at the row's stride offset plus four bytes per pixel. Alpha is set
            // to 17 to show it is not kept.
            unsigned char* p = drawn.Origin() + size_t(py) * drawn.Stride() + size_t(px) * 4;
            p[0] = (unsigned char)(px * 255 / 200);
            p[1] = (unsigned char)(py * 255 / 100);
            p[2] = 60;
            p[3] = 17;
        }
    }
    // The path goes through a saved subfolder, and the test expects the save there to succeed.
    ASSERT_TRUE(ClsDisplayJpeg().SaveFile(folder.File("saved/out.jpg").c_str(), drawn.Surface(), 95));
    ClsSurface read;
    ASSERT_TRUE(ClsDisplayJpeg().OpenFile(folder.File("saved/out.jpg").c_str(), read));
    ASSERT_EQ(SurfaceRect(read), ClsRect(0, 0, 200, 100));
    std::vector<Rgba> const pixels = SurfacePixels(read);
    for (int py = 0; py < 100; py++) {
        for (int px = 0; px < 200; px++) {
            Rgba want = drawn.At(px, py);
            // The file has no alpha, so every pixel reads back opaque whatever alpha was drawn.
            want.a = 255;
            ASSERT_LE(LargestDifference(pixels[size_t(py) * 200 + px], want), 6) << px << ", " << py;
        }
    }
}

TEST(DisplayJpegTest, SavesTheRectangleFromItsOwnTopLeft)
{
    TempFolder folder;
    TestSurface drawn(8, 6, 1, Rgba { 0, 0, 255, 255 });
    for (int py = 1; py < 4; py++) {
        for (int px = 2; px < 6; px++)
            drawn.Put(px, py, Rgba { 255, 0, 0, 255 });
    }
    // The clip spans x 2 to 6 and y 1 to 4, the red block. The saved picture is expected to be
    // that 4 x 3 block, starting at the clip's top-left corner.
    drawn.SetClip(ClsRect(2, 1, 6, 4));
    ASSERT_TRUE(ClsDisplayJpeg().SaveFile(folder.File("part.jpg").c_str(), drawn.Surface(), 95));
    ClsSurface read;
    ASSERT_TRUE(ClsDisplayJpeg().OpenFile(folder.File("part.jpg").c_str(), read));
    EXPECT_EQ(SurfaceRect(read), ClsRect(0, 0, 4, 3));
    for (Rgba const pixel : SurfacePixels(read))
        EXPECT_LE(LargestDifference(pixel, Rgba { 255, 0, 0, 255 }), 6) << pixel;
}

TEST(DisplayJpegTest, SavingAgainReplacesTheFile)
{
    TempFolder folder;
    TestSurface first(100, 50, 1, Rgba { 255, 0, 0, 255 });
    TestSurface second(10, 10, 1, Rgba { 0, 0, 255, 255 });
    ASSERT_TRUE(ClsDisplayJpeg().SaveFile(folder.File("same.jpg").c_str(), first.Surface(), 90));
    ASSERT_TRUE(ClsDisplayJpeg().SaveFile(folder.File("same.jpg").c_str(), second.Surface(), 90));
    ASSERT_TRUE(ClsDisplayJpeg().SaveFile(folder.File("alone.jpg").c_str(), second.Surface(), 90));
    // Saving the small picture over the larger one gives the same bytes as saving it alone, so
    // nothing of the first file remains.
    EXPECT_EQ(ReadFileBytes(folder.File("same.jpg")), ReadFileBytes(folder.File("alone.jpg")));
    ClsSurface read;
    ASSERT_TRUE(ClsDisplayJpeg().OpenFile(folder.File("same.jpg").c_str(), read));
    EXPECT_EQ(SurfaceRect(read), ClsRect(0, 0, 10, 10));
}

TEST(DisplayJpegTest, SavingWhatCannotBeWrittenFails)
{
    TempFolder folder;
    // A plain file named file stands where the save would need a folder.
    std::ofstream(folder.File("file")) << "in the way of a folder";
    TestSurface drawn(4, 4, 1);
    ClsSurface empty;
    EXPECT_FALSE(ClsDisplayJpeg().SaveFile(folder.File("file/out.jpg").c_str(), drawn.Surface(), 90));
    EXPECT_FALSE(ClsDisplayJpeg().SaveFile(folder.File("empty.jpg").c_str(), empty, 90));
    // The clip is 0 wide, so the library has nothing to encode and traces its message.
    drawn.SetClip(ClsRect(1, 1, 1, 3));
    EXPECT_EQ(StderrDuring([&] {
        EXPECT_FALSE(ClsDisplayJpeg().SaveFile(folder.File("nothing.jpg").c_str(), drawn.Surface(), 90));
    }),
        "Empty JPEG image (DNL not supported)\n");
}

TEST(DisplayJpegTest, ACutOrDamagedFileFailsWithTheLibrarysMessage)
{
    TempFolder folder;
    ASSERT_TRUE(WriteJpegFixture(folder.File("whole.jpg"), 64, 48, Gradient(64, 48)));
    std::vector<unsigned char> const whole = ReadFileBytes(folder.File("whole.jpg"));
    // The offset of the start-of-scan marker splits the file into header and scan data.
    size_t const scan = JpegMarkerOffset(whole, 0xDA);
    ASSERT_GT(scan, 0u);
    // before-scan.jpg ends halfway through the header, and inside-scan.jpg ends halfway through
    // the scan data.
    ASSERT_TRUE(WriteFileBytes(folder.File("before-scan.jpg"), { whole.begin(), whole.begin() + long(scan / 2) }));
    ASSERT_TRUE(WriteFileBytes(
        folder.File("inside-scan.jpg"), { whole.begin(), whole.begin() + long(scan + (whole.size() - scan) / 2) }));
    std::ofstream(folder.File("text.jpg")) << "not a picture";
    ASSERT_TRUE(WriteJpegFixture(folder.File("huge.jpg"), 16, 16, Gradient(16, 16)));
    // The 16 x 16 file's header is patched to announce 60000 x 60000.
    ASSERT_TRUE(PatchJpegSize(folder.File("huge.jpg"), 60000, 60000));
    // A cut that a marker closes: the end of the picture, FF D9, right behind the bytes that came.
    std::vector<unsigned char> closed(whole.begin(), whole.begin() + long(scan + (whole.size() - scan) / 2));
    closed.insert(closed.end(), { 0xFF, 0xD9 });
    ASSERT_TRUE(WriteFileBytes(folder.File("inside-scan-closed.jpg"), closed));
    // A file from the fuzz corpus, cut to half and closed with the end marker.
    std::vector<unsigned char> seed = ReadFileBytes(std::string(PSALM_SOURCE_DIR) + "fuzz/corpus/jpeg/colour.jpg");
    ASSERT_GT(seed.size(), 100u);
    seed.resize(seed.size() / 2);
    seed.insert(seed.end(), { 0xFF, 0xD9 });
    ASSERT_TRUE(WriteFileBytes(folder.File("seed-half-closed.jpg"), seed));

    struct {
        char const* name;
        char const* traced;
        bool allocates;
    } const cases[] = {
        { "missing.jpg", "", false },
        { "text.jpg", "Not a JPEG file: starts with 0x6e 0x6f\n", false },
        { "before-scan.jpg", "Premature end of JPEG file\n", false },
        { "inside-scan.jpg", "Premature end of JPEG file\n", true },
        { "huge.jpg", "Error: JPEG picture too large: 60000 x 60000\n", false },
        { "inside-scan-closed.jpg", "Corrupt JPEG data: premature end of data segment\n", true },
        { "seed-half-closed.jpg", "", true },
    };
    for (auto const& c : cases) {
        ClsSurface surface;
        // A 3 x 3 surface is allocated beforehand, so a failure that comes before allocating must
        // leave it unchanged.
        ASSERT_TRUE(surface.Alloc(3, 3, 1, 0));
        std::string const traced = StderrDuring(
            [&] { EXPECT_FALSE(ClsDisplayJpeg().OpenFile(folder.File(c.name).c_str(), surface)) << c.name; });
        // Only the leading characters as long as the expected trace are compared. An empty
        // expected trace therefore accepts any output.
        EXPECT_EQ(traced.substr(0, std::string(c.traced).size()), c.traced) << c.name << ": " << traced;
        // Cases whose failure comes only after the picture's buffer was made are not checked for
        // an unchanged surface.
        if (!c.allocates) {
            EXPECT_EQ(SurfaceRect(surface), ClsRect(0, 0, 3, 3)) << c.name << ": refused before allocating";
        }
    }
}

// Files of a few hundred bytes that announce pictures which would take gigabytes: refused from their headers,
// before libjpeg or the reader allocates for them.
TEST(DisplayJpegTest, SizeBombsAreRefusedBeforeAnythingIsAllocated)
{
    // 16384 x 16384 is 268435456 pixels and 12000 x 8400 is 100800000, both past 100 million. For
    // 10000 x 10000, three components at two bytes make 100000000 x 3 x 2 = 600000000 bytes of
    // coefficients.
    struct {
        char const* name;
        uint16_t width;
        uint16_t height;
        bool progressive;
        bool fullChroma;
        char const* traced;
    } const cases[] = {
        { "16384 x 16384", 16384, 16384, false, false, "Error: JPEG picture too large: 16384 x 16384\n" },
        { "progressive 16384 x 16384", 16384, 16384, true, false, "Error: JPEG picture too large: 16384 x 16384\n" },
        { "12000 x 8400, past 100 million pixels", 12000, 8400, false, false,
            "Error: JPEG picture too large: 12000 x 8400\n" },
        // Within the pixel limit, but its coefficients alone (three components of two bytes a pixel) would take
        // 600 MB on top of the picture.
        { "progressive 10000 x 10000 with every colour sample", 10000, 10000, true, true,
            "Error: JPEG picture of 10000 x 10000 needs 600000000 bytes to decode\n" },
    };
    TempFolder folder;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const path = folder.File("bomb.jpg");
        // A 16 x 16 fixture whose header is then patched to the announced size, keeping the file
        // under 1000 bytes.
        ASSERT_TRUE(WriteJpegFixture(path, 16, 16, Gradient(16, 16), 90, c.progressive, c.fullChroma));
        ASSERT_TRUE(PatchJpegSize(path, c.width, c.height));
        EXPECT_LT(ReadFileBytes(path).size(), 1000u);
        ClsSurface surface;
        std::string traced;
        // When AllocationPeakDuring gives no value, only the trace is checked. Otherwise no more
        // than 1 MiB may be held at once.
        std::optional<size_t> peak = AllocationPeakDuring(
            [&] { traced = StderrDuring([&] { EXPECT_FALSE(ClsDisplayJpeg().OpenFile(path.c_str(), surface)); }); });
        EXPECT_EQ(traced, c.traced);
        if (peak) {
            EXPECT_LT(*peak, 1u << 20) << "bytes held at most";
        }
    }
}

TEST(DisplayJpegTest, ACameraSizedPictureStillLoads)
{
    TempFolder folder;
    // 6000 x 4000 is 24 million pixels, below the 100 million limit, written as a progressive
    // file.
    int const width = 6000;
    int const height = 4000;
    std::vector<unsigned char> rgb(size_t(width) * height * 3, 0);
    for (size_t i = 0; i < rgb.size(); i += 3)
        rgb[i] = 200;
    ASSERT_TRUE(WriteJpegFixture(folder.File("camera.jpg"), width, height, rgb, 75, true));
    ClsSurface surface;
    ASSERT_TRUE(ClsDisplayJpeg().OpenFile(folder.File("camera.jpg").c_str(), surface));
    ASSERT_EQ(SurfaceRect(surface), ClsRect(0, 0, width, height));
    unsigned char* pixels;
    int x1, y1, x2, y2, scale;
    unsigned long stride;
    surface.Get(pixels, x1, y1, x2, y2, scale, stride);
    // The bottom-right pixel is at the last row's stride offset plus four bytes per pixel. It must
    // be the written red 200, made opaque.
    unsigned char const* last = pixels + size_t(height - 1) * stride + size_t(width - 1) * 4;
    EXPECT_LE(LargestDifference(Rgba { last[0], last[1], last[2], last[3] }, Rgba { 200, 0, 0, 255 }), 6);
}

} // namespace
