// The welcome pane of the live side: which buttons it shows under the logo for each sign-in state and where the
// block sits, that a sign-in or sign-out through the data manager rebuilds it with the same buttons, and that
// closing the sign-in form refreshes it as a sign-in does.
#include "view/operator/live/emptyView.h"

#include "app/dataManager.h"
#include "data/settings.h"
#include "tests/support/view/screenFixture.h"
#include "view/operator/account/userLoginView.h"
#include "view/operator/live/liveView.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// A button of the pane as laid out.
struct PaneButton {
    std::string title;
    int x = 0;
    int y = 0;
    bool operator==(PaneButton const&) const = default;
    friend void PrintTo(PaneButton const& button, std::ostream* out)
    {
        *out << button.title << "@" << button.x << "," << button.y;
    }
};

class EmptyViewTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Nothing reaches a server: the data manager only passes on its notices.
        m_platform.networkAvailable = false;
        Start();
    }
    ClsEmptyView& Pane() { return Root().GetLive().GetEmptyView(); }

    // The logo's top and the buttons shown, in their order, in the pane's coordinates.
    std::pair<int, std::vector<PaneButton>> Layout()
    {
        return Run([&] {
            std::vector<PaneButton> buttons;
            for (ClsPointer<ClsView> const& child : Pane().GetChildren()) {
                if (auto* button = dynamic_cast<ClsButtonView*>(child.Get())) {
                    buttons.push_back(PaneButton { std::string(button->GetTitle().Lower()),
                        int(button->GetX().FinalValue()), int(button->GetY().FinalValue()) });
                }
            }
            std::sort(buttons.begin(), buttons.end(), [](auto const& a, auto const& b) { return a.y < b.y; });
            return std::make_pair(int(Pane().GetLogo().GetY().FinalValue()), buttons);
        });
    }
    // The sign-in state changed as the data manager tells its listeners.
    void SignOut()
    {
        Run([] {
            ClsSession::SetCurrentSession(ClsSession());
            ClsDataManager::GetSingleton()->OnChangeUser();
        });
    }
    void SignInAndTell()
    {
        SignIn("token");
        Run([] { ClsDataManager::GetSingleton()->OnChangeUser(); });
    }
};

TEST_F(EmptyViewTest, TheButtonsAndTheBlockFollowTheSignInState)
{
    struct Case {
        char const* what;
        bool signedIn;
        bool store;
        char const* allowRegister;
        int offset;
        std::vector<std::string> titles;
    };
    Case const cases[] = {
        { "signed out, sign-up through the web site", false, true, "0", -180, { "sign up", "log in", "feedback" } },
        { "signed out, sign-up in the form", false, false, "1", -180, { "sign up", "log in", "feedback" } },
        { "signed out, no sign-up", false, false, "0", -120, { "log in", "feedback" } },
        { "signed in", true, true, "1", -60, { "feedback" } },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        m_platform.canOpenStore = c.store;
        Run([&] { ASSERT_TRUE(ClsSettings::GetSingleton()->Set("allowRegister", c.allowRegister)); });
        c.signedIn ? SignInAndTell() : SignOut();
        auto const [width, height, logoHeight] = Run([&] {
            return std::make_tuple(int(Pane().GetWidth().FinalValue()), int(Pane().GetHeight().FinalValue()),
                Pane().GetLogo().GetHeightFromWidth(180));
        });
        ASSERT_GT(logoHeight, 0);
        int const top = (c.offset + height - logoHeight - 80) / 2;
        std::vector<PaneButton> expected;
        for (size_t i = 0; i < c.titles.size(); i++)
            expected.push_back({ c.titles[i], (width - 200) / 2, logoHeight + top + 100 + 60 * int(i) });
        auto const [logoTop, buttons] = Layout();
        EXPECT_EQ(logoTop, top);
        EXPECT_EQ(buttons, expected);
    }
}

TEST_F(EmptyViewTest, SigningOutBringsTheSameLogInButtonBack)
{
    SignInAndTell();
    ClsButtonView* const logIn = Run([&] { return &Pane().GetLogInButton(); });
    EXPECT_EQ(Run([&] { return logIn->GetParent().Get(); }), nullptr);
    SignOut();
    EXPECT_EQ(Run([&] { return logIn->GetParent().Get(); }), &Pane());
    EXPECT_EQ(Run([&] { return std::string(logIn->GetTitle().Lower()); }), "log in");
    EXPECT_EQ(Run([&] {
        size_t shown = 0;
        for (ClsPointer<ClsView> const& child : Pane().GetChildren())
            shown += child.Get() != nullptr;
        return shown;
    }),
        4u)
        << "the logo and three buttons, no more";
}

TEST_F(EmptyViewTest, APaneShorterThanTheBlockStartsAboveItsTop)
{
    Resize(kWidth, 260);
    Settle();
    auto const [logoTop, buttons] = Layout();
    EXPECT_LT(logoTop, 0);
    ASSERT_FALSE(buttons.empty());
    EXPECT_EQ(buttons.front().title, "sign up");
}

TEST_F(EmptyViewTest, ClosingTheSignInFormRefreshesThePane)
{
    Settle();
    Run([&] { Pane().OnLogin(Pane().GetLogInButton().GetThis()); });
    ClsUserLoginView* const form = Run([] { return ClsUserLoginView::GetSingleton().Get(); });
    ASSERT_EQ(Run([&] { return form->GetParent().Get(); }), &Root());
    // Signed in elsewhere meanwhile, without a notice: the form's Cancel refreshes the pane all the same.
    SignIn("token");
    ASSERT_EQ(Run([&] { return Pane().GetLogInButton().GetParent().Get(); }), &Pane());
    Run([&] { form->GetCancelButton().Activate(); });
    EXPECT_EQ(Run([&] { return form->GetParent().Get(); }), nullptr);
    EXPECT_EQ(Run([&] { return Pane().GetLogInButton().GetParent().Get(); }), nullptr);
    EXPECT_EQ(Layout().second.size(), 1u);
}

} // namespace
