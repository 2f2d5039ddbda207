// What the two account forms of the welcome pane share: each opening gives the first field the keyboard focus,
// whichever way the last opening was closed.
#include "tests/view/operator/account/accountFixture.h"
#include "view/operator/account/feedbackView.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

// Starts the core with the platform reporting no network. The flag is set between the base SetUp
// and Start, so it is already in place when the core starts.
class AccountFormsTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        m_platform.networkAvailable = false;
        Start();
    }
};

TEST_F(AccountFormsTest, EveryOpeningFocusesTheFirstFieldHoweverTheLastOneClosed)
{
    // Each part of a form is reached through a getter in a std::function. Every step looks the
    // view up again instead of keeping a reference from one opening to the next.
    struct AccountForm {
        char const* name;
        std::function<ClsView&()> button; // on the welcome pane
        std::function<ClsView&()> form;
        std::function<ClsEditView&()> field;
        std::function<ClsView&()> cancel;
    };
    AccountForm const forms[] = {
        { "feedback", [&]() -> ClsView& { return Pane().GetFeedbackButton(); },
            [&]() -> ClsView& { return Pane().GetFeedback(); },
            [&]() -> ClsEditView& { return Pane().GetFeedback().GetEdit(); },
            [&]() -> ClsView& { return Pane().GetFeedback().GetCancelButton(); } },
        { "sign-in", [&]() -> ClsView& { return Pane().GetLogInButton(); }, []() -> ClsView& { return Form(); },
            []() -> ClsEditView& { return Form().GetUsernameEdit(); },
            []() -> ClsView& { return Form().GetCancelButton(); } },
    };
    for (AccountForm const& form : forms) {
        // With Escape, Cancel, Escape, each way of closing is followed by an opening: the second
        // opening comes after an Escape and the third after a Cancel.
        for (bool const byEscape : { true, false, true }) {
            SCOPED_TRACE(std::string(form.name) + (byEscape ? ", closed by Escape" : ", closed by Cancel"));
            Settle();
            ClickOn(form.button);
            ASSERT_TRUE(OnTop(form.form));
            EXPECT_TRUE(Run([&] { return form.field().HasFocus(); })) << "the field shows its ring";
            // The typed text must land in the field. That shows the focus takes keys and is not
            // only drawn as a ring.
            Type("typed");
            EXPECT_EQ(Run([&] { return std::string(form.field().GetText()); }), "typed");
            if (byEscape)
                Key(keyEscape);
            else
                ClickOn(form.cancel);
            ASSERT_TRUE(NoModal());
            // This is checked every round, so the next opening's focus check cannot pass on focus
            // left over from this one.
            EXPECT_FALSE(Run([&] { return form.field().HasFocus(); })) << "a closed form takes no keys";
        }
    }
}

} // namespace
