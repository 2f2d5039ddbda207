// The signed-in computers view: against the program's own server, an account at its limit of computers signs one
// out from the sign-in form and gets in; against a FakeServer, the replies the server never gives and the
// view's own rules (the table built once, rows only for known computers, the highlight, a failed sign-out, a new
// opening without the old choice, a view closed while it loads).
#include "view/operator/account/userSessionsView.h"

#include "tests/support/core/loopback.h"
#include "tests/view/operator/account/accountFixture.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The reply text a refused sign-in carries when the account has no free computer; the rules tests
// script POST /sessions/ to answer it with status 400, and each LogIn then opens the signed-in
// computers view instead of getting in.
char const* const kTooMany = "Maximum number of sessions reached.\nPlease logout of another client to continue.";

// Every check reaches the view through the sign-in form's singleton, so each opening in a test
// looks at the same view object, which is why a new opening must clear the earlier choice itself.
ClsUserSessionsView& Computers()
{
    return ClsUserLoginView::GetSingleton()->GetSessionsView();
}

class UserSessionsViewTest : public AccountTest {
protected:
    // Pins local time to a fixed POSIX zone, 5 hours 45 minutes ahead of UTC with no daylight
    // saving, so local-time conversions do not depend on the machine running the tests.
    void SetUp() override
    {
        AccountTest::SetUp();
        // Whether TZ was set is kept apart from its value, since an unset TZ and an empty one are
        // read differently by tzset; TearDown restores whichever it was.
        m_savedZone = getenv("TZ") ? getenv("TZ") : "";
        m_hadZone = getenv("TZ") != nullptr;
        setenv("TZ", "PLT-5:45", 1);
        // Makes the C library read the new TZ now rather than on some later call.
        tzset();
    }
    void TearDown() override
    {
        AccountTest::TearDown();
        if (m_hadZone)
            setenv("TZ", m_savedZone.c_str(), 1);
        else
            unsetenv("TZ");
        // Re-read after restoring, so later tests see the machine's own zone again.
        tzset();
    }

    // Tries to sign in and waits until the signed-in computers view has its lists.
    void OpenComputers()
    {
        OpenLogin();
        LogIn("operator", "password");
        // A parent means the view is shown; a pending count of 0 means both the sessions list and
        // the clients list have come back.
        ASSERT_TRUE(Until([] { return Computers().GetParent() && Computers().GetPendingCount() == 0; }));
    }
    // Brightness of the background of a row in section 0; the highlight test expects 0.4 for the
    // chosen row and 0.2 for every other.
    float Brightness(unsigned long row)
    {
        return Run([&] {
            ClsPointer<ClsTableRowView> shown;
            Computers().GetTable().GetRow(0, row, shown);
            float h, s, b;
            shown->GetBackground().getHSB(h, s, b);
            return b;
        });
    }

private:
    std::string m_savedZone;
    bool m_hadZone = false;
};

TEST_F(UserSessionsViewTest, AnAccountAtItsLimitSignsAComputerOutAndGetsIn)
{
    // Runs the program's own server, so the session limit and the deletes are the server's, not
    // scripted.
    ServerProcess& server = ServeProcess();
    Start();
    // Waits until this computer holds a client id of its own, before the three other computers are
    // registered.
    ASSERT_TRUE(Until([] { return ClsDatabase::GetSingleton()->GetClientId() != 0; }));
    std::vector<std::string> const names = { "Vestry laptop", "Hall desktop", "Office tablet" };
    std::vector<std::string> ids;
    for (std::string const& name : names)
        ids.push_back(std::to_string(server.Register(name)));
    server.SignUpAndIn("operator", "password", std::stoll(ids[0]), ServerProcess::Identity(names[0]));
    // The other two computers sign in directly with curl, giving the account a session on each of
    // the three registered computers, so the program's sign-in finds the account at its limit.
    for (size_t i = 1; i < ids.size(); i++) {
        server.Curl("/sessions/",
            "-X POST -H 'username: operator' -H 'password: password' -H 'client: " + ids[i]
                + "' -H 'identity: " + ServerProcess::Identity(names[i]) + "'");
    }

    OpenComputers();
    ASSERT_TRUE(OnTop([]() -> ClsView& { return Computers(); }));
    std::vector<ScreenRow> const rows = Rows(Computers().GetTable());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(ListsComputersAsServed(rows, server, ids, names));

    ClickRow(Computers().GetTable(), 0, 1);
    // Rows may come in any order, so the chosen row's text is mapped back to its client id by
    // position in names; for example, a row reading "Office tablet" finds index 2 and takes
    // ids[2].
    std::string const chosen = rows[1].text;
    std::string const chosenClient = ids[size_t(std::find(names.begin(), names.end(), chosen) - names.begin())];
    // The query output ends with a newline, which is cut off before the id is used in the expected
    // DELETE line.
    std::string const session = server.Sql("SELECT id FROM Sessions WHERE idClient = " + chosenClient + ";");
    ClickOn([]() -> ClsView& { return Computers().GetContinueButton(); });
    // A session id other than 0 shows that Continue both signed the other computer out and signed
    // this one in.
    ASSERT_TRUE(Until([] { return CurrentSessionId() != 0; }));
    EXPECT_TRUE(Until([&] { return TopView() == nullptr; }));
    std::vector<std::string> const answered = server.Answered();
    EXPECT_NE(std::find(answered.begin(), answered.end(),
                  "DELETE /sessions/" + session.substr(0, session.find('\n')) + " 200"),
        answered.end());
    EXPECT_EQ(server.Sql("SELECT count(*) FROM Sessions WHERE idClient = " + chosenClient + ";"), "0\n");
    // Three sessions before, one deleted, one added for this computer: the count is back to three.
    EXPECT_EQ(server.Sql("SELECT count(*) FROM Sessions;"), "3\n") << "this computer took the place";
}

// The view against a FakeServer; the synchronisation stays quiet.
class UserSessionsRulesTest : public UserSessionsViewTest {
protected:
    void SetUp() override
    {
        UserSessionsViewTest::SetUp();
        // Set before Start so it holds from the start.
        m_platform.networkAvailable = false;
        m_server = &Serve();
        // Every sign-in is refused as at the limit, so LogIn in each rules test lands on the
        // computers view.
        m_server->Script("POST", "/sessions/", { 400, kTooMany });
        Start();
    }
    // Requests to /sessions/? are left out, so counts such as the two GETs of the lists count only
    // the view's own requests.
    std::vector<FakeServer::Received> Sent(std::string const& method)
    {
        std::vector<FakeServer::Received> sent;
        for (FakeServer::Received const& request : m_server->Requests()) {
            if (request.method == method && request.path != "/sessions/?")
                sent.push_back(request);
        }
        return sent;
    }

    // Opens the view with both lists held at the server, closes it with close while they load, then lets the
    // lists fail: the form under it must hear nothing of them.
    void CloseWhileLoading(std::function<void()> const& close)
    {
        // Both lists answer 500, but only once released, so the failures arrive after the view has
        // been closed.
        FakeServer::Reply held { 500, "" };
        held.held = true;
        m_server->Script("GET", "/sessions/", held);
        m_server->Script("GET", "/clients/?all=true", held);
        OpenLogin();
        LogIn("operator", "secret");
        // Both GETs must have reached the server before closing, so the view is closed while both
        // are still outstanding.
        ASSERT_TRUE(Until([&] { return Sent("GET").size() == 2; }));
        ASSERT_TRUE(OnTop([]() -> ClsView& { return Computers(); }));
        close();
        EXPECT_TRUE(OnTop([]() -> ClsView& { return Form(); }));
        // Lets the held 500 replies go out now that the form is on top again.
        m_server->Release();
        // With its connections closed the view's pool can report nothing more.
        ASSERT_TRUE(Until([] { return Computers().GetExchange().GetOpenConnections() == 0; }));
        // On failure the message that was shown is printed.
        EXPECT_FALSE(Run([] { return ClsMessageView::isShown(); })) << TopModal().message;
        EXPECT_TRUE(OnTop([]() -> ClsView& { return Form(); }));
    }

    FakeServer* m_server = nullptr;
};

// Four sessions for client ids 1, 0, 99 and 2, all for user 4294967303 (2^32 + 7); only 1 and 2
// are in kClients, so ids 0 and 99 must get no row and the table ends with two.
std::string const kSessions = "[{\"id\":11,\"value\":\"\",\"idUser\":4294967303,\"idClient\":1,\"timeout\":46300.5},"
                              "{\"id\":12,\"value\":\"\",\"idUser\":4294967303,\"idClient\":0,\"timeout\":46301.5},"
                              "{\"id\":13,\"value\":\"\",\"idUser\":4294967303,\"idClient\":99,\"timeout\":46302.5},"
                              "{\"id\":14,\"value\":\"\",\"idUser\":4294967303,\"idClient\":2,\"timeout\":46303.5}]";
std::string const kClients = "[{\"id\":1,\"name\":\"Vestry laptop\"},{\"id\":2,\"name\":\"Hall desktop\"}]";

TEST_F(UserSessionsRulesTest, TheListsMayComeInEitherOrderAndOnlyKnownComputersGetRows)
{
    // Runs the same checks with the sessions list arriving last and then with the clients list
    // arriving last.
    for (bool sessionsLast : { true, false }) {
        SCOPED_TRACE(sessionsLast ? "sessions last" : "clients last");
        // The later list waits at the server until the view has been looked at with only the other one in.
        FakeServer::Reply sessions { 200, kSessions };
        FakeServer::Reply clients { 200, kClients };
        (sessionsLast ? sessions : clients).held = true;
        m_server->Script("GET", "/sessions/", sessions);
        m_server->Script("GET", "/clients/?all=true", clients);
        m_server->Hold();
        OpenLogin();
        LogIn("operator", "secret");
        // A pending count of 1 means one list has come in and the held one is still out.
        ASSERT_TRUE(Until([] { return Computers().GetParent() && Computers().GetPendingCount() == 1; }));
        // Any row in any section fails this: the table is only built once both lists are in.
        EXPECT_FALSE(Run([] {
            ClsUserSessionsTableView& table = Computers().GetTable();
            for (unsigned long section = 0; section < table.GetSectionCount(); section++) {
                if (table.GetRowCount(section) > 0)
                    return true;
            }
            return false;
        })) << "nothing before both lists";
        // While a list is out, the spinner sits in the view.
        EXPECT_TRUE(Run([] { return Computers().GetSpinner().GetParent().Get() != nullptr; }));
        m_server->Release();
        ASSERT_TRUE(Until([] { return Computers().GetPendingCount() == 0; }));
        std::vector<std::string> texts;
        for (ScreenRow const& row : Rows(Computers().GetTable()))
            texts.push_back(row.text);
        // Row order is not part of the rule, so the names are compared sorted.
        std::sort(texts.begin(), texts.end());
        EXPECT_EQ(texts, (std::vector<std::string> { "Hall desktop", "Vestry laptop" }));
        EXPECT_FALSE(Run([] { return Computers().GetSpinner().GetParent().Get() != nullptr; }));
        std::vector<FakeServer::Received> const gets = Sent("GET");
        ASSERT_GE(gets.size(), 2u);
        for (FakeServer::Received const& request : gets) {
            // The account's user name goes out in the email header.
            EXPECT_EQ(request.Header("email"), "operator") << "the user name names the account";
            EXPECT_EQ(request.Header("password"), "secret");
        }
        ClickOn([]() -> ClsView& { return Computers().GetCancelButton(); });
        EXPECT_TRUE(OnTop([]() -> ClsView& { return Form(); }));
        // Takes the sign-in form off the screen so the next pass's OpenLogin opens it anew.
        Run([] { Form().GetParent()->RemoveModal(Form().GetThis()); });
    }
}

TEST_F(UserSessionsRulesTest, SelectionHighlightsOneRowAndAFailedSignOutDisarmsContinue)
{
    m_server->Script("GET", "/sessions/", { 200, kSessions });
    m_server->Script("GET", "/clients/?all=true", { 200, kClients });
    // Sessions 14 and 11 are the two with known computers, so whichever row turns out to be which,
    // the delete fails with 500.
    m_server->Script("DELETE", "/sessions/" + std::to_string(14), { 500, "" });
    m_server->Script("DELETE", "/sessions/" + std::to_string(11), { 500, "" });
    OpenLogin();
    LogIn("operator", "secret");
    ASSERT_TRUE(Until([] { return Computers().GetParent() && Computers().GetPendingCount() == 0; }));
    EXPECT_FALSE(Run([] { return Computers().GetContinueButton().IsEnabled(); })) << "no choice yet";
    ClickRow(Computers().GetTable(), 0, 0);
    EXPECT_FLOAT_EQ(Brightness(0), 0.4f);
    EXPECT_FLOAT_EQ(Brightness(1), 0.2f);
    // Choosing another row moves the highlight, so only one row is lit at a time.
    ClickRow(Computers().GetTable(), 0, 1);
    EXPECT_FLOAT_EQ(Brightness(0), 0.2f);
    EXPECT_FLOAT_EQ(Brightness(1), 0.4f);
    EXPECT_TRUE(Run([] { return Computers().GetContinueButton().IsEnabled(); }));

    ClickOn([]() -> ClsView& { return Computers().GetContinueButton(); });
    ASSERT_TRUE(Until([] { return ClsMessageView::isShown(); }));
    ScreenModal const modal = TopModal();
    EXPECT_EQ(modal.title, "Error");
    EXPECT_EQ(modal.message, "Cannot delete session");
    std::vector<FakeServer::Received> const deletes = Sent("DELETE");
    // Exactly one DELETE: a failed sign-out is not retried.
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0].Header("email"), "operator");
    EXPECT_EQ(deletes[0].Header("password"), "secret");
    EXPECT_TRUE(Until([] { return !Computers().GetSpinner().GetParent(); }));
    EXPECT_FALSE(Run([] { return Computers().GetContinueButton().IsEnabled(); })) << "until a row is chosen again";
    // The failed sign-out leaves this computer still not signed in.
    EXPECT_EQ(CurrentSessionId(), 0);
}

TEST_F(UserSessionsRulesTest, ANewOpeningStartsWithoutTheEarlierChoice)
{
    m_server->Script("GET", "/sessions/", { 200, kSessions });
    m_server->Script("GET", "/clients/?all=true", { 200, kClients });
    OpenLogin();
    LogIn("operator", "secret");
    ASSERT_TRUE(Until([] { return Computers().GetParent() && Computers().GetPendingCount() == 0; }));
    ClickRow(Computers().GetTable(), 0, 0);
    ASSERT_NE(Run([] { return Computers().GetSelected(); }), 0);
    ClickOn([]() -> ClsView& { return Computers().GetCancelButton(); });

    // The sign-in is refused again by the same script, so this reopens the same view.
    ClickOn([]() -> ClsView& { return Form().GetLoginButton(); });
    ASSERT_TRUE(Until([] { return Computers().GetParent() && Computers().GetPendingCount() == 0; }));
    EXPECT_EQ(Run([] { return Computers().GetSelected(); }), 0);
    EXPECT_FALSE(Run([] { return Computers().GetContinueButton().IsEnabled(); }));
    // Neither a click on the disabled Continue nor Return may send a DELETE while no row is
    // chosen.
    ClickOn([]() -> ClsView& { return Computers().GetContinueButton(); });
    Key(keyReturn);
    EXPECT_TRUE(Sent("DELETE").empty()) << "nothing signed out unseen, by click or by Return";
    Key(keyEscape);
    EXPECT_TRUE(OnTop([]() -> ClsView& { return Form(); })) << "Escape goes back to the sign-in form";
}

TEST_F(UserSessionsRulesTest, ClosedWithEscapeWhileLoadingReportsNothingLater)
{
    CloseWhileLoading([&] { Key(keyEscape); });
}

TEST_F(UserSessionsRulesTest, ClosedWithCancelWhileLoadingReportsNothingLater)
{
    CloseWhileLoading([&] { ClickOn([]() -> ClsView& { return Computers().GetCancelButton(); }); });
}

TEST_F(UserSessionsRulesTest, ClosingTheComputersGivesTheSignInFormItsFieldBack)
{
    m_server->Script("GET", "/sessions/", { 200, kSessions });
    m_server->Script("GET", "/clients/?all=true", { 200, kClients });
    OpenLogin();
    // OpenLogin runs once: after each close the form stays on top for the next sign-in.
    for (bool const byEscape : { true, false }) {
        SCOPED_TRACE(byEscape ? "closed by Escape" : "closed by Cancel");
        LogIn("operator", "secret");
        ASSERT_TRUE(Until([] { return Computers().GetParent() && Computers().GetPendingCount() == 0; }));
        if (byEscape)
            Key(keyEscape);
        else
            ClickOn([]() -> ClsView& { return Computers().GetCancelButton(); });
        ASSERT_TRUE(OnTop([]() -> ClsView& { return Form(); }));
        // Closing the view must give keyboard focus back to the user name field.
        EXPECT_TRUE(Run([] { return Form().GetUsernameEdit().HasFocus(); }));
        Type("typed");
        // The field may already hold earlier text, so only the typed part is looked for.
        EXPECT_NE(Run([] { return std::string(Form().GetUsernameEdit().GetText()); }).find("typed"), std::string::npos)
            << "typed text reaches the form";
    }
}

// Offline, the computers' lists cannot even be asked for, and a sign-out cannot go: each says so over the view, and
// nothing is left waiting.
class UserSessionsOfflineTest : public UserSessionsRulesTest {
protected:
    // The .invalid top-level domain is reserved and never resolves.
    static std::string Unresolvable() { return "no-such-host.invalid"; }
    // A loopback address at m_refusing's port; tests check that the port is not 0 before using it.
    std::string Refused() const { return "127.0.0.1:" + std::to_string(m_refusing.Port()); }

    // The sign-in is refused for the account's limit only once the web host's name has become host, so the view
    // asks host for its lists; the message about them stands over the view, which holds nothing.
    void ExpectListsFailOverTheView(std::string const& host)
    {
        FakeServer::Reply held { 400, kTooMany };
        held.held = true;
        // The refused sign-in is held until g_host has been changed, so the sign-in reaches the
        // fake server but the lists are asked of host.
        m_server->Script("POST", "/sessions/", held);
        OpenLogin();
        LogIn("operator", "secret");
        ASSERT_TRUE(Until([&] { return !Sent("POST").empty(); }));
        Run([&] { g_host = host.c_str(); });
        m_server->Release();
        ASSERT_TRUE(Until([] { return ClsMessageView::isShown(); }));
        // A pending count of 0 means both list requests have ended, failed or not.
        ASSERT_TRUE(Until([] { return Computers().GetPendingCount() == 0; }));
        ScreenModal const modal = TopModal();
        EXPECT_EQ(modal.kind, "message");
        EXPECT_EQ(modal.title, "Error");
        // Either message may come first, depending on which list fails first.
        EXPECT_TRUE(modal.message == "Cannot load sessions" || modal.message == "Cannot load clients") << modal.message;
        EXPECT_TRUE(Until([] { return !Computers().GetSpinner().GetParent(); }));
        EXPECT_TRUE(Rows(Computers().GetTable()).empty());
        // Escape closes only the message, leaving the empty view under it.
        Key(keyEscape);
        EXPECT_TRUE(OnTop([]() -> ClsView& { return Computers(); })) << "the view was under the message";
    }

    RefusingPort m_refusing;
};

TEST_F(UserSessionsOfflineTest, ListsFromANameThatDoesNotResolveSaySo)
{
    ExpectListsFailOverTheView(Unresolvable());
}

TEST_F(UserSessionsOfflineTest, ListsFromARefusedPortSaySo)
{
    // A port of 0 means no port was bound, and the test stops.
    ASSERT_NE(m_refusing.Port(), 0);
    ExpectListsFailOverTheView(Refused());
}

TEST_F(UserSessionsOfflineTest, ASignOutThatCannotGoSaysSo)
{
    ASSERT_NE(m_refusing.Port(), 0);
    m_server->Script("GET", "/sessions/", { 200, kSessions });
    m_server->Script("GET", "/clients/?all=true", { 200, kClients });
    // The fake server's host is kept so each pass can point g_host back at it for the sign-in and
    // the lists.
    std::string const server = m_server->Host();
    OpenLogin();
    for (std::string const& host : { Unresolvable(), Refused() }) {
        SCOPED_TRACE(host);
        Run([&] { g_host = server.c_str(); });
        LogIn("operator", "secret");
        ASSERT_TRUE(Until([] { return Computers().GetParent() && Computers().GetPendingCount() == 0; }));
        ClickRow(Computers().GetTable(), 0, 0);
        // The host is switched only after a row is chosen, so only the DELETE goes to the
        // unreachable host.
        Run([&] { g_host = host.c_str(); });
        ClickOn([]() -> ClsView& { return Computers().GetContinueButton(); });
        ASSERT_TRUE(Until([] { return ClsMessageView::isShown(); }));
        ScreenModal const modal = TopModal();
        EXPECT_EQ(modal.title, "Error");
        EXPECT_EQ(modal.message, "Cannot delete session");
        EXPECT_TRUE(Until([] { return !Computers().GetSpinner().GetParent(); }));
        EXPECT_EQ(Run([] { return Computers().GetPendingCount(); }), 0u);
        EXPECT_FALSE(Run([] { return Computers().GetContinueButton().IsEnabled(); })) << "until a row is chosen again";
        // The first Escape closes the message and the second closes the view, so the next pass
        // starts from the form.
        Key(keyEscape);
        ASSERT_TRUE(OnTop([]() -> ClsView& { return Computers(); }));
        Key(keyEscape);
        ASSERT_TRUE(OnTop([]() -> ClsView& { return Form(); }));
    }
    // No sign-out ever reached the fake server, in either pass.
    EXPECT_TRUE(Sent("DELETE").empty());
}

} // namespace
