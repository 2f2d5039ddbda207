#include "gui/graphics/fontFallback.h"
#include "gui/graphics/font.h"
#include "tests/support/gui/goldens.h"
#include "tests/support/gui/testSurface.h"

#include <gtest/gtest.h>
#include <string>

// Characters the interface font lacks (Hangul, emoji) come from the installed fonts that have them: they are
// measured as they are drawn, so lines wrap where they show. The machine has the fonts the dependency script
// installs (Noto CJK, Symbola).
namespace {

std::string const g_fallbackFace = std::string(PSALM_RESOURCE_DIR) + "inter-regular.ttf";

char const* const s_mixedTexts[] = { "Été 한국어 🎵", "Third page: é 한국어 🙏" };

constexpr int kWrapWidth = 300;

// No font has a glyph in the last private-use plane: whatever draws it is the interface font's own box.
constexpr unsigned long kNowhere = 0x10FFFD;

auto DrawnAlone(ClsFont& font, unsigned long codePoint)
{
    TestSurface drawn(40, 40, 1, Rgba { 255, 255, 255, 255 });
    float width = 0;
    float height = 0;
    font.Draw(drawn.Surface(), codePoint, 4, 4, colourRGB { 0, 0, 0 }, 255, false, width, height);
    return drawn.ClipChecksum();
}

// The text, repeated, wrapped at 300 pixels in the face at 30, which measures the lines' height alike.
ClsList<ClsFont::lineInfo> WrappedLines(ClsFont& font, char const* piece, int repeats, ClsString& text)
{
    EXPECT_TRUE(font.Init(g_fallbackFace.c_str(), 30));
    for (int i = 0; i < repeats; i++)
        text += piece;
    ClsList<ClsFont::lineInfo> lines;
    font.SplitIntoLines(text, kWrapWidth, lines);
    EXPECT_FLOAT_EQ(font.HeightWrapped(text, float(kWrapWidth)), float(lines.GetCount()) * font.Height());
    return lines;
}

} // namespace

TEST(FontFallbackTest, CharactersTheFontLacksAreMeasuredAndDrawnFromAnInstalledFont)
{
    ClsFont font;
    ASSERT_TRUE(font.Init(g_fallbackFace.c_str(), 24));
    auto const box = DrawnAlone(font, kNowhere);
    for (char const* text : s_mixedTexts) {
        ClsString const mixed(text);
        unsigned long pos = 0;
        while (unsigned long const c = mixed.NextCodePoint(pos)) {
            if (c == ' ' || font.Covers(c))
                continue;
            ClsFallbackFont found;
            EXPECT_TRUE(FindFallbackFont(c, false, found)) << std::hex << c;
            EXPECT_GT(font.Width(c), 0.0f) << std::hex << c;
            EXPECT_NE(DrawnAlone(font, c), box) << std::hex << c << " drawn as the missing-glyph box";
        }
        // Measuring equals drawing: the advances the draw adds up are the width the text measures.
        TestSurface drawn(400, 40, 1, Rgba { 255, 255, 255, 255 });
        float width = 0;
        float height = 0;
        font.Draw(drawn.Surface(), mixed, 0, 0, colourRGB { 0, 0, 0 }, 255, false, 0, width, height);
        EXPECT_FLOAT_EQ(width, font.Width(mixed)) << text;
    }
    ClsFallbackFont none;
    EXPECT_FALSE(FindFallbackFont(kNowhere, false, none));
}

TEST(FontFallbackTest, LinesOfHangulWrapAtTheWidthTheyAreDrawn)
{
    ClsFont font;
    ClsString text;
    ClsList<ClsFont::lineInfo> const lines = WrappedLines(font, "한국어 찬송가 ", 12, text);
    ASSERT_GT(lines.GetCount(), 3u);
    int const width = kWrapWidth;
    float const word = font.Width(ClsString("한국어"));
    for (ClsFont::lineInfo const& line : lines) {
        EXPECT_FLOAT_EQ(line.width, font.Width(line.text)) << (char const*)line.text;
        EXPECT_LE(line.width, float(width)) << (char const*)line.text;
        // A line ends only where the next word would not fit: no line is left shorter than it need be.
        EXPECT_GT(line.width + word, float(width) - font.Width((unsigned long)' ') * 2) << (char const*)line.text;
    }
}

TEST(FontFallbackTest, JapaneseLinesBreakBetweenCharactersButNotAroundTheirPunctuation)
{
    ClsFont font;
    ClsString text;
    ClsList<ClsFont::lineInfo> const lines
        = WrappedLines(font, "いつくしみ深き友なるイエスは、罪、咎、憂いを「取り去りたもう」。", 4, text);
    ASSERT_GT(lines.GetCount(), 6u);
    int const width = kWrapWidth;
    ClsString joined;
    for (ClsFont::lineInfo const& line : lines) {
        std::string const shown(line.text);
        EXPECT_LE(line.width, float(width)) << shown;
        EXPECT_GT(line.width, float(width) / 2) << shown << ": broken far from the edge";
        for (char const* closing : { "、", "。", "」" })
            EXPECT_NE(shown.rfind(closing, 0), 0u) << shown << " begins with " << closing;
        EXPECT_FALSE(shown.ends_with("「")) << shown;
        joined += line.text;
    }
    EXPECT_STREQ(joined, text) << "no character lost or added";
}

TEST(FontFallbackTest, AHangulLineMatchesItsGolden)
{
    ClsFont font;
    ASSERT_TRUE(font.Init(g_fallbackFace.c_str(), 28));
    TestSurface drawn(360, 90, 1, Rgba { 30, 60, 120, 255 });
    float y = 4;
    for (char const* text : s_mixedTexts) {
        float width = 0;
        float height = 0;
        font.Draw(drawn.Surface(), ClsString(text), 8, y, colourRGB { 255, 255, 255 }, 255, true, 0, width, height);
        y += font.Height();
    }
    EXPECT_TRUE(MatchesGolden(drawn, "tests/gui/golden/hangulLines.png"));
}
