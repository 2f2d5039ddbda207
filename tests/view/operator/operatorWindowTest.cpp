// The operator window as its screens see it: a screen finds it through its parents, or through the stack that
// holds it while a popup over the left column covers it, and a view outside the window finds none; a song no
// longer stored is not put live and leaves the prepare side shown.
#include "view/operator/operatorWindow.h"

#include "data/song.h"
#include "tests/support/view/screenFixture.h"

#include <gtest/gtest.h>

namespace {

using OperatorWindowTest = ScreenTest;

TEST_F(OperatorWindowTest, AScreenFindsItsWindowShownOrCoveredAndAViewOutsideFindsNone)
{
    Start();
    Run([&] {
        Root().GetLeftRight().ShowLeft(ClsPointer<ClsView>());
        Root().GetPrepare().ShowServices();
    });
    Settle();
    ClsOperatorWindow* const window = &Root();
    ClsView& services = Root().GetPrepare().GetServices();
    EXPECT_EQ(Run([&] { return ClsOperatorWindow::Of(services); }), window);

    ClsPointer<ClsStackableView> popup(new ClsStackableView);
    Run([&] { EXPECT_TRUE(window->PopUp(popup, ClsPointer<ClsStackableView>())); });
    Settle();
    ASSERT_EQ(Run([&] { return Root().GetLeftRight().GetParent().Get(); }), nullptr) << "covered, out of the tree";
    EXPECT_EQ(Run([&] { return ClsOperatorWindow::Of(services); }), window);
    EXPECT_EQ(Run([&] { return ClsOperatorWindow::Of(*popup); }), window);

    Run([&] { EXPECT_TRUE(window->CloseToSwitcher()); });
    Settle();
    EXPECT_EQ(Run([&] { return Root().GetStack().GetStack().GetCount(); }), 1u);
    EXPECT_EQ(Run([&] { return ClsOperatorWindow::Of(*popup); }), nullptr) << "closed, on no stack";
    EXPECT_EQ(Run([] { return ClsOperatorWindow::Of(ClsView()); }), nullptr);
}

TEST_F(OperatorWindowTest, ASongNoLongerStoredIsNotPutLiveAndThePrepareSideStays)
{
    Start();
    Run([&] { Root().GetLeftRight().ShowLeft(ClsPointer<ClsView>()); });
    Settle();
    ClsPointer<ClsSong> gone(new ClsSong);
    gone->id = 4242;
    EXPECT_FALSE(Run([&] { return Root().PresentSong(gone); }));
    Settle();
    EXPECT_FALSE(Run([&] { return Root().GetLeftRight().IsShowingRight(); }));
}

} // namespace
