// Pointer routing through the view tree: click or drag, the 5-pixel threshold, hot views, modals, wheel,
// context and cursor order, the focus a press drops, and views that leave the tree from their own hooks.
#include "gui/views/focusView.h"
#include "gui/views/view.h"
#include "tests/support/gui/inputProbe.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Log = InputProbe::Log;

// Fixture whose probes log each hook they hear as name, hook and coordinates local to that view;
// drags and releases add the offset from the press, as in "list OnDrag 56,30 6,0".
class PointerRoutingTest : public testing::Test {
protected:
    // The keyboard manager is freed when each test ends, so no instance of it carries into the
    // next test.
    ~PointerRoutingTest() override { ClsKeyboardManager::Free(); }

    // Makes a probe writing into the fixture's log, framed at the given position and size in its
    // parent's coordinates.
    ClsPointer<InputProbe> Make(std::string const& name, int x, int y, int width, int height)
    {
        ClsPointer<InputProbe> view(new InputProbe(name, log));
        view.Get()->Frame(x, y, width, height);
        return view;
    }
    // The root, 200 by 200, and a child of it.
    ClsPointer<InputProbe> Child(
        ClsPointer<ClsView> parent, std::string const& name, int x, int y, int width, int height)
    {
        ClsPointer<InputProbe> child = Make(name, x, y, width, height);
        // AddChild refuses cycles and children already present, so a false here means the test's
        // tree is not the one it meant to build.
        EXPECT_TRUE(parent->AddChild(child));
        return child;
    }
    // The entries of the log that contain one of the words, in order; the log is emptied.
    Log Take(std::vector<std::string> const& words)
    {
        // Filtering by substring lets a test ignore hooks it does not check, such as OnHot or
        // OnMouseDown during a press.
        Log kept;
        for (std::string const& entry : log) {
            if (std::any_of(words.begin(), words.end(),
                    [&](std::string const& w) { return entry.find(w) != std::string::npos; }))
                kept.push_back(entry);
        }
        // Clearing means each Take sees only what happened since the previous one.
        log.clear();
        return kept;
    }

    Log log;
    // log is declared before root, so it exists when this initialiser passes it to Make by
    // reference.
    ClsPointer<InputProbe> root = Make("root", 0, 0, 200, 200);
};

// A list that scrolls under its rows: the press is the list's to drag and the row's to click.
TEST_F(PointerRoutingTest, ARowInsideADraggableListClicksAtTheReleaseUnlessThePointerWentBeyondFivePixels)
{
    struct Case {
        int move;
        Log expected;
    };
    // Five pixels either way still clicks the row at the release point; six starts a drag, and
    // then the row hears no click. The drag reports its offset from the press, 56 - 50 = 6.
    Case const cases[] = {
        // The list hears the release of its press either way.
        { 5, { "list OnRelease 55,30 0,0", "row OnClick 55,10" } },
        { -5, { "list OnRelease 45,30 0,0", "row OnClick 45,10" } },
        { 6, { "list OnDrag 56,30 6,0", "list OnRelease 56,30 0,0" } },
        { -6, { "list OnDrag 44,30 -6,0", "list OnRelease 44,30 0,0" } },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.move);
        // Each case builds a fresh list and row under the same root and removes them at its end,
        // so the class-wide click and drag state must be empty again between cases.
        auto list = Child(root, "list", 0, 0, 200, 200);
        list.Get()->draggable = true;
        auto row = Child(list, "row", 0, 20, 200, 40);
        row.Get()->clickable = true;
        // The press returns false because the row's click waits for the release while the list may
        // still drag.
        EXPECT_FALSE(root->MouseDown(50, 30));
        root->MouseMove(50 + c.move, 30);
        root->MouseUp(50 + c.move, 30, 0, 0);
        EXPECT_EQ(Take({ "OnClick", "OnDrag", "OnRelease" }), c.expected);
        // After the release no view is held in s_pClickView or s_pDragView and s_bDrag is off.
        EXPECT_FALSE(ClsView::s_pClickView);
        EXPECT_FALSE(ClsView::s_pDragView);
        EXPECT_FALSE(ClsView::s_bDrag);
        root->RemoveAllChilds();
    }
}

// Moves of three pixels each: 13 stays within the threshold, 16 exceeds it (16 - 10 = 6) and
// starts the drag, and each OnDrag measures from the press at x 10, so the last reports 9, not 3.
TEST_F(PointerRoutingTest, TheDragOffsetIsMeasuredFromThePressNotFromTheLastMove)
{
    auto list = Child(root, "list", 0, 0, 200, 200);
    list.Get()->draggable = true;
    Child(list, "row", 0, 0, 200, 40).Get()->clickable = true;
    root->MouseDown(10, 10);
    root->MouseMove(13, 10);
    root->MouseMove(16, 10);
    root->MouseMove(19, 10);
    root->MouseUp(19, 10, 0, 0);
    EXPECT_EQ(Take({ "OnClick", "OnDrag" }), (Log { "list OnDrag 16,10 6,0", "list OnDrag 19,10 9,0" }));
}

// Only a draggable ancestor delays the click; a view that is draggable itself still clicks at the
// press, which returns true. Local coordinates: 30 - 20 = 10 and 25 - 20 = 5.
TEST_F(PointerRoutingTest, APressOnAClickableViewWithoutACompetingDragClicksAtOnce)
{
    struct Case {
        char const* name;
        bool draggable;
    };
    // A plain button, and a view that may be both dragged and clicked.
    for (Case const c : { Case { "button", false }, Case { "knob", true } }) {
        SCOPED_TRACE(c.name);
        auto view = Child(root, c.name, 20, 20, 50, 30);
        view.Get()->clickable = true;
        view.Get()->draggable = c.draggable;
        EXPECT_TRUE(root->MouseDown(30, 25));
        EXPECT_EQ(Take({ "OnClick" }), (Log { std::string(c.name) + " OnClick 10,5" }));
        root->MouseUp(30, 25, 0, 0);
        Log expected { "root OnMouseUp 30,25", std::string(c.name) + " OnMouseUp 10,5" };
        // A draggable view also hears the release of its press, after the root's OnMouseUp and
        // before its own.
        if (c.draggable)
            expected.insert(expected.begin() + 1, std::string(c.name) + " OnRelease 10,5 0,0");
        EXPECT_EQ(Take({ "OnClick", "OnMouseUp", "OnRelease" }), expected) << "the release clicks nothing more";
        root->RemoveAllChilds();
    }
}

// A press on a focus view moves the focus to it, a press where nothing is clickable keeps it, and
// a press on a clickable view that is not a focus view empties ClsFocusView::s_pFocus.
TEST_F(PointerRoutingTest, APressOnAnotherClickableViewTakesTheFocusAwayUnlessTheClickMovedIt)
{
    ClsPointer<ClsFocusView> field(new ClsFocusView);
    // A focus view needs a size to be hit; at 0,0 and 100 by 20 this one covers the first press at
    // 10,10.
    field->SetSize(100, 20, 0, animationEaseOut, 1.2);
    ClsPointer<ClsFocusView> other(new ClsFocusView);
    other->SetPosition(0, 100, 0, animationEaseOut, 1.2);
    other->SetSize(100, 20, 0, animationEaseOut, 1.2);
    root->AddChild(field);
    root->AddChild(other);
    auto button = Child(root, "button", 150, 0, 50, 50);
    button.Get()->clickable = true;

    EXPECT_TRUE(root->MouseDown(10, 10));
    root->MouseUp(10, 10, 0, 0);
    EXPECT_TRUE(field->HasFocus()) << "a click takes the focus";

    // 120,150 lies below the second field, which spans y 100 to 120, and left of the button, so
    // nothing clickable is hit.
    root->MouseDown(120, 150);
    root->MouseUp(120, 150, 0, 0);
    EXPECT_TRUE(field->HasFocus()) << "a press outside every clickable view leaves the focus";

    root->MouseDown(10, 110);
    root->MouseUp(10, 110, 0, 0);
    EXPECT_TRUE(other->HasFocus()) << "a press on another focus view moves the focus there";

    root->MouseDown(160, 10);
    root->MouseUp(160, 10, 0, 0);
    EXPECT_FALSE(ClsFocusView::s_pFocus) << "a press on a button drops it";
}

// When the click waits for the release because a list may drag, the focus is still dropped at the
// press, before it is known whether a click follows.
TEST_F(PointerRoutingTest, AClickWaitingForTheReleaseDropsTheFocusAtThePressAndClicksAtTheRelease)
{
    ClsPointer<ClsFocusView> field(new ClsFocusView);
    field->SetSize(100, 20, 0, animationEaseOut, 1.2);
    root->AddChild(field);
    field->SetFocus();
    auto list = Child(root, "list", 0, 50, 200, 150);
    list.Get()->draggable = true;
    Child(list, "row", 0, 0, 200, 40).Get()->clickable = true;
    root->MouseDown(10, 60);
    EXPECT_FALSE(ClsFocusView::s_pFocus);
    root->MouseUp(10, 60, 0, 0);
    EXPECT_EQ(Take({ "OnClick" }), (Log { "row OnClick 10,10" }));
}

// The modal is centred, at 80 to 120 on the 200-pixel root, so 5,5 lies outside it and 100,100
// lands at its local 20,20; the view beneath never hears either press.
TEST_F(PointerRoutingTest, WithAModalOpenAPressOutsideItReachesNeitherItNorTheOtherChildren)
{
    auto beneath = Child(root, "beneath", 0, 0, 200, 200);
    beneath.Get()->clickable = true;
    auto modal = Make("modal", 0, 0, 40, 40);
    modal.Get()->clickable = true;
    ASSERT_TRUE(root->PushModal(modal));
    root.Get()->clickable = true;
    // Drops whatever pushing the modal logged, so the first Take sees only the press.
    log.clear();
    EXPECT_TRUE(root->MouseDown(5, 5));
    EXPECT_EQ(Take({ "On" }), (Log { "root OnClick 5,5" })) << "the parent itself may still take the click";

    root->MouseDown(100, 100);
    EXPECT_EQ(Take({ "modal", "beneath" }), (Log { "modal OnMouseDown 20,20", "modal OnClick 20,20" }));
}

// If the dragged view removes itself during its OnDrag, s_pDragView must not keep it, and the next
// press reaches the button as usual.
TEST_F(PointerRoutingTest, ADragViewThatLeftTheTreeInItsOwnDragDoesNotHoldTheNextPress)
{
    auto button = Child(root, "button", 150, 150, 50, 50);
    button.Get()->clickable = true;
    {
        auto list = Child(root, "list", 0, 0, 100, 100);
        list.Get()->draggable = true;
        ClsView* address = list.Get();
        list.Get()->onDrag = [this, address] { root->RemoveChild(ClsPointer<ClsView>::NotOwning(address)); };
    }
    root->MouseDown(10, 10);
    root->MouseMove(30, 10);
    root->MouseUp(30, 10, 0, 0);
    EXPECT_FALSE(ClsView::s_pDragView);
    // The list logs no release: it left the tree during its drag, so the release at 30,10 does not
    // reach it.
    EXPECT_EQ(Take({ "list" }), (Log { "list OnMouseDown 10,10", "list OnDrag 30,10 20,0" }));

    EXPECT_TRUE(root->MouseDown(160, 160));
    EXPECT_EQ(Take({ "OnClick" }), (Log { "button OnClick 10,10" }));
}

// Each hook runs on a counted copy of its view: the view's own last reference goes inside the hook.
TEST_F(PointerRoutingTest, AViewRemovingItselfInItsOwnHookLivesToTheEndOfTheCall)
{
    // Three routes: a click at the press, a click delayed to the release inside a draggable list,
    // and the release that ends a drag; in each the hook removes the view and then reads it.
    struct Case {
        char const* hook;
        bool inList; // the click waits for the release
        bool drag;
    };
    for (Case const c :
        { Case { "OnClick", false, false }, Case { "OnClick", true, false }, Case { "OnRelease", true, true } }) {
        SCOPED_TRACE(std::string(c.hook) + (c.inList ? " in a list" : ""));
        auto list = Child(root, "list", 0, 0, 200, 200);
        list.Get()->draggable = c.inList;
        ClsPointer<InputProbe> leaving = Child(c.drag ? root : list, "leaving", 0, 0, 50, 50);
        leaving.Get()->clickable = !c.drag;
        leaving.Get()->draggable = c.drag;
        ClsView* address = leaving.Get();
        std::function<void()> leave = [address] {
            ClsPointer<ClsView> parent = address->GetParent();
            parent->RemoveChild(ClsPointer<ClsView>::NotOwning(address));
            // Still readable after the entry that owned it was emptied.
            EXPECT_FALSE(address->IsShown());
        };
        (c.drag ? leaving.Get()->onRelease : leaving.Get()->onClick) = leave;
        // From here the parent's entry is the view's only owner.
        leaving.Free();
        root->MouseDown(10, 10);
        if (c.drag)
            root->MouseMove(30, 10);
        // Released at the press point: in the drag case the move to 30,10 has already started the
        // drag, so this release ends it.
        root->MouseUp(10, 10, 0, 0);
        // Exactly one entry shows the hook ran once and the view was not reached again after
        // leaving.
        EXPECT_EQ(Take({ std::string("leaving ") + c.hook }).size(), 1u);
        root->RemoveAllChilds();
    }
}

// A move heats each view it enters, outer to inner, and each hears the move in its own coordinates
// (inner at 10,10 sees 15,15 as 5,5); at 120,120 panel and inner cool, while the root still covers
// that point.
TEST_F(PointerRoutingTest, MovesHeatTheViewsUnderThePointerAndCoolThoseItLeft)
{
    auto panel = Child(root, "panel", 0, 0, 100, 100);
    auto inner = Child(panel, "inner", 10, 10, 20, 20);
    auto far = Child(root, "far", 150, 150, 50, 50);
    root->MouseMove(15, 15);
    EXPECT_EQ(Take({ "OnHot", "OnCool", "OnMouseMove" }),
        (Log { "root OnHot", "root OnMouseMove 15,15", "panel OnHot", "panel OnMouseMove 15,15", "inner OnHot",
            "inner OnMouseMove 5,5" }))
        << "the far view is outside and not hot: it is not visited";
    EXPECT_TRUE(inner->IsHot());
    root->MouseMove(120, 120);
    EXPECT_EQ(Take({ "OnHot", "OnCool" }), (Log { "panel OnCool", "inner OnCool" }));
    EXPECT_FALSE(panel->IsHot());
    EXPECT_FALSE(inner->IsHot());
}

// During a drag, moves reach only the drag view, as OnDrag with offset 150 - 10 = 140, and hot
// flags are not recomputed although the pointer is now over other.
TEST_F(PointerRoutingTest, WhileADragRunsNoViewHearsMovesAndHotFlagsStay)
{
    auto list = Child(root, "list", 0, 0, 100, 100);
    list.Get()->draggable = true;
    auto other = Child(root, "other", 100, 0, 100, 100);
    root->MouseMove(10, 10);
    root->MouseDown(10, 10);
    log.clear();
    root->MouseMove(150, 10);
    EXPECT_EQ(Take({ "On" }), (Log { "list OnDrag 150,10 140,0" }));
    EXPECT_TRUE(list->IsHot());
    EXPECT_FALSE(other->IsHot());
    root->MouseUp(150, 10, 0, 0);
}

// The wheel is offered from the root inward and stops at the first view that takes it, so inner
// never hears it; the context click goes to the innermost taker, at 20 - 10 = 10 in inner's
// coordinates.
TEST_F(PointerRoutingTest, TheWheelAsksTheOuterViewFirstAndTheContextClickTheInnermost)
{
    auto panel = Child(root, "panel", 0, 0, 100, 100);
    auto inner = Child(panel, "inner", 10, 10, 50, 50);
    panel.Get()->takesScroll = true;
    inner.Get()->takesScroll = true;
    EXPECT_TRUE(root->Scroll(20, 20, 3));
    EXPECT_EQ(Take({ "OnScroll" }), (Log { "root OnScroll 3", "panel OnScroll 3" }));
    EXPECT_FALSE(root->Scroll(150, 150, 3));
    EXPECT_EQ(Take({ "panel", "inner" }), Log {}) << "outside a view the wheel is not offered to it";

    panel.Get()->takesContext = true;
    inner.Get()->takesContext = true;
    EXPECT_TRUE(root->Context(20, 20));
    EXPECT_EQ(Take({ "OnContext" }), (Log { "inner OnContext 10,10" }));
}

// beam was added after hand over the same area; at half alpha it lets hand choose, and fully
// opaque it answers without hand being asked.
TEST_F(PointerRoutingTest, TheInnermostOpaqueViewUnderThePointerChoosesTheCursor)
{
    auto hand = Child(root, "hand", 0, 0, 100, 100);
    hand.Get()->cursor = ClsView::cursorPointingHand;
    auto beam = Child(root, "beam", 0, 0, 100, 100);
    beam.Get()->cursor = ClsView::cursorIBeam;
    beam->SetAlpha(0.5, 0, animationEaseOut, 1.2);
    ClsView::eCursor cursor = ClsView::cursorHidden;
    EXPECT_TRUE(root->SetCursor(10, 10, cursor));
    EXPECT_EQ(cursor, ClsView::cursorPointingHand) << "a translucent view lets the one beneath choose";

    beam->SetAlpha(1.0, 0, animationEaseOut, 1.2);
    log.clear();
    EXPECT_TRUE(root->SetCursor(10, 10, cursor));
    EXPECT_EQ(cursor, ClsView::cursorIBeam);
    EXPECT_EQ(Take({ "hand OnSetCursor" }), Log {}) << "an opaque view hides the ones beneath";

    // With no child under the point SetCursor returns false but still writes the root's own
    // choice.
    EXPECT_FALSE(root->SetCursor(150, 150, cursor));
    EXPECT_EQ(cursor, ClsView::cursorArrow) << "the root's own choice, with no child there";
}

// The pushed modal ends the drag at once: the later move and the release reach the list as neither
// OnDrag nor OnRelease.
TEST_F(PointerRoutingTest, APushedModalEndsTheDragWithoutARelease)
{
    auto list = Child(root, "list", 0, 0, 200, 200);
    list.Get()->draggable = true;
    root->MouseDown(10, 10);
    root->MouseMove(30, 10);
    root->PushModal(Make("modal", 0, 0, 50, 50));
    root->MouseMove(40, 10);
    root->MouseUp(40, 10, 0, 0);
    EXPECT_EQ(Take({ "OnDrag", "OnRelease" }), (Log { "list OnDrag 30,10 20,0" }));
}

} // namespace
