// The text nodes of the draw tree and the render thread's font cache: fonts shared per name, size and
// thread, wrapped blocks aligned and justified, and the areas text reports while it animates.
#include "gui/graphics/textDraw.h"
#include "gui/graphics/displayFont.h"
#include "gui/graphics/font.h"
#include "tests/support/core/fakeClock.h"
#include "tests/support/gui/sceneViews.h"
#include "tests/support/gui/testSurface.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

ClsString const g_regularFont = (std::string(PSALM_RESOURCE_DIR) + "inter-regular.ttf").c_str();
ClsString const g_boldFont = (std::string(PSALM_RESOURCE_DIR) + "inter-bold.ttf").c_str();
Rgba const g_white { 255, 255, 255, 255 };
ClsColour const g_blackText(colourRGB { 0, 0, 0 });

class TextDrawTest : public testing::Test {
protected:
    TextDrawTest()
    {
        m_font.Init(g_regularFont, 20);
        m_measure.Init(g_regularFont, 20);
    }
    ~TextDrawTest() override { ClsFontDrawCache::Free(); }

    // A block drawn at (4, 2) on white, in black, 300 logical pixels wide at most.
    void DrawBlock(TestSurface& surface, char const* text, int width, int alignment)
    {
        ClsFontWrappedDraw node(m_font, text, 4, 2, g_blackText, Fixed(255), 0, width, alignment);
        ClsRect dirty;
        int nextMs = 0;
        node.Draw(surface.Surface(), 255, ClsRect(0, 0, surface.Width(), surface.Height()), dirty, nextMs);
    }
    // The leftmost and rightmost inked device columns of a row band, -1 when nothing is inked.
    static std::pair<int, int> Ink(TestSurface const& surface, int top, int bottom)
    {
        int left = -1, right = -1;
        for (int py = top; py < bottom; py++) {
            for (int px = 0; px < surface.Width() * surface.Scale(); px++) {
                if (surface.At(px, py).r < 128) {
                    left = left < 0 ? px : std::min(left, px);
                    right = std::max(right, px);
                }
            }
        }
        return { left, right };
    }

    ClsDisplayFont m_font;
    ClsFont m_measure;
};

// Reads which font a text node took.
class PeekFontDraw : public ClsFontDraw {
public:
    using ClsFontDraw::ClsFontDraw;
    ClsFont* Font() const { return m_pFont; }
};

TEST_F(TextDrawTest, FontsAreSharedPerNameSizeAndThread)
{
    ClsFont* const regular20 = ClsFontDrawCache::Find(g_regularFont, 20);
    EXPECT_EQ(ClsFontDrawCache::Find(g_regularFont, 20), regular20);
    EXPECT_NE(ClsFontDrawCache::Find(g_regularFont, 21), regular20);
    EXPECT_NE(ClsFontDrawCache::Find(g_boldFont, 20), regular20);
    EXPECT_GT(regular20->Width('W'), 0);

    ClsFont* elsewhere = nullptr;
    std::thread([&] {
        elsewhere = ClsFontDrawCache::Find(g_regularFont, 20);
        EXPECT_EQ(ClsFontDrawCache::Find(g_regularFont, 20), elsewhere);
        ClsFontDrawCache::Free();
    }).join();
    EXPECT_NE(elsewhere, regular20) << "each thread opens its own";

    // Nodes take their font at the device size: two of one handle share it, another size has its own.
    ClsDisplayFont larger;
    larger.Init(g_regularFont, 30);
    PeekFontDraw first(m_font, "a", Fixed(0), 0, g_blackText, Fixed(255), 0, 0);
    PeekFontDraw second(m_font, "b", Fixed(0), 0, g_blackText, Fixed(255), 0, 0);
    PeekFontDraw other(larger, "c", Fixed(0), 0, g_blackText, Fixed(255), 0, 0);
    TestSurface surface(20, 20, 2);
    ClsRect dirty;
    int nextMs = 0;
    for (PeekFontDraw* node : { &first, &second, &other })
        node->Draw(surface.Surface(), 255, ClsRect(0, 0, 20, 20), dirty, nextMs);
    EXPECT_EQ(first.Font(), ClsFontDrawCache::Find(g_regularFont, 40));
    EXPECT_EQ(second.Font(), first.Font());
    EXPECT_EQ(other.Font(), ClsFontDrawCache::Find(g_regularFont, 60));
}

TEST_F(TextDrawTest, ANodeDrawnByALaterThreadOrAtAnotherScaleTakesAFontOfItsOwnCache)
{
    // A display paused and resumed draws its kept tree on a new render thread; the old thread freed its fonts.
    PeekFontDraw node(m_font, "a", Fixed(0), 0, g_blackText, Fixed(255), 0, 0);
    ClsRect dirty;
    int nextMs = 0;
    auto draw = [&](int scale) {
        TestSurface surface(20, 20, scale);
        node.Draw(surface.Surface(), 255, ClsRect(0, 0, 20, 20), dirty, nextMs);
        return node.Font();
    };
    std::thread([&] {
        draw(1);
        ClsFontDrawCache::Free();
    }).join();
    std::thread([&] {
        EXPECT_EQ(draw(1), ClsFontDrawCache::Find(g_regularFont, 20));
        ClsFontDrawCache::Free();
        EXPECT_EQ(draw(1), ClsFontDrawCache::Find(g_regularFont, 20)) << "the same thread after a Free";
        EXPECT_EQ(draw(2), ClsFontDrawCache::Find(g_regularFont, 40)) << "a window moved to a denser screen";
        ClsFontDrawCache::Free();
    }).join();
}

TEST_F(TextDrawTest, AFontThatWouldNotOpenIsKeptAndNotTriedAgain)
{
    testing::internal::CaptureStderr();
    ClsFont* const missing = ClsFontDrawCache::Find("/nonexistent/font.ttf", 20);
    EXPECT_EQ(ClsFontDrawCache::Find("/nonexistent/font.ttf", 20), missing);
    std::string const traced = testing::internal::GetCapturedStderr();
    EXPECT_EQ(missing->Width('W'), 0);
    size_t const first = traced.find("Error:");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(traced.find("Error:", first + 1), std::string::npos) << "opened once: " << traced;
}

TEST_F(TextDrawTest, JustifiedLinesStretchOnlyWhenTheyNearlyFillTheWidth)
{
    // "Amazing grace how " is the first line at this width; the next word does not fit after it.
    float const firstLine = m_measure.Width("Amazing grace how");
    int const width = int(firstLine / 0.85f);
    ASSERT_GT(m_measure.Width("Amazing grace how sweet"), float(width));
    struct {
        char const* what;
        char const* text;
        int width;
        bool stretched;
    } const cases[] = {
        { "a full line before another", "Amazing grace how sweet the sound", width, true },
        { "the block's last line", "Amazing grace how", width, false },
        { "a line ended by a line break", "Amazing grace how\nsweet the sound", width, false },
        { "a line below three quarters of the width", "Amazing grace wonderfulwonderfulwonderful",
            int(m_measure.Width("Amazing grace") / 0.7f), false },
        { "a one-word line", "Amazing wonderfulwonderful", int(m_measure.Width("Amazing") / 0.85f), false },
    };
    for (auto const& c : cases) {
        TestSurface justified(400, 80, 1, g_white);
        TestSurface left(400, 80, 1, g_white);
        DrawBlock(justified, c.text, c.width, 2);
        DrawBlock(left, c.text, c.width, 3);
        if (!c.stretched) {
            EXPECT_TRUE(justified.SameAs(left)) << c.what;
            continue;
        }
        EXPECT_FALSE(justified.SameAs(left)) << c.what;
        int const lineHeight = int(m_measure.Height());
        // The line is measured with the blank it ended on, so its last word stops that blank short of the right
        // edge (give or take the glyph's bearing); the line after it is drawn as it would be left-aligned.
        float const blank = m_measure.Width((unsigned long)' ');
        EXPECT_NEAR(Ink(justified, 2, 2 + lineHeight).second, 4 + c.width - blank, 3) << c.what;
        EXPECT_EQ(Ink(justified, 2 + lineHeight, 80), Ink(left, 2 + lineHeight, 80)) << c.what;
    }
}

TEST_F(TextDrawTest, LinesAlignInsideTheBlockAtTheDeviceScale)
{
    for (int scale : { 1, 2 }) {
        TestSurface left(300, 30, scale, g_white), centred(300, 30, scale, g_white), right(300, 30, scale, g_white);
        DrawBlock(left, "Grace", 200, 3);
        DrawBlock(centred, "Grace", 200, 0);
        DrawBlock(right, "Grace", 200, 1);
        auto const [leftStart, leftEnd] = Ink(left, 0, 30 * scale);
        auto const [centreStart, centreEnd] = Ink(centred, 0, 30 * scale);
        auto const [rightStart, rightEnd] = Ink(right, 0, 30 * scale);
        int const lineWidth = int(m_measure.Width("Grace"));
        EXPECT_NEAR(leftStart, 4 * scale, 2 * scale) << scale;
        EXPECT_NEAR(centreStart - leftStart, (200 - lineWidth) / 2 * scale, 1 + scale) << scale;
        EXPECT_NEAR(rightStart - leftStart, (200 - lineWidth) * scale, 1 + scale) << scale;
        EXPECT_EQ(rightEnd - rightStart, leftEnd - leftStart) << scale;
        EXPECT_EQ(centreEnd - centreStart, leftEnd - leftStart) << scale;
    }
}

TEST_F(TextDrawTest, AnimatedTextReportsItsOwnExtentAndAsksForFrames)
{
    FakeClock clock;
    ClsAnimatedValue fading = Fixed(0);
    fading.AddAnimation(255, 300, animationEaseOut, 1.2);
    ClsFontDraw line(m_font, "Grace", Fixed(10), 20, g_blackText, fading, 0, 0);
    ClsFontDraw still(m_font, "Grace", Fixed(10), 20, g_blackText, Fixed(255), 0, 0);
    ClsFontWrappedDraw block(m_font, "Amazing grace how sweet", 10, 20, g_blackText, fading, 0, 80, 0);
    TestSurface surface(200, 120, 1, g_white);
    clock.Advance(150);
    struct Result {
        ClsRect dirty;
        int nextMs = 0;
    } results[3];
    ClsDraw* nodes[] = { &line, &still, &block };
    for (int i = 0; i < 3; i++)
        nodes[i]->Draw(surface.Surface(), 255, ClsRect(0, 0, 200, 120), results[i].dirty, results[i].nextMs);
    EXPECT_EQ(results[0].nextMs, -1);
    EXPECT_EQ(results[0].dirty.m_x1, 10);
    EXPECT_EQ(results[0].dirty.m_y1, 20);
    EXPECT_EQ(results[0].dirty.m_x2, 10 + int(m_measure.Width("Grace")));
    EXPECT_EQ(results[1].nextMs, 0);
    EXPECT_TRUE(results[1].dirty.IsEmpty());
    ClsList<ClsFont::lineInfo> lines;
    m_measure.SplitIntoLines("Amazing grace how sweet", 80, lines);
    ASSERT_GT(lines.GetCount(), 1u);
    EXPECT_EQ(results[2].nextMs, -1);
    EXPECT_EQ(results[2].dirty, ClsRect(10, 20, 90, 20 + int(lines.GetCount()) * int(m_measure.Height())));
}

// A view that lays text out in lines below one another keeps its last line whole by the rows these measures
// give: the lowest row a node draws is its characters' depth below the baseline, one size down from the top,
// and its shadow's depth below that.
TEST_F(TextDrawTest, ANodeDrawsDownToItsCharactersDepthAndItsShadowsBelowThat)
{
    struct Case {
        char const* text;
        int size;
    };
    Case const cases[] = {
        { "praying", 20 }, // a preview's size
        { "praying", 31 }, // the last size blended in linear light
        { "Amazing grace", 92 }, // an output's size
        { "gjpqy", 123 }, // every descender, large
        { "Was blind", 47 }, // no descender
        { "奇异恩典", 40 }, // from a fallback face
    };
    for (Case const& c : cases) {
        for (int shadow : { 0, 5 }) {
            SCOPED_TRACE(testing::Message() << c.text << " at " << c.size << ", shadow " << shadow);
            ClsDisplayFont font;
            font.Init(g_regularFont, c.size);
            int const y = 3;
            int const height = y + 2 * c.size + 20;
            TestSurface surface(30 + font.Width(ClsString(c.text)), height, 1, g_white);
            ClsFontDraw node(font, c.text, Fixed(4), y, g_blackText, Fixed(255), shadow, 0);
            ClsRect dirty;
            int nextMs = 0;
            node.Draw(surface.Surface(), 255, ClsRect(0, 0, surface.Width(), height), dirty, nextMs);
            int lowest = -1;
            for (int py = 0; py < height; py++) {
                for (int px = 0; px < surface.Width(); px++) {
                    if (!(surface.At(px, py) == g_white))
                        lowest = py;
                }
            }
            int const baseline = y + c.size;
            EXPECT_EQ(lowest, baseline + font.Depth(c.text) + ClsFontDrawCache::ShadowDepth(shadow) - 1);
        }
    }
}

} // namespace
