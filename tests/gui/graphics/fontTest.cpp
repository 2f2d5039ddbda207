/*
 * Tests ClsFont against FreeType's own reading of the same font files: single-character widths
 * against unscaled advances, reopening and resizing, failed opens, variable-font weights,
 * measuring and wrapping multi-line text, and drawing checked pixel for pixel against
 * FreeType-rendered glyphs put down with the glyphBitmap blits. ClsFontTestAccess reaches into a
 * ClsFont's face to read its variation coordinates. FreeTypeFace opens files with a FreeType
 * library of its own, so the expected values never pass through ClsFont. Drawing tests fill a
 * surface with random pixels and copy it into an expected surface before either is drawn on, so
 * any stray or missing write shows as a difference.
 */
#include "gui/graphics/font.h"
#include "gui/graphics/surface.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/tempFolder.h"
#include "tests/support/gui/goldens.h"
#include "tests/support/gui/testSurface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H

#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

// The design coordinates the font's face was set to.
struct ClsFontTestAccess {
    static std::vector<long> DesignCoordinates(ClsFont& font)
    {
        FT_MM_Var* variations = nullptr;
        // A static face has no multiple-master data, so FT_Get_MM_Var fails and the result is
        // empty; the static-face check below relies on this.
        if (!font.m_face || FT_Get_MM_Var(font.m_face, &variations) != 0)
            return {};
        // One 16.16 fixed-point value per axis; they are widened to long so tests can compare them
        // with plain shifted integers.
        std::vector<FT_Fixed> coordinates(variations->num_axis);
        FT_Get_Var_Design_Coordinates(font.m_face, variations->num_axis, coordinates.data());
        // The variation record was allocated through the font's library, so it is freed through
        // that same library.
        FT_Done_MM_Var(font.m_library, variations);
        return std::vector<long>(coordinates.begin(), coordinates.end());
    }
};

namespace {

// The resource directory is joined with no separator, so the macro must already end in one.
std::string const g_regularFace = std::string(PSALM_RESOURCE_DIR) + "inter-regular.ttf";
std::string const g_boldFace = std::string(PSALM_RESOURCE_DIR) + "inter-bold.ttf";

// The font file as FreeType itself reads it: the tests' own reading, independent of ClsFont.
class FreeTypeFace {
public:
    explicit FreeTypeFace(std::string const& path)
    {
        // If the library cannot start, no face is opened and both handles stay null; callers test
        // Face() before any use.
        if (FT_Init_FreeType(&m_library) != 0)
            m_library = nullptr;
        else if (FT_New_Face(m_library, path.c_str(), 0, &m_face) != 0)
            m_face = nullptr;
    }
    ~FreeTypeFace()
    {
        // The face is released before the library that owns it.
        if (m_face)
            FT_Done_Face(m_face);
        if (m_library)
            FT_Done_FreeType(m_library);
    }
    // Copying is deleted so that two objects never release the same handles.
    FreeTypeFace(FreeTypeFace const&) = delete;
    FreeTypeFace& operator=(FreeTypeFace const&) = delete;

    FT_Library Library() const { return m_library; }
    // Null when the file did not open.
    FT_Face Face() const { return m_face; }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

// The advance FreeType's unscaled outline gives, brought to size pixels per em.
double DesignAdvance(std::string const& path, unsigned long codePoint, int size)
{
    // FT_LOAD_NO_SCALE leaves the metrics in font units, so the result does not depend on any
    // hinting or size set on the face. For example, an advance of 1200 units in a 2400-unit em at
    // size 50 gives 25 pixels. A failure returns -1, which the caller's ASSERT_GT catches.
    FreeTypeFace const font(path);
    if (!font.Face() || FT_Load_Char(font.Face(), codePoint, FT_LOAD_NO_SCALE) != 0)
        return -1;
    return double(font.Face()->glyph->metrics.horiAdvance) * size / font.Face()->units_per_EM;
}

// The characters tested are ASCII letters, a space, a Latin-1 accented letter and one code point
// beyond Latin-1. Each width must be within a pixel of the design advance, and measuring the same
// character again must give exactly the same value.
TEST(FontTest, WidthsAreAdvancesAtSizePixelsPerEm)
{
    ClsFont font;
    ASSERT_TRUE(font.Init(g_regularFace.c_str(), 50));
    unsigned long const codePoints[] = { 'W', 'i', 'a', ' ', 0xE9 /* é */, 0x2014 /* em dash */ };
    for (unsigned long codePoint : codePoints) {
        double const expected = DesignAdvance(g_regularFace, codePoint, 50);
        ASSERT_GT(expected, 0) << codePoint;
        float const width = font.Width(codePoint);
        // Hinting may round the advance to whole pixels.
        EXPECT_NEAR(width, expected, 1.0) << codePoint;
        EXPECT_EQ(font.Width(codePoint), width) << "measured again: " << codePoint;
    }
    EXPECT_GT(font.Width('W'), font.Width('i'));
}

// Calling Init again on an open font replaces its face and size, so doubling the size roughly
// doubles the width.
TEST(FontTest, OpeningAgainMeasuresAtTheNewSize)
{
    ClsFont font;
    ASSERT_TRUE(font.Init(g_regularFace.c_str(), 50));
    float const at50 = font.Width('W');
    ASSERT_TRUE(font.Init(g_regularFace.c_str(), 100));
    EXPECT_NEAR(font.Width('W'), 2 * at50, 1.0);
}

TEST(FontTest, TheBuildShipsTheRegularAndBoldInterfaceFaces)
{
    ClsFont regular;
    ClsFont bold;
    ASSERT_TRUE(regular.Init(g_regularFace.c_str(), 50));
    ASSERT_TRUE(bold.Init(g_boldFace.c_str(), 50));
    EXPECT_GT(bold.Width('W'), regular.Width('W'));
}

// The two cases are a path that does not exist and a file that exists but is not a font. For each,
// Init must return false, print one trace line with the FreeType error code, and leave the font
// empty.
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
        // A good face is opened first, so the width check below shows that a failed Init drops the
        // old face rather than keeping it.
        ASSERT_TRUE(font.Init(g_regularFace.c_str(), 50));
        EXPECT_EQ(StderrDuring([&] { EXPECT_FALSE(font.Init(c.path.c_str(), 50)) << c.path; }), c.trace) << c.path;
        EXPECT_EQ(font.Width('W'), 0) << "the previous face is gone: " << c.path;
    }
}

// Width on a font that was never opened is 0. Free returns true both on an open font and on one
// that is already freed.
TEST(FontTest, AnEmptyFontMeasuresNothing)
{
    ClsFont font;
    EXPECT_EQ(font.Width('W'), 0);
    ASSERT_TRUE(font.Init(g_regularFace.c_str(), 50));
    EXPECT_TRUE(font.Free());
    EXPECT_EQ(font.Width('W'), 0);
    EXPECT_TRUE(font.Free());
}

// VariableFontWeight takes the weight axis's range and returns 600 clamped into it, all values in
// 16.16 fixed point. For example, 700–900 gives 700, 100–400 gives 400, and a single-value 600
// axis gives 600.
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
    // Shifting left by 16 turns whole units into 16.16 fixed point, for example 600 << 16 =
    // 39321600.
    for (auto const& c : cases)
        EXPECT_EQ(VariableFontWeight(c.minimum << 16, c.maximum << 16), c.weight << 16)
            << c.minimum << "-" << c.maximum;
}

} // namespace

namespace {

TEST(FontTest, VariableFontsOpenAtWeight600AndKeepTheirOtherAxes)
{
    ClsFont font;
    ASSERT_TRUE(font.Init(PSALM_VARIABLE_FONT, 40));
    // One coordinate per axis of the fixture: the first axis keeps 100 and the other is set to
    // 600. SetSize must leave both coordinates untouched.
    EXPECT_EQ(ClsFontTestAccess::DesignCoordinates(font), (std::vector<long> { 100L << 16, 600L << 16 }));
    EXPECT_TRUE(font.SetSize(80));
    EXPECT_EQ(ClsFontTestAccess::DesignCoordinates(font), (std::vector<long> { 100L << 16, 600L << 16 }));
    // The fixture's square grows from 500 units at weight 400 by 200 at 900: 580 units at 600.
    EXPECT_NEAR(font.Height('A'), 80 * 0.58, 1.0);
    ClsFont interface;
    ASSERT_TRUE(interface.Init(g_regularFace.c_str(), 40));
    EXPECT_TRUE(ClsFontTestAccess::DesignCoordinates(interface).empty()) << "a static face has no axes";
}

class FontMeasureTest : public testing::Test {
protected:
    // Every test in this fixture starts with the regular face open at size 40.
    void SetUp() override { ASSERT_TRUE(m_font.Init(g_regularFace.c_str(), 40)); }
    // W measures a whole string, as opposed to Width on a single code point.
    float W(char const* text) { return m_font.Width(ClsString(text)); }

    ClsFont m_font;
};

TEST_F(FontMeasureTest, TextsMeasureTheirWidestLineAndTallestCharacter)
{
    // At size 40 the line height is 48. The wrapping test below uses this value as the height of
    // one line.
    EXPECT_EQ(m_font.Height(), 48.0f);
    ASSERT_GT(W("cde"), W("ab"));
    struct {
        char const* text;
        float width;
    } const cases[] = {
        { "ab\ncde", m_font.Width('c') + m_font.Width('d') + m_font.Width('e') },
        { "ab\r\n\ncde", m_font.Width('c') + m_font.Width('d') + m_font.Width('e') },
        { "\n\r\n", 0 },
        { "", 0 },
    };
    for (auto const& c : cases)
        EXPECT_FLOAT_EQ(W(c.text), c.width) << c.text;
    EXPECT_EQ(m_font.Height(ClsString("")), 0);
    // A text's height is that of its tallest character: "xlx" is as tall as 'l' alone.
    EXPECT_EQ(m_font.Height(ClsString("xlx")), m_font.Height('l'));
    EXPECT_GT(m_font.Height('l'), m_font.Height('x'));

    // A font with no face returns 0 from every measure, wrapped height included.
    ClsFont empty;
    EXPECT_EQ(empty.Height(), 0);
    EXPECT_EQ(empty.Width(ClsString("ab")), 0);
    EXPECT_EQ(empty.HeightWrapped(ClsString("ab"), 100), 0);
}

TEST_F(FontMeasureTest, WrappingBreaksBetweenWordsAndAtLineBreaks)
{
    struct Line {
        std::string text;
        bool lineBreak;
        bool operator==(Line const&) const = default;
    };
    struct {
        char const* name;
        char const* text;
        float width;
        std::vector<Line> lines;
        int heightInLines;
    } const cases[] = {
        { "the space fits", "one two three", W("one two "), { { "one two ", false }, { "three", false } }, 2 },
        { "the space does not fit", "one two three", W("one two") + W(" ") / 2,
            { { "one two", false }, { "three", false } }, 2 },
        { "a word wider than the width", "unbreakable", 10, { { "unbreakable", false } }, 1 },
        { "a long word then a short one", "unbreakable a", W("unbreak"), { { "unbreakable", false }, { "a", false } },
            2 },
        { "an empty text", "", 100, {}, 1 },
        { "every break character counts", "a\r\nb", 1000, { { "a", true }, { "", true }, { "b", false } }, 3 },
        { "a trailing break", "a\n", 1000, { { "a", true } }, 2 },
        { "blanks after a break", "a\n  ", 1000, { { "a", true }, { "  ", false } }, 2 },
    };
    for (auto const& c : cases) {
        ClsList<ClsFont::lineInfo> lines;
        // The stale entry must not survive the call, which shows that SplitIntoLines empties the
        // list before filling it.
        lines.AddTail(ClsFont::lineInfo { "left over", 1, true });
        // The limit is passed as an int, and the same truncated value is given to HeightWrapped,
        // so both see the same width.
        m_font.SplitIntoLines(ClsString(c.text), int(c.width), lines);
        std::vector<Line> split;
        for (ClsFont::lineInfo const& line : lines) {
            split.push_back(Line { static_cast<char const*>(line.text), line.lineBreak });
            // Each line's recorded width must match a fresh measurement of its text.
            EXPECT_NEAR(line.width, W(line.text), 0.01) << c.name << ": " << line.text;
        }
        EXPECT_EQ(split, c.lines) << c.name;
        EXPECT_FLOAT_EQ(m_font.HeightWrapped(ClsString(c.text), float(int(c.width))), 48.0f * c.heightInLines)
            << c.name;
    }
}

TEST_F(FontMeasureTest, SetSizeMeasuresAnewAtTheNewSize)
{
    ClsFont empty;
    // SetSize fails on a font with no face.
    EXPECT_FALSE(empty.SetSize(40));
    float const at40 = m_font.Width('W');
    EXPECT_TRUE(m_font.SetSize(40));
    // Setting the current size again leaves widths exactly as they were.
    EXPECT_EQ(m_font.Width('W'), at40);
    EXPECT_TRUE(m_font.SetSize(80));
    EXPECT_EQ(m_font.Height(), 96.0f);
    EXPECT_NEAR(m_font.Width('W'), 2 * at40, 1.0);
    // FreeType takes pixel sizes below 65536.
    std::string const traced = StderrDuring([&] { EXPECT_FALSE(m_font.SetSize(70000)); });
    // rfind with position 0 checks that the trace starts with the prefix; the error code after it
    // is not pinned.
    EXPECT_EQ(traced.rfind("Error: Could not set font char size: 0x", 0), 0u) << traced;
    EXPECT_EQ(m_font.Height(), 96.0f) << "a refused size keeps the old one";
}

// What FreeType itself renders for a character: the glyph the drawing is compared with.
struct RenderedGlyph {
    ClsGlyphBitmap bitmap;
    int left = 0;
    int top = 0;
};

// FT_Set_Char_Size takes 26.6 fixed point, hence size * 64. With both resolutions at 0, FreeType
// uses 72 dpi, so size points equals size pixels per em. If any step fails, the bitmap stays empty
// and the caller's IsEmpty check stops the test.
RenderedGlyph RenderWithFreeType(std::string const& path, unsigned long codePoint, int size)
{
    RenderedGlyph rendered;
    FreeTypeFace const font(path);
    FT_Face const face = font.Face();
    if (face && FT_Set_Char_Size(face, size * 64, 0, 0, 0) == 0 && FT_Load_Char(face, codePoint, FT_LOAD_RENDER) == 0) {
        // CopyGlyphCoverage is the same conversion ClsFont is expected to use, so the expected
        // glyph differs from the drawn one only in how it is placed.
        CopyGlyphCoverage(font.Library(), face->glyph->bitmap, rendered.bitmap);
        rendered.left = face->glyph->bitmap_left;
        rendered.top = face->glyph->bitmap_top;
    }
    return rendered;
}

TEST(FontDrawTest, GlyphsAreFreeTypesCoverageBlendedBelowTheirBaseline)
{
    colourRGB const colour { 240, 220, 40 };
    colourRGB const shadowColour { 20, 0, 90 };
    struct {
        int size;
        int scale;
        bool shadow;
        // Each case pairs a size and scale with the blit the font is expected to choose: sizes 40
        // and 32 use draw_bitmap, while 31, and 20 at double scale, use draw_bitmap_gamma.
        decltype(&draw_bitmap) blit;
    } const cases[] = {
        { 40, 1, false, draw_bitmap },
        { 32, 1, true, draw_bitmap },
        { 31, 1, false, draw_bitmap_gamma },
        { 20, 2, true, draw_bitmap_gamma },
    };
    // A fixed seed makes the random background the same on every run.
    std::mt19937 random(7);
    for (auto const& c : cases) {
        ClsFont font;
        ASSERT_TRUE(font.Init(g_regularFace.c_str(), c.size));
        font.SetShadowColour(shadowColour);
        font.SetShadowAlpha(200);
        TestSurface drawn(40, 40, c.scale);
        drawn.FillRandom(random);
        TestSurface expected(40, 40, c.scale);
        expected.CopyPixelsFrom(drawn);

        float const x = 3.7f;
        float const y = 2.5f;
        RenderedGlyph const glyph = RenderWithFreeType(g_regularFace, 'g', c.size);
        ASSERT_FALSE(glyph.bitmap.IsEmpty());
        // The baseline lies one em below y in logical units. For example, size 20 at scale 2 gives
        // 2.5 + 10 = 12.5; the blits then get positions truncated to int.
        float const baseline = y + float(c.size) / float(c.scale);
        if (c.shadow) {
            ClsGlyphBitmap shadow;
            // The expected shadow assumes a blur of 3. MakeShadowBitmap pads each side by the
            // blur, so the shadow is drawn at the offset of 3 minus that padding of 3.
            ASSERT_TRUE(MakeShadowBitmap(glyph.bitmap, 3, shadow));
            draw_bitmap(shadow, expected.Surface(), int(x + 3 - 3), int(baseline + 3 - 3), glyph.left, glyph.top,
                shadowColour, (unsigned char)((230 * 200) >> 8));
        }
        c.blit(glyph.bitmap, expected.Surface(), int(x), int(baseline), glyph.left, glyph.top, colour, 230);

        float width = 0;
        float height = 0;
        font.Draw(drawn.Surface(), 'g', x, y, colour, 230, c.shadow, width, height);
        EXPECT_TRUE(drawn.SameAs(expected)) << "size " << c.size << " at scale " << c.scale;
        // The returned advance is in logical units, i.e. the device-pixel width divided by the
        // scale.
        EXPECT_NEAR(width, font.Width('g') / float(c.scale), 0.01) << c.size;
        EXPECT_NEAR(height, -glyph.top / 64.0f / float(c.scale), 0.001) << c.size;
    }
}

TEST(FontDrawTest, AStringAdvancesByEachCharacterLessTheTracking)
{
    ClsFont font;
    ASSERT_TRUE(font.Init(g_regularFace.c_str(), 80));
    TestSurface drawn(200, 50, 2);
    ClsString const text("Way");
    float width = 0;
    float height = 0;
    font.Draw(drawn.Surface(), text, 1, 1, colourRGB { 255, 255, 255 }, 255, false, 3, width, height);
    // Tracking of 3 is taken off after each of the three characters. At scale 2 the width is the
    // device width halved, less 9.
    EXPECT_NEAR(width, font.Width(text) / 2 - 3 * 3, 0.01);

    // Each character lands where the one before ended, tracking included.
    TestSurface oneByOne(200, 50, 2);
    float x = 1;
    for (unsigned long c : { 'W', 'a', 'y' }) {
        float advance = 0;
        float ignored = 0;
        font.Draw(oneByOne.Surface(), c, x, 1, colourRGB { 255, 255, 255 }, 255, false, advance, ignored);
        x += advance - 3;
    }
    EXPECT_TRUE(drawn.SameAs(oneByOne));
    EXPECT_TRUE(drawn.UnchangedOutsideClip());
}

// At alpha 0, or on a font with no face, both Draw overloads must leave the surface untouched and
// must not write to width or height; the 7 and 9 put in beforehand must survive.
TEST(FontDrawTest, NothingIsDrawnOrMeasuredAtAlphaZeroOrWithoutAFace)
{
    ClsFont font;
    ASSERT_TRUE(font.Init(g_regularFace.c_str(), 40));
    ClsFont empty;
    TestSurface drawn(60, 60, 1, Rgba { 1, 2, 3, 4 });
    struct {
        ClsFont* font;
        unsigned char alpha;
    } const cases[] = { { &font, 0 }, { &empty, 255 } };
    for (auto const& c : cases) {
        float width = 7;
        float height = 9;
        c.font->Draw(drawn.Surface(), ClsString("Ag"), 5, 5, colourRGB { 255, 0, 0 }, c.alpha, true, 0, width, height);
        c.font->Draw(drawn.Surface(), 'A', 5, 5, colourRGB { 255, 0, 0 }, c.alpha, true, width, height);
        EXPECT_EQ(width, 7);
        EXPECT_EQ(height, 9);
    }
    EXPECT_TRUE(drawn.Unchanged());
}

TEST(FontDrawTest, ShadowsFollowTheGlyphAndTheBlur)
{
    ClsFont font;
    ASSERT_TRUE(font.Init(g_regularFace.c_str(), 40));
    // A space has an advance and no coverage: no shadow either.
    TestSurface spaced(60, 60, 1, Rgba { 200, 200, 200, 255 });
    float width = 0;
    float height = 0;
    font.Draw(spaced.Surface(), ' ', 5, 5, colourRGB { 0, 0, 0 }, 255, true, width, height);
    EXPECT_GT(width, 0);
    EXPECT_TRUE(spaced.Unchanged());

    // Shadows made at the old blur are made again.
    TestSurface atThree(60, 60, 1);
    // The first draw uses the font's default blur. The later draw after SetShadowBlur(6) must
    // match a font that never drew at the old blur.
    font.Draw(atThree.Surface(), 'A', 5, 5, colourRGB { 255, 255, 255 }, 255, true, width, height);
    font.SetShadowBlur(6);
    TestSurface redrawn(60, 60, 1);
    font.Draw(redrawn.Surface(), 'A', 5, 5, colourRGB { 255, 255, 255 }, 255, true, width, height);
    ClsFont fresh;
    ASSERT_TRUE(fresh.Init(g_regularFace.c_str(), 40));
    fresh.SetShadowBlur(6);
    TestSurface atSix(60, 60, 1);
    fresh.Draw(atSix.Surface(), 'A', 5, 5, colourRGB { 255, 255, 255 }, 255, true, width, height);
    EXPECT_TRUE(redrawn.SameAs(atSix));
    // The differing checksums prove that the blur changes the pixels, so the previous match is not
    // trivial.
    EXPECT_NE(atThree.ClipChecksum(), atSix.ClipChecksum());
}

TEST(FontDrawTest, ShadowsKeptForTextAtRestDrawAsAFreshFontDrawsThem)
{
    // One font draws the steps in turn, as a render thread's font draws frame after frame; each must leave the
    // pixels a font that never drew before leaves. Left of the surface's edge the shadow's offset from its
    // glyph comes out a pixel shorter, as the positions are truncated.
    struct Step {
        char const* what;
        float x;
        unsigned char alpha;
        int shadowAlpha;
    } const steps[] = {
        { "at rest", 4.25f, 255, 164 },
        { "half past the left edge", -0.5f, 255, 164 },
        { "fading", 4.25f, 200, 164 },
        { "at rest again", 4.25f, 255, 164 },
        { "with a lighter shadow", 4.25f, 255, 90 },
    };
    ClsFont kept;
    ASSERT_TRUE(kept.Init(g_regularFace.c_str(), 40));
    kept.SetShadowOffset(5);
    for (Step const& step : steps) {
        ClsFont fresh;
        ASSERT_TRUE(fresh.Init(g_regularFace.c_str(), 40));
        fresh.SetShadowOffset(5);
        // The same seed each step gives both surfaces one background per step.
        std::mt19937 random(11);
        TestSurface drawn(80, 60, 1), expected(80, 60, 1);
        drawn.FillRandom(random);
        expected.CopyPixelsFrom(drawn);
        // Both fonts receive exactly the same calls, so any difference comes from what the kept
        // font carries over from earlier steps.
        for (auto [font, surface] : { std::pair { &kept, &drawn }, std::pair { &fresh, &expected } }) {
            float width = 0;
            float height = 0;
            font->SetShadowAlpha(step.shadowAlpha);
            font->Draw(surface->Surface(), ClsString("Wo"), step.x, 3, colourRGB { 255, 255, 255 }, step.alpha, true, 0,
                width, height);
        }
        EXPECT_TRUE(drawn.SameAs(expected)) << step.what;
    }
}

TEST(FontDrawTest, ATinyGlyphsWideShadowStaysInsideTheClip)
{
    ClsFont font;
    // At size 3 the period is at most two pixels wide, while a blur of 6 pads its shadow far past
    // the 6×6 surface and the 1–5 clip.
    ASSERT_TRUE(font.Init(g_regularFace.c_str(), 3));
    ASSERT_LE(RenderWithFreeType(g_regularFace, '.', 3).bitmap.width, 2);
    font.SetShadowBlur(6);
    for (int scale : { 1, 2 }) {
        TestSurface drawn(6, 6, scale, Rgba { 255, 255, 255, 255 });
        drawn.SetClip(ClsRect(1, 1, 5, 5));
        float width = 0;
        float height = 0;
        font.Draw(drawn.Surface(), ClsString(".."), 0, 0, colourRGB { 0, 0, 0 }, 255, true, 0, width, height);
        EXPECT_TRUE(drawn.UnchangedOutsideClip()) << scale;
        // Something must still be drawn inside the clip, so a draw that simply skips everything
        // does not pass.
        EXPECT_NE(drawn.ClipChecksum(), TestSurface(6, 6, scale, Rgba { 255, 255, 255, 255 }).ClipChecksum());
    }
}

TEST(FontDrawTest, AShadowedLyricLine)
{
    ClsFont font;
    ASSERT_TRUE(font.Init(g_regularFace.c_str(), 36));
    TestSurface drawn(250, 56, 1, Rgba { 30, 60, 120, 255 });
    float width = 0;
    float height = 0;
    font.Draw(
        drawn.Surface(), ClsString("Amazing grace"), 8, 6, colourRGB { 255, 255, 255 }, 255, true, 0, width, height);
    // Compared with a stored reference image rather than with pixels computed here.
    EXPECT_TRUE(MatchesGolden(drawn, "tests/gui/golden/shadowedLyricLine.png"));
}

// Two render threads draw text at once, each with its own fonts; the first draw builds the gamma tables, and
// the kanji, which the interface font lacks, send both to the one process-wide fallback search at once.
TEST(FontThreadsTest, TwoRenderThreadsDrawTextAtOnce)
{
    // The Latin text and the kanji are run separately, so each exercises its own path.
    for (ClsString const& text : { ClsString("Amazing grace"), ClsString("讃美歌 聖歌") }) {
        auto draw = [&](TestSurface& surface) {
            ClsFont font;
            // If Init fails the surface stays blank, and the checksum check below then fails.
            if (!font.Init(g_regularFace.c_str(), 20))
                return;
            float width = 0;
            float height = 0;
            font.Draw(surface.Surface(), text, 2, 2, colourRGB { 250, 250, 250 }, 255, true, 0, width, height);
        };
        TestSurface first(160, 30, 1, Rgba { 10, 20, 30, 255 });
        TestSurface second(160, 30, 1, Rgba { 10, 20, 30, 255 });
        std::thread one([&] { draw(first); });
        std::thread other([&] { draw(second); });
        one.join();
        other.join();
        TestSurface alone(160, 30, 1, Rgba { 10, 20, 30, 255 });
        draw(alone);
        // Each threaded draw must match a draw made with no other thread running.
        EXPECT_TRUE(first.SameAs(alone)) << (char const*)text;
        EXPECT_TRUE(second.SameAs(alone)) << (char const*)text;
        EXPECT_NE(alone.ClipChecksum(), TestSurface(160, 30, 1, Rgba { 10, 20, 30, 255 }).ClipChecksum());
    }
}

} // namespace
