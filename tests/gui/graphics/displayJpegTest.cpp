#include "gui/graphics/displayJpeg.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/tempFolder.h"
#include "tests/support/gui/pictureFixtures.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// A smooth picture, which JPEG keeps close.
std::vector<unsigned char> Gradient(int width, int height)
{
    std::vector<unsigned char> rgb;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++)
            rgb.insert(rgb.end(), { (unsigned char)(x * 255 / width), (unsigned char)(y * 255 / height), 128 });
    }
    return rgb;
}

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
    for (auto const& c : cases) {
        ClsSurface surface;
        ASSERT_TRUE(ClsDisplayJpeg().OpenFile(folder.File("in.jpg").c_str(), surface, c.width, c.height));
        EXPECT_EQ(SurfaceRect(surface), c.read) << c.width << " x " << c.height;
    }
    ClsSurface small;
    ASSERT_TRUE(ClsDisplayJpeg().OpenFile(folder.File("in.jpg").c_str(), small, 100, 50));
    EXPECT_LE(LargestDifference(SurfacePixels(small)[25 * 100 + 50], Rgba { 127, 127, 128, 255 }), 8)
        << "the middle of the gradient";
    // A file cut short fails however little of it is decoded.
    StderrDuring([&] { EXPECT_FALSE(ClsDisplayJpeg().OpenFile(folder.File("cut.jpg").c_str(), small, 100, 50)); });
}

TEST(DisplayJpegTest, SavesEveryDevicePixelAndReadsItBack)
{
    TempFolder folder;
    TestSurface drawn(100, 50, 2);
    for (int py = 0; py < 100; py++) {
        for (int px = 0; px < 200; px++) {
            unsigned char* p = drawn.Origin() + size_t(py) * drawn.Stride() + size_t(px) * 4;
            p[0] = (unsigned char)(px * 255 / 200);
            p[1] = (unsigned char)(py * 255 / 100);
            p[2] = 60;
            p[3] = 17;
        }
    }
    ASSERT_TRUE(ClsDisplayJpeg().SaveFile(folder.File("saved/out.jpg").c_str(), drawn.Surface(), 95));
    ClsSurface read;
    ASSERT_TRUE(ClsDisplayJpeg().OpenFile(folder.File("saved/out.jpg").c_str(), read));
    ASSERT_EQ(SurfaceRect(read), ClsRect(0, 0, 200, 100));
    std::vector<Rgba> const pixels = SurfacePixels(read);
    for (int py = 0; py < 100; py++) {
        for (int px = 0; px < 200; px++) {
            Rgba want = drawn.At(px, py);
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
    EXPECT_EQ(ReadFileBytes(folder.File("same.jpg")), ReadFileBytes(folder.File("alone.jpg")));
    ClsSurface read;
    ASSERT_TRUE(ClsDisplayJpeg().OpenFile(folder.File("same.jpg").c_str(), read));
    EXPECT_EQ(SurfaceRect(read), ClsRect(0, 0, 10, 10));
}

TEST(DisplayJpegTest, SavingWhatCannotBeWrittenFails)
{
    TempFolder folder;
    std::ofstream(folder.File("file")) << "in the way of a folder";
    TestSurface drawn(4, 4, 1);
    ClsSurface empty;
    EXPECT_FALSE(ClsDisplayJpeg().SaveFile(folder.File("file/out.jpg").c_str(), drawn.Surface(), 90));
    EXPECT_FALSE(ClsDisplayJpeg().SaveFile(folder.File("empty.jpg").c_str(), empty, 90));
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
    size_t const scan = JpegMarkerOffset(whole, 0xDA);
    ASSERT_GT(scan, 0u);
    ASSERT_TRUE(WriteFileBytes(folder.File("before-scan.jpg"), { whole.begin(), whole.begin() + long(scan / 2) }));
    ASSERT_TRUE(WriteFileBytes(
        folder.File("inside-scan.jpg"), { whole.begin(), whole.begin() + long(scan + (whole.size() - scan) / 2) }));
    std::ofstream(folder.File("text.jpg")) << "not a picture";
    ASSERT_TRUE(WriteJpegFixture(folder.File("huge.jpg"), 16, 16, Gradient(16, 16)));
    ASSERT_TRUE(PatchJpegSize(folder.File("huge.jpg"), 60000, 60000));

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
    };
    for (auto const& c : cases) {
        ClsSurface surface;
        ASSERT_TRUE(surface.Alloc(3, 3, 1, 0));
        std::string const traced = StderrDuring(
            [&] { EXPECT_FALSE(ClsDisplayJpeg().OpenFile(folder.File(c.name).c_str(), surface)) << c.name; });
        EXPECT_EQ(traced.substr(0, std::string(c.traced).size()), c.traced) << c.name << ": " << traced;
        if (!c.allocates) {
            EXPECT_EQ(SurfaceRect(surface), ClsRect(0, 0, 3, 3)) << c.name << ": refused before allocating";
        }
    }
}

} // namespace
