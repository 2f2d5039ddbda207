// A church's account from its first start, end to end: the operator window's real core on the screen harness
// against the program's own server as a process of its own (psalmlantern --serve), with the mail server and the
// payment service as loopback peers. Each test is one story as a church lives it: the web pages' requests made
// with curl, the operator's with the pointer on the welcome pane, the sign-in form and the Settings tab, and
// every later start of the program a new start of the core over the same support folder. A second computer is
// a second support folder started in the same way.
#include "app/appVersion.h"
#include "app/dataManager.h"
#include "data/client.h"
#include "data/service.h"
#include "data/subscription.h"
#include "data/user.h"
#include "gui/widgets/stackView.h"
#include "tests/support/core/mailPeer.h"
#include "tests/support/core/patience.h"
#include "tests/support/core/providerPeer.h"
#include "tests/support/data/storedAsServed.h"
#include "tests/view/operator/account/accountFixture.h"
#include "view/operator/account/userSessionsView.h"
#include "view/operator/prepareView.h"
#include "view/operator/settings/settingsView.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;

class ChurchAccountFlowTest : public AccountTest {
protected:
    // The program ended and started again, as the computer whose support folder it is.
    void Restart(TempFolder const& computer)
    {
        Stop();
        ClsDatabase::FreeSingleton();
        RecordFixture::ResetProcessState();
        g_directoryData = computer.Path().c_str();
        g_directoryContent = g_directoryData;
        Start();
    }
    // The server stopped, given the settings and started again; the program must be stopped meanwhile, as it
    // reads the host on its loop. The server trusts the test CA for its own peers.
    void RestartServer(Settings const& settings)
    {
        EXPECT_EQ(m_process->Stop(), 0);
        for (auto const& [key, value] : settings)
            ASSERT_TRUE(m_process->Set(key, value)) << key;
        ASSERT_TRUE(m_process->Start());
        g_host = m_process->Host().c_str();
    }

    // The id this computer registered under, once the start registered it.
    long long Registered()
    {
        EXPECT_TRUE(Until([] { return ClsDatabase::GetSingleton()->GetClientId() != 0; }));
        return Run([] { return (long long)ClsDatabase::GetSingleton()->GetClientId(); });
    }
    // The account as the web pages' sign-up makes it; the server's reply.
    std::string SignUp()
    {
        return m_process->Curl("/users/",
            "-d '{\"username\":\"operator\",\"email\":\"operator@example.org\",\"password\":\"password\",\"name\":"
            "\"Église Saint-Jean\"}'");
    }
    // A computer registered and signed in from outside, as another copy of the program would; its client's id.
    std::string SignInElsewhere(std::string const& name)
    {
        std::string const id = std::to_string(m_process->Register(name));
        m_process->Curl("/sessions/",
            "-X POST -H 'username: operator' -H 'password: password' -H 'client: " + id
                + "' -H 'identity: " + ServerProcess::Identity(name) + "'");
        return id;
    }
    // Signs in on the welcome pane's form with the account's password and waits until the form has gone and
    // the account's downloads have ended.
    void SignInOnTheForm()
    {
        OpenLogin();
        LogIn("operator", "password");
        ASSERT_TRUE(Until([] { return CurrentSessionId() != 0; }));
        ASSERT_TRUE(Until([&] { return TopView() == nullptr; }));
        ASSERT_TRUE(Until([] { return ClsDataManager::GetSingleton()->GetQueue().IsEmpty(); }));
    }
    std::string Token()
    {
        return Run([] { return std::string(ClsSession::GetCurrentSession()->value); });
    }
    // The list as the server serves it to this computer's session, compared with what this computer stored.
    template <typename Set> std::string Compared(std::string const& path)
    {
        std::string const served = m_process->Curl(path, "-b SESSIONID=" + Token());
        return Run([&] { return StoredAsServed<Set>(served); });
    }
    std::string Scalar(std::string const& sql)
    {
        // The tool waits for the program's writes rather than failing with "database is locked".
        return RunCommand("sqlite3 -cmd '.timeout " + std::to_string(kPatienceMs) + "' '" + std::string(g_directoryData)
            + "client.db' '" + sql + "'");
    }
    static int FilesStartingWith(TempFolder const& folder, std::string const& prefix)
    {
        int count = 0;
        for (auto const& entry : std::filesystem::directory_iterator(folder.Path()))
            count += entry.path().filename().string().rfind(prefix, 0) == 0;
        return count;
    }
    bool SignedOutPane()
    {
        return Until([&] { return Pane().GetLogInButton().GetParent().Get() == &Pane(); });
    }

    // The Settings tab on the prepare side, and its root screen.
    void ShowSettings()
    {
        Run([&] {
            Root().GetLeftRight().ShowLeft(ClsPointer<ClsView>());
            Root().GetPrepare().ShowSettings();
        });
        Settle();
    }
    ClsSettingsView& SettingsScreen()
    {
        return *dynamic_cast<ClsSettingsView*>(Root().GetPrepare().GetStack(3)->GetStack().GetHead()->data.view.Get());
    }
    std::vector<std::string> AccountRows()
    {
        std::vector<std::string> texts;
        for (ScreenRow const& row : Rows(SettingsScreen())) {
            if (row.section == 0)
                texts.push_back(row.text);
        }
        return texts;
    }
    static ClsUserSessionsView& Computers() { return Form().GetSessionsView(); }
    // The names the Services tab lists.
    std::vector<std::string> ListedServices()
    {
        std::vector<std::string> names;
        ClsTableView* list = Run([&] {
            return dynamic_cast<ClsTableView*>(Root().GetPrepare().GetStack(0)->GetStack().GetHead()->data.view.Get());
        });
        for (ScreenRow const& row : Rows(*list)) {
            if (row.section == 1)
                names.push_back(row.text);
        }
        return names;
    }
};

TEST_F(ChurchAccountFlowTest, ANewChurchRegistersMakesItsAccountOnTheWebAndSignsIn)
{
    ServerProcess& server = ServeProcess();
    MailPeer mail(Certificates().localhost.chain, Certificates().localhost.key);
    ProviderPeer stripe(Certificates().localhost.chain, Certificates().localhost.key,
        { { "POST /v1/customers", { 200, R"({"id":"cus_grace"})" } } });
    ASSERT_NO_FATAL_FAILURE(RestartServer({ { "stripe_key", "sk_test_grace" }, { "stripe_api_host", stripe.Host() },
        { "email_server", mail.Host() }, { "email_username", MailPeer::kUser },
        { "email_password", MailPeer::kPassword }, { "email_address_support", "support@example.org" } }));
    // The catalogue's plan, which the program downloads at every start.
    server.Sql("INSERT INTO Subscribables(id, name, stripeCode, paddleCode, bits) VALUES(1, 'Tier', '', '', 0); "
               "INSERT INTO Plans VALUES(1, 1, 1, '0000-01-00', 4.99, 'plan_1', 'pri_1');");

    // The first start registers the computer under the server's id.
    Start();
    long long const client = Registered();
    EXPECT_EQ(server.Sql("SELECT id || ',' || name FROM Clients;"), std::to_string(client) + ",Linux Computer\n");
    EXPECT_EQ(Scalar("SELECT name FROM Clients"), "Linux Computer\n");
    EXPECT_TRUE(SignedOutPane());

    // The account made on the web site, which welcomes it by mail.
    std::string const account = SignUp();
    ASSERT_NE(account.find("\"username\":\"operator\""), std::string::npos) << account;
    ASSERT_TRUE(Until([&] { return mail.Count() > 0; }));
    SpooledMail const welcome = mail.Mails().front();
    EXPECT_EQ(welcome.to, "operator@example.org");
    EXPECT_NE(welcome.text.find("Subject: Welcome to PsalmLantern"), std::string::npos) << welcome.text;
    EXPECT_NE(welcome.text.find("Dear Église Saint-Jean"), std::string::npos) << welcome.text;
    // Meanwhile on the web pages: a service planned and a plan taken, both for the next sign-in to bring.
    std::string const web
        = server.Curl("/sessions/", "-X POST -H 'username: operator' -H 'password: password' -o /dev/null -c -");
    std::smatch cookie;
    ASSERT_TRUE(std::regex_search(web, cookie, std::regex("SESSIONID\\s+([A-Za-z0-9]+)"))) << web;
    std::string const user = server.Sql("SELECT id FROM Users;");
    std::string const service = server.Curl("/services/",
        "-b SESSIONID=" + cookie[1].str() + " -d '{\"idUser\":" + user.substr(0, user.find('\n'))
            + ",\"name\":\"Harvest\",\"items\":[{}]}'");
    ASSERT_NE(service.find("\"name\":\"Harvest\""), std::string::npos) << service;
    // (The allowance a plan in force brings, as the server's own record of the subscription raises it.)
    server.Sql("INSERT INTO Subscriptions SELECT 1, id, 1, 'sub_grace', '', 1, '2027-06-30' FROM Users; "
               "UPDATE Users SET maxClients = 5;");

    // A wrong password first, then the right one.
    OpenLogin();
    LogIn("operator", "passw0rd");
    ASSERT_TRUE(Until([] { return ClsMessageView::isShown(); }));
    EXPECT_EQ(TopModal().message.rfind("Login failed; 'Incorrect password'.", 0), 0u) << TopModal().message;
    ASSERT_TRUE(Press("OK"));
    ASSERT_TRUE(OnTop([]() -> ClsView& { return Form(); }));
    EXPECT_EQ(CurrentSessionId(), 0);
    LogIn("operator", "password");
    ASSERT_TRUE(Until([] { return CurrentSessionId() != 0; }));
    ASSERT_TRUE(Until([&] { return TopView() == nullptr; }));
    ASSERT_TRUE(Until([] { return ClsDataManager::GetSingleton()->GetQueue().IsEmpty(); }));
    EXPECT_EQ(TopModal().kind, "") << TopModal().message;

    EXPECT_EQ(Scalar("SELECT value FROM Settings WHERE key = \"session\""), std::to_string(CurrentSessionId()) + "\n");
    EXPECT_EQ(server.Sql("SELECT count(*) FROM Sessions WHERE idClient = " + std::to_string(client) + " AND value = '"
                  + Token() + "';"),
        "1\n");
    EXPECT_EQ(Compared<ClsUserSet>("/users/"), "");
    EXPECT_EQ(Compared<ClsSubscriptionSet>("/subscriptions/"), "");
    EXPECT_EQ(Compared<ClsServiceSet>("/services/"), "");
    EXPECT_EQ(Scalar("SELECT count(*) FROM ServiceItems"), "1\n");
    EXPECT_TRUE(Until([&] { return !Pane().GetLogInButton().GetParent(); })) << "the pane follows the sign-in";
}

TEST_F(ChurchAccountFlowTest, ServicesMadeBeforeRegistrationAndTheAccountsWebServicesBothStayWithTheirItems)
{
    // Offline, the church plans "Sunday" (a pause and a pause) before the computer has a number, as the demo's is.
    Start();
    ASSERT_TRUE(Run([] {
        ClsService sunday;
        sunday.name = "Sunday";
        for (int i = 0; i < 2; i++)
            sunday.items.AddTail(ClsPointer<ClsServiceItem>(new ClsServiceItem));
        return sunday.Insert();
    }));
    EXPECT_EQ(Scalar("SELECT id FROM Services"), "1\n");

    // On the web, the account plans "Harvest", which the server numbers from 1 as well.
    ServerProcess& server = ServeProcess();
    ASSERT_NE(SignUp().find("\"username\":\"operator\""), std::string::npos);
    std::string const web
        = server.Curl("/sessions/", "-X POST -H 'username: operator' -H 'password: password' -o /dev/null -c -");
    std::smatch cookie;
    ASSERT_TRUE(std::regex_search(web, cookie, std::regex("SESSIONID\\s+([A-Za-z0-9]+)"))) << web;
    std::string const harvest = server.Curl(
        "/services/", "-b SESSIONID=" + cookie[1].str() + " -d '{\"idUser\":1,\"name\":\"Harvest\",\"items\":[{}]}'");
    ASSERT_NE(harvest.find("\"id\":1,"), std::string::npos) << harvest;

    // The next start registers the computer; the sign-in brings Harvest without an error, and nothing of Sunday
    // is lost.
    Restart(m_support);
    long long const client = Registered();
    ASSERT_NO_FATAL_FAILURE(SignInOnTheForm());
    EXPECT_EQ(TopModal().kind, "") << TopModal().message;
    EXPECT_EQ(Compared<ClsServiceSet>("/services/"), "");
    // Name, client part of its id, its items and their client parts summed.
    EXPECT_EQ(Scalar("SELECT s.name, s.id >> 32, count(i.id), sum(i.id >> 32) FROM Services s JOIN ServiceItems i "
                     "ON i.idService = s.id GROUP BY s.id ORDER BY s.name"),
        "Harvest|0|1|0\nSunday|" + std::to_string(client) + "|2|" + std::to_string(2 * client) + "\n");
    EXPECT_EQ(ListedServices(), std::vector<std::string> { "Harvest" });

    // A later start keeps both, and signed out the Services tab lists Sunday alone again.
    Restart(m_support);
    ASSERT_TRUE(Until([] { return ClsDataManager::GetSingleton()->GetQueue().IsEmpty(); }));
    EXPECT_EQ(TopModal().kind, "") << TopModal().message;
    EXPECT_EQ(Scalar("SELECT count(*) FROM Services; SELECT count(*) FROM ServiceItems"), "2\n3\n");
    ShowSettings();
    ClickRow(SettingsScreen(), 0, 3);
    ASSERT_TRUE(Press("Yes"));
    ASSERT_TRUE(Until([] { return CurrentSessionId() == 0; }));
    EXPECT_EQ(ListedServices(), std::vector<std::string> { "Sunday" });
}

TEST_F(ChurchAccountFlowTest, AComputerFirstStartedOfflineGetsItsNumberAtLogIn)
{
    // The server is down as the new computer first starts: its registration fails without a word, and offline the
    // church plans "Sunday" before the computer has a number.
    ServerProcess& server = ServeProcess();
    ASSERT_EQ(server.Stop(), 0);
    Start();
    ASSERT_TRUE(Until([] { return ClsDataManager::GetSingleton()->GetQueue().IsEmpty(); }));
    EXPECT_EQ(TopModal().kind, "") << TopModal().message;
    EXPECT_EQ(Scalar("SELECT count(*) FROM Clients"), "0\n");
    ASSERT_TRUE(Run([] {
        ClsService sunday;
        sunday.name = "Sunday";
        sunday.items.AddTail(ClsPointer<ClsServiceItem>(new ClsServiceItem));
        return sunday.Insert();
    }));

    // The server comes up, at a port of its own choosing, which the program is given on its loop, where it reads
    // it; the church's account is made on the web, and Log In on the welcome pane signs in at the first try.
    ASSERT_TRUE(server.Start());
    Run([&] { g_host = server.Host().c_str(); });
    ASSERT_NE(SignUp().find("\"username\":\"operator\""), std::string::npos);
    OpenLogin();
    LogIn("operator", "password");
    ASSERT_TRUE(AttemptEnded());
    ASSERT_EQ(TopModal().kind, "") << TopModal().message;
    ASSERT_NE(CurrentSessionId(), 0);
    ASSERT_TRUE(Until([&] { return TopView() == nullptr; }));
    ASSERT_TRUE(Until([] { return ClsDataManager::GetSingleton()->GetQueue().IsEmpty(); }));

    // The computer holds the number its session names, registered at the server under the identity it keeps.
    long long const client = Run([] { return (long long)ClsDatabase::GetSingleton()->GetClientId(); });
    ASSERT_NE(client, 0);
    EXPECT_EQ(Run([] { return ClsSession::GetCurrentSession()->idClient; }), client);
    std::string const number = std::to_string(client);
    std::string const identity = Scalar("SELECT identity FROM Clients WHERE id = " + number);
    EXPECT_EQ(identity.size(), ClsClient::kIdentityLength + 1) << identity;
    EXPECT_EQ(server.Sql("SELECT id || ',' || name || ',' || identity FROM Clients;"),
        number + ",Linux Computer," + identity);
    // The session brought this build's versions to the computer's row.
    EXPECT_EQ(server.Sql("SELECT buildVersion FROM Clients;"), std::to_string(kAppBuild) + "\n");

    // Sunday has moved into the computer's range, and a service saved now takes an id of that range too.
    ASSERT_TRUE(Run([] {
        ClsService harvest;
        harvest.name = "Harvest";
        harvest.items.AddTail(ClsPointer<ClsServiceItem>(new ClsServiceItem));
        return harvest.Insert();
    }));
    EXPECT_EQ(Scalar("SELECT s.name, s.id >> 32, i.id >> 32 FROM Services s JOIN ServiceItems i ON i.idService = s.id "
                     "ORDER BY s.name"),
        "Harvest|" + number + "|" + number + "\nSunday|" + number + "|" + number + "\n");

    // The next start checks the computer and the session at the server and keeps both.
    Restart(m_support);
    ASSERT_TRUE(Until([] { return ClsDataManager::GetSingleton()->GetQueue().IsEmpty(); }));
    EXPECT_EQ(TopModal().kind, "") << TopModal().message;
    EXPECT_EQ(Run([] { return (long long)ClsDatabase::GetSingleton()->GetClientId(); }), client);
    EXPECT_NE(CurrentSessionId(), 0);
    EXPECT_EQ(Scalar("SELECT id FROM Clients"), number + "\n");
    EXPECT_TRUE(Until([&] { return !Pane().GetLogInButton().GetParent(); })) << "still signed in";
}

// The hall computer registered while an attacker's row stood, as 2^33 + the vestry computer's number, whose ids wrap
// into the vestry's range, and planned "Wedding rehearsal" under the first of them: the id of the vestry's "Funeral of
// J." at the server. Started with the server down, it takes its number as no registration and says so; Log In then
// registers it under a number of its own, and the account's download brings the funeral beside the wedding. Nothing
// of either is replaced, here or at the server.
TEST_F(ChurchAccountFlowTest, AComputerHoldingANumberItCannotUseRegistersAgainAtLogInAndKeepsItsServices)
{
    ServerProcess& server = ServeProcess();
    ASSERT_NE(SignUp().find("\"username\":\"operator\""), std::string::npos);
    long long const vestry = server.Register("Vestry");
    ClsJson const session = ServerProcess::Parsed(server.Curl("/sessions/",
        "-X POST -H 'username: operator' -H 'password: password' -H 'client: " + std::to_string(vestry)
            + "' -H 'identity: " + ServerProcess::Identity("Vestry") + "'"));
    std::string const funeral = std::to_string((vestry << 32) + 1);
    ASSERT_EQ(server.Curl("/services/",
                  "-o /dev/null -w '%{http_code}' -b SESSIONID=" + std::string(session["value"].GetString())
                      + " -d '{\"id\":" + funeral + ",\"idUser\":" + std::to_string(session["idUser"].GetInteger())
                      + ",\"name\":\"Funeral of J.\"}'"),
        "200");

    // The hall computer as the program left it when it still took such a number.
    ASSERT_EQ(server.Stop(), 0);
    Start();
    ASSERT_TRUE(Until([] { return ClsDataManager::GetSingleton()->GetQueue().IsEmpty(); }));
    long long const held = (1LL << 33) + vestry;
    ASSERT_TRUE(Run([&] {
        ClsClient hall;
        hall.id = held;
        hall.name = kClientName;
        hall.identity = ServerProcess::Identity("Hall").c_str();
        ClsDatabase::GetSingleton()->SetClientId(long(held));
        ClsService wedding;
        wedding.name = "Wedding rehearsal";
        wedding.items.AddTail(ClsPointer<ClsServiceItem>(new ClsServiceItem));
        return hall.Insert() && wedding.Insert();
    }));
    EXPECT_EQ(Scalar("SELECT id FROM Services"), funeral + "\n");

    Restart(m_support);
    ASSERT_TRUE(Until([] { return ClsMessageView::isShown(); }));
    EXPECT_EQ(TopModal().title, "Login");
    EXPECT_EQ(TopModal().message.rfind("This computer was registered with the PsalmLantern server under the number "
                      + std::to_string(held) + ", which it cannot use",
                  0),
        0u)
        << TopModal().message;
    ASSERT_TRUE(Press("OK"));
    EXPECT_EQ(Scalar("SELECT count(*) FROM Clients"), "0\n");

    ASSERT_TRUE(server.Start());
    Run([&] { g_host = server.Host().c_str(); });
    OpenLogin();
    LogIn("operator", "password");
    ASSERT_TRUE(AttemptEnded());
    ASSERT_EQ(TopModal().kind, "") << TopModal().message;
    ASSERT_TRUE(Until([&] { return TopView() == nullptr; }));
    ASSERT_TRUE(Until([] { return ClsDataManager::GetSingleton()->GetQueue().IsEmpty(); }));
    EXPECT_EQ(TopModal().kind, "") << TopModal().message;

    long long const hall = Run([] { return (long long)ClsDatabase::GetSingleton()->GetClientId(); });
    EXPECT_TRUE(ClsDatabase::IsClientNumber(hall)) << hall;
    EXPECT_NE(hall, vestry);
    EXPECT_EQ(server.Sql("SELECT count(*) FROM Clients WHERE id = " + std::to_string(hall)), "1\n");
    EXPECT_EQ(Scalar("SELECT s.name, s.id >> 32, i.id >> 32 FROM Services s LEFT JOIN ServiceItems i ON i.idService = "
                     "s.id ORDER BY s.name"),
        "Funeral of J.|" + std::to_string(vestry) + "|\nWedding rehearsal|" + std::to_string(hall) + "|"
            + std::to_string(hall) + "\n");
    EXPECT_EQ(Scalar("SELECT name FROM Services WHERE id = " + funeral), "Funeral of J.\n");
    EXPECT_EQ(server.Sql("SELECT id || ' ' || name FROM Services"), funeral + " Funeral of J.\n");
}

TEST_F(ChurchAccountFlowTest, AFourthComputerSignsOneOutAndThatOneFindsItselfSignedOutAtItsNextStart)
{
    ServerProcess& server = ServeProcess();
    TempFolder const& vestry = m_support;
    TempFolder const office;

    // The vestry computer signs in first, then two more from elsewhere: the account's three.
    Start();
    long long const vestryClient = Registered();
    ASSERT_NE(SignUp().find("\"username\":\"operator\""), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(SignInOnTheForm());
    std::vector<std::string> const names = { "Linux Computer", "Hall desktop", "Sound desk" };
    std::vector<std::string> ids = { std::to_string(vestryClient) };
    for (size_t i = 1; i < names.size(); i++)
        ids.push_back(SignInElsewhere(names[i]));
    ASSERT_EQ(server.Sql("SELECT count(*) FROM Sessions;"), "3\n");

    // The office's new computer: its sign-in lists the three with their sign-in dates.
    Restart(office);
    EXPECT_NE(Registered(), vestryClient);
    OpenLogin();
    LogIn("operator", "password");
    ASSERT_TRUE(Until([] { return Computers().GetParent() && Computers().GetPendingCount() == 0; }));
    std::vector<ScreenRow> const rows = Rows(Computers().GetTable());
    EXPECT_TRUE(ListsComputersAsServed(rows, server, ids, names));

    // The vestry's is signed out through Continue, and the office gets in.
    auto const vestryRow
        = std::find_if(rows.begin(), rows.end(), [](auto const& row) { return row.text == "Linux Computer"; });
    ASSERT_NE(vestryRow, rows.end());
    ClickRow(Computers().GetTable(), vestryRow->section, vestryRow->row);
    ClickOn([]() -> ClsView& { return Computers().GetContinueButton(); });
    ASSERT_TRUE(Until([] { return CurrentSessionId() != 0; }));
    EXPECT_TRUE(Until([&] { return TopView() == nullptr; }));
    EXPECT_EQ(server.Sql("SELECT count(*) FROM Sessions WHERE idClient = " + ids[0] + ";"), "0\n");
    EXPECT_EQ(server.Sql("SELECT count(*) FROM Sessions;"), "3\n");

    // The vestry computer's next start: the server no longer knows its session.
    Restart(vestry);
    ASSERT_TRUE(Until([] { return ClsMessageView::isShown(); }));
    ScreenModal const told = TopModal();
    EXPECT_EQ(told.title, "Login");
    EXPECT_EQ(told.message, std::string(ClsDataManager::strLoggedOutMessage));
    EXPECT_EQ(FilesStartingWith(vestry, "before_logged_out_"), 1);
    EXPECT_EQ(Scalar("SELECT count(*) FROM Sessions"), "0\n");
    EXPECT_EQ(CurrentSessionId(), 0);
    ASSERT_TRUE(Press("OK"));
    EXPECT_TRUE(SignedOutPane());
}

TEST_F(ChurchAccountFlowTest, SigningOutOnTheSettingsTabAndAMinimumVersionAboveThisOneEachEndTheSession)
{
    ServerProcess& server = ServeProcess();
    Start();
    long long const client = Registered();
    ASSERT_NE(SignUp().find("\"username\":\"operator\""), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(SignInOnTheForm());

    // The Settings tab shows the account; its Logout ends the session at the server too.
    ShowSettings();
    EXPECT_EQ(AccountRows(), (std::vector<std::string> { "Name", "User ", "Email", "Logout" }));
    std::string const token = Token();
    ClickRow(SettingsScreen(), 0, 3);
    EXPECT_EQ(TopModal().title, "Logout");
    ASSERT_TRUE(Press("Yes"));
    ASSERT_TRUE(Until([] { return CurrentSessionId() == 0; }));
    EXPECT_EQ(server.Sql("SELECT count(*) FROM Sessions WHERE value = '" + token + "';"), "0\n");
    EXPECT_EQ(Scalar("SELECT count(*) FROM Sessions"), "0\n");
    EXPECT_EQ(AccountRows(), std::vector<std::string> { "Login" });

    // Signed in again from the tab's Login.
    ClickRow(SettingsScreen(), 0, 0);
    ASSERT_TRUE(OnTop([]() -> ClsView& { return Form(); }));
    LogIn("operator", "password");
    ASSERT_TRUE(Until([] { return CurrentSessionId() != 0; }));
    ASSERT_TRUE(Until([&] { return TopView() == nullptr; }));
    EXPECT_EQ(AccountRows(), (std::vector<std::string> { "Name", "User ", "Email", "Logout" }));
    EXPECT_EQ(server.Sql("SELECT count(*) FROM Sessions WHERE idClient = " + std::to_string(client) + ";"), "1\n");

    // The server now asks for a later version: the next start asks for the update and signs out.
    Stop();
    ASSERT_NO_FATAL_FAILURE(RestartServer({ { "minimum_version", "1.0.3" } }));
    Restart(m_support);
    ASSERT_TRUE(Until([&] { return TopView() != nullptr; }));
    ScreenModal const asked = TopModal();
    EXPECT_EQ(asked.title, "Update Required");
    EXPECT_EQ(asked.buttons, std::vector<std::string> { "Download Now" });
    EXPECT_EQ(CurrentSessionId(), 0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM Sessions"), "0\n");
    EXPECT_EQ(Scalar("SELECT count(*) FROM Settings WHERE key = \"session\""), "0\n");
    EXPECT_TRUE(SignedOutPane());
}

} // namespace
