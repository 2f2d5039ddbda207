/*
 * Checks ClsFont's glyph widths against advances read straight from FreeType, at two sizes and in
 * two bundled faces. Files that are not fonts must fail, print a fixed trace to stderr, and leave
 * an empty font that measures 0. The last test checks how VariableFontWeight picks a weight inside
 * an axis range.
 */
#include "gui/font.h"
#include "tests/support/assertions.h"
#include "tests/support/tempFolder.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

// Paths are built from the PSALM_RESOURCE_DIR define given to the build.
std::string const g_regular = std::string(PSALM_RESOURCE_DIR) + "inter-regular.ttf";
std::string const g_bold = std::string(PSALM_RESOURCE_DIR) + "inter-bold.ttf";

// The advance FreeType's unscaled outline gives, brought to size pixels per em.
double DesignAdvance(std::string const& path, unsigned long codePoint, int size)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // Stays -1 if any FreeType step fails, so the caller's ASSERT_GT stops on it. Otherwise the
    // font-unit advance is scaled by size over units per em; half an em at size 50 gives 25.
    double advance = -1;
    if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, path.c_str(), 0, &face) == 0
        && FT_Load_Char(face, codePoint, FT_LOAD_NO_SCALE) == 0)
        advance = double(face->glyph->metrics.horiAdvance) * size / face->units_per_EM;
    // Releases whatever was created, even when a later step failed.
    if (face)
        FT_Done_Face(face);
    if (library)
        FT_Done_FreeType(library);
    return advance;
}

TEST(FontTest, WidthsAreAdvancesAtSizePixelsPerEm)
{
    ClsFont font;
    ASSERT_TRUE(font.Init(g_regular.c_str(), 50));
    unsigned long const codePoints[] = { 'W', 'i', 'a', ' ', 0xE9 /* é */, 0x2014 /* em dash */ };
    for (unsigned long codePoint : codePoints) {
        double const expected = DesignAdvance(g_regular, codePoint, 50);
        ASSERT_GT(expected, 0) << codePoint;
        float const width = font.Width(codePoint);
        // Hinting may round the advance to whole pixels.
        EXPECT_NEAR(width, expected, 1.0) << codePoint;
        // Measuring the same glyph again must give exactly the same value.
        EXPECT_EQ(font.Width(codePoint), width) << "measured again: " << codePoint;
    }
    EXPECT_GT(font.Width('W'), font.Width('i'));
}

TEST(FontTest, OpeningAgainMeasuresAtTheNewSize)
{
    ClsFont font;
    ASSERT_TRUE(font.Init(g_regular.c_str(), 50));
    float const at50 = font.Width('W');
    ASSERT_TRUE(font.Init(g_regular.c_str(), 100));
    // Opening again at 100 must roughly double the size-50 width, within a pixel.
    EXPECT_NEAR(font.Width('W'), 2 * at50, 1.0);
}

TEST(FontTest, TheBuildShipsTheRegularAndBoldInterfaceFaces)
{
    ClsFont regular;
    ClsFont bold;
    ASSERT_TRUE(regular.Init(g_regular.c_str(), 50));
    ASSERT_TRUE(bold.Init(g_bold.c_str(), 50));
    EXPECT_GT(bold.Width('W'), regular.Width('W'));
}

TEST(FontTest, FilesThatAreNotFontsLeaveAnEmptyFontAndSayWhy)
{
    TempFolder folder;
    std::ofstream(folder.File("notes.ttf")) << "not a font at all";
    struct {
        std::string path;
        char const* trace;
    } const cases[] = {
        { folder.File("missing.ttf"), "Error: Could not create font face: 0x01\n" },
        { folder.File("notes.ttf"), "Error: Could not create font face: 0x02\n" },
    };
    for (auto const& c : cases) {
        ClsFont font;
        ASSERT_TRUE(font.Init(g_regular.c_str(), 50));
        // The stderr captured during the failing Init must match the trace exactly. The codes
        // differ between a missing file and one that is not a font.
        EXPECT_EQ(StderrDuring([&] { EXPECT_FALSE(font.Init(c.path.c_str(), 50)) << c.path; }), c.trace) << c.path;
        EXPECT_EQ(font.Width('W'), 0) << "the previous face is gone: " << c.path;
    }
}

TEST(FontTest, AnEmptyFontMeasuresNothing)
{
    ClsFont font;
    EXPECT_EQ(font.Width('W'), 0);
    ASSERT_TRUE(font.Init(g_regular.c_str(), 50));
    // Free reports true even when there is no face left to free.
    EXPECT_TRUE(font.Free());
    EXPECT_EQ(font.Width('W'), 0);
    EXPECT_TRUE(font.Free());
}

TEST(FontTest, VariableFontsOpenAtWeight600WithinTheirAxis)
{
    struct {
        long minimum, maximum, weight;
    } const cases[] = {
        { 100, 900, 600 },
        { 700, 900, 700 },
        { 100, 400, 400 },
        { 600, 600, 600 },
    };
    // Axis values are shifted left 16 bits, as FreeType's 16.16 fixed values. 600 is kept if the
    // axis allows it; otherwise it is held to the nearer end, so 700–900 gives 700 and 100–400
    // gives 400.
    for (auto const& c : cases)
        EXPECT_EQ(VariableFontWeight(c.minimum << 16, c.maximum << 16), c.weight << 16)
            << c.minimum << "-" << c.maximum;
}

} // namespace
