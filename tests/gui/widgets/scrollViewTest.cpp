// The scroll view: the thumb's size and place, dragging the content and the thumb, the fling, the wheel and
// the keys, resizing, a press that stops a gliding list without clicking the row beneath, and a view inside
// that asks to be shown.
#include "gui/widgets/scrollView.h"
#include "gui/views/keyboardManager.h"
#include "tests/support/core/fakeClock.h"
#include "tests/support/gui/inputProbe.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Used as the animation type whenever a size or position is set with a zero third argument.
constexpr AnimationType kAtOnce = animationEaseOut;

class ScrollViewTest : public testing::Test {
protected:
    ScrollViewTest()
    {
        // The root is 300 by 400, the same size the scroll view is given in most tests, so root
        // and view coordinates match.
        root->SetSize(300, 400, 0, kAtOnce, 1.2);
        root->AddChild(scroll);
    }
    ~ScrollViewTest() override
    {
        // The children are removed and the keyboard singleton freed so that no responder outlives
        // one test and carries into the next.
        root->RemoveAllChilds();
        ClsKeyboardManager::Free();
    }
    // A scroll view of 300 by height over content of maxY, sized as its owner does.
    void Layout(int height, int maxY)
    {
        view().SetSize(300, height, 0, kAtOnce, 1.2);
        view().SetMaxX(300);
        view().SetMaxY(maxY);
        // The new MaxX and MaxY take effect only at Resize, as ANewContentSizeShowsOnlyAfterResize
        // checks.
        view().Resize();
    }
    ClsScrollView& view() { return *scroll; }
    int ContentY() { return (int)view().GetContent().GetY().FinalValue(); }
    int ThumbY() { return (int)view().GetBar().GetY().FinalValue(); }
    int ThumbHeight() { return (int)view().GetBar().GetHeight().FinalValue(); }

    FakeClock clock;
    InputProbe::Log log;
    ClsPointer<ClsView> root { new ClsView };
    ClsPointer<ClsScrollView> scroll { new ClsScrollView };
};

TEST_F(ScrollViewTest, TheThumbShowsTheVisibleShareAndTheOffset)
{
    Layout(400, 1000);
    // The thumb shows the visible share of the track: 400 * 400 / 1000 = 160. The offset can run
    // from 0 to 1000 - 400 = 600.
    EXPECT_EQ(ThumbHeight(), 160);
    EXPECT_EQ((int)view().GetBar().GetX().FinalValue(), 285);
    struct Case {
        int scrollTo, thumbY;
    };
    // The thumb travels 400 - 160 = 240 pixels across the 600 of scroll, so an offset of 300 puts
    // it at 120. Offsets of 5000 and -20 clamp to 600 and 0.
    for (Case const c : { Case { 600, 240 }, Case { 300, 120 }, Case { 5000, 240 }, Case { -20, 0 } }) {
        SCOPED_TRACE(c.scrollTo);
        EXPECT_TRUE(view().SetScrollY(c.scrollTo));
        EXPECT_EQ(ThumbY(), c.thumbY);
        EXPECT_EQ(ContentY(), -view().GetScrollY());
    }
    Layout(400, 4000);
    // 400 * 400 / 4000 would give 40 pixels, so the height is raised to the minimum of 100.
    EXPECT_EQ(ThumbHeight(), 100) << "never shorter than the least height";
}

TEST_F(ScrollViewTest, ContentThatFitsNeitherScrollsNorShowsTheThumb)
{
    Layout(400, 200);
    EXPECT_FALSE(view().IsDraggable(10, 10));
    // With 200 of content in a view of 400 there is no travel, yet the wheel and the keys still
    // report themselves as handled.
    EXPECT_TRUE(view().OnScroll(-50)) << "the wheel is taken even so";
    EXPECT_TRUE(view().OnKey(keyPageDown, false, false));
    EXPECT_EQ(view().GetScrollY(), 0);
    EXPECT_EQ(view().GetBar().GetParent().Get(), nullptr) << "the thumb is never a child";
}

TEST_F(ScrollViewTest, AFlingGlidesOnOverOneSecondUpToTheEnd)
{
    Layout(400, 1000);
    struct Case {
        int from;
        float vy;
        int to;
    };
    // The cases fit a glide of 150 pixels per unit of velocity against its sign, clamped to
    // 0..600: -2 from 0 gives 300, -2 from 500 stops at 600, and 1 from 100 stops at 0.
    for (Case const c : { Case { 0, -2.0f, 300 }, Case { 500, -2.0f, 600 }, Case { 100, 1.0f, 0 } }) {
        SCOPED_TRACE(c.from);
        view().SetScrollY(c.from);
        // A second is let pass and animated first so that the previous case's glide has finished
        // before the new fling starts.
        clock.Advance(1000);
        view().GetContent().DoAnimation();
        EXPECT_TRUE(view().OnRelease(10, 10, 0, c.vy));
        EXPECT_EQ(view().GetScrollY(), c.to);
        EXPECT_EQ(ContentY(), -c.to);
        clock.Advance(999);
        view().GetContent().DoAnimation();
        // Together with the next step, this shows the glide ends at exactly 1000 ms, not earlier.
        EXPECT_FALSE(view().GetContent().GetY().IsFinished()) << "the glide lasts a second";
        clock.Advance(1);
        view().GetContent().DoAnimation();
        EXPECT_TRUE(view().GetContent().GetY().IsFinished());
    }
}

TEST_F(ScrollViewTest, APressOnAGlidingListStopsItAndClicksNoRow)
{
    Layout(400, 1000);
    ClsPointer<InputProbe> row(new InputProbe("row", log));
    row.Get()->Frame(0, 0, 300, 1000);
    row.Get()->clickable = true;
    view().AddChild(row);

    root->MouseDown(50, 200);
    root->MouseMove(50, 160);
    root->MouseUp(50, 160, 0, -2.0f);
    // The drag moves the content 40 pixels up (200 to 160), and the fling at -2 carries it a
    // further 300, to 340.
    EXPECT_EQ(view().GetScrollY(), 340) << "dragged 40 up, then flung 300 further";
    clock.Advance(300);
    log.clear();
    // 300 ms into the glide, a press stops it where it is: somewhere between 40 and 340, with the
    // animation already finished.
    root->MouseDown(50, 200);
    int const stopped = view().GetScrollY();
    EXPECT_GT(stopped, 40);
    EXPECT_LT(stopped, 340);
    EXPECT_TRUE(view().GetContent().GetY().IsFinished());
    EXPECT_EQ(ContentY(), -stopped);
    root->MouseUp(50, 200, 0, 0);
    // The press that stopped the glide must not turn into a click on the row underneath.
    for (std::string const& entry : log)
        EXPECT_EQ(entry.find("OnClick"), std::string::npos) << entry;

    log.clear();
    clock.Advance(1000);
    root->MouseDown(50, 200);
    root->MouseUp(50, 200, 0, 0);
    // Once the list is at rest the same press and release click the row, at content y 200 plus the
    // offset.
    EXPECT_EQ(log.back(), "row OnClick 50," + std::to_string(200 + stopped)) << "a resting list lets rows click";
}

TEST_F(ScrollViewTest, DraggingInTheBarZoneMovesTheThumb)
{
    Layout(400, 1000);
    struct Case {
        int y, scrollY;
    };
    // x 290 is inside the bar zone. The cases fit the pointer's y across the view's 400 pixels
    // mapped onto 600 of scroll: 200 gives 300 and 400 gives 600, while 900 and -30 clamp.
    for (Case const c : { Case { 400, 600 }, Case { 200, 300 }, Case { 900, 600 }, Case { -30, 0 } }) {
        SCOPED_TRACE(c.y);
        root->MouseDown(290, 100);
        EXPECT_TRUE(view().IsBarShown()) << "a press in the zone brings the thumb up";
        root->MouseMove(290, c.y);
        EXPECT_EQ(view().GetScrollY(), c.scrollY);
        root->MouseUp(290, c.y, 0, 0);
        // Releasing after a thumb drag leaves the offset unchanged, whereas a content drag could
        // add a glide.
        EXPECT_EQ(view().GetScrollY(), c.scrollY) << "a thumb drag does not fling";
    }
}

TEST_F(ScrollViewTest, TheKeysScrollByLinePageAndToTheEnds)
{
    Layout(400, 1000);
    struct Case {
        int from;
        eKey key;
        int to;
    };
    // Up and Down move by 40, the page keys move by the view's 400, and Home and End go to 0 and
    // 600; a page step past either end stops at the end.
    Case const cases[] = {
        { 100, keyUp, 60 },
        { 100, keyDown, 140 },
        { 100, keyEnd, 600 },
        { 100, keyHome, 0 },
        { 500, keyPageUp, 100 },
        { 590, keyPageDown, 600 }, // ten from the end
        { 600, keyPageDown, 600 }, // at the end: still taken
        { 20, keyPageUp, 0 },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key));
        view().SetScrollY(c.from);
        EXPECT_TRUE(view().OnKey(c.key, false, false));
        EXPECT_EQ(view().GetScrollY(), c.to);
    }
    // Return and Tab are not scroll keys, so they are left for other handlers.
    EXPECT_FALSE(view().OnKey(keyReturn, false, false));
    EXPECT_FALSE(view().OnKey(keyTab, false, false));
}

TEST_F(ScrollViewTest, AShownScrollViewHearsTheKeys)
{
    ClsKeyboardManager* manager = ClsKeyboardManager::GetSingleton();
    root->SetShow(true);
    // Showing the root makes its child scroll view a keyboard responder, and hiding the root
    // removes it.
    EXPECT_TRUE(manager->IsResponder(scroll.Get()));
    root->SetShow(false);
    EXPECT_FALSE(manager->IsResponder(scroll.Get()));
    ClsKeyboardTarget* target;
    {
        ClsPointer<ClsScrollView> alone(new ClsScrollView);
        alone->SetShow(true);
        target = alone.Get();
        EXPECT_TRUE(manager->IsResponder(target));
    }
    // target is used only as an address to compare against, never dereferenced once the view has
    // been destroyed.
    EXPECT_FALSE(manager->IsResponder(target)) << "a scroll view that goes leaves the responders";
}

TEST_F(ScrollViewTest, ResizingKeepsTheEndInViewAndResetsContentThatFits)
{
    Layout(400, 1000);
    view().SetScrollY(600);
    struct Case {
        int height, scrollY;
    };
    // From 600 of 1000: at height 500 the most scroll is 500, so the offset drops to 500. At 300
    // the most is 700, so 500 is kept. At 1200 the content fits and the offset goes to 0.
    for (Case const c : { Case { 500, 500 }, Case { 300, 500 }, Case { 1200, 0 } }) {
        SCOPED_TRACE(c.height);
        view().SetSize(300, c.height, 0, kAtOnce, 1.2);
        EXPECT_EQ(view().GetScrollY(), c.scrollY);
        EXPECT_EQ(ContentY(), -c.scrollY);
    }
    Layout(400, 1000);
    view().SetScrollY(200);
    view().AllowScroll(false);
    EXPECT_FALSE(view().IsDraggable(10, 10));
    view().SetSize(300, 390, 0, kAtOnce, 1.2);
    // Without AllowScroll, a resize resets the offset to 0 even though the content is still taller
    // than the view.
    EXPECT_EQ(view().GetScrollY(), 0) << "a view that may not scroll goes back to the top on a resize";
}

TEST_F(ScrollViewTest, AViewInsideAsksToBeShownAndTheListMovesJustFarEnough)
{
    Layout(400, 1000);
    // A row of the list at 450 holding a part at 50: the rectangle passes through both on its way up.
    ClsPointer<ClsView> row(new ClsView);
    ClsPointer<ClsView> part(new ClsView);
    row->SetPosition(0, 450, 0, kAtOnce, 1.2);
    part->SetPosition(10, 50, 0, kAtOnce, 1.2);
    view().AddChild(row);
    row->AddChild(part);
    struct Case {
        char const* what;
        int from, top, height; // the part's rectangle
        int scrollY;
    };
    // The part sits at 450 + 50 = 500 in the content. Below: 500..600 in view at 0..400 gives 600
    // - 400 = 200. Above: the top goes to 500. A part of 600, taller than the view, shows its top
    // at 500. At 950..1150 the bottom would need 750, so it clamps to 600.
    Case const cases[] = {
        { "below: its bottom comes to the list's bottom", 0, 0, 100, 200 },
        { "shown: nothing moves", 300, 0, 100, 300 },
        { "above: its top comes to the list's top", 600, 0, 100, 500 },
        { "taller than the list: its top shows", 0, 0, 600, 500 },
        { "past the content's end: as far as the content goes", 0, 450, 200, 600 },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        view().SetScrollY(c.from);
        part->ScrollIntoView(ClsRect(0, c.top, 1, c.top + c.height));
        EXPECT_EQ(view().GetScrollY(), c.scrollY);
        EXPECT_EQ(ContentY(), -c.scrollY);
    }
}

TEST_F(ScrollViewTest, ANewContentSizeShowsOnlyAfterResize)
{
    Layout(400, 1000);
    view().SetMaxY(2000);
    EXPECT_EQ((int)view().GetContent().GetHeight().FinalValue(), 1000);
    // Before Resize, the old height of 1000 and its 160-pixel thumb are still in place.
    EXPECT_EQ(ThumbHeight(), 160);
    view().Resize();
    EXPECT_EQ((int)view().GetContent().GetHeight().FinalValue(), 2000);
    // 400 * 400 / 2000 = 80, raised to the minimum of 100.
    EXPECT_EQ(ThumbHeight(), 100);
}

TEST_F(ScrollViewTest, ContentMadeShorterNeverKeepsAnOffsetPastItsEnd)
{
    struct Case {
        char const* what;
        int maxY;
        int scrollY; // after the resize, from 600 of 1200
        int thumbY;
    };
    // From 600 of 1200: with 700 the most scroll is 300 and the thumb is 400 * 400 / 700 = 228
    // tall, ending at 400 - 228. With 1000 the offset of 600 is still legal, so it is kept and the
    // thumb is at 240. With 2000 the 100-pixel thumb is at 600 / 1600 * 300 = 112.
    Case const cases[] = {
        { "shorter, still taller than the view: its end at the bottom", 700, 300, 400 - 228 },
        { "as tall as the view: the top", 400, 0, 0 },
        { "emptied: the top", 0, 0, 300 },
        { "shorter, the offset still inside: kept", 1000, 600, 240 },
        { "taller: kept", 2000, 600, 112 },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Layout(400, 1200);
        view().SetScrollY(600);
        Layout(400, c.maxY);
        EXPECT_EQ(view().GetScrollY(), c.scrollY);
        EXPECT_EQ(ContentY(), -c.scrollY);
        if (c.scrollY != 600) {
            // When the offset has to change it jumps straight there, so the current value already
            // equals the final value.
            EXPECT_EQ((int)view().GetContent().GetY().CurrentValue(), -c.scrollY) << "at once, without a glide";
        }
        EXPECT_EQ(ThumbY(), c.thumbY);
    }
}

TEST_F(ScrollViewTest, TheTimerMessagesShowAndHideTheThumb)
{
    Layout(400, 1000);
    EXPECT_TRUE(view().OnMessage(ClsScrollView::messageShowBar, nullptr));
    EXPECT_TRUE(view().IsBarShown());
    // The thumb appears as a child only while it is shown; the hide message takes it out again.
    EXPECT_EQ(view().GetBar().GetParent().Get(), &view());
    EXPECT_TRUE(view().OnMessage(ClsScrollView::messageHideBar, nullptr));
    EXPECT_FALSE(view().IsBarShown());
    EXPECT_EQ(view().GetBar().GetParent().Get(), nullptr);
}

TEST_F(ScrollViewTest, EmptySizesDivideByNothing)
{
    // With zero height and content, each drag, fling, wheel and key below must return without
    // dividing by zero, and the thumb still takes its 100-pixel minimum.
    Layout(0, 0);
    EXPECT_EQ(ThumbHeight(), 100);
    EXPECT_FALSE(view().IsDraggable(0, 0));
    EXPECT_TRUE(view().OnDrag(0, 0, 0, 0));
    EXPECT_TRUE(view().OnDrag(290, 5, 0, 5)) << "a thumb drag over a view of no height";
    EXPECT_TRUE(view().OnRelease(0, 0, 0, -3));
    EXPECT_TRUE(view().OnScroll(10));
    EXPECT_TRUE(view().OnKey(keyPageDown, false, false));
    view().SetSize(0, 0, 0, kAtOnce, 1.2);
    // A view of no height over 500 of content keeps its offset at 0 through a thumb drag and a
    // later resize.
    Layout(0, 500);
    EXPECT_TRUE(view().OnDrag(290, 0, 0, 0));
    EXPECT_EQ(view().GetScrollY(), 0);
    view().SetSize(300, 0, 0, kAtOnce, 1.2);
    EXPECT_EQ(view().GetScrollY(), 0);
}

} // namespace
