// The view tree: adding and removing children, hooks in their order, change batching, geometry setters,
// modals and their shade, what a view puts into its draw node, and how views, links and the class-wide
// pointers go when a view is destroyed.
#include "gui/views/view.h"
#include "gui/graphics/draw.h"
#include "gui/graphics/shapeDraw.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/fakeClock.h"
#include "tests/support/gui/renderTree.h"
#include "tests/support/gui/sceneViews.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// A node that only says which part of a view put it there.
class MarkerDraw : public ClsDraw {
public:
    explicit MarkerDraw(std::string tag)
        : tag(std::move(tag))
    {
    }
    using ClsDraw::Draw;
    // Draws nothing and reports success; tests read only tag, to see which hook added the node.
    bool Draw(ClsSurface const&, unsigned char, int&) override { return true; }
    std::string tag;
};

// Writes every hook it hears into a shared log, as "name hook".
class ProbeView : public ClsView {
public:
    ProbeView(std::string name, Strings& log)
        : m_name(std::move(name))
        , m_log(log)
    {
    }

    // A non-zero m_nScale overrides the inherited scale; the reparenting test sets 2 on the new
    // parent so its children read 2.
    int scale() const override { return m_nScale ? m_nScale : ClsView::scale(); }
    bool OnChange() override { return Note("OnChange"); }
    // The hook is noted before onShow runs, so a callback that removes the view logs its hidden
    // entry after its shown one.
    bool OnShow(bool shown) override
    {
        Note(shown ? "shown" : "hidden");
        if (onShow)
            onShow(shown);
        return true;
    }
    bool OnResize(int width, int height) override
    {
        return Note("OnResize " + std::to_string(width) + "x" + std::to_string(height));
    }
    bool OnRotate(bool rotated) override { return Note(rotated ? "rotated" : "upright"); }
    bool OnRescale() override { return Note("OnRescale"); }
    // OnDraw adds the own marker and OnDraw2 the overlay marker; the node-order tests tell them
    // apart by these tags.
    bool OnDraw(ClsViewDraw& node) override { return node.Add(new MarkerDraw(m_name + " own")); }
    bool OnDraw2(ClsViewDraw& node) override { return node.Add(new MarkerDraw(m_name + " overlay")); }
    // The modal queries read plain fields, so each test picks per modal whether it is centred,
    // shades or fills; by default it is centred and shades.
    bool ModalIsCentered() const override { return centred; }
    bool ModalShadesParent() const override { return shades; }
    bool ModalFillsParent() const override { return fills; }

    std::function<void(bool)> onShow;
    int m_nScale = 0;
    bool centred = true;
    bool shades = true;
    bool fills = false;

private:
    // Always true, so each overriding hook reports it handled the call.
    bool Note(std::string const& what)
    {
        m_log.push_back(m_name + " " + what);
        return true;
    }
    std::string m_name;
    Strings& m_log;
};

class ViewTreeTest : public FakeClockTest {
protected:
    // The size is set with a 0 ms animation, so it is the current value at once.
    ClsPointer<ProbeView> Make(std::string const& name, int width = 0, int height = 0)
    {
        ClsPointer<ProbeView> view(new ProbeView(name, log));
        view->SetSize(width, height, 0, animationEaseOut, 1.2);
        return view;
    }
    // The names of the views in a list, "-" for an emptied entry.
    static std::string Names(
        ClsList<ClsPointer<ClsView>> const& list, std::vector<ClsView*> const& known, Strings const& names)
    {
        // Matches each entry to a test name by address; an entry emptied by RemoveChild and a view
        // not in known both show as "-".
        std::string text;
        for (ClsPointer<ClsView> const& entry : list) {
            std::string name = "-";
            for (size_t i = 0; i < known.size(); i++) {
                if (entry.Get() == known[i])
                    name = names[i];
            }
            text += (text.empty() ? "" : " ") + name;
        }
        return text;
    }
    // Returns the log and leaves it empty, so each check sees only the hooks since the last take.
    Strings TakeLog() { return std::exchange(log, {}); }
    // ProbeView has no blank to stand for an empty pointer, so it is reached through Get.
    static ClsView& Of(ClsPointer<ProbeView> const& view) { return *view.Get(); }

    Strings log;
};

// Under HoldChanges marks still rise, so IsChanged is true at once, but no OnChange fires until
// ReleaseChanges, which sends one for both marks.
TEST_F(ViewTreeTest, ChangesHeldDuringAMessageReachTheRootOnceAtTheRelease)
{
    auto root = Make("root", 10, 10);
    auto child = Make("child", 10, 10);
    auto grandchild = Make("grandchild", 10, 10);
    ASSERT_TRUE(root->AddChild(child));
    ASSERT_TRUE(child->AddChild(grandchild));
    TakeLog();

    root->HoldChanges();
    grandchild->SetChanged(true);
    child->SetChanged(true);
    EXPECT_TRUE(root->IsChanged());
    EXPECT_EQ(TakeLog(), Strings {});
    root->ReleaseChanges();
    EXPECT_EQ(TakeLog(), Strings { "root OnChange" });

    // Without a hold a change goes up at once, and stops at the first view already marked.
    grandchild->SetChanged(true);
    // Grandchild is still marked from before, so the change stops at it and nothing reaches the
    // root.
    EXPECT_EQ(TakeLog(), Strings {});
    // Clearing the marks top down leaves all three clear, so the next change travels the whole way
    // and the root hears it.
    root->SetChanged(false);
    child->SetChanged(false);
    grandchild->SetChanged(false);
    grandchild->SetChanged(true);
    EXPECT_EQ(TakeLog(), Strings { "root OnChange" });

    // Drawing clears the flags of the views drawn, so the next change goes up again.
    RenderTree frame(Of(root), 10, 10);
    // Building the frame cleared the marks of every view it drew.
    EXPECT_FALSE(root->IsChanged());
    EXPECT_FALSE(grandchild->IsChanged());
    child->SetChanged(true);
    EXPECT_EQ(TakeLog(), Strings { "root OnChange" });
    root->ReleaseChanges();
    EXPECT_EQ(TakeLog(), Strings {}) << "a release without a hold passes nothing on";
}

// A child at zero alpha is left out of the frame, so it stays marked, and a further change stops
// at it without reaching the root.
TEST_F(ViewTreeTest, AViewSkippedInDrawingKeepsItsChangeUntilDrawn)
{
    auto root = Make("root", 10, 10);
    auto hidden = Make("hidden", 5, 5);
    root->AddChild(hidden);
    hidden->SetAlpha(0, 0, animationEaseOut, 1.2);
    hidden->SetChanged(true);
    TakeLog();
    RenderTree frame(Of(root), 10, 10);
    EXPECT_FALSE(root->IsChanged());
    EXPECT_TRUE(hidden->IsChanged());
    hidden->SetChanged(true);
    EXPECT_EQ(TakeLog(), Strings {});
}

// Each refused add leaves both child counts and both parent links as they were.
TEST_F(ViewTreeTest, AddingRefusesCyclesAndChildrenAlreadyThere)
{
    auto root = Make("root");
    auto child = Make("child");
    auto grandchild = Make("grandchild");
    root->AddChild(child);
    child->AddChild(grandchild);
    struct {
        char const* what;
        ClsPointer<ProbeView> parent;
        ClsPointer<ProbeView> added;
    } const cases[] = {
        { "itself", child, child },
        { "its parent", child, root },
        { "its grandparent", grandchild, root },
        { "a current child", root, child },
        { "an empty pointer", root, ClsPointer<ProbeView>() },
    };
    for (auto const& c : cases) {
        EXPECT_FALSE(c.parent->AddChild(c.added)) << c.what;
        EXPECT_EQ(root->GetChildren().GetCount(), 1u) << c.what;
        EXPECT_EQ(child->GetChildren().GetCount(), 1u) << c.what;
        EXPECT_EQ(child->GetParent().Get(), root.Get()) << c.what;
        EXPECT_EQ(grandchild->GetParent().Get(), child.Get()) << c.what;
    }
}

// A sibling argument inserts before that sibling; a view that is not a child, stranger here, makes
// the add fall back to the end. Trace: a, b, then c before a gives c a b, then d last.
TEST_F(ViewTreeTest, ChildrenGoBeforeTheSiblingNamedOrAtTheEnd)
{
    auto root = Make("root");
    auto a = Make("a"), b = Make("b"), c = Make("c"), d = Make("d"), stranger = Make("stranger");
    root->AddChild(a);
    root->AddChild(b);
    root->AddChild(c, a);
    root->AddChild(d, stranger);
    std::vector<ClsView*> const known { a.Get(), b.Get(), c.Get(), d.Get() };
    EXPECT_EQ(Names(root->GetChildren(), known, { "a", "b", "c", "d" }), "c a b d");
    // GetThis is weak, so the count of 2 is the test's pointer plus the parent's entry.
    EXPECT_EQ(a->GetThis().Get(), a.Get());
    EXPECT_TRUE(a->GetThis().IsWeak()) << "a view's own pointer never keeps it alive";
    EXPECT_EQ(a.GetReferenceCount(), 2u) << "the parent's list holds one reference";
}

// Moving a child from a shown parent to a hidden one of scale 2 hides the subtree and then
// rescales it; the old parent keeps an emptied entry until Tidy.
TEST_F(ViewTreeTest, AChildMovedToAnotherParentLeavesTheFirstAndTakesTheNewScaleAndState)
{
    auto first = Make("first");
    auto second = Make("second");
    auto child = Make("child");
    auto grandchild = Make("grandchild");
    first->SetShow(true);
    second->m_nScale = 2;
    first->AddChild(child);
    child->AddChild(grandchild);
    TakeLog();

    ASSERT_TRUE(second->AddChild(child));
    EXPECT_EQ(TakeLog(), (Strings { "child hidden", "grandchild hidden", "child OnRescale", "grandchild OnRescale" }));
    EXPECT_EQ(child->GetParent().Get(), second.Get());
    EXPECT_EQ(child->scale(), 2);
    EXPECT_EQ(grandchild->scale(), 2);
    EXPECT_EQ(first->GetChildren().GetCount(), 1u) << "the emptied entry waits for Tidy";
    EXPECT_FALSE(first->GetChildren().GetHead()->data);
    first->Tidy();
    EXPECT_TRUE(first->GetChildren().IsEmpty());
}

// Removing a view that is not a child fails, and so does removing one twice; a removed view is
// hidden, unparented and held only by the test. RemoveAllChilds hides the rest, calls the parent's
// OnChange and empties the list without waiting for Tidy.
TEST_F(ViewTreeTest, RemovingHidesTheChildAndEmptiesItsEntryUntilTidy)
{
    auto root = Make("root");
    auto a = Make("a"), b = Make("b"), stranger = Make("stranger");
    root->SetShow(true);
    root->AddChild(a);
    root->AddChild(b);
    TakeLog();

    EXPECT_FALSE(root->RemoveChild(stranger));
    EXPECT_TRUE(root->RemoveChild(a));
    EXPECT_EQ(TakeLog(), Strings { "a hidden" });
    EXPECT_FALSE(a->GetParent());
    EXPECT_EQ(a.GetReferenceCount(), 1u);
    EXPECT_EQ(Names(root->GetChildren(), { b.Get() }, { "b" }), "- b");
    EXPECT_FALSE(root->RemoveChild(a));
    root->Tidy();
    EXPECT_EQ(Names(root->GetChildren(), { b.Get() }, { "b" }), "b");

    EXPECT_TRUE(root->RemoveAllChilds());
    EXPECT_EQ(TakeLog(), (Strings { "b hidden", "root OnChange" }));
    EXPECT_TRUE(root->GetChildren().IsEmpty());
    EXPECT_FALSE(b->GetParent());
}

// Setting the same state twice fires the hooks once; show and rescale walk the children in list
// order, rotation last to first (b before a).
TEST_F(ViewTreeTest, HooksReachTheChildrenInTheirOrderAndOnlyOnAChange)
{
    auto root = Make("root");
    auto a = Make("a"), b = Make("b");
    root->AddChild(a);
    root->AddChild(b);
    TakeLog();

    root->SetShow(true);
    root->SetShow(true);
    EXPECT_EQ(TakeLog(), (Strings { "root shown", "a shown", "b shown" }));
    root->SetRotation(true);
    root->SetRotation(true);
    EXPECT_EQ(TakeLog(), (Strings { "root rotated", "b rotated", "a rotated" }));
    root->Rescale();
    EXPECT_EQ(TakeLog(), (Strings { "root OnRescale", "a OnRescale", "b OnRescale" }));
    EXPECT_TRUE(b->IsShown());
    EXPECT_TRUE(b->IsRotated());
}

// Setters compare with the final value: a 300 ms resize to 200 fires OnResize at the call although
// the width still reads 100, and a later set to 200 changes nothing.
TEST_F(ViewTreeTest, GeometrySettersCompareWithTheTruncatedFinalValue)
{
    auto view = Make("view", 100, 50);
    TakeLog();
    view->SetSize(100, 50, 300, animationEaseOut, 1.2);
    EXPECT_EQ(TakeLog(), Strings {}) << "the final size already";
    view->SetSize(200, 50, 300, animationEaseOut, 1.2);
    EXPECT_EQ(TakeLog(), Strings { "view OnResize 200x50" });
    EXPECT_EQ(view->GetWidth().CurrentValue(), 100);
    EXPECT_EQ(view->GetWidth().FinalValue(), 200);
    view->SetSize(200, 50, 0, animationEaseOut, 1.2);
    EXPECT_EQ(TakeLog(), Strings {}) << "compared with where the size is going, not where it is";

    view->SetPosition(10, 20, 0, animationEaseOut, 1.2);
    view->SetXPosition(30, 300, animationLinear, 1.2);
    m_clock.Advance(150);
    view->DoAnimation();
    // Halfway through the linear slide from 10 to 30, x reads 10 + 20 × 150 / 300 = 20.
    EXPECT_EQ(view->GetX().CurrentValue(), 20);
    view->SetAlpha(0.5, 300, animationLinear, 1.2);
    // Ignored, since 0.5 is already the final alpha, so the 300 ms fade goes on from 1.
    view->SetAlpha(0.5, 0, animationLinear, 1.2);
    EXPECT_EQ(view->GetAlpha().CurrentValue(), 1) << "an alpha equal to the final one changes nothing";
    m_clock.Advance(300);
    // DoAnimation returns true while a value moved in this step, and false once all have arrived.
    EXPECT_TRUE(view->DoAnimation());
    EXPECT_EQ(view->GetAlpha().CurrentValue(), 0.5);
    EXPECT_EQ(view->GetWidth().CurrentValue(), 200);
    EXPECT_FALSE(view->DoAnimation());
}

// LocalToRoot adds each ancestor's offset except the root's: 1 + 3 + 10 = 14 and 1 + 4 + 20 = 25,
// although the root sits at 1000,1000.
TEST_F(ViewTreeTest, PositionsAddUpToTheRootWithoutTheRootsOwn)
{
    auto root = Make("root");
    auto child = Make("child");
    auto grandchild = Make("grandchild");
    root->AddChild(child);
    child->AddChild(grandchild);
    root->SetPosition(1000, 1000, 0, animationEaseOut, 1.2);
    child->SetPosition(10, 20, 0, animationEaseOut, 1.2);
    grandchild->SetPosition(3, 4, 0, animationEaseOut, 1.2);
    int x = 1, y = 1;
    grandchild->LocalToRoot(x, y);
    EXPECT_EQ(x, 14);
    EXPECT_EQ(y, 25);
    EXPECT_EQ(grandchild->GetRoot().Get(), root.Get());
    EXPECT_EQ(root->GetRoot().Get(), root.Get());
    EXPECT_EQ(grandchild->scale(), 1);
}

// VisibleRows narrows the view's own rows to the part each ancestor shows, widened to cover a
// running animation.
TEST_F(ViewTreeTest, VisibleRowsAreTheBandTheAncestorsShowWhileTheyMove)
{
    auto window = Make("window", 400, 300);
    auto content = Make("content", 400, 5000);
    auto field = Make("field", 400, 4000);
    window->AddChild(content);
    content->AddChild(field);
    field->SetPosition(0, 100, 0, animationEaseOut, 1.2);
    int top = 0, bottom = 0;
    // The field starts at 100 in the 300-tall window, so its rows 0 to 200 show.
    field->VisibleRows(top, bottom);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(bottom, 200);
    // Scrolled by 1000: the window shows the field's rows 900 to 1200.
    content->SetPosition(0, -1000, 0, animationEaseOut, 1.2);
    field->VisibleRows(top, bottom);
    EXPECT_EQ(top, 900);
    EXPECT_EQ(bottom, 1200);
    // A fling on to 3000 passes every row between.
    content->SetPosition(0, -3000, 300, animationEaseOut, 1.2);
    // The band covers both ends of the fling: 900 to 1200 at the start and 2900 to 3200 at -3000,
    // so 900 to 3200.
    field->VisibleRows(top, bottom);
    EXPECT_EQ(top, 900);
    EXPECT_EQ(bottom, 3200);
    // Scrolled past the field's end: nothing of it shows.
    content->SetPosition(0, -4500, 0, animationEaseOut, 1.2);
    field->VisibleRows(top, bottom);
    // An empty band is any top at or past bottom, not a fixed pair of values.
    EXPECT_GE(top, bottom);
    // Alone, the view shows all of itself.
    auto alone = Make("alone", 50, 70);
    alone->VisibleRows(top, bottom);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(bottom, 70);
}

// Centred modals are placed with integer division, (100 - 30) / 2 = 35 and (60 - 21) / 2 = 19;
// filling modals take the parent's size, and an empty pointer is refused.
TEST_F(ViewTreeTest, ModalsAreCentredOrStretchedAndFittedAgainOnResize)
{
    auto root = Make("root", 100, 60);
    auto centred = Make("centred", 30, 21);
    auto filling = Make("filling", 5, 5);
    filling->fills = true;
    filling->centred = false;
    EXPECT_TRUE(root->PushModal(centred));
    EXPECT_TRUE(root->PushModal(filling));
    EXPECT_FALSE(root->PushModal(ClsPointer<ClsView>()));
    EXPECT_EQ(centred->GetX().CurrentValue(), 35);
    EXPECT_EQ(centred->GetY().CurrentValue(), 19);
    EXPECT_EQ(filling->GetWidth().CurrentValue(), 100);
    EXPECT_EQ(filling->GetHeight().CurrentValue(), 60);
    EXPECT_EQ(filling->GetParent().Get(), root.Get());
    EXPECT_FALSE(filling->IsShown()) << "pushing leaves the shown state alone";

    // The modals are fitted at once to the final 200 by 81 of a 300 ms resize: (200 - 30) / 2 = 85
    // and (81 - 21) / 2 = 30.
    root->SetSize(200, 81, 300, animationEaseOut, 1.2);
    EXPECT_EQ(centred->GetX().CurrentValue(), 85) << "fitted at once to the final size";
    EXPECT_EQ(centred->GetY().CurrentValue(), 30);
    EXPECT_EQ(filling->GetWidth().CurrentValue(), 200);
    EXPECT_EQ(filling->GetHeight().CurrentValue(), 81);
}

// The shade aims at 128 while any pushed modal shades and at 0 otherwise, reaching its target over
// 300 ms.
TEST_F(ViewTreeTest, TheShadeFollowsTheModalsThatShadeOverThreeHundredMilliseconds)
{
    auto root = Make("root", 100, 100);
    auto shading = Make("shading", 10, 10);
    auto clear = Make("clear", 10, 10);
    clear->shades = false;
    root->PushModal(shading);
    root->PushModal(clear);
    // The local is a separate value animated by the fake clock, so it is fetched again after the
    // modals change.
    ClsAnimatedValue shade = root->GetShade();
    EXPECT_EQ(shade.FinalValue(), 128);
    m_clock.Advance(300);
    shade.DoAnimation();
    EXPECT_EQ(shade.CurrentValue(), 128);

    // The first modal goes: the second does not shade, so the shade falls.
    EXPECT_TRUE(root->RemoveModal(shading));
    EXPECT_FALSE(root->RemoveModal(shading));
    shade = root->GetShade();
    EXPECT_EQ(shade.FinalValue(), 0);
    m_clock.Advance(150);
    shade.DoAnimation();
    EXPECT_GT(shade.CurrentValue(), 0);
    EXPECT_LT(shade.CurrentValue(), 128);
    m_clock.Advance(150);
    shade.DoAnimation();
    EXPECT_EQ(shade.CurrentValue(), 0);

    // PopModal takes the top one, passing over the entry RemoveModal emptied.
    EXPECT_TRUE(root->PopModal());
    EXPECT_FALSE(clear->GetParent());
    // With no modal left, PopModal trips an assertion in the list code, which AssertionsDuring
    // captures.
    EXPECT_EQ(AssertionsDuring([&] { root->PopModal(); }), Strings { "false @ core/base/list.h" });
}

// PushModal clears the class-wide drag view and flag, dropping that reference, so only the test's
// pointer is left.
TEST_F(ViewTreeTest, PushingAModalEndsADragWithoutARelease)
{
    auto root = Make("root", 100, 100);
    auto dragged = Make("dragged");
    ClsView::s_pDragView = dragged;
    ClsView::s_bDrag = true;
    root->PushModal(Make("dialog"));
    EXPECT_FALSE(ClsView::s_pDragView);
    EXPECT_FALSE(ClsView::s_bDrag);
    EXPECT_EQ(dragged.GetReferenceCount(), 1u);
}

// The root's node holds its own content, one node per child, its overlay, the shade rectangle and
// then one node per modal, in that order.
TEST_F(ViewTreeTest, ANodeHoldsOwnContentChildrenOverlayShadeAndModalsInThatOrder)
{
    auto root = Make("root", 100, 80);
    root->AddChild(Make("a", 10, 10));
    root->AddChild(Make("b", 10, 10));
    root->PushModal(Make("modal", 10, 10));
    auto tree = RenderTree::BuildFrom(Of(root), 100, 80);
    Strings kinds;
    // Child view nodes are named by their first entry, the marker their OnDraw added.
    for (ClsDraw* node : static_cast<ClsViewDraw&>(*tree).GetChildren()) {
        if (auto* marker = dynamic_cast<MarkerDraw*>(node))
            kinds.push_back(marker->tag);
        else if (auto* view = dynamic_cast<ClsViewDraw*>(node))
            kinds.push_back("view of " + static_cast<MarkerDraw*>(view->GetChildren().GetHead()->data)->tag);
        else if (dynamic_cast<ClsRectDraw*>(node))
            kinds.push_back("shade");
        else
            kinds.push_back("?");
    }
    EXPECT_EQ(kinds,
        (Strings { "root own", "view of a own", "view of b own", "root overlay", "shade", "view of modal own" }));
}

// A 20 by 10 child in a 100 by 50 parent gets a node when its far edge lies on the parent's left
// or top edge, but not when it starts at the parent's width or height; an alpha or position
// animation that brings it into view or takes it out counts as visible.
TEST_F(ViewTreeTest, OnlyViewsThatAreOrWillBeVisibleGetANode)
{
    struct {
        char const* what;
        std::function<void(ClsView&)> place;
        bool drawn;
    } const cases[] = {
        { "right edge on the parent's left edge", [](ClsView& v) { v.SetPosition(-20, 0, 0, animationEaseOut, 1.2); },
            true },
        { "one pixel further left", [](ClsView& v) { v.SetPosition(-21, 0, 0, animationEaseOut, 1.2); }, false },
        { "on the parent's last column", [](ClsView& v) { v.SetPosition(99, 0, 0, animationEaseOut, 1.2); }, true },
        { "just right of the parent", [](ClsView& v) { v.SetPosition(100, 0, 0, animationEaseOut, 1.2); }, false },
        { "bottom edge on the parent's top", [](ClsView& v) { v.SetPosition(0, -10, 0, animationEaseOut, 1.2); },
            true },
        { "just below the parent", [](ClsView& v) { v.SetPosition(0, 50, 0, animationEaseOut, 1.2); }, false },
        { "transparent", [](ClsView& v) { v.SetAlpha(0, 0, animationEaseOut, 1.2); }, false },
        { "fading in from transparent",
            [](ClsView& v) {
                v.SetAlpha(0, 0, animationEaseOut, 1.2);
                v.SetAlpha(1, 300, animationEaseOut, 1.2);
            },
            true },
        { "fading out", [](ClsView& v) { v.SetAlpha(0, 300, animationEaseOut, 1.2); }, true },
        { "sliding in from outside",
            [](ClsView& v) {
                v.SetPosition(-500, 0, 0, animationEaseOut, 1.2);
                v.SetPosition(0, 0, 300, animationEaseOut, 1.2);
            },
            true },
        { "sliding out", [](ClsView& v) { v.SetPosition(500, 0, 300, animationEaseOut, 1.2); }, true },
    };
    for (auto const& c : cases) {
        auto root = Make("root", 100, 50);
        auto child = Make("child", 20, 10);
        root->AddChild(child);
        c.place(Of(child));
        auto tree = RenderTree::BuildFrom(Of(root), 100, 50);
        size_t const nodes = static_cast<ClsViewDraw&>(*tree).GetChildren().GetCount();
        // own content, overlay and shade are always there
        EXPECT_EQ(nodes, c.drawn ? 4u : 3u) << c.what;
    }
}

TEST_F(ViewTreeTest, ATallListBuildsOnlyTheRowsItsAncestorsShow)
{
    // A 100-row list of 50-pixel rows in a 300-pixel window, as a table's scrolled content holds them.
    auto window = Make("window", 400, 300);
    auto content = Make("content", 400, 5000);
    window->AddChild(content);
    for (int row = 0; row < 100; row++) {
        auto view = Make(std::to_string(row), 400, 50);
        view->SetPosition(0, row * 50, 0, animationEaseOut, 1.2);
        content->AddChild(view);
    }
    auto rowsBuilt = [&] {
        auto tree = RenderTree::BuildFrom(Of(window), 400, 300);
        auto& contentNode
            = static_cast<ClsViewDraw&>(*static_cast<ClsViewDraw&>(*tree).GetChildren().GetHead()->next->data);
        Strings rows;
        for (ClsDraw* node : contentNode.GetChildren()) {
            if (auto* view = dynamic_cast<ClsViewDraw*>(node))
                rows.push_back(static_cast<MarkerDraw*>(view->GetChildren().GetHead()->data)->tag);
        }
        return rows;
    };
    // Rows 0 to 5 fill the window's 300 rows; row 6 starts below them.
    EXPECT_EQ(rowsBuilt(), (Strings { "0 own", "1 own", "2 own", "3 own", "4 own", "5 own" }));
    // Scrolled to 2000: rows 40 to 45, and row 39, whose bottom edge lies on the window's top.
    content->SetPosition(0, -2000, 0, animationEaseOut, 1.2);
    // Trace: content at -2000 puts row 40 at the window's top (40 × 50); row 39 spans 1950 to
    // 2000, so its bottom touches and it is built; row 45 starts at 2250, inside 2300, and row 46
    // starts at 2300 and is not built.
    Strings const scrolled = rowsBuilt();
    ASSERT_FALSE(scrolled.empty());
    EXPECT_EQ(scrolled.front(), "39 own");
    EXPECT_EQ(scrolled.back(), "45 own");
    // A scroll that animates on the render thread passes every row from where it is to where it goes.
    content->SetPosition(0, -3000, 300, animationEaseOut, 1.2);
    Strings const flung = rowsBuilt();
    ASSERT_FALSE(flung.empty());
    EXPECT_EQ(flung.front(), "39 own");
    // The window then shows 3000 to 3300, where row 65 starts at 3250, so the fling builds rows 39
    // to 65.
    EXPECT_EQ(flung.back(), "65 own");
}

// A white 20 by 20 root under a shading modal: the shade fades to 128 of black over 300 ms,
// turning the pixel to grey 128.
TEST_F(ViewTreeTest, TheShadeDarkensTheScreenOverThreeHundredMilliseconds)
{
    class White : public ClsView {
        bool OnDraw(ClsViewDraw& node) override
        {
            ClsAnimatedValue right, opaque;
            right = 20;
            opaque = 255;
            return node.Add(new ClsRectDraw(ClsAnimatedValue(), 0, right, 20, Rgb(255, 255, 255), opaque));
        }
    };
    ClsPointer<ClsView> root(new White);
    root->SetSize(20, 20, 0, animationEaseOut, 1.2);
    root->PushModal(ClsPointer<ClsView>(new ClsView));

    RenderTree frame(*root, 20, 20);
    // The first frame draws before any time passes, so the shade is still 0 and the pixel white;
    // nextMs of -1 asks for another frame and the whole view is dirty.
    EXPECT_TRUE(frame.surface.PixelIs(5, 5, Rgba { 255, 255, 255, 255 }));
    EXPECT_EQ(frame.nextMs, -1);
    EXPECT_EQ(frame.dirty, ClsRect(0, 0, 20, 20));
    m_clock.Advance(150);
    frame.DrawAgain();
    unsigned char const halfway = frame.surface.At(5, 5).r;
    EXPECT_LT(halfway, 255);
    EXPECT_GT(halfway, 128);
    m_clock.Advance(150);
    frame.DrawAgain();
    EXPECT_TRUE(frame.surface.PixelIs(5, 5, Rgba { 128, 128, 128, 255 })) << "white under black at 128";
    EXPECT_EQ(frame.nextMs, -1) << "the frame that ends the fade still asks for one more";
    frame.DrawAgain();
    // Once nothing animates, nextMs is 0 and the dirty rectangle is empty.
    EXPECT_EQ(frame.nextMs, 0);
    EXPECT_TRUE(frame.dirty.IsEmpty());
}

// A view being destroyed unlinks its children, so outlives loses its parent and the reference the
// screen's list held.
TEST_F(ViewTreeTest, AViewThatGoesLeavesItsParentAndUnlinksItsChildren)
{
    // A screen with a member view: the member goes first, while the screen is being destroyed.
    class Screen : public ClsView {
    public:
        Screen() { AddChild(ClsPointer<ClsView>::NotOwning(&m_member)); }
        ClsView m_member;
    };
    auto parent = Make("parent");
    ClsPointer<ClsView> screen(new Screen);
    auto outlives = Make("outlives");
    screen->AddChild(outlives);
    parent->AddChild(screen);
    parent->SetShow(true);
    // The parent's entry now holds the only reference to the screen.
    screen.Free();
    EXPECT_EQ(parent->GetChildren().GetCount(), 1u) << "still held by the parent";
    // Removing that entry and tidying destroys the screen, which must release outlives so its
    // count falls back to 1.
    parent->RemoveChild(parent->GetChildren().GetHead()->data);
    parent->Tidy();
    EXPECT_TRUE(parent->GetChildren().IsEmpty());
    EXPECT_FALSE(outlives->GetParent());
    EXPECT_EQ(outlives.GetReferenceCount(), 1u);

    // A view held by value leaves its parent when it goes.
    {
        // A by-value view leaving scope empties its parent's entry and clears s_pClickView, which
        // pointed at it.
        ClsView byValue;
        parent->AddChild(ClsPointer<ClsView>::NotOwning(&byValue));
        ClsView::s_pClickView = ClsPointer<ClsView>::NotOwning(&byValue);
    }
    EXPECT_FALSE(parent->GetChildren().GetHead()->data);
    EXPECT_FALSE(ClsView::s_pClickView);
}

// Parent links and s_pDefaultModal add no reference, so once the parent is freed each reads empty,
// and the class-wide one is also reset to a null address.
TEST_F(ViewTreeTest, WeakLinksReadEmptyOnceTheirViewWent)
{
    auto parent = Make("parent");
    auto child = Make("child");
    parent->AddChild(child);
    ClsPointer<ClsView> kept = child->GetParent();
    ClsView::s_pDefaultModal = parent->GetThis();
    ASSERT_EQ(kept.Get(), parent.Get());
    EXPECT_EQ(parent.GetReferenceCount(), 1u) << "links hold no reference";
    parent.Free();
    // kept was copied from a weak link, so it is weak too and did not keep the parent alive.
    EXPECT_FALSE(kept);
    EXPECT_FALSE(kept.Counted());
    EXPECT_FALSE(child->GetParent());
    EXPECT_FALSE(ClsView::s_pDefaultModal);
    EXPECT_EQ(ClsView::s_pDefaultModal.Address(), nullptr) << "cleared, not only dead";
}

// AddChild to a shown parent shows the child; if the child leaves in that hook, AddChild still
// succeeds, the child ends unparented and its hidden follows its shown.
TEST_F(ViewTreeTest, AChildMayLeaveItsParentFromItsOwnShowHook)
{
    auto parent = Make("parent");
    parent->SetShow(true);
    TakeLog();
    {
        // The test's pointer keeps the child alive through the hook and goes only after AddChild
        // returns.
        ClsPointer<ProbeView> child(new ProbeView("child", log));
        child->onShow = [&parent, raw = child.Get()](bool shown) {
            if (shown)
                parent->RemoveChild(raw->GetThis());
        };
        EXPECT_TRUE(parent->AddChild(child));
        EXPECT_FALSE(child->GetParent());
    }
    EXPECT_EQ(TakeLog(), (Strings { "child shown", "child hidden" }));

    // Shown through its parent, the only reference being the parent's entry; a sibling removed by an
    // earlier hook is not shown either.
    auto hiddenParent = Make("hiddenParent");
    hiddenParent->AddChild(ClsPointer<ProbeView>(new ProbeView("leaver", log)));
    auto sibling = Make("sibling");
    hiddenParent->AddChild(sibling);
    // The parent's entry is leaver's only owner, so it is reached as a raw pointer.
    auto* leaver = static_cast<ProbeView*>(hiddenParent->GetChildren().GetHead()->data.Get());
    leaver->onShow = [&hiddenParent, &sibling, leaver](bool shown) {
        if (shown) {
            hiddenParent->RemoveChild(sibling);
            hiddenParent->RemoveChild(leaver->GetThis());
        }
    };
    TakeLog();
    hiddenParent->SetShow(true);
    // The sibling is never shown: its entry was emptied by the earlier hook before the show walk
    // reached it.
    EXPECT_EQ(TakeLog(), (Strings { "hiddenParent shown", "leaver shown", "leaver hidden" }));
    EXPECT_FALSE(sibling->IsShown());
}

} // namespace
