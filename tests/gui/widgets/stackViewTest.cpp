// The stack view on the fake clock, with a stand-in for its timer that the test ticks by hand: pushes and
// popups slide in, covered screens leave the view tree once the top one arrived, pops slide out and tell the
// screen that pushed, and a resize or a screen that went meanwhile changes nothing else. A screen finds the stack
// it is on even while covered, and none once popped or let go of.
#include "gui/widgets/stackView.h"
#include "gui/views/focusView.h"
#include "tests/gui/widgetFixture.h"
#include "tests/support/gui/fakeViewTimer.h"
#include "tests/support/gui/renderTree.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

class Screen : public ClsStackableView {
public:
    bool OnPopView(ClsPointer<ClsStackableView> popped) override
    {
        poppedScreens.push_back(popped.Get());
        return true;
    }
    std::vector<ClsStackableView*> poppedScreens;
};

class StackTest : public WidgetTest {
protected:
    StackTest()
    {
        m_stack = Make<ClsStackView>(0, 0, 400, 300);
        auto timer = std::make_unique<FakeClockTimer>();
        m_pTimer = timer.get();
        m_stack->SetTimer(std::move(timer));
        m_stack->Init();
        m_stack->AddView(m_a);
    }
    // 300 ms later, and the tick that follows.
    void FinishSlides()
    {
        m_clock.Advance(animationSpeedMedium + 1);
        m_stack->OnMessage(0, nullptr);
    }
    bool IsChild(ClsPointer<Screen> const& screen) const { return screen->GetParent().Get() == m_stack.Get(); }
    int X(ClsPointer<Screen> const& screen) const { return int(screen->GetX().FinalValue()); }
    int Y(ClsPointer<Screen> const& screen) const { return int(screen->GetY().FinalValue()); }
    bool CarriesButton(ClsPointer<Screen> const& screen)
    {
        return m_stack->GetButton().GetParent().Get() == screen.Get();
    }

    // The stack's 100 ms tidying tick.
    bool TimerRunning() const { return m_pTimer->IsRunning() && m_pTimer->Interval() == 100; }

    FakeClockTimer* m_pTimer = nullptr; // owned by the stack
    ClsPointer<ClsStackView> m_stack;
    ClsPointer<Screen> m_a { new Screen };
    ClsPointer<Screen> m_b { new Screen };
    ClsPointer<Screen> m_c { new Screen };
};

TEST_F(StackTest, PushSlidesInAndTheCoveredScreenLeavesTheTreeAfterTheSlide)
{
    EXPECT_FALSE(CarriesButton(m_a)) << "the first screen has no header button";
    EXPECT_FALSE(TimerRunning()) << "a lone screen has nothing to settle";
    ASSERT_TRUE(m_stack->PushView(m_b, m_a));
    EXPECT_EQ(m_b->GetX().CurrentValue(), 400) << "starts at the right edge";
    EXPECT_EQ(X(m_b), 0);
    EXPECT_EQ(X(m_a), -200);
    EXPECT_EQ(m_b->GetWidth().FinalValue(), 400);
    EXPECT_TRUE(CarriesButton(m_b));
    EXPECT_EQ(std::string(m_stack->GetButton().GetTitle()), "BACK");
    EXPECT_TRUE(TimerRunning());
    m_clock.Advance(100);
    m_stack->OnMessage(0, nullptr);
    EXPECT_TRUE(IsChild(m_a)) << "still sliding";
    FinishSlides();
    EXPECT_FALSE(IsChild(m_a));
    EXPECT_TRUE(IsChild(m_b));
    EXPECT_FALSE(TimerRunning());
    EXPECT_FALSE(m_stack->PushView(m_b, m_a)) << "already on the stack";
    EXPECT_EQ(m_stack->GetStack().GetCount(), 2u);
}

TEST_F(StackTest, PopupComesUpFromTheBottomOverAStillScreen)
{
    ASSERT_TRUE(m_stack->PopupView(m_b, m_a));
    EXPECT_EQ(m_b->GetY().CurrentValue(), 300);
    EXPECT_EQ(X(m_a), 0) << "the screen beneath stays";
    EXPECT_EQ(std::string(m_stack->GetButton().GetTitle()), "DONE");
    RenderTree frame(*m_stack, 400, 300);
    EXPECT_EQ(m_stack->GetButton().TitleX(), (72 - (int(m_stack->GetButton().MinWidth()) - ClsButtonView::s_gap)) / 2)
        << "no arrow beside the title";
}

TEST_F(StackTest, HeaderButtonPopsAndTellsTheScreenThatPushed)
{
    m_stack->PushView(m_b, m_a);
    FinishSlides();
    ClsPointer<ClsFocusView> focused(new ClsFocusView);
    focused->SetFocus();
    EXPECT_TRUE(m_stack->GetButton().OnClick(5, 5));
    EXPECT_EQ(m_a->poppedScreens, (std::vector<ClsStackableView*> { m_b.Get() }));
    EXPECT_FALSE(ClsFocusView::s_pFocus) << "the focus is dropped";
    EXPECT_TRUE(IsChild(m_a)) << "revealed again";
    EXPECT_EQ(X(m_b), 400);
    EXPECT_EQ(m_stack->GetLeaving().GetCount(), 1u);
    FinishSlides();
    EXPECT_FALSE(IsChild(m_b));
    EXPECT_TRUE(m_stack->GetLeaving().IsEmpty());
    EXPECT_EQ(X(m_a), 0);
    EXPECT_FALSE(TimerRunning());
}

TEST_F(StackTest, TheBackButtonComesToTheNextScreenCoolWhereverThePointerLeftIt)
{
    m_stack->SetShow(true);
    m_stack->PushView(m_b, m_a);
    FinishSlides();
    ClsButtonView& back = m_stack->GetButton();
    // The level as drawn now.
    auto lit = [&back] {
        ClsAnimatedValue level = back.GetHotLevel();
        level.DoAnimation();
        return level.CurrentValue();
    };
    m_stack->MouseMove(10, 10);
    ASSERT_TRUE(back.IsHot());
    m_clock.Advance(animationSpeedFast + 1);
    ASSERT_GT(lit(), 0);
    // A screen opened meanwhile by the keyboard takes the button along, unlit at once.
    m_stack->PushView(m_c, m_b);
    EXPECT_FALSE(back.IsHot());
    EXPECT_EQ(lit(), 0);
    FinishSlides();
    m_stack->PopView(ClsPointer<ClsView>());
    FinishSlides();

    m_stack->MouseMove(12, 12);
    ASSERT_TRUE(back.IsHot());
    m_stack->MouseDown(10, 10);
    m_stack->MouseUp(10, 10, 0, 0);
    ASSERT_EQ(m_a->poppedScreens.size(), 1u) << "pressed";
    FinishSlides();
    m_stack->PushView(m_c, m_a);
    ASSERT_TRUE(CarriesButton(m_c));
    EXPECT_FALSE(back.IsHot());
    EXPECT_EQ(lit(), 0);
    EXPECT_EQ(back.GetHotLevel().FinalValue(), 0);
    FinishSlides();
    m_stack->MouseMove(12, 12);
    EXPECT_TRUE(back.IsHot()) << "the pointer over it lights it again";

    // Pressed where no move made it hot (it slid under a pointer at rest, or a key pressed it), it comes to the
    // next screen unlit too.
    m_stack->MouseMove(200, 200);
    ASSERT_FALSE(back.IsHot());
    m_stack->MouseDown(10, 10);
    m_stack->MouseUp(10, 10, 0, 0);
    ASSERT_EQ(m_a->poppedScreens.size(), 2u) << "pressed";
    FinishSlides();
    m_stack->PushView(m_c, m_a);
    ASSERT_TRUE(CarriesButton(m_c));
    EXPECT_EQ(lit(), 0);
    EXPECT_EQ(back.GetHotLevel().FinalValue(), 0);
}

TEST_F(StackTest, PopToTheBottomFromThreeHighSlidesBothOutTogether)
{
    m_stack->PushView(m_b, m_a);
    m_stack->PushView(m_c, m_b);
    FinishSlides();
    EXPECT_FALSE(m_stack->PopToView(ClsPointer<ClsView>(new Screen))) << "not on the stack";
    ASSERT_TRUE(m_stack->PopToView(m_a));
    EXPECT_EQ(m_stack->GetStack().GetCount(), 1u);
    EXPECT_EQ(m_stack->GetLeaving().GetCount(), 2u);
    EXPECT_EQ(X(m_b), 400);
    EXPECT_EQ(X(m_c), 400);
    FinishSlides();
    EXPECT_TRUE(m_stack->GetLeaving().IsEmpty());
    EXPECT_TRUE(IsChild(m_a));
}

TEST_F(StackTest, PopWithOneScreenKeepsItAndOnlyDropsTheFocus)
{
    ClsPointer<ClsFocusView> focused(new ClsFocusView);
    focused->SetFocus();
    EXPECT_TRUE(m_stack->PopView(ClsPointer<ClsView>()));
    EXPECT_EQ(m_stack->GetStack().GetCount(), 1u);
    EXPECT_TRUE(IsChild(m_a));
    EXPECT_FALSE(ClsFocusView::s_pFocus);
}

TEST_F(StackTest, ResizeMidSlideSizesAtOnceAndTheSlideKeepsItsTarget)
{
    m_stack->PushView(m_b, m_a);
    m_clock.Advance(100);
    m_stack->SetSize(600, 500, 0, animationEaseOut, 1.2);
    for (auto const& screen : { m_a, m_b }) {
        EXPECT_EQ(screen->GetWidth().CurrentValue(), 600);
        EXPECT_EQ(screen->GetHeight().CurrentValue(), 500);
    }
    EXPECT_EQ(X(m_a), -200);
    FinishSlides();
    EXPECT_EQ(m_b->GetX().CurrentValue(), 0) << "arrived where it was going";
    EXPECT_FALSE(IsChild(m_a));
}

TEST_F(StackTest, PopSkipsTheScreenThatPushedWhenItWentMeanwhile)
{
    ClsPointer<Screen> pusher(new Screen);
    m_stack->PushView(m_b, pusher);
    pusher.Free();
    EXPECT_TRUE(m_stack->PopView(ClsPointer<ClsView>()));
    FinishSlides();
    EXPECT_TRUE(m_stack->Free());
    EXPECT_TRUE(m_stack->GetStack().IsEmpty());
}

TEST_F(StackTest, AScreenFindsItsStackWhileOnItCoveredOrNotAndNoneOnceItLeft)
{
    m_stack->PushView(m_b, m_a);
    m_stack->PopupView(m_c, m_b);
    FinishSlides();
    ASSERT_FALSE(IsChild(m_a)) << "covered, out of the tree";
    for (auto const& screen : { m_a, m_b, m_c })
        EXPECT_EQ(ClsStackView::Of(*screen), m_stack.Get());
    EXPECT_EQ(ClsStackView::Of(Screen()), nullptr) << "on no stack";
    m_stack->PopView(ClsPointer<ClsView>());
    EXPECT_EQ(ClsStackView::Of(*m_c), nullptr) << "popped, while it still slides out";
    FinishSlides();
    {
        ClsStackView other;
        other.AddView(m_c);
        EXPECT_EQ(ClsStackView::Of(*m_c), &other);
    }
    EXPECT_EQ(ClsStackView::Of(*m_c), nullptr) << "the stack ended";
    m_stack->Free();
    EXPECT_EQ(ClsStackView::Of(*m_a), nullptr);
    EXPECT_EQ(ClsStackView::Of(*m_b), nullptr);
}

} // namespace
