// The prepare side's lists of the library follow the account: a sign-in from the welcome pane, a sign-out from the
// settings screen, another account signing in and a session the server no longer holds each show, at once, the
// library of the account now signed in (or the one of nobody) in the Services tab, the Slides tab and a folder
// opened on it, without a scroll offset left past a list's new end.
#include "data/session.h"
#include "data/user.h"
#include "tests/support/view/libraryFixture.h"
#include "view/operator/account/userLoginView.h"
#include "view/operator/live/emptyView.h"
#include "view/operator/settings/settingsView.h"
#include "view/operator/slides/slideListView.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Ids in another computer's range, as the server's are.
constexpr long long kOperator = (1LL << 32) + 7;
constexpr long long kOther = (1LL << 32) + 8;
constexpr char const* kSharedFolders[] = { "Baptisms", "Carols", "Funerals", "Missions", "Weddings", "Youth" };

class AccountLibraryTest : public LibraryTest {
protected:
    static constexpr unsigned long kSlidesTab = 2;
    static constexpr unsigned long kSettingsTab = 3;

    void SetUp() override
    {
        LibraryTest::SetUp();
        m_server = &Serve();
        StartLive();
        ASSERT_TRUE(Until([] { return ClsDataManager::GetSingleton()->GetQueue().IsEmpty(); }));
        DismissMessages();
        m_seeded = Folders(Slides());
        Run([&] {
            StoreUser(kOperator, "operator");
            StoreUser(kOther, "other");
        });
        // Enough that the signed-out library's slides list scrolls.
        for (char const* name : kSharedFolders)
            StoreFolder(name);
        StoreFolder("Easter", kOperator);
        StoreFolder("Choir", kOther);
        StoreService("Sunday");
        StoreService("Harvest", {}, kOperator);
        StoreService("Advent", {}, kOther);
        ClsSlideListView& slides = Slides();
        Run([&] {
            Root().GetPrepare().GetServices().ReloadAll();
            slides.ReloadAll();
        });
    }

    static void StoreUser(long long id, char const* name)
    {
        ClsUser user;
        user.id = id;
        user.username = name;
        user.email = std::string(name).append("@example.org").c_str();
        user.name = name;
        user.maxClients = 3;
        EXPECT_TRUE(user.Insert()) << user.GetError();
    }

    ClsSlideListView& Slides() { return *dynamic_cast<ClsSlideListView*>(Bottom(kSlidesTab)); }
    ClsStackableView* Bottom(unsigned long tab)
    {
        return Run([&] { return Root().GetPrepare().GetStack(tab)->GetStack().GetHead()->data.view.Get(); });
    }
    // The services the Services tab lists.
    Names Services()
    {
        Names names;
        for (ScreenRow const& row : Rows(Root().GetPrepare().GetServices()))
            if (row.tag == 2)
                names.push_back(row.text);
        return names;
    }
    // The folders a slides list lists.
    Names Folders(ClsSlideListView& list)
    {
        Names names;
        for (ScreenRow const& row : Rows(list))
            if (row.tag == ClsSlideListView::rowFolder)
                names.push_back(row.text);
        return names;
    }
    Names SignedOutFolders() const
    {
        Names names = m_seeded;
        names.insert(names.end(), std::begin(kSharedFolders), std::end(kSharedFolders));
        std::sort(names.begin(), names.end());
        return names;
    }
    // Whether the list's scroll offset lies within its content.
    template <typename Table> bool OffsetWithinContent(Table& list)
    {
        return Run([&] {
            ClsScrollView& scroll = list.GetScrollView();
            int const end = int(scroll.GetContent().GetHeight().FinalValue()) - int(scroll.GetHeight().FinalValue());
            return scroll.GetScrollY() <= std::max(0, end);
        });
    }

    // Signs in from the welcome pane with the account's name, the server answering with a session of it on the
    // computer numbered 2, which the first sign-in registers.
    void LogIn(long long idUser, char const* name, long long idSession)
    {
        std::string const user = "{\"id\":" + std::to_string(idUser) + ",\"username\":\"" + name + "\",\"email\":\""
            + name + "@example.org\",\"name\":\"" + name + "\",\"maxClients\":3}";
        m_server->Script("POST", "/sessions/",
            { 200,
                "{\"id\":" + std::to_string((1LL << 32) + idSession) + ",\"value\":\"token" + std::to_string(idSession)
                    + "\",\"idUser\":" + std::to_string(idUser) + ",\"idClient\":2,\"user\":" + user + "}" });
        Run([&] { Root().GetLeftRight().ShowRight(ClsPointer<ClsView>()); });
        Settle();
        ASSERT_TRUE(ClickOn([&] { return &Root().GetLive().GetEmptyView().GetLogInButton(); }));
        Settle();
        Run([&] {
            ClsUserLoginView& form = *ClsUserLoginView::GetSingleton();
            form.GetUsernameEdit().SetText(name);
            form.GetPasswordEdit().SetText("password");
        });
        ASSERT_TRUE(ClickOn([] { return &ClsUserLoginView::GetSingleton()->GetLoginButton(); }));
        ASSERT_TRUE(Until([&] { return ClsSession::GetCurrentSession()->idUser == idUser; }));
        SettleSynchronisation();
    }
    // Logout on the Settings tab, answered Yes.
    void LogOut()
    {
        ClickSettingsRow(ClsSettingsView::rowAccount);
        ASSERT_TRUE(Press("Yes"));
        ASSERT_TRUE(Until([] { return ClsSession::GetCurrentSession()->idUser == 0; }));
        SettleSynchronisation();
    }
    // "Refresh All" on the Settings tab, answered Yes: the server, which no longer holds the session, answers its
    // check with none.
    void RefreshAllWithTheSessionGone()
    {
        ClickSettingsRow(ClsSettingsView::rowRefresh);
        ASSERT_TRUE(Press("Yes"));
        ASSERT_TRUE(Until([] { return ClsSession::GetCurrentSession()->idUser == 0; }));
        SettleSynchronisation();
    }
    void ClickSettingsRow(int tag)
    {
        ShowTab(kSettingsTab);
        auto& settings = *dynamic_cast<ClsSettingsView*>(Bottom(kSettingsTab));
        for (ScreenRow const& row : Rows(settings)) {
            if (row.tag == tag) {
                ASSERT_TRUE(ClickRow(settings, row.section, row.row));
                return;
            }
        }
        FAIL() << "no settings row " << tag;
    }
    // Waits for the data manager's batch to end, and closes what it said.
    void SettleSynchronisation()
    {
        ASSERT_TRUE(Until([] { return ClsDataManager::GetSingleton()->GetQueue().IsEmpty(); }));
        Settle();
        DismissMessages();
    }
    void DismissMessages()
    {
        while (TopModal().kind == "message")
            ASSERT_TRUE(Press(TopModal().buttons.front()));
    }

    FakeServer* m_server = nullptr;
    Names m_seeded; // the folders the schema seeds, shared by everyone signed out
};

TEST_F(AccountLibraryTest, EveryListShowsTheLibraryOfTheAccountNowSignedIn)
{
    ASSERT_EQ(Services(), Names { "Sunday" });
    ASSERT_EQ(Folders(Slides()), SignedOutFolders());
    // Scrolled down to the actions below the folders, as a church making a folder is.
    ShowTab(kSlidesTab);
    Key(keyEnd);
    Settle();
    ClsSlideListView& slides = Slides();
    ASSERT_GT(Run([&] { return slides.GetScrollView().GetScrollY(); }), 0) << "the list scrolls";

    struct Step {
        char const* what;
        std::function<void()> change;
        Names services;
        Names folders; // empty: the signed-out library's
        std::function<void()> then; // after the checks; may be empty
    };
    auto openFirstFolder = [&] {
        ShowTab(kSlidesTab);
        ASSERT_TRUE(ClickRow(Slides(), 0, 0));
        ASSERT_EQ(Depth(TabStack(kSlidesTab)), 2u);
    };
    Step const steps[] = {
        { "signed in", [&] { LogIn(kOperator, "operator", 41); }, { "Harvest" }, { "Easter" }, {} },
        { "signed out", [&] { LogOut(); }, { "Sunday" }, {}, {} },
        { "another account signed in", [&] { LogIn(kOther, "other", 42); }, { "Advent" }, { "Choir" },
            openFirstFolder },
        { "the server no longer holds the session", [&] { RefreshAllWithTheSessionGone(); }, { "Sunday" }, {}, {} },
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(Services(), step.services);
        Names const folders = step.folders.empty() ? SignedOutFolders() : step.folders;
        EXPECT_EQ(Folders(Slides()), folders);
        EXPECT_TRUE(OffsetWithinContent(Slides())) << "no offset past the end of a list made shorter";
        // A folder of the account before is no level of this one's library: its list shows the top level.
        auto* top = TopOf<ClsSlideListView>(TabStack(kSlidesTab));
        ASSERT_NE(top, nullptr);
        if (top != &Slides()) {
            EXPECT_EQ(Run([&] { return top->GetFolderId(); }), 0);
            EXPECT_EQ(Folders(*top), folders);
        }
        if (step.then)
            step.then();
    }
}

} // namespace
