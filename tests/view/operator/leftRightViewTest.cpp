// The switcher on the fake clock, its 100 ms tick a FakeClockTimer: each side at rest shows exactly its view
// and the button to the other side, a switch slides both views and fades the buttons, and a resize or a
// second switch during a slide keeps the views where the next slide expects them.
#include "view/operator/leftRightView.h"

#include "gui/tables/styles.h"
#include "tests/gui/widgetFixture.h"
#include "tests/support/gui/fakeViewTimer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Styles are set in the constructor, before any switcher is built.
class LeftRightViewTest : public WidgetTest {
protected:
    LeftRightViewTest() { setStyles(); }
    // A switcher 400 x 600 over two plain views, showing the side asked for.
    void Make(bool showRight)
    {
        // Each Make builds a new switcher over the same two views.
        m_switcher = ClsPointer<ClsLeftRightView>(new ClsLeftRightView);
        // The size is placed before Init, so the parked offsets come from the 400 width: -200 on
        // the left and 400 on the right.
        PlaceAtOnce(*m_switcher, 0, 0, 400, 600);
        m_switcher->Init(showRight);
        m_switcher->SetLeftView(m_left, false, "Prepare", ClsView::s_main_colour);
        m_switcher->SetRightView(m_right, false, "Live", ClsColour(0.0f, 0.0f, 0.0f));
    }
    // The children, named: "left", "right", "left button", "right button".
    std::vector<std::string> Children() const
    {
        std::vector<std::string> names;
        for (ClsPointer<ClsView> const& child : m_switcher->GetChildren()) {
            if (!child)
                continue;
            if (child == m_left)
                names.push_back("left");
            else if (child == m_right)
                names.push_back("right");
            else if (child.Get() == m_switcher->GetLeftButton().Get())
                names.push_back("left button");
            else if (child.Get() == m_switcher->GetRightButton().Get())
                names.push_back("right button");
        }
        return names;
    }
    static int X(ClsPointer<ClsView> const& view) { return int(view->GetX().FinalValue()); }
    // The switcher's tick is taken to be the last timer created.
    FakeClockTimer* Timer() const { return m_timers.All().empty() ? nullptr : m_timers.All().back(); }
    // The clock moves on by ms, and the ticks due meanwhile are delivered.
    void Advance(unsigned long long ms)
    {
        // The clock moves in 10 ms steps, so ms is rounded up to a multiple of 10; Advance(5)
        // still moves 10 ms. Ticks due in each step are delivered before the next step.
        for (unsigned long long step = 0; step < ms; step += 10) {
            m_clock.Advance(10);
            m_timers.TickDue();
        }
    }

    FakeViewTimers m_timers;
    ClsPointer<ClsView> m_left { new ClsView };
    ClsPointer<ClsView> m_right { new ClsView };
    ClsPointer<ClsLeftRightView> m_switcher;
};

using Names = std::vector<std::string>;

TEST_F(LeftRightViewTest, AtRestEachSideShowsItsViewAndTheButtonToTheOther)
{
    Make(true);
    EXPECT_EQ(Children(), (Names { "right", "left button" }));
    EXPECT_EQ(X(m_right), 0);
    // With the right side showing, the left view is parked half a width away, -400 / 2 = -200.
    EXPECT_EQ(X(m_left), -200) << "waiting off to the left";
    EXPECT_EQ(m_switcher->GetRightButton()->GetAlpha().FinalValue(), 0.0);
    ClsButtonView const& left = *m_switcher->GetLeftButton();
    EXPECT_EQ(std::string(left.GetTitle()), "Prepare");
    // The left button sits 4 pixels in from the corner and is 92 x 32.
    EXPECT_EQ(std::vector<int>({ int(left.GetX().FinalValue()), int(left.GetY().FinalValue()),
                  int(left.GetWidth().FinalValue()), int(left.GetHeight().FinalValue()) }),
        (std::vector<int> { 4, 4, 92, 32 }));

    Make(false);
    EXPECT_EQ(Children(), (Names { "left", "right button" }));
    EXPECT_EQ(X(m_left), 0);
    EXPECT_EQ(X(m_right), 400) << "waiting off to the right";
    // The right button sits 96 pixels in from the right edge: 400 - 96 = 304.
    EXPECT_EQ(int(m_switcher->GetRightButton()->GetX().FinalValue()), 400 - 96);
    EXPECT_EQ(m_switcher->GetLeftButton()->GetAlpha().FinalValue(), 0.0);
}

TEST_F(LeftRightViewTest, ASwitchSlidesBothViewsAndTidiesUpOnceTheOutgoingOneArrived)
{
    Make(true);
    ASSERT_TRUE(m_switcher->GetLeftButton()->Activate()) << "the button switches";
    EXPECT_FALSE(m_switcher->IsShowingRight());
    // All four children stay while the slide runs, with the incoming left view beneath.
    EXPECT_EQ(Children(), (Names { "left", "right", "left button", "right button" })) << "the left slides in beneath";
    EXPECT_EQ(X(m_left), 0);
    EXPECT_EQ(X(m_right), 400);
    EXPECT_EQ(m_switcher->GetLeftButton()->GetAlpha().FinalValue(), 0.0);
    EXPECT_EQ(m_switcher->GetRightButton()->GetAlpha().FinalValue(), 1.0);
    ASSERT_TRUE(Timer()->IsRunning());
    EXPECT_EQ(Timer()->Interval(), 100);
    // After 290 ms the ticks at 100 and 200 have come and the slide is still on. The tick at 400,
    // within the next 110 ms, finds the outgoing view arrived and tidies up.
    Advance(290);
    EXPECT_EQ(Children().size(), 4u) << "still sliding";
    Advance(110);
    EXPECT_EQ(Children(), (Names { "left", "right button" }));
    EXPECT_FALSE(Timer()->IsRunning());

    m_switcher->ShowRight(ClsPointer<ClsView>());
    // The incoming right view is stacked on top, while the left one moves to half a width, -200.
    EXPECT_EQ(Children(), (Names { "left", "right button", "right", "left button" })) << "the right slides in on top";
    EXPECT_EQ(X(m_left), -200) << "half a width";
    Advance(400);
    EXPECT_EQ(Children(), (Names { "right", "left button" }));
}

TEST_F(LeftRightViewTest, TheLiveButtonPressedUnderThePointerComesBackCool)
{
    Make(false);
    m_switcher->SetShow(true);
    ClsButtonView& live = *m_switcher->GetRightButton();
    // The point (350, 20) lies inside the right button (x 304..396, y 4..36), which makes it hot.
    m_switcher->MouseMove(400 - 50, 20);
    ASSERT_TRUE(live.IsHot());
    m_switcher->MouseDown(400 - 50, 20);
    m_switcher->MouseUp(400 - 50, 20, 0, 0);
    ASSERT_TRUE(m_switcher->IsShowingRight()) << "pressed";
    Advance(400);
    ASSERT_EQ(Children(), (Names { "right", "left button" }));

    // Back to the prepare side by the other button, far from where the live one was pressed.
    ASSERT_TRUE(m_switcher->GetLeftButton()->Activate());
    Advance(400);
    ASSERT_EQ(Children(), (Names { "left", "right button" }));
    EXPECT_FALSE(live.IsHot());
    // After the round trip the live button's hot state and its hot level are both cleared.
    EXPECT_EQ(live.GetHotLevel().FinalValue(), 0);
}

TEST_F(LeftRightViewTest, ShowingTheSideAlreadyShownChangesNothing)
{
    Make(true);
    // Counting the starts shows that showing the current side never restarts the tick.
    int const starts = Timer()->Starts();
    EXPECT_TRUE(m_switcher->ShowRight(ClsPointer<ClsView>()));
    EXPECT_EQ(Children(), (Names { "right", "left button" }));
    EXPECT_EQ(Timer()->Starts(), starts);
    EXPECT_FALSE(Timer()->IsRunning());
}

TEST_F(LeftRightViewTest, AResizeAtRestKeepsTheHiddenViewParkedAtTheEdge)
{
    Make(false);
    m_switcher->SetSize(500, 600, 0, animationEaseOut, 1.2);
    // After the resize the hidden right view is parked at the new edge, 500, and is as wide as the
    // switcher.
    EXPECT_EQ(X(m_right), 500);
    EXPECT_EQ(int(m_right->GetWidth().FinalValue()), 500);
    EXPECT_EQ(int(m_switcher->GetRightButton()->GetX().FinalValue()), 500 - 96);
    m_switcher->ShowRight(ClsPointer<ClsView>());
    m_right->DoAnimation();
    // The slide-in starts from the new edge, 500, not from the old 400.
    EXPECT_EQ(m_right->GetX().CurrentValue(), 500) << "slides in from the new edge";
    Advance(400);
    // The outgoing left view parks at half the new width, -500 / 2 = -250.
    EXPECT_EQ(X(m_left), -250);
    EXPECT_EQ(Children(), (Names { "right", "left button" }));
}

TEST_F(LeftRightViewTest, ASecondSwitchDuringTheSlideEndsOnTheSideAskedLast)
{
    Make(true);
    m_switcher->ShowLeft(ClsPointer<ClsView>());
    // The second switch comes after one tick, in the middle of the first slide.
    Advance(100);
    m_switcher->ShowRight(ClsPointer<ClsView>());
    Advance(600);
    // 600 ms later the views rest where the right side expects them: right at 0 and left parked at
    // -200.
    EXPECT_EQ(X(m_right), 0);
    EXPECT_EQ(int(m_right->GetY().FinalValue()), 0);
    EXPECT_EQ(X(m_left), -200);
    EXPECT_EQ(Children(), (Names { "right", "left button" }));
    EXPECT_EQ(m_switcher->GetLeftButton()->GetAlpha().FinalValue(), 1.0);
    EXPECT_FALSE(Timer()->IsRunning());
}

} // namespace
