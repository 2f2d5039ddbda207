/*
 * Checks the tab view: its buttons split the width by weight into whole pixels along the bottom
 * bar, and selecting a tab shows only that tab's content while the white bar slides under its
 * button. It also checks that presses count only below the bar's top edge, and that the display's
 * bottom inset lifts the bar once the view is shown. The fixture builds tab views from the
 * resource pictures, each tab with an empty content view, and reads back the buttons' final spans
 * and the children's order.
 */
#include "gui/widgets/tabView.h"
#include "gui/views/displayView.h"
#include "tests/gui/widgetFixture.h"
#include "tests/support/gui/headlessDisplay.h"
#include "tests/support/gui/renderTree.h"

#include <string>
#include <vector>

namespace {

// Every helper reads final animated values, so the checks hold without running any animation.
class TabViewTest : public WidgetTest {
protected:
    // A tab view as large as the given size, with tabs of the given weights, each with an empty content view.
    ClsPointer<ClsTabView> MakeTabs(int width, int height, std::vector<double> const& weights)
    {
        ClsPointer<ClsTabView> tabs = Make<ClsTabView>(0, 0, width, height);
        char const* pictures[] = { "events.png", "songs.png", "show.png", "settings.png" };
        for (size_t i = 0; i < weights.size(); i++) {
            ClsPointer<ClsView> content(new ClsView);
            tabs->AddTab(Resource(pictures[i % 4]), ("Tab " + std::to_string(i)).c_str(), content, weights[i]);
        }
        return tabs;
    }
    static ClsString Resource(char const* name) { return ClsString(PSALM_RESOURCE_DIR) + name; }

    // Flattens x and width for each button in tab order, to compare against one expected list.
    static std::vector<int> Spans(ClsTabView const& tabs)
    {
        std::vector<int> spans;
        for (unsigned long i = 0; i < tabs.GetTabCount(); i++) {
            ClsView const& button = *tabs.GetTab(i).button;
            spans.push_back(int(button.GetX().FinalValue()));
            spans.push_back(int(button.GetWidth().FinalValue()));
        }
        return spans;
    }
    // Gives the child's place among the parent's children, or -1 when it is not a child at all.
    static int ChildIndex(ClsView const& parent, ClsPointer<ClsView> const& child)
    {
        int index = 0;
        for (ClsPointer<ClsView> const& entry : parent.GetChildren()) {
            if (entry.Get() == child.Get())
                return index;
            index++;
        }
        return -1;
    }
};

TEST_F(TabViewTest, ButtonsShareTheWidthByWeightInWholePixels)
{
    struct {
        char const* what;
        int width;
        std::vector<double> weights;
        std::vector<int> spans; // x and width of each button
    } const cases[] = {
        { "four equal tabs", 1000, { 1, 1, 1, 1 }, { 0, 250, 250, 250, 500, 250, 750, 250 } },
        // The last pixel column stays uncovered.
        { "three equal tabs", 1000, { 1, 1, 1 }, { 0, 333, 333, 333, 666, 333 } },
        { "one heavier tab", 1000, { 1, 3 }, { 0, 250, 250, 750 } },
        { "no positive weight shares equally", 900, { 0, 0, 0 }, { 0, 300, 300, 300, 600, 300 } },
    };
    // Worked cases: 1000 over three equal weights floors to 333 each at 0, 333 and 666, which ends
    // at 999; weights 1 and 3 give 1000 × 1/4 = 250 and 1000 × 3/4 = 750; all-zero weights split
    // 900 as 300 each.
    for (auto const& c : cases) {
        ClsPointer<ClsTabView> tabs = MakeTabs(c.width, 500, c.weights);
        EXPECT_EQ(Spans(*tabs), c.spans) << c.what;
        // Every button sits on the bottom edge, its top at the height less the bar height.
        for (unsigned long i = 0; i < tabs->GetTabCount(); i++)
            EXPECT_EQ(tabs->GetTab(i).button->GetY().FinalValue(), 500 - ClsTabView::s_height) << c.what;
    }
}

TEST_F(TabViewTest, SelectingShowsOnlyThatContentAndReselectingKeepsItInPlace)
{
    ClsPointer<ClsTabView> tabs = MakeTabs(1000, 500, { 1, 1, 1, 1 });
    ClsPointer<ClsView> other(new ClsView);
    tabs->SelectTab(0);
    // A second child added after the content makes a reselect that re-added the content visible as
    // a changed index.
    tabs->AddChild(other);
    ClsPointer<ClsView> first = tabs->GetTab(0).content;
    int const place = ChildIndex(*tabs, first);
    EXPECT_GE(place, 0);

    // A click on the selected tab's button, through the root's routing, selects it again.
    EXPECT_TRUE(tabs->MouseDown(100, 480));
    tabs->MouseUp(100, 480, 0, 0);
    EXPECT_EQ(ChildIndex(*tabs, first), place);
    EXPECT_TRUE(tabs->GetTab(0).button->IsSelected());

    // x 600 falls inside tab 2's span of 500 to 750.
    tabs->MouseDown(600, 480);
    tabs->MouseUp(600, 480, 0, 0);
    EXPECT_EQ(ChildIndex(*tabs, first), -1);
    EXPECT_GE(ChildIndex(*tabs, tabs->GetTab(2).content), 0);
    EXPECT_FALSE(tabs->GetTab(0).button->IsSelected());
    EXPECT_TRUE(tabs->GetTab(2).button->IsSelected());

    // Past the last tab: nothing shown, the bar stays.
    tabs->SelectTab(9);
    EXPECT_EQ(ChildIndex(*tabs, tabs->GetTab(2).content), -1);
    EXPECT_EQ(tabs->GetBarLeft().FinalValue(), 500);
}

TEST_F(TabViewTest, APressAboveTheBarIsNotTaken)
{
    ClsPointer<ClsTabView> tabs = MakeTabs(1000, 500, { 1, 1 });
    // The bar's top row itself is not clickable, and the first row below it is.
    EXPECT_FALSE(tabs->IsClickable(100, 500 - ClsTabView::s_height));
    EXPECT_TRUE(tabs->IsClickable(100, 500 - ClsTabView::s_height + 1));
    // Asking whether a point is clickable does not select anything.
    EXPECT_FALSE(tabs->GetTab(0).button->IsSelected());
}

TEST_F(TabViewTest, TheBarSlidesOnSelectAndJumpsOnResize)
{
    ClsPointer<ClsTabView> tabs = MakeTabs(1000, 500, { 1, 1, 1, 1 });
    ClsAnimatedValue left = tabs->GetBarLeft();
    tabs->SelectTab(1);
    // Read again after selecting, because the copy taken before holds the old target.
    left = tabs->GetBarLeft();
    left.DoAnimation();
    // At the select's own instant the slide has not moved yet.
    EXPECT_EQ(left.CurrentValue(), 0);
    m_clock.Advance(100);
    left.DoAnimation();
    EXPECT_GT(left.CurrentValue(), 0);
    // 100 ms in, the bar is between tab 0's left edge and tab 1's left edge at 250; 100 ms more
    // brings it there.
    EXPECT_LT(left.CurrentValue(), 250);
    m_clock.Advance(100);
    left.DoAnimation();
    EXPECT_EQ(left.CurrentValue(), 250);

    // At width 2000 tab 1 spans 500 to 1000, and the bar lands there as well.
    tabs->SetSize(2000, 500, 0, animationEaseOut, 1.2);
    left = tabs->GetBarLeft();
    ClsAnimatedValue right = tabs->GetBarRight();
    AdvanceAnimations(left, right);
    EXPECT_EQ(left.CurrentValue(), 500);
    EXPECT_EQ(right.CurrentValue(), 1000);
}

TEST_F(TabViewTest, TheDisplaysBottomInsetLiftsTheBarAfterTheNextShow)
{
    HeadlessDisplay display;
    ClsPointer<ClsDisplayView> root(new ClsDisplayView);
    root->SetDisplay(&display);
    root->SetSize(1000, 500, 0, animationEaseOut, 1.2);
    ClsPointer<ClsTabView> tabs = MakeTabs(1000, 500, { 1, 1 });
    tabs->SelectTab(0);
    root->AddChild(tabs);

    // With the 20-pixel bottom inset set but the view not yet shown, the button stays at 430,
    // which is 500 less the bar height.
    display.SetSafeArea(0, 20, 0, 0);
    EXPECT_EQ(tabs->GetTab(0).button->GetY().FinalValue(), 430);
    tabs->SetShow(true);
    EXPECT_EQ(tabs->GetBottomInset(), 20);
    // Shown, the bar rises by the inset to 430 − 20 = 410, and the content shrinks to match.
    EXPECT_EQ(tabs->GetTab(0).button->GetY().FinalValue(), 410);
    EXPECT_EQ(tabs->GetTab(0).content->GetHeight().FinalValue(), 410);
    // y 415 lies inside the lifted bar, while 405 lies above it.
    EXPECT_TRUE(tabs->IsClickable(100, 415));
    EXPECT_FALSE(tabs->IsClickable(100, 405));
    // Unhooks the display from the root before the local display goes away.
    root->SetDisplay(nullptr);
}

TEST_F(TabViewTest, AMissingPictureLeavesAButtonWithoutPictureOrTitle)
{
    ClsPointer<ClsTabView> tabs = Make<ClsTabView>(0, 0, 400, 300);
    // The missing picture still adds a tab, which is why the count is 2, but its button drops the
    // title as well.
    tabs->AddTab(Resource("missing.png"), "Songs", ClsPointer<ClsView>(new ClsView), 1);
    tabs->AddTab(Resource("songs.png"), "Songs", ClsPointer<ClsView>(new ClsView), 1);
    ASSERT_EQ(tabs->GetTabCount(), 2u);
    EXPECT_FALSE(tabs->GetTab(0).button->HasPicture());
    EXPECT_EQ(tabs->GetTab(0).button->GetTitle(), ClsString(""));
    EXPECT_TRUE(tabs->GetTab(1).button->HasPicture());
    EXPECT_EQ(tabs->GetTab(1).button->GetTitle(), ClsString("Songs"));
}

TEST_F(TabViewTest, HoveringFadesTheHighlightTo64)
{
    ClsPointer<ClsTabView> tabs = MakeTabs(400, 300, { 1 });
    ClsTabButtonView& button = *tabs->GetTab(0).button;
    // Calls OnHot directly, without a mouse move, and reads a copy so that advancing it leaves the
    // button's own value untouched.
    button.OnHot();
    ClsAnimatedValue level = button.GetHotLevel();
    // 200 ms is enough for the fade to reach its cap of 64.
    m_clock.Advance(200);
    level.DoAnimation();
    EXPECT_EQ(level.CurrentValue(), 64);
    button.OnCool();
    // Cooling sets the target to 0 at once.
    EXPECT_EQ(button.GetHotLevel().FinalValue(), 0);
}

TEST_F(TabViewTest, TheSelectedButtonSitsUnderTheWhiteBarOverTheMainColour)
{
    ClsPointer<ClsTabView> tabs = MakeTabs(400, 300, { 1, 1 });
    tabs->SelectTab(1);
    // 200 ms lets the bar finish sliding under tab 1 before the frame is drawn.
    m_clock.Advance(200);
    RenderTree frame(*tabs, 400, 300);
    colourRGB const white = ClsButtonView::s_default_text_colour();
    colourRGB const main = ClsView::s_main_colour;
    int const barTop = 300 - ClsTabView::s_height;
    // In a 400-wide view with two tabs, x 300 is inside tab 1 (200 to 400) and x 100 is inside tab
    // 0, so just below the bar's top one point is white and the other is the main colour.
    EXPECT_TRUE(frame.surface.PixelIs(300, barTop + 1, Rgba { white.r, white.g, white.b, 255 }));
    EXPECT_TRUE(frame.surface.PixelIs(100, barTop + 1, Rgba { main.r, main.g, main.b, 255 }));
    EXPECT_TRUE(
        frame.surface.PixelIs(300, barTop + ClsTabView::s_bar_height + 1, Rgba { main.r, main.g, main.b, 255 }));
}

} // namespace
