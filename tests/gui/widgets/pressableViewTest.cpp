// The contract every view with a callback keeps through its pressable base: enabled exactly while the callback
// is set and its target alive; the highlight fades in on hover only then and out on leaving; a click answers
// what the target answered, or true when there is none; and drawing the highlight drops the fades that ended.
#include "gui/widgets/buttonIconTextView.h"
#include "gui/widgets/buttonView.h"
#include "gui/widgets/iconView.h"
#include "tests/gui/widgetFixture.h"
#include "tests/support/gui/renderTree.h"

#include <gtest/gtest.h>

namespace {

class Target : public ClsView {
public:
    bool OnPress(ClsPointer<ClsView> sender)
    {
        ++presses;
        lastSender = sender.Get();
        return false;
    }
    int presses = 0;
    ClsView* lastSender = nullptr;
};

template <typename View> constexpr int kHoverLevel = 92;
template <> constexpr int kHoverLevel<ClsIconView> = 128;

template <typename View> class PressableViewTest : public WidgetTest {
protected:
    ClsPointer<View> m_view = WidgetTest::Make<View>(0, 0, 40, 40);
    ClsPointer<Target> m_target { new Target };
};

using Pressables = testing::Types<ClsButtonView, ClsButtonIconTextView, ClsIconView>;
TYPED_TEST_SUITE(PressableViewTest, Pressables);

TYPED_TEST(PressableViewTest, EnabledExactlyWhileTheCallbackIsSetAndItsTargetLives)
{
    enum class Callback { set, cleared, targetGone };
    for (Callback const state : { Callback::set, Callback::cleared, Callback::targetGone }) {
        SCOPED_TRACE(int(state));
        ClsPointer<Target> target(new Target);
        Target* const address = target.Get();
        this->m_view->SetCallback(target, ViewCallback(&Target::OnPress));
        if (state == Callback::cleared)
            this->m_view->SetCallback(target, nullptr);
        if (state == Callback::targetGone)
            target.Free();
        bool const enabled = state == Callback::set;
        EXPECT_EQ(this->m_view->IsEnabled(), enabled);
        EXPECT_EQ(this->m_view->IsClickable(5, 5), enabled);
        this->m_view->OnHot();
        EXPECT_EQ(this->m_view->GetHotLevel().FinalValue(), enabled ? kHoverLevel<TypeParam> : 0);
        EXPECT_EQ(this->m_view->OnClick(5, 5), !enabled) << "the target answers false; no target is true";
        if (target) {
            EXPECT_EQ(address->presses, enabled ? 1 : 0);
            EXPECT_EQ(address->lastSender, enabled ? this->m_view.Get() : nullptr);
        }
        this->m_view->OnCool();
        EXPECT_EQ(this->m_view->GetHotLevel().FinalValue(), 0);
    }
}

TYPED_TEST(PressableViewTest, DrawingTheHighlightDropsTheFadesThatEnded)
{
    this->m_view->SetCallback(this->m_target, ViewCallback(&Target::OnPress));
    for (int hover = 0; hover < 3; ++hover) {
        this->m_view->OnHot();
        this->m_view->OnCool();
    }
    this->m_clock.Advance(1000);
    RenderTree frame(*this->m_view, 40, 40);
    EXPECT_TRUE(this->m_view->GetHotLevel().IsFinished());
    EXPECT_EQ(this->m_view->GetHotLevel().CurrentValue(), 0);
}

} // namespace
