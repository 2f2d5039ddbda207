// The draw tree's container node and its leaves: next-frame merging, culling against the surface, the clip
// carried down and the dirty area carried up, alpha combined down the tree, each leaf drawing what its
// primitive draws (and nothing where the clip misses it), and the colour wheel.
#include "gui/graphics/draw.h"
#include "gui/graphics/displayFont.h"
#include "gui/graphics/font.h"
#include "gui/graphics/raster.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/graphics/textDraw.h"
#include "gui/graphics/videoDraw.h"
#include "gui/tables/colourWheel.h"
#include "tests/support/core/fakeClock.h"
#include "tests/support/gui/goldens.h"
#include "tests/support/gui/renderTree.h"
#include "tests/support/gui/sceneViews.h"
#include "tests/support/gui/testSurface.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Builds a container node with its alpha and rectangle held fixed rather than animated. The alpha
// defaults to 1, so the node fades nothing unless a test asks it to.
std::unique_ptr<ClsViewDraw> Node(int x, int y, int width, int height, double alpha = 1)
{
    return std::make_unique<ClsViewDraw>(Fixed(alpha), Fixed(x), Fixed(y), Fixed(width), Fixed(height));
}

// A leaf that records what it was given and answers as told.
class ProbeDraw : public ClsDraw {
public:
    // next is the nextMs the probe hands back from every Draw, and report is the dirty rectangle
    // it hands back. This lets a test control exactly what a child reports up to its parent.
    explicit ProbeDraw(int next = 0, ClsRect report = ClsRect())
        : m_nNext(next)
        , m_report(report)
    {
    }
    using ClsDraw::Draw;
    // Overrides the five-argument Draw, the one a container node calls on its children. It records
    // the surface rectangle, clip and alpha it receives, then overwrites dirty and nextMs with its
    // fixed answers.
    bool Draw(ClsSurface const& surface, unsigned char alpha, ClsRect const& clip, ClsRect& dirty, int& nextMs) override
    {
        calls++;
        unsigned char* pixels;
        unsigned long stride;
        int scale;
        // Get is called only to read the rectangle the parent cut the surface to. The pixels,
        // scale and stride it returns are ignored.
        surface.Get(pixels, area.m_x1, area.m_y1, area.m_x2, area.m_y2, scale, stride);
        given = clip;
        parentAlpha = alpha;
        // Both outputs are assigned rather than merged. The parent's merging of dirty areas and
        // frame times is therefore the only thing under test.
        dirty = m_report;
        nextMs = m_nNext;
        return true;
    }

    int calls = 0;
    ClsRect area; // the surface's rectangle, as handed down (possibly inverted)
    ClsRect given; // the clip
    // Starts at -1, which no real alpha from 0 to 255 can equal, so a probe that was never drawn
    // shows it.
    int parentAlpha = -1;

private:
    int m_nNext;
    ClsRect m_report;
};

// Text leaves open fonts on the test thread, as a render thread would; they go with each test.
class DrawTreeTest : public testing::Test {
protected:
    // Frees the shared font cache after each test, so a font opened by one test's text leaves is
    // not carried into the next test.
    ~DrawTreeTest() override { ClsFontDrawCache::Free(); }
};

// Holds what a single Draw reports upward: the area to redraw, in the caller's coordinates, and
// the next-frame time.
struct Frame {
    ClsRect dirty;
    int nextMs = 0;
};

// One full Draw of a node into a fresh surface of 100 × 100 at scale 1.
Frame DrawOnce(ClsDraw& node, ClsRect clip = ClsRect(0, 0, 100, 100), TestSurface* into = nullptr)
{
    // Draws into a fresh 100 × 100 surface unless into is given. A second DrawOnce call therefore
    // still sees a 100 × 100 surface, even when its clip is wider.
    TestSurface own(100, 100, 1);
    TestSurface& surface = into ? *into : own;
    Frame frame;
    // The alpha handed down is 255, so only the node's own alpha fades anything. dirty starts
    // empty and nextMs starts at 0.
    node.Draw(surface.Surface(), 255, clip, frame.dirty, frame.nextMs);
    return frame;
}

// From the table: 0 asks for no frame and yields to the other value; -1 wins over any value, from
// either side; otherwise the smaller wins, so 40 with 100 gives 40.
TEST_F(DrawTreeTest, NextFrameTimesMergeToTheSmallestNonZero)
{
    struct {
        int time, delay, merged;
    } const cases[] = {
        { 0, 40, 40 },
        { 40, -1, -1 },
        { 40, 100, 40 },
        { -1, 40, -1 },
        { 0, -1, -1 },
        { 40, 0, 40 },
    };
    for (auto const& c : cases) {
        int time = c.time;
        MergeFrameDelay(time, c.delay);
        EXPECT_EQ(time, c.merged) << c.time << " with " << c.delay;
    }
}

// An alpha of 0.001 is 0.255 of 255, which is below one step. No child is drawn, fixed or
// animating. Only the animating node reports its own rectangle (10, 20, 10 + 30, 20 + 40) and asks
// for a frame at once with -1.
TEST_F(DrawTreeTest, ANodeBelowOneStepOfAlphaDrawsNothingAndReportsOnlyItsMotion)
{
    for (bool animating : { false, true }) {
        FakeClock clock;
        auto node = std::make_unique<ClsViewDraw>(
            animating ? Moving(0.001, 0.002, 100) : Fixed(0.001), Fixed(10), Fixed(20), Fixed(30), Fixed(40));
        auto* probe = new ProbeDraw(-1);
        node->Add(probe);
        Frame const frame = DrawOnce(*node);
        EXPECT_EQ(probe->calls, 0);
        EXPECT_EQ(frame.dirty, animating ? ClsRect(10, 20, 40, 60) : ClsRect()) << animating;
        EXPECT_EQ(frame.nextMs, animating ? -1 : 0);
    }
}

// A 10 × 10 node on a 100 × 100 surface. The cases show that touching counts as visible on the
// left and top: x = -10 puts the right edge on 0 and the node is drawn, while -11 culls it. On the
// right and bottom, a left or top edge at 100 culls it.
TEST_F(DrawTreeTest, NodesAreCulledAgainstTheSurfaceEdges)
{
    struct {
        char const* what;
        int x, y;
        bool drawn;
    } const cases[] = {
        { "left edge at the surface's right edge", 100, 0, false },
        { "right edge on the surface's left edge", -10, 0, true },
        { "one further left", -11, 0, false },
        { "bottom edge on the surface's top", 0, -10, true },
        { "top edge at the surface's bottom", 0, 100, false },
        { "inside", 45, 45, true },
    };
    for (auto const& c : cases) {
        auto node = Node(c.x, c.y, 10, 10);
        auto* probe = new ProbeDraw;
        node->Add(probe);
        DrawOnce(*node);
        EXPECT_EQ(probe->calls, c.drawn ? 1 : 0) << c.what;
    }
}

// Node (-5, 90, 20 × 30), clip (0, 95) to (100, 100). Shifting by (+5, -90) gives the visible part
// (5, 5) to (20, 10): its bottom is cut at the surface's edge and its top at the clip. The clip
// itself moves along unshortened to (5, 5, 105, 10). An alpha of 0.5 becomes 127 and is blended
// with the 200 from above.
TEST_F(DrawTreeTest, ChildrenGetTheVisiblePartInTheirOwnCoordinatesAndTheClipMovedAlong)
{
    auto node = Node(-5, 90, 20, 30, 0.5);
    auto* probe = new ProbeDraw;
    node->Add(probe);
    TestSurface surface(100, 100, 1);
    Frame frame;
    node->Draw(surface.Surface(), 200, ClsRect(0, 95, 100, 100), frame.dirty, frame.nextMs);
    EXPECT_EQ(probe->area, ClsRect(5, 5, 20, 10));
    EXPECT_EQ(probe->given, ClsRect(5, 5, 105, 10));
    EXPECT_EQ(probe->parentAlpha, blend(200, 127));
}

// The child is still called once. It receives an area with x1 > x2, and its -1 still reaches the
// caller. Because the fallback dirty area comes from that inverted area, nothing is reported
// dirty.
TEST_F(DrawTreeTest, WhereTheClipMissesANodeItsChildrenGetAnInvertedArea)
{
    auto node = Node(10, 10, 20, 20);
    auto* probe = new ProbeDraw(-1);
    node->Add(probe);
    Frame const frame = DrawOnce(*node, ClsRect(60, 60, 100, 100));
    EXPECT_EQ(probe->calls, 1);
    EXPECT_GT(probe->area.m_x1, probe->area.m_x2);
    EXPECT_EQ(frame.nextMs, -1);
    EXPECT_TRUE(frame.dirty.IsEmpty()) << "an inverted area is no area";
}

// A single clock runs through every case and advances 100 ms after each one. Each node is made
// inside its case, so its Moving values start from that case's time.
TEST_F(DrawTreeTest, DirtyAreasComeUpInTheParentsCoordinates)
{
    FakeClock clock;
    struct {
        char const* what;
        std::function<std::unique_ptr<ClsViewDraw>()> make;
        ClsRect firstDirty;
        ClsRect secondDirty;
    } const cases[] = {
        { "a node of width 50 moving from x 0 to 100",
            [] { return std::make_unique<ClsViewDraw>(Fixed(1), Moving(0, 100, 100), Fixed(7), Fixed(50), Fixed(10)); },
            ClsRect(0, 7, 50, 17), ClsRect(0, 7, 150, 17) },
        { "a child asking for a frame without saying where",
            [] {
                // The probe asks for a frame with an empty area, so the node reports its own
                // rectangle (90, 20) to (120, 30). That rectangle is cut to the 100-wide surface,
                // even on the second draw, whose clip is 200 wide.
                auto node = Node(90, 20, 30, 10);
                node->Add(new ProbeDraw(-1));
                return node;
            },
            ClsRect(90, 20, 100, 30), ClsRect(90, 20, 100, 30) },
        { "a child's area, limited to the node",
            [] {
                auto node = Node(10, 20, 30, 10);
                // The child's (-5, 5, 10, 50) moves by the node's origin to (5, 25, 20, 70). It is
                // then cut to the node's (10, 20, 40, 30), which gives (10, 25, 20, 30).
                node->Add(new ProbeDraw(-1, ClsRect(-5, 5, 10, 50)));
                return node;
            },
            ClsRect(10, 25, 20, 30), ClsRect(10, 25, 20, 30) },
        { "a child's area without a frame asked for",
            [] {
                auto node = Node(10, 20, 30, 10);
                // Even with nextMs 0, a reported area still comes up: (1, 1, 2, 2) moved by (10,
                // 20).
                node->Add(new ProbeDraw(0, ClsRect(1, 1, 2, 2)));
                return node;
            },
            ClsRect(11, 21, 12, 22), ClsRect(11, 21, 12, 22) },
        { "a moving node keeps the area it left when a child reports",
            [] {
                // After 100 ms the node has moved from x 0 to 40. The report joins the place it
                // left and the place it went, (0 to 50) and (40 to 90), so the result is 0 to 90.
                // The child's one-pixel area lies inside both.
                auto node = std::make_unique<ClsViewDraw>(Fixed(1), Moving(0, 40, 100), Fixed(7), Fixed(50), Fixed(10));
                node->Add(new ProbeDraw(-1, ClsRect(0, 0, 1, 1)));
                return node;
            },
            ClsRect(0, 7, 50, 17), ClsRect(0, 7, 90, 17) },
    };
    for (auto const& c : cases) {
        auto node = c.make();
        EXPECT_EQ(DrawOnce(*node).dirty, c.firstDirty) << c.what;
        clock.Advance(100);
        EXPECT_EQ(DrawOnce(*node, ClsRect(0, 0, 200, 200)).dirty, c.secondDirty) << c.what;
    }
}

// Every leaf kind, made fresh for each use.
struct LeafCase {
    // The case name is used only in failure messages.
    char const* name;
    // Returns a new leaf on each call, because each node the tests build takes one with Add.
    std::function<ClsDraw*()> make;
    // The leaf's primitive as the node should call it, given the alpha the leaf passes.
    std::function<void(ClsSurface const&, int alpha)> primitive;
    // What a single frame asks for: only the video keeps its pace without animating.
    int nextMs = 0;
};

// Four points, used both as a polyline and as a shape.
ClsArray<ClsPoint> Zigzag()
{
    ClsArray<ClsPoint> points;
    for (ClsPoint p : { ClsPoint { 2, 3 }, ClsPoint { 20, 25 }, ClsPoint { 30, 4 }, ClsPoint { 36, 30 } })
        points.Add(p);
    return points;
}

// A 6 × 4 picture, each pixel its own colour.
ClsSurface& Picture()
{
    // Allocated and filled only on the first call, when GetSize is zero. Every later call returns
    // the same pixels, so a leaf and its expected primitive read identical content.
    static ClsSurface picture;
    if (!picture.GetSize()) {
        picture.Alloc(6, 4, 1, 0);
        unsigned char* pixels;
        int x1, y1, x2, y2, scale;
        unsigned long stride;
        picture.Get(pixels, x1, y1, x2, y2, scale, stride);
        for (int i = 0; i < 6 * 4 * 4; i++)
            pixels[i] = (unsigned char)(i * 37);
    }
    return picture;
}

// The interface font's file, opened both by the display font that text leaves hold and by the
// device-size fonts in WithFont.
ClsString const g_interRegular = (std::string(PSALM_RESOURCE_DIR) + "inter-regular.ttf").c_str();

// The interface font at 20 logical pixels, as a view holds it.
ClsDisplayFont const& Regular20()
{
    static ClsDisplayFont font;
    // Init runs on every call, with the same file and size each time.
    font.Init(g_interRegular, 20);
    return font;
}

// What a text node should draw: a font of its own at the device size, shadowed as the node asks.
template <typename Drawing> void WithFont(ClsSurface const& surface, int shadowOffset, Drawing drawing)
{
    unsigned char* pixels;
    int x1, y1, x2, y2, scale;
    unsigned long stride;
    surface.Get(pixels, x1, y1, x2, y2, scale, stride);
    ClsFont font;
    // Uses the scale read from the surface, so at scale 2 the expected text is rasterised at 40
    // device pixels.
    font.Init(g_interRegular, 20 * scale);
    // The offset is set even for cases whose drawing passes no shadow, so the expected font is
    // configured the same way as the node's.
    font.SetShadowOffset(shadowOffset);
    drawing(font);
}

// A renderer that has had one frame: its left half green, its right half blue.
ClsVideoRendererHandle const& Renderer()
{
    // The lambda runs once, on the first call. OnDecode gives the renderer a front image with each
    // of its 8 × 6 pixels spelled out as four bytes, with columns 0 to 3 taking one colour and 4
    // to 7 the other.
    static ClsVideoRendererHandle renderer = [] {
        auto made = std::make_shared<ClsVideoRenderer>();
        made->Resize(8, 6);
        std::vector<unsigned char> frame;
        for (int i = 0; i < 8 * 6; i++)
            frame.insert(
                frame.end(), { 0, (unsigned char)(i % 8 < 4 ? 200 : 0), (unsigned char)(i % 8 < 4 ? 0 : 200), 255 });
        made->OnDecode(frame.data(), 8, 6);
        return made;
    }();
    return renderer;
}

// The renderer's front image as a surface of its own.
void DrawFront(ClsSurface const& surface, int x, int y, int alpha)
{
    unsigned char* pixels;
    unsigned int width, height, stride;
    // GetImage and ReleaseImage are paired around the draw, so the frame surface's pixels are used
    // only between the two calls.
    Renderer()->GetImage(pixels, width, height, stride);
    ClsSurface frame;
    frame.Set(pixels, 0, 0, int(width), int(height), 1, stride);
    drawSurface(surface, frame, x, y, alpha, true);
    Renderer()->ReleaseImage();
}

// Built once and then shared by every test. The expected primitives show how each leaf turns
// fractional input into integers: most truncate (3.9 to 3, 150.9 to 150), the filled rounded
// rectangle rounds 3.5 to 4, and ClsFontDraw keeps 3.7 as it is. Leaves with an alpha of their own
// blend it with the alpha handed down, while the surface, wheel and video leaves pass that alpha
// through unchanged.
std::vector<LeafCase> const& Leaves()
{
    ClsColour const red = Rgb(200, 30, 40);
    ClsColour const blue = Rgb(10, 20, 220);
    colourRGB const redRgb { 200, 30, 40 };
    static std::vector<LeafCase> const leaves {
        { "ClsHLineDraw", [=] { return new ClsHLineDraw(5, 2, 30, red, 180); },
            [](ClsSurface const& s, int a) { drawHLine(s, 5, 2, 30, 200, 30, 40, blend(a, 180)); } },
        { "ClsVLineDraw", [=] { return new ClsVLineDraw(5, 2, 30, red, 180); },
            [](ClsSurface const& s, int a) { drawVLine(s, 5, 2, 30, 200, 30, 40, blend(a, 180)); } },
        { "ClsLineDraw", [=] { return new ClsLineDraw(Zigzag(), 3.7, 4.2, true, red, Fixed(150.9)); },
            [](ClsSurface const& s, int a) { drawLine(s, Zigzag(), 3, 4, true, 200, 30, 40, blend(a, 150)); } },
        { "ClsLine2Draw",
            [=] {
                return new ClsLine2Draw(Fixed(2.9), Fixed(3), Fixed(30.5), Fixed(25), 2.5, 0, false, red, Fixed(255));
            },
            [](ClsSurface const& s, int a) { drawLine2(s, 2, 3, 30, 25, 2, 0, false, 200, 30, 40, blend(a, 255)); } },
        { "ClsShapeDraw", [=] { return new ClsShapeDraw(Zigzag(), red, Fixed(99)); },
            [](ClsSurface const& s, int a) { drawShape(s, Zigzag(), 200, 30, 40, blend(a, 99)); } },
        { "ClsSquareDraw", [=] { return new ClsSquareDraw(3, 4, 20, 30, red, 180); },
            [](ClsSurface const& s, int a) { drawSquare(s, 3, 4, 20, 30, 200, 30, 40, blend(a, 180)); } },
        { "ClsGradientFillDraw", [=] { return new ClsGradientFillDraw(3, 4, 30, 35, red, blue, 200); },
            [](ClsSurface const& s, int a) {
                drawGradientFill(s, 3, 4, 30, 35, 200, 30, 40, 10, 20, 220, blend(a, 200));
            } },
        { "ClsGradientFillDraw over the width", [=] { return new ClsGradientFillDraw(35, red, blue, 200); },
            [](ClsSurface const& s, int a) {
                // The height-only constructor is expected to fill from x 0 with -1 as the right
                // edge, as the case name says, over the width.
                drawGradientFill(s, 0, 0, -1, 35, 200, 30, 40, 10, 20, 220, blend(a, 200));
            } },
        { "ClsRectDraw", [=] { return new ClsRectDraw(Fixed(3.9), 4, Fixed(30.9), 35, red, Fixed(128)); },
            [](ClsSurface const& s, int a) { drawRect(s, 3, 4, 30, 35, 200, 30, 40, blend(a, 128)); } },
        { "ClsRoundedRectDraw filled",
            [=] { return new ClsRoundedRectDraw(Fixed(3.5), Fixed(4.4), Fixed(30), Fixed(35), red, Fixed(255), 6, 0); },
            [](ClsSurface const& s, int a) { drawRoundedRect(s, 4, 4, 30, 35, 6, 0, 200, 30, 40, blend(a, 255)); } },
        { "ClsRoundedRectDraw stroked",
            [=] { return new ClsRoundedRectDraw(Fixed(3), Fixed(4), Fixed(30), Fixed(35), red, Fixed(255), 6, 2); },
            [](ClsSurface const& s, int a) { drawRoundedRect(s, 3, 4, 30, 35, 6, 2, 200, 30, 40, blend(a, 255)); } },
        { "ClsCircleDraw", [=] { return new ClsCircleDraw(20, 18, red, 180, 12); },
            [](ClsSurface const& s, int a) { drawCircle(s, 20, 18, 12, 200, 30, 40, blend(a, 180)); } },
        { "ClsSurfaceDraw", [] { return new ClsSurfaceDraw(Picture(), 7, 9, false); },
            [](ClsSurface const& s, int a) { drawSurface(s, Picture(), 7, 9, a, false); } },
        { "ClsColourWheelDraw", [] { return new ClsColourWheelDraw(20, 20, 15); },
            [](ClsSurface const& s, int a) { drawColourWheel(s, 20, 20, 15, a); } },
        { "ClsFontDraw",
            [=] { return new ClsFontDraw(Regular20(), "Grace", Fixed(3.7), Fixed(4), red, Fixed(230), 2, 1); },
            [=](ClsSurface const& s, int a) {
                WithFont(s, 2, [&](ClsFont& font) {
                    float w = 0, h = 0;
                    font.Draw(s, "Grace", 3.7f, 4, redRgb, blend(a, 230), true, 1, w, h);
                });
            } },
        { "ClsFontDraw at a fixed height without shadow",
            [=] { return new ClsFontDraw(Regular20(), "Grace", Fixed(3), 4, red, Fixed(255), 0, 0); },
            [=](ClsSurface const& s, int a) {
                WithFont(s, 3, [&](ClsFont& font) {
                    float w = 0, h = 0;
                    font.Draw(s, "Grace", 3, 4, redRgb, blend(a, 255), false, 0, w, h);
                });
            } },
        { "ClsFont2Draw", [=] { return new ClsFont2Draw(Regular20(), 0x00E9, 5, 6, red, Fixed(200), 2); },
            [=](ClsSurface const& s, int a) {
                WithFont(s, 2, [&](ClsFont& font) {
                    float w = 0, h = 0;
                    font.Draw(s, 0x00E9ul, 5, 6, redRgb, blend(a, 200), true, w, h);
                });
            } },
        { "ClsVideoDraw", [] { return new ClsVideoDraw(Renderer(), 9, 7, nullptr); },
            [](ClsSurface const& s, int a) { DrawFront(s, 9, 7, a); }, 40 },
        { "ClsFontWrappedDraw",
            [=] { return new ClsFontWrappedDraw(Regular20(), "Amazing", 2, 3, red, Fixed(255), 0, 30, 3); },
            [=](ClsSurface const& s, int a) {
                WithFont(s, 3, [&](ClsFont& font) {
                    float w = 0, h = 0;
                    font.Draw(s, "Amazing", 2, 3, redRgb, blend(a, 255), false, 0, w, h);
                });
            } },
    };
    return leaves;
}

// Both surfaces start the same grey, so any pixel the leaf draws outside what the primitive draws
// makes SameAs fail.
TEST_F(DrawTreeTest, EachLeafDrawsWithItsPrimitiveAtTheCombinedAlphaAndScale)
{
    for (LeafCase const& leaf : Leaves()) {
        for (int scale : { 1, 2 }) {
            TestSurface drawn(40, 40, scale, Rgba { 90, 90, 90, 255 });
            TestSurface expected(40, 40, scale, Rgba { 90, 90, 90, 255 });
            // A node at (4, 6) fading its children to 0.8: the leaf draws in a sub-surface at that origin.
            auto node = Node(4, 6, 36, 34, 0.8);
            node->Add(leaf.make());
            ClsRect dirty;
            int nextMs = 0;
            // Parent alpha 200 and node alpha 0.8, that is 204 of 255, combine to blend(200, 204).
            // The same value is passed to the primitive below.
            node->Draw(drawn.Surface(), 200, ClsRect(0, 0, 40, 40), dirty, nextMs);
            unsigned char* pixels;
            int x1, y1, x2, y2, s;
            unsigned long stride;
            expected.Surface().Get(pixels, x1, y1, x2, y2, s, stride);
            ClsSurface sub;
            // Offsets into the expected pixels by the node's origin in device pixels: 6 × scale
            // rows of stride bytes, plus 4 × scale pixels of 4 bytes each. The sub-surface keeps
            // the logical size 36 × 34 and the scale.
            sub.Set(pixels + (6 * scale) * stride + 4 * scale * 4, 0, 0, 36, 34, scale, stride);
            leaf.primitive(sub, blend(200, 204));
            EXPECT_TRUE(drawn.SameAs(expected)) << leaf.name << " at scale " << scale;
            EXPECT_EQ(nextMs, leaf.nextMs) << leaf.name;
        }
    }
}

TEST_F(DrawTreeTest, NoLeafDrawsWhereTheClipMissesIt)
{
    for (LeafCase const& leaf : Leaves()) {
        TestSurface surface(100, 100, 1, Rgba { 90, 90, 90, 255 });
        auto node = Node(0, 0, 50, 50);
        node->Add(leaf.make());
        ClsRect dirty;
        int nextMs = 0;
        // The clip (60, 60) to (100, 100) lies wholly outside the node's (0, 0) to (50, 50).
        // Unchanged compares the surface with its starting grey.
        node->Draw(surface.Surface(), 255, ClsRect(60, 60, 100, 100), dirty, nextMs);
        EXPECT_TRUE(surface.Unchanged()) << leaf.name;
    }
}

TEST_F(DrawTreeTest, LeavesWithAnimatedColoursOrValuesAskForFramesUntilTheyEnd)
{
    FakeClock clock;
    ClsColour fading = Rgb(0, 0, 0);
    // The colour starts black and animates to white over 300 ms, while the other two leaves move a
    // width or an alpha over the same 300 ms.
    fading.setRGB(255, 255, 255, 300);
    std::unique_ptr<ClsDraw> const leaves[] = {
        std::make_unique<ClsHLineDraw>(1, 0, 10, fading, 255),
        std::make_unique<ClsRectDraw>(Fixed(0), 0, Moving(5, 10, 300), 5, Rgb(1, 2, 3), Fixed(255)),
        std::make_unique<ClsShapeDraw>(Zigzag(), Rgb(1, 2, 3), Moving(0, 255, 300)),
    };
    for (auto const& leaf : leaves) {
        EXPECT_EQ(DrawOnce(*leaf).nextMs, -1);
    }
    // Exactly at the end time, each leaf still returns -1 once. Only the draw after that returns
    // 0.
    clock.Advance(300);
    for (auto const& leaf : leaves)
        EXPECT_EQ(DrawOnce(*leaf).nextMs, -1) << "the frame that ends an animation asks for one more";
    for (auto const& leaf : leaves)
        EXPECT_EQ(DrawOnce(*leaf).nextMs, 0);
}

TEST_F(DrawTreeTest, APictureNodeDrawsTheCopyItTook)
{
    ClsSurface picture;
    ASSERT_TRUE(picture.Alloc(2, 2, 1, 0));
    unsigned char* pixels;
    int x1, y1, x2, y2, scale;
    unsigned long stride;
    picture.Get(pixels, x1, y1, x2, y2, scale, stride);
    std::fill(pixels, pixels + 16, 255);
    // The final true makes the node take a copy. The source is then zeroed and freed before the
    // draw, so white pixels can only come from that copy.
    ClsSurfaceDraw node(picture, 1, 1, true);
    std::fill(pixels, pixels + 16, 0);
    picture.Free();
    TestSurface surface(4, 4, 1);
    int nextMs = 0;
    // Uses the three-argument Draw, with no clip and no dirty area.
    node.Draw(surface.Surface(), 255, nextMs);
    EXPECT_TRUE(surface.PixelIs(1, 1, Rgba { 255, 255, 255, 255 }));
    EXPECT_TRUE(surface.PixelIs(2, 2, Rgba { 255, 255, 255, 255 }));
    // (3, 3) lies outside the 2 × 2 picture placed at (1, 1), so it keeps the surface's starting
    // Rgba {}.
    EXPECT_TRUE(surface.PixelIs(3, 3, Rgba {}));
}

TEST_F(DrawTreeTest, TheColourWheelIsExactWhereItsColoursAreKnown)
{
    // Over white, a pixel of full coverage at alpha 255 takes exactly the wheel's colour:
    // (255 × 1 + c × 255) >> 8 = c.
    Rgba const white { 255, 255, 255, 0 };
    // With a 41 × 41 surface and radius 20 at (20, 20), the rim reaches 0 and 40 on both axes, so
    // the tests below can check all four rim points.
    TestSurface surface(41, 41, 1, white);
    ClsColourWheelDraw wheel(20, 20, 20);
    ClsRect dirty;
    int nextMs = 0;
    wheel.Draw(surface.Surface(), 255, ClsRect(0, 0, 41, 41), dirty, nextMs);
    // Lightness 0.5: the centre is mid grey, the rim has the hue at full saturation (hue grows clockwise,
    // y downwards); pixels beyond the radius plus one keep what they had.
    EXPECT_TRUE(surface.PixelIs(20, 20, Rgba { 127, 127, 127, 255 }));
    EXPECT_TRUE(surface.PixelIs(40, 20, Rgba { 255, 0, 0, 255 }));
    EXPECT_TRUE(surface.PixelIs(20, 40, Rgba { 127, 255, 0, 255 }));
    EXPECT_TRUE(surface.PixelIs(0, 20, Rgba { 0, 255, 255, 255 }));
    EXPECT_TRUE(surface.PixelIs(20, 0, Rgba { 127, 0, 255, 255 }));
    EXPECT_TRUE(surface.PixelIs(0, 0, white));
    // A fixed wheel asks for no frame and reports no area.
    EXPECT_EQ(nextMs, 0);
    EXPECT_TRUE(dirty.IsEmpty());

    // At alpha 128 the rim's red mixes half into white: (255 × 128 + 0 × 128) >> 8 on green and blue.
    TestSurface faded(5, 5, 1, white);
    // Centre (0, 2) with radius 4 puts the rim's red at (4, 2).
    drawColourWheel(faded.Surface(), 0, 2, 4, 128);
    EXPECT_TRUE(faded.PixelIs(4, 2, Rgba { 255, 127, 127, 255 }));

    // A radius of 0 draws the centre grey instead of dividing by nothing; alpha 0 and a negative radius draw
    // nothing.
    TestSurface dot(3, 3, 1, white);
    drawColourWheel(dot.Surface(), 1, 1, 0, 255);
    EXPECT_TRUE(dot.PixelIs(1, 1, Rgba { 127, 127, 127, 255 }));
    EXPECT_TRUE(dot.PixelIs(0, 1, white));
    // Takes the grey dot as the new baseline, so Unchanged checks only the two calls that follow.
    dot.Remember();
    drawColourWheel(dot.Surface(), 1, 1, 1, 0);
    drawColourWheel(dot.Surface(), 1, 1, -1, 255);
    EXPECT_TRUE(dot.Unchanged());
}

} // namespace
