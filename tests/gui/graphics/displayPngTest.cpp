/*
 * Tests ClsDisplayPng loading PNG files of every colour type, bit depth and interlacing as 8-bit
 * RGBA. Files that are no picture, wider than 16384 pixels, too large, cut short, or hold a chunk
 * announcing a huge length are expected to fail. A 3 x 3 surface allocated beforehand shows
 * whether a failure came before the new buffer was made. Peak allocation is checked for a size
 * bomb that compresses small.
 */
#include "gui/graphics/displayPng.h"
#include "tests/support/core/allocationPeak.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/tempFolder.h"
#include "tests/support/gui/pictureFixtures.h"

#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace {

// An interlaced picture big enough for every Adam7 pass to hold pixels, each pixel telling where it lies.
PngFixture InterlacedRgba()
{
    // An 11 x 9 RGBA picture at 8 bits with interlacing on. Each pixel stores x times 20 as red
    // and y times 25 as green, so a misplaced pass shows as a wrong value.
    PngFixture fixture { 11, 9, PNG_COLOR_TYPE_RGBA, 8, true, {}, {}, {} };
    for (uint32_t y = 0; y < fixture.height; y++) {
        for (uint32_t x = 0; x < fixture.width; x++)
            fixture.rows.insert(fixture.rows.end(), { (unsigned char)(x * 20), (unsigned char)(y * 25), 7, 200 });
    }
    return fixture;
}

// The same values in plain row order, as the surface should hold them.
std::vector<Rgba> InterlacedRgbaPixels()
{
    std::vector<Rgba> pixels;
    for (int y = 0; y < 9; y++) {
        for (int x = 0; x < 11; x++)
            pixels.push_back(Rgba { (unsigned char)(x * 20), (unsigned char)(y * 25), 7, 200 });
    }
    return pixels;
}

TEST(DisplayPngTest, EveryLayoutLoadsAsEightBitRgba)
{
    // 16-bit samples keep their high bytes, so 0x1234 gives 0x12. Palette index 0 takes the one
    // transparency entry, 0, while index 1, having none, is opaque. The 2-bit grey values 0 to 3
    // spread as multiples of 85.
    struct {
        char const* name;
        PngFixture fixture;
        std::vector<Rgba> pixels;
    } const cases[] = {
        { "16-bit RGB keeps the high bytes and is opaque",
            { 2, 1, PNG_COLOR_TYPE_RGB, 16, false, {}, {},
                { 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0xFF, 0x00, 0x01, 0x80, 0x00 } },
            { { 0x12, 0x56, 0x9A, 255 }, { 0xFF, 0x00, 0x80, 255 } } },
        { "a palette with a transparent entry",
            { 3, 1, PNG_COLOR_TYPE_PALETTE, 8, false, { { 10, 20, 30 }, { 200, 100, 50 } }, { 0 }, { 1, 0, 1 } },
            { { 200, 100, 50, 255 }, { 10, 20, 30, 0 }, { 200, 100, 50, 255 } } },
        { "2-bit grey spreads over 0-255", { 4, 1, PNG_COLOR_TYPE_GRAY, 2, false, {}, {}, { 0b00011011 } },
            { { 0, 0, 0, 255 }, { 85, 85, 85, 255 }, { 170, 170, 170, 255 }, { 255, 255, 255, 255 } } },
        { "grey with alpha", { 2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {}, {}, { 40, 0, 250, 128 } },
            { { 40, 40, 40, 0 }, { 250, 250, 250, 128 } } },
        { "RGBA is read unchanged", { 1, 2, PNG_COLOR_TYPE_RGBA, 8, false, {}, {}, { 1, 2, 3, 4, 5, 6, 7, 8 } },
            { { 1, 2, 3, 4 }, { 5, 6, 7, 8 } } },
        { "interlaced", InterlacedRgba(), InterlacedRgbaPixels() },
    };
    TempFolder folder;
    for (auto const& c : cases) {
        std::string const path = folder.File("picture.png");
        ASSERT_TRUE(WritePngFixture(path, c.fixture)) << c.name;
        ClsSurface surface;
        // Any output on standard error during a successful load fails the case.
        std::string const written = StderrDuring([&] { EXPECT_TRUE(ClsDisplayPng().OpenFile(path.c_str(), surface)); });
        EXPECT_EQ(written, "") << c.name << ": libpng had something to say";
        EXPECT_EQ(SurfaceRect(surface), ClsRect(0, 0, int(c.fixture.width), int(c.fixture.height))) << c.name;
        EXPECT_EQ(SurfacePixels(surface), c.pixels) << c.name;
    }
}

TEST(DisplayPngTest, WhatIsNoPictureOrTooLargeFails)
{
    TempFolder folder;
    std::ofstream(folder.File("text.png")) << "not a picture";
    ASSERT_TRUE(WritePngHeader(folder.File("huge.png"), 60000, 60000));
    // One column wider than the 16384 that TheWidestPictureAllowedLoads shows to load.
    PngFixture wide { 16385, 1, PNG_COLOR_TYPE_GRAY, 8, false, {}, {}, std::vector<unsigned char>(16385, 9) };
    ASSERT_TRUE(WritePngFixture(folder.File("wide.png"), wide));
    // Varied bytes fill the rows, then the file is cut to half its size, so the failure comes
    // while reading the picture data.
    PngFixture cut { 64, 64, PNG_COLOR_TYPE_RGB, 8, false, {}, {}, std::vector<unsigned char>(64 * 64 * 3) };
    for (size_t i = 0; i < cut.rows.size(); i++)
        cut.rows[i] = (unsigned char)(i * 7919 % 251);
    ASSERT_TRUE(WritePngFixture(folder.File("cut.png"), cut));
    std::filesystem::resize_file(folder.File("cut.png"), std::filesystem::file_size(folder.File("cut.png")) / 2);

    struct {
        char const* name;
        bool allocates; // whether the failure comes only after the picture's buffer was made
    } const cases[] = {
        { "missing.png", false },
        { "text.png", false },
        { "huge.png", false },
        { "wide.png", false },
        { "cut.png", true },
    };
    for (auto const& c : cases) {
        ClsSurface surface;
        // A 3 x 3 surface allocated beforehand, unchanged by any failure that comes before the
        // picture's buffer.
        ASSERT_TRUE(surface.Alloc(3, 3, 1, 0));
        StderrDuring([&] { EXPECT_FALSE(ClsDisplayPng().OpenFile(folder.File(c.name).c_str(), surface)) << c.name; });
        if (!c.allocates) {
            EXPECT_EQ(SurfaceRect(surface), ClsRect(0, 0, 3, 3)) << c.name << ": refused before allocating";
        }
    }
}

TEST(DisplayPngTest, AChunkAnnouncingGigabytesIsNotAllocated)
{
    TempFolder folder;
    std::string const path = folder.File("long-chunk.png");
    // A valid 3 x 2 file gets an sCAL chunk header announcing a very long chunk. libpng is
    // expected to report it cannot allocate for it.
    ASSERT_TRUE(
        WritePngFixture(path, { 3, 2, PNG_COLOR_TYPE_RGB, 8, false, {}, {}, std::vector<unsigned char>(18, 5) }));
    ASSERT_TRUE(InsertPngChunkHeader(path, 0x494D450E, "sCAL"));
    ClsSurface surface;
    std::string const written = StderrDuring([&] { EXPECT_FALSE(ClsDisplayPng().OpenFile(path.c_str(), surface)); });
    EXPECT_NE(written.find("sCAL: out of memory"), std::string::npos) << written;
}

// A 1-bit picture of 16384 × 16384 pixels compresses to some 32 KB: refused from its header, before the gigabyte
// it would take as RGBA.
TEST(DisplayPngTest, ASizeBombIsRefusedBeforeAnythingIsAllocated)
{
    TempFolder folder;
    std::string const path = folder.File("bomb.png");
    // 1 bit a pixel makes 16384 / 8 = 2048 bytes a row, all zero, so it compresses below 64 KiB.
    // As RGBA it would take 16384 x 16384 x 4 = 1073741824 bytes.
    PngFixture bomb { 16384, 16384, PNG_COLOR_TYPE_GRAY, 1, false, {}, {}, std::vector<unsigned char>(16384 * 2048) };
    ASSERT_TRUE(WritePngFixture(path, bomb));
    EXPECT_LT(std::filesystem::file_size(path), 64u << 10);
    ClsSurface surface;
    std::optional<size_t> peak = AllocationPeakDuring(
        [&] { StderrDuring([&] { EXPECT_FALSE(ClsDisplayPng().OpenFile(path.c_str(), surface)); }); });
    // Without a measured peak, only the failure is checked. With one, no more than 1 MiB may be
    // held at once.
    if (peak) {
        EXPECT_LT(*peak, 1u << 20) << "bytes held at most";
    }
}

TEST(DisplayPngTest, TheWidestPictureAllowedLoads)
{
    TempFolder folder;
    // The widest width allowed, one row of grey 9, which must load as opaque 9, 9, 9.
    PngFixture widest { 16384, 1, PNG_COLOR_TYPE_GRAY, 8, false, {}, {}, std::vector<unsigned char>(16384, 9) };
    ASSERT_TRUE(WritePngFixture(folder.File("widest.png"), widest));
    ClsSurface surface;
    ASSERT_TRUE(ClsDisplayPng().OpenFile(folder.File("widest.png").c_str(), surface));
    EXPECT_EQ(SurfaceRect(surface), ClsRect(0, 0, 16384, 1));
    EXPECT_EQ(SurfacePixels(surface).back(), (Rgba { 9, 9, 9, 255 }));
}

} // namespace
