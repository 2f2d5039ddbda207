// The display between the platform's main thread, the loop thread and its render thread: window input posted
// and coalesced, the pointer's velocity, the modal flag, the draw-tree hand-over and the render thread's
// pacing. Most render steps are run by the test itself with the render thread paused, so what a step does is
// checked without timing; the hand-over tests let the thread run.
#include "gui/views/display.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/views/displayView.h"
#include "gui/views/platformServices.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/fakeClock.h"
#include "tests/support/gui/fakePlatform.h"
#include "tests/support/gui/headlessDisplay.h"
#include "tests/support/gui/inputProbe.h"
#include "tests/support/gui/loopFixture.h"
#include "tests/support/gui/renderTree.h"
#include "tests/support/gui/sceneViews.h"

#include <functional>
#include <string>

namespace {

// A root view whose own content is a function of its node.
class SceneRoot : public ClsDisplayView {
public:
    std::function<void(ClsViewDraw&)> content;
    bool OnDraw(ClsViewDraw& node) override
    {
        if (content)
            content(node);
        return true;
    }
};

// A node that asks for its next frame after delay ms: −1 stands for an animation, 40 for a 25 fps video.
class PacedDraw : public ClsDraw {
public:
    explicit PacedDraw(int delay)
        : m_nDelay(delay)
    {
    }
    using ClsDraw::Draw;
    bool Draw(ClsSurface const&, unsigned char, int& nextMs) override
    {
        MergeFrameDelay(nextMs, m_nDelay);
        return true;
    }

private:
    int m_nDelay;
};

// A node whose first drawing, in any tree, waits at a gate: the test acts while a frame is being drawn.
class GateDraw : public ClsDraw {
public:
    struct Gate {
        ClsEvent entered, open;
        std::atomic<bool> used { false };
    };
    explicit GateDraw(Gate& gate)
        : m_gate(gate)
    {
    }
    using ClsDraw::Draw;
    bool Draw(ClsSurface const&, unsigned char, int&) override
    {
        if (!m_gate.used.exchange(true)) {
            m_gate.entered.Signal(1);
            m_gate.open.Wait();
        }
        return true;
    }

private:
    Gate& m_gate;
};

class DisplayTest : public LoopTest {
protected:
    ~DisplayTest() override
    {
        ClsDisplay::StopModal();
        display.Free();
        other.Free();
    }
    // Binds a root of that size; with the render thread paused the test runs each render step itself.
    void Prepare(HeadlessDisplay& target, ClsPointer<ClsDisplayView> root, int width, int height, bool paused)
    {
        ASSERT_TRUE(target.Init(root));
        if (paused)
            target.Pause();
        ASSERT_TRUE(target.SetSize(width, height, 1, false));
        Settle();
    }
    // Messages run in order: once this has run, everything posted before it has been handled.
    void Settle()
    {
        RunOnLoop([] {});
    }
    // A root covered by an input probe, sized 200 by 200, for the input tests.
    void PrepareInput(bool draggable = false)
    {
        probe = ClsPointer<InputProbe>(new InputProbe("probe", log));
        probe.Get()->Frame(0, 0, 200, 200);
        probe.Get()->draggable = draggable;
        ClsPointer<ClsDisplayView> root(new ClsDisplayView);
        root->AddChild(probe);
        Prepare(display, root, 200, 200, true);
    }
    InputProbe::Log Heard(std::string const& hook)
    {
        InputProbe::Log heard;
        for (std::string const& entry : RunOnLoop([this] { return log; })) {
            if (entry.find(hook) != std::string::npos)
                heard.push_back(entry);
        }
        return heard;
    }

    FakeClock clock;
    InputProbe::Log log;
    ClsPointer<InputProbe> probe;
    HeadlessDisplay display;
    HeadlessDisplay other;
};

TEST_F(DisplayTest, MovesReportedBeforeTheLoopRunsBecomeOneMoveAtTheLastPosition)
{
    PrepareInput();
    HoldLoop();
    EXPECT_TRUE(display.MouseMove(10, 10, 1000));
    EXPECT_TRUE(display.MouseMove(20, 10, 1010));
    EXPECT_TRUE(display.MouseMove(30, 12, 1020));
    ReleaseLoop();
    EXPECT_EQ(Heard("OnMouseMove"), (InputProbe::Log { "probe OnMouseMove 30,12" }));
    probe.Get()->cursor = ClsView::cursorIBeam;
    probe.Get()->claimsCursor = true;
    EXPECT_TRUE(display.MouseMove(31, 12, 1030));
    Settle();
    ClsView::eCursor cursor = ClsView::cursorArrow;
    EXPECT_TRUE(display.SetCursor(0, 0, cursor));
    EXPECT_EQ(cursor, ClsView::cursorIBeam) << "the shape the handled move chose";
}

TEST_F(DisplayTest, TheReleaseCarriesThePointersSmoothedVelocity)
{
    struct Case {
        char const* name;
        long releaseTime;
        int releaseX;
        char const* heard;
    };
    Case const cases[] = {
        // The move stores (10 - 0) / 10 = 1.0 unsmoothed; the release smooths 2.0 with it.
        { "a later release", 1020, 30, "probe OnRelease 30,0 1.75,0" },
        { "a release at the move's time", 1010, 12, "probe OnRelease 12,0 1,0" },
    };
    PrepareInput(true);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        RunOnLoop([this] { log.clear(); });
        EXPECT_TRUE(display.MouseDown(0, 0, 1000));
        EXPECT_TRUE(display.MouseMove(10, 0, 1010));
        EXPECT_TRUE(display.MouseUp(c.releaseX, 0, c.releaseTime));
        EXPECT_EQ(Heard("OnRelease"), (InputProbe::Log { c.heard }));
    }
}

TEST_F(DisplayTest, WhileModalWindowInputIsRefusedAndCloseIsAllowed)
{
    PrepareInput();
    ASSERT_TRUE(display.SetSize(200, 200, 2, false));
    Settle();
    ClsDisplay::DoModal();
    EXPECT_FALSE(display.SetSize(100, 100, 1, false));
    EXPECT_FALSE(display.MouseDown(10, 10, 1));
    EXPECT_FALSE(display.MouseMove(10, 10, 2));
    EXPECT_FALSE(display.MouseUp(10, 10, 3));
    EXPECT_FALSE(display.Scroll(10, 10, 3));
    EXPECT_FALSE(display.Context(10, 10));
    EXPECT_FALSE(display.SetShow(false));
    EXPECT_EQ(display.Scale(), 1);
    EXPECT_TRUE(display.CanClose());
    EXPECT_FALSE(RunOnLoop([this] { return display.Invalidate(); }));
    ClsDisplay::StopModal();
    EXPECT_EQ(display.Scale(), 2) << "the refused size changed nothing";
    EXPECT_TRUE(display.Scroll(10, 10, 3));
    EXPECT_EQ(Heard("OnScroll"), (InputProbe::Log { "probe OnScroll 3" })) << "none of the refused input arrived";
    EXPECT_TRUE(display.CanClose()) << "the application's answer";
    std::vector<std::string> reports
        = AssertionsDuring([&] { EXPECT_FALSE(RunOnLoop([this] { return display.CanClose(); })); });
    EXPECT_EQ(reports.size(), 1u) << "the loop thread would wait for itself";
}

TEST_F(DisplayTest, TheFileChooserSetsTheModalFlagWhileItRuns)
{
    FakePlatform platform;
    platform.whileChoosing = [] { return ClsDisplay::IsModal(); };
    ClsString path;
    EXPECT_FALSE(chooseFile(ClsList<ClsString>(), path));
    EXPECT_EQ(platform.choosers, 1);
    EXPECT_TRUE(platform.sawWhileChoosing);
    EXPECT_FALSE(ClsDisplay::IsModal());
}

TEST_F(DisplayTest, NothingIsBuiltForAnEmptySize)
{
    ClsPointer<ClsDisplayView> root(new ClsDisplayView);
    ASSERT_TRUE(display.Init(root));
    display.Pause();
    EXPECT_TRUE(RunOnLoop([this] { return display.Invalidate(); }));
    EXPECT_TRUE(display.Render());
    EXPECT_EQ(display.FramesPresented(), 0);
}

TEST_F(DisplayTest, ATreeBuiltForAnOlderSizeIsDroppedAndTheNextSizeIsDrawn)
{
    Prepare(display, ClsPointer<ClsDisplayView>(new ClsDisplayView), 100, 80, true);
    HoldLoop();
    ASSERT_TRUE(display.SetSize(60, 40, 1, false));
    EXPECT_TRUE(display.Render());
    EXPECT_EQ(display.FramesPresented(), 0) << "the 100 by 80 tree is not drawn";
    ReleaseLoop();
    Settle();
    EXPECT_TRUE(display.Render());
    std::optional<HeadlessDisplay::Frame> frame = display.NextFrame(0);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->picture.width, 60);
    EXPECT_EQ(frame->picture.height, 40);
    EXPECT_EQ(frame->clip, ClsRect(0, 0, 60, 40));
}

TEST_F(DisplayTest, ATreeAsksForItsNextFrameAtItsOwnPaceButNeverFasterThanTheScreen)
{
    struct Case {
        char const* name;
        int delay; // what the tree's node asks for
        std::vector<int> waits;
    };
    Case const cases[] = {
        { "static", 0, {} },
        { "animating", -1, { 10 } }, // the refresh interval
        { "a 25 fps video", 40, { 40 } },
        { "faster than the screen", 4, { 10 } },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ClsPointer<SceneRoot> root(new SceneRoot);
        int const delay = c.delay;
        root.Get()->content = [delay](ClsViewDraw& node) {
            if (delay != 0)
                node.Add(new PacedDraw(delay));
        };
        HeadlessDisplay paced;
        paced.SetRefreshInterval(10);
        Prepare(paced, root, 50, 50, true);
        // The clock stands still, so each wait is the whole interval.
        EXPECT_TRUE(paced.Render());
        EXPECT_EQ(paced.FramesPresented(), 1);
        EXPECT_EQ(paced.Waits(), c.waits);
        paced.Free();
    }
}

TEST_F(DisplayTest, ANestedInvalidateOfTheOtherDisplayBuildsItsTree)
{
    ClsPointer<SceneRoot> first(new SceneRoot);
    // Each of its trees draws a shade darker than the one before, so a new tree differs everywhere.
    ClsPointer<SceneRoot> second(new SceneRoot);
    int builds = 0;
    second.Get()->content = [&builds](ClsViewDraw& node) {
        unsigned char const grey = (unsigned char)(200 - 10 * builds++);
        node.Add(new ClsRectDraw(Fixed(0), 0, Fixed(30), 30, Rgb(grey, grey, grey), Fixed(255)));
    };
    Prepare(other, second, 30, 30, true);
    EXPECT_TRUE(other.Render());
    other.Forget();
    bool nested = false;
    first.Get()->content = [&](ClsViewDraw&) {
        if (!nested) {
            nested = true;
            other.Invalidate();
        }
    };
    Prepare(display, first, 40, 40, true);
    EXPECT_TRUE(nested);
    EXPECT_TRUE(other.Render());
    std::optional<HeadlessDisplay::Frame> frame = other.NextFrame(0);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->clip, ClsRect(0, 0, 30, 30))
        << "a new tree is drawn where it differs, a kept one where it changes";
}

// A list of rows, one of them restyled by each new tree, as a key moves the current row.
class RowsRoot : public ClsDisplayView {
public:
    int current = 0;
    bool OnDraw(ClsViewDraw& node) override
    {
        node.Add(new ClsRectDraw(Fixed(0), 0, Fixed(100), 100, Rgb(20, 20, 20), Fixed(255)));
        for (int row = 0; row < 5; row++) {
            auto* view = new ClsViewDraw(Fixed(1), Fixed(0), Fixed(row * 20), Fixed(100), Fixed(20));
            unsigned char const shade = row == current ? 200 : 60;
            view->Add(new ClsRectDraw(Fixed(0), 0, Fixed(100), 20, Rgb(shade, shade, shade), Fixed(255)));
            node.Add(view);
        }
        return true;
    }
};

TEST_F(DisplayTest, ANewTreeIsDrawnOnlyWhereItDiffersFromTheTreeOnScreen)
{
    ClsPointer<RowsRoot> root(new RowsRoot);
    Prepare(display, root, 100, 100, true);
    EXPECT_TRUE(display.Render());
    std::optional<HeadlessDisplay::Frame> first = display.NextFrame(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->clip, ClsRect(0, 0, 100, 100)) << "the first tree";

    // Row 0 to row 2: both rows are drawn again, and the frame is the one a whole redraw makes.
    auto next = [&](int current) {
        root.Get()->current = current;
        EXPECT_TRUE(RunOnLoop([this] { return display.Invalidate(); }));
        EXPECT_TRUE(display.Render());
        return display.NextFrame(0);
    };
    std::optional<HeadlessDisplay::Frame> moved = next(2);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->clip, ClsRect(0, 0, 100, 60));
    HeadlessDisplay whole;
    ClsPointer<RowsRoot> fresh(new RowsRoot);
    fresh.Get()->current = 2;
    Prepare(whole, fresh, 100, 100, true);
    EXPECT_TRUE(whole.Render());
    std::optional<HeadlessDisplay::Frame> reference = whole.NextFrame(0);
    ASSERT_TRUE(reference);
    EXPECT_EQ(moved->checksum, reference->checksum);
    whole.Free();

    // The same tree again draws nothing; a new size draws everything.
    std::optional<HeadlessDisplay::Frame> same = next(2);
    EXPECT_TRUE(!same || same->clip.IsEmpty());
    ASSERT_TRUE(display.SetSize(100, 90, 1, false));
    Settle();
    EXPECT_TRUE(display.Render());
    std::optional<HeadlessDisplay::Frame> resized = display.NextFrame(0);
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->clip, ClsRect(0, 0, 100, 90));
}

TEST_F(DisplayTest, ANewTreeEndsAWaitForALaterFrame)
{
    ClsPointer<SceneRoot> root(new SceneRoot);
    root.Get()->content = [](ClsViewDraw& node) { node.Add(new PacedDraw(600000)); };
    display.SetRefreshInterval(10);
    Prepare(display, root, 50, 50, false);
    ASSERT_TRUE(display.NextFrame());
    ASSERT_TRUE(display.WaitForWaits(1));
    EXPECT_EQ(display.Waits().front(), 600000);
    EXPECT_TRUE(RunOnLoop([this] { return display.Invalidate(); }));
    std::optional<HeadlessDisplay::Frame> frame = display.NextFrame();
    ASSERT_TRUE(frame) << "the ten-minute wait went on";
    EXPECT_EQ(frame->clip, ClsRect(0, 0, 50, 50));
}

TEST_F(DisplayTest, ATreeThatArrivesDuringAFrameIsDrawnRightAfterIt)
{
    GateDraw::Gate gate;
    ClsPointer<SceneRoot> root(new SceneRoot);
    root.Get()->content = [&gate](ClsViewDraw& node) { node.Add(new GateDraw(gate)); };
    Prepare(display, root, 50, 50, false);
    ASSERT_EQ(gate.entered.WaitTime(HeadlessDisplay::kPatienceMs), 1);
    EXPECT_TRUE(RunOnLoop([this] { return display.Invalidate(); }));
    gate.open.Signal(1);
    ASSERT_TRUE(display.NextFrame());
    std::optional<HeadlessDisplay::Frame> newer = display.NextFrame();
    ASSERT_TRUE(newer) << "a static tree is drawn again only when a newer one came";
    EXPECT_EQ(newer->clip, ClsRect(0, 0, 50, 50));
}

TEST_F(DisplayTest, EachFrameOfAMovingTreeEqualsTheWholeTreeDrawnAtTheSameTime)
{
    static constexpr int width = 120, height = 60;
    ClsPointer<SceneRoot> root(new SceneRoot);
    // Nothing clears a frame: a window's root paints its background, so a moving view leaves no trail.
    root.Get()->content = [](ClsViewDraw& node) {
        node.Add(new ClsRectDraw(Fixed(0), 0, Fixed(width), height, Rgb(250, 250, 240), Fixed(255)));
    };
    ClsPointer<SceneView> box = MakeSceneView(0, 10, 20, 20, [](SceneView& view, ClsViewDraw& node) {
        node.Add(new ClsRectDraw(Fixed(0), 0, Fixed(view.Width()), view.Height(), Rgb(200, 40, 10), Fixed(255)));
    });
    root->AddChild(box);
    box->SetPosition(100, 30, 1000, animationLinear, 1.2);
    display.SetRefreshInterval(5);
    Prepare(display, root, width, height, true);
    for (int at : { 0, 250, 500, 750 }) {
        SCOPED_TRACE(at);
        clock.Advance(at == 0 ? 0 : 250);
        // The box has moved since the last frame, beyond the area that frame said would change.
        EXPECT_TRUE(display.Render());
        std::optional<HeadlessDisplay::Frame> frame = display.NextFrame(0);
        ASSERT_TRUE(frame);
        std::unique_ptr<RenderTree> whole
            = RunOnLoop([&] { return std::make_unique<RenderTree>(*root, width, height); });
        int differing = 0;
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                unsigned char const* p = &frame->picture.rgba[(size_t(y) * width + x) * 4];
                differing += whole->surface.At(x, y) != Rgba { p[0], p[1], p[2], p[3] };
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

} // namespace
