/*
 * Lays out one row per entry of s_iconGlyphs on a white scale-1 surface and compares the whole
 * picture with a single golden PNG. Each row draws the glyph at size 40 from its own icon font,
 * then a size-14 label beside it giving the code point in hex and the meaning the screens ask of
 * it. Every font must load and must cover its code point. A missing glyph is reported but still
 * drawn, so the golden comparison runs as well.
 */
#include "gui/graphics/font.h"
#include "tests/support/gui/goldens.h"
#include "tests/support/gui/testSurface.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

// Every glyph the screens ask of the two icon fonts, drawn beside its code point: the golden is the one place
// where a wrong shape for a meaning (a "forward" drawn where "replay 10" is asked) can be seen.
namespace {

// One row of the picture: the font file name under PSALM_RESOURCE_DIR, the code point drawn from
// it, and the text printed after "U+XXXX" in its label.
struct IconGlyph {
    char const* font;
    unsigned long codePoint;
    char const* meaning;
};

// The row order here is the row order in the golden, and the surface height grows by kRowHeight
// per entry, so adding, removing or reordering entries changes the golden.
constexpr IconGlyph s_iconGlyphs[] = {
    { "faticons_normal.ttf", 0xE002, "play (button arrow)" },
    { "faticons_normal.ttf", 0xE00B, "right arrow (button, row icon 1)" },
    { "faticons_normal.ttf", 0xE013, "drag handle (row icon 3)" },
    { "faticons_normal.ttf", 0xE016, "left arrow (back button)" },
    { "faticons_normal.ttf", 0xE01A, "up arrow (button)" },
    { "faticons_normal.ttf", 0xE01B, "check mark (row icon 2)" },
    { "material_icons.ttf", 0xE034, "pause" },
    { "material_icons.ttf", 0xE037, "play" },
    { "material_icons.ttf", 0xE047, "stop" },
    { "material_icons.ttf", 0xE056, "forward 10 seconds" },
    { "material_icons.ttf", 0xE059, "replay 10 seconds" },
    { "material_icons.ttf", 0xE1C4, "play (playing list header)" },
    { "material_icons.ttf", 0xE88E, "information" },
    { "material_icons.ttf", 0xEF71, "stop (playing list header)" },
};

constexpr int kIconSize = 40;
// A 40-pixel icon drawn 4 pixels below the row top leaves 8 pixels of space before the next row.
constexpr int kRowHeight = 52;
constexpr int kLabelSize = 14;

} // namespace

TEST(IconFontsTest, EveryIconTheScreensUseMatchesItsGolden)
{
    ClsFont labels;
    ASSERT_TRUE(labels.Init((std::string(PSALM_RESOURCE_DIR) + "inter-regular.ttf").c_str(), kLabelSize));
    int const count = int(sizeof(s_iconGlyphs) / sizeof(s_iconGlyphs[0]));
    // 420 pixels wide at scale 1, and 14 entries × 52 = 728 rows high.
    TestSurface drawn(420, count * kRowHeight, 1, Rgba { 255, 255, 255, 255 });
    colourRGB const black { 0, 0, 0 };
    int y = 0;
    for (IconGlyph const& icon : s_iconGlyphs) {
        ClsFont font;
        ASSERT_TRUE(font.Init((std::string(PSALM_RESOURCE_DIR) + icon.font).c_str(), kIconSize)) << icon.font;
        // EXPECT rather than ASSERT, so an uncovered code point still reaches the golden
        // comparison and shows up there as well.
        EXPECT_TRUE(font.Covers(icon.codePoint)) << std::hex << icon.codePoint;
        float width = 0;
        float height = 0;
        font.Draw(drawn.Surface(), icon.codePoint, 6, float(y + 4), black, 255, false, width, height);
        char label[128];
        // %04lX prints at least four upper-case hex digits, so 0xE002 becomes "U+E002".
        std::snprintf(label, sizeof(label), "U+%04lX %s", icon.codePoint, icon.meaning);
        width = height = 0;
        labels.Draw(drawn.Surface(), ClsString(label), 60, float(y + 16), black, 255, false, 0, width, height);
        y += kRowHeight;
    }
    EXPECT_TRUE(MatchesGolden(drawn, "tests/gui/golden/iconFonts.png"));
}
