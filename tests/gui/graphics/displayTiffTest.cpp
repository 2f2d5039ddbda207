/*
 * Tests ClsDisplayTiff loading TIFF files as 8-bit RGBA with the top row first, with 16-bit
 * samples reduced to their high byte and alpha taken from the file. Files that are no picture,
 * have no size, or exceed the width or pixel limits are expected to fail before touching the
 * preallocated surface, and size bombs to stay below 4 MiB at peak. A picture the reader cannot
 * draw still loads, zero-filled, with a traced warning.
 */
#include "gui/graphics/displayTiff.h"
#include "tests/support/core/allocationPeak.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/tempFolder.h"
#include "tests/support/gui/pictureFixtures.h"

#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

TEST(DisplayTiffTest, SixteenBitSamplesLoadAsEightBitRgbaTopRowFirst)
{
    TempFolder folder;
    // Two rows of one pixel: white over a dark blue; 16-bit samples.
    uint16_t const samples[] = { 0xFFFF, 0xFFFF, 0xFFFF, 0x0000, 0x0101, 0x8080 };
    // One pixel wide and two high, with three samples of 16 bits each. 0x0101 becomes 1 and 0x8080
    // becomes 128, keeping the high byte.
    ASSERT_TRUE(WriteTiffFixture(folder.File("deep.tif"), 1, 2, 3, 16, samples));
    ClsSurface surface;
    ASSERT_TRUE(ClsDisplayTiff().OpenFile(folder.File("deep.tif").c_str(), surface));
    EXPECT_EQ(SurfaceRect(surface), ClsRect(0, 0, 1, 2));
    EXPECT_EQ(SurfacePixels(surface), (std::vector<Rgba> { { 255, 255, 255, 255 }, { 0, 1, 128, 255 } }));
}

TEST(DisplayTiffTest, AlphaComesFromTheFile)
{
    TempFolder folder;
    unsigned char const samples[] = { 10, 20, 30, 255, 40, 50, 60, 0 };
    // Two pixels of four 8-bit samples each, the fourth being alpha.
    ASSERT_TRUE(WriteTiffFixture(folder.File("alpha.tif"), 2, 1, 4, 8, samples));
    ClsSurface surface;
    ASSERT_TRUE(ClsDisplayTiff().OpenFile(folder.File("alpha.tif").c_str(), surface));
    std::vector<Rgba> const pixels = SurfacePixels(surface);
    ASSERT_EQ(pixels.size(), 2u);
    EXPECT_EQ(pixels[0], (Rgba { 10, 20, 30, 255 }));
    EXPECT_EQ(pixels[1].a, 0);
}

TEST(DisplayTiffTest, FilesWithoutAPictureOfAllowedSizeFail)
{
    TempFolder folder;
    std::ofstream(folder.File("text.tif")) << "not a picture";
    ASSERT_TRUE(WriteTiffWithoutSize(folder.File("sizeless.tif")));
    ASSERT_TRUE(WriteTiffHeader(folder.File("huge.tif"), 60000, 60000));
    ASSERT_TRUE(WriteTiffHeader(folder.File("wide.tif"), 16385, 1));
    // Every case keeps the 3 x 3 surface, so each failure comes before the picture's buffer is
    // made.
    for (char const* name : { "missing.tif", "text.tif", "sizeless.tif", "huge.tif", "wide.tif" }) {
        ClsSurface surface;
        ASSERT_TRUE(surface.Alloc(3, 3, 1, 0));
        StderrDuring([&] { EXPECT_FALSE(ClsDisplayTiff().OpenFile(folder.File(name).c_str(), surface)) << name; });
        EXPECT_EQ(SurfaceRect(surface), ClsRect(0, 0, 3, 3)) << name << ": refused before allocating";
    }
}

// Headers announcing more than 100 million pixels, each side within the limit, are refused before the picture
// (a gigabyte for the first) or libtiff's strip of it is allocated.
TEST(DisplayTiffTest, SizeBombsAreRefusedBeforeAnythingIsAllocated)
{
    TempFolder folder;
    struct {
        uint32_t width;
        uint32_t height;
    } const cases[] = { { 16384, 16384 }, { 12000, 8400 } };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::string const path = folder.File("bomb.tif");
        ASSERT_TRUE(WriteTiffHeader(path, c.width, c.height));
        ClsSurface surface;
        std::optional<size_t> peak = AllocationPeakDuring(
            [&] { StderrDuring([&] { EXPECT_FALSE(ClsDisplayTiff().OpenFile(path.c_str(), surface)); }); });
        // Without a measured peak, only the failure is checked. With one, no more than 4 MiB may
        // be held at once.
        if (peak) {
            EXPECT_LT(*peak, 4u << 20) << "bytes held at most";
        }
    }
}

TEST(DisplayTiffTest, APictureTheReaderCannotDrawStillLoadsAndIsTraced)
{
    TempFolder folder;
    // An RGB picture written with one channel, which the reader cannot draw.
    ASSERT_TRUE(WriteTiffRgbOfOneChannel(folder.File("damaged.tif"), 4, 4));
    ClsSurface surface;
    std::string const traced
        = StderrDuring([&] { EXPECT_TRUE(ClsDisplayTiff().OpenFile(folder.File("damaged.tif").c_str(), surface)); });
    EXPECT_NE(traced.find("Warning: TIFF picture read incompletely: "), std::string::npos) << traced;
    EXPECT_EQ(SurfaceRect(surface), ClsRect(0, 0, 4, 4));
    EXPECT_EQ(SurfacePixels(surface), std::vector<Rgba>(16)) << "zero where nothing was read";
}

} // namespace
