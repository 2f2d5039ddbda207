// The popup menu: where its panel opens inside the root view, and what a click on it chooses or dismisses.
#include "gui/widgets/popupMenuView.h"
#include "tests/gui/widgetFixture.h"
#include "tests/support/gui/renderTree.h"

#include <gtest/gtest.h>

namespace {

class Chooser : public ClsView {
public:
    // Converts the sender to a popup menu and records its chosen id, or -1 when the sender is not
    // a menu; it always answers true, so the click counts as handled.
    bool OnChoose(ClsPointer<ClsView> sender)
    {
        auto menu = ClsPointer<ClsPopupMenuView>(sender);
        chosen = menu ? menu->m_nChosenId : -1;
        return true;
    }
    // Stays 0 until a choice reaches this target, which is how the click cases below tell "nothing
    // chosen" apart.
    int chosen = 0;
};

class PopupMenuTest : public WidgetTest {
protected:
    PopupMenuTest() { m_root = Make<ClsView>(0, 0, 800, 600); }
    // Every item gets ids 1 to items, is enabled, and targets m_chooser, so a click on row r
    // should report id r + 1.
    ClsPointer<ClsPopupMenuView> Menu(int items)
    {
        ClsPointer<ClsPopupMenuView> menu = ClsPopupMenuView::Create();
        for (int i = 1; i <= items; ++i)
            menu->AddItem(i, "Item", m_chooser, ViewCallback(&Chooser::OnChoose), true);
        return menu;
    }
    // The row's middle in root coordinates.
    int RowY(ClsPopupMenuView const& menu, int row) const
    {
        // Row 0 is the first item, so row 2 of a panel at y 100 lands at 100 + 2 * s_row_height +
        // half a row.
        return menu.GetMenuY() + row * ClsPopupMenuView::s_row_height + ClsPopupMenuView::s_row_height / 2;
    }

    ClsPointer<ClsView> m_root;
    ClsPointer<Chooser> m_chooser { new Chooser };
};

TEST_F(PopupMenuTest, PanelOpensAtThePointAndStaysInsideTheWindow)
{
    struct Case {
        char const* what;
        int x, y, items;
        int menuX, menuY;
    };
    // The cases expect a 120-pixel panel kept 4 pixels from each window edge: at x 790 it is
    // pulled left to 800 - (120 + 4) = 676, and at the corner it is pushed to 4, 4. A two-item
    // panel near the bottom opens upwards by 64, the height the test expects for two rows.
    Case const cases[] = {
        { "at the point", 100, 100, 2, 100, 100 },
        { "10 pixels from the right edge", 790, 100, 2, 800 - (120 + 4), 100 },
        { "near the bottom: upwards from the point", 300, 590, 2, 300, 590 - 64 },
        { "taller than the window: pinned at the top", 300, 300, 30, 300, 4 },
        { "at the corner", 0, 0, 1, 4, 4 },
    };
    for (Case const& c : cases) {
        ClsPointer<ClsPopupMenuView> menu = Menu(c.items);
        ASSERT_TRUE(menu->Show(m_root, c.x, c.y)) << c.what;
        EXPECT_EQ(menu->GetMenuX(), c.menuX) << c.what;
        EXPECT_EQ(menu->GetMenuY(), c.menuY) << c.what;
        EXPECT_EQ(menu->GetWidth().FinalValue(), 800) << "the menu view covers the root";
        // Each case opens a fresh menu, so the old one is dismissed first.
        menu->Dismiss();
    }
}

TEST_F(PopupMenuTest, WidthIsTheMinimumUnlessALabelNeedsMore)
{
    ClsDisplayFont font;
    font.Init(g_directoryResource + "inter-regular.ttf", 14);
    ClsPointer<ClsPopupMenuView> menu = ClsPopupMenuView::Create();
    menu->AddItem(1, "Copy", m_chooser, ViewCallback(&Chooser::OnChoose), true);
    menu->AddItem(2, "Paste", m_chooser, ViewCallback(&Chooser::OnChoose), true);
    // Both short labels fit, so the panel keeps its 120-pixel minimum.
    EXPECT_EQ(menu->GetMenuWidth(), 120);
    ClsString const wide = "Paste and match the style of the text around it";
    menu->AddItem(3, wide, m_chooser, ViewCallback(&Chooser::OnChoose), true);
    // A label wider than the minimum sets the width: its measured width at size 14 plus 24.
    EXPECT_EQ(menu->GetMenuWidth(), font.Width(wide) + 24);
}

TEST_F(PopupMenuTest, ClicksChooseEnabledItemsAndOtherwiseOnlyDismiss)
{
    ClsPointer<Chooser> gone(new Chooser);
    ClsPointer<ClsPopupMenuView> menu = ClsPopupMenuView::Create();
    menu->AddItem(7, "Enabled", m_chooser, ViewCallback(&Chooser::OnChoose), true);
    menu->AddItem(8, "Disabled", m_chooser, ViewCallback(&Chooser::OnChoose), false);
    menu->AddItem(9, "No target", ClsPointer<ClsView>(), ViewCallback(&Chooser::OnChoose), true);
    menu->AddItem(10, "Target gone", gone, ViewCallback(&Chooser::OnChoose), true);
    menu->AddSeparator();
    // The target is freed after its item was added, so item 10 points at a view that no longer
    // exists.
    gone.Free();
    struct Case {
        char const* what;
        int row;
        int chosen;
    };
    // The enabled case comes last on purpose: every earlier case must leave chosen at 0, and once
    // id 7 is recorded it would hide a wrong choice in any case after it.
    Case const cases[] = {
        { "disabled", 1, 0 },
        { "enabled with no target", 2, 0 },
        { "target gone", 3, 0 },
        { "separator", 4, 0 },
        { "outside the panel", -5, 0 },
        { "enabled", 0, 7 },
    };
    for (Case const& c : cases) {
        // The menu is shown again before each click because every click, chosen or not, takes it
        // off the root.
        ASSERT_TRUE(menu->Show(m_root, 50, 50));
        // Row 4 is the separator; the click goes 12 pixels above the middle of a full row there so
        // that it lands on the separator itself.
        int const y = c.row == 4 ? RowY(*menu, 4) - 12 : RowY(*menu, c.row);
        EXPECT_TRUE(menu->OnClick(60, y)) << c.what;
        EXPECT_EQ(m_chooser->chosen, c.chosen) << c.what;
        EXPECT_FALSE(menu->GetParent()) << c.what << ": every click dismisses";
    }
}

TEST_F(PopupMenuTest, SecondShowMovesTheMenuAndHoverFollowsThePointer)
{
    ClsPointer<ClsPopupMenuView> menu = Menu(3);
    ASSERT_TRUE(menu->Show(m_root, 50, 50));
    // Showing an open menu a second time moves it rather than adding it twice, so the root holds
    // exactly one modal.
    ASSERT_TRUE(menu->Show(m_root, 200, 220));
    int shown = 0;
    for (ClsPointer<ClsView> const& modal : m_root->GetModals())
        shown += modal ? 1 : 0;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(menu->GetMenuX(), 200);
    // The pointer over row 2 makes item index 2 the hot item.
    menu->OnMouseMove(210, RowY(*menu, 2));
    EXPECT_EQ(menu->GetHotItem(), 2);
    RenderTree frame(*m_root, 800, 600);
    ClsPointer<ClsPopupMenuView> empty = ClsPopupMenuView::Create();
    EXPECT_FALSE(empty->Show(m_root, 10, 10)) << "no items";
    EXPECT_FALSE(menu->Show(ClsPointer<ClsView>(), 10, 10)) << "no anchor";
}

TEST_F(PopupMenuTest, MenuWhoseCreatorLetGoLivesThroughItsHandler)
{
    ClsPointer<ClsPopupMenuView> menu = Menu(1);
    ASSERT_TRUE(menu->Show(m_root, 50, 50));
    ClsPopupMenuView* const shown = menu.Get();
    // The test drops its own reference and keeps only a raw pointer, so the menu must still be
    // held by its place in the root until the click's handler has run.
    menu.Free();
    EXPECT_TRUE(shown->OnClick(60, RowY(*shown, 0)));
    EXPECT_EQ(m_chooser->chosen, 1);
}

} // namespace
