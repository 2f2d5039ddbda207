// The server synchronisation queue and its replies against a scripted HTTPS server on 127.0.0.1, whose
// certificate the test CA signs: what goes on the wire for each state the program starts in, and what each
// reply stores and shows. The host target records messages and questions; a listener counts data changes.
#include "app/dataManager.h"
#include "app/appVersion.h"
#include "app/serverRequest.h"
#include "core/net/socket.h"
#include "data/client.h"
#include "data/service.h"
#include "data/settings.h"
#include "data/subscribable.h"
#include "tests/app/appFixture.h"
#include "tests/app/dataManagerPeers.h"
#include "tests/support/core/childProcess.h"
#include "tests/support/core/fakeServer.h"
#include "tests/support/core/networkTest.h"
#include "tests/support/core/tempFolder.h"
#include "tests/support/core/testCertificates.h"
#include "tests/support/data/catalogueReplies.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

class DataManagerTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ClsSocket::SetTrustedCAFile(certificates.caFile.c_str());
        m_savedHost = g_host;
        Serve(certificates.localhost);
        g_hostConfigured = true;
        host = Host();
        Manager().SetHost(&host);
        listener.emplace();
        ScriptCatalogueAsStored(*server);
    }
    void TearDown() override
    {
        listener.reset();
        ClsDataManager::Free();
        server.reset();
        ClsSocket::SetTrustedCAFile("");
        g_host = m_savedHost;
        AppFixture::TearDown();
    }

    void Serve(TestCertificates::Leaf const& leaf)
    {
        server.reset();
        server.emplace(leaf.chain, leaf.key);
        g_host = server->Host().c_str();
    }

    static ClsDataManager& Manager() { return *ClsDataManager::GetSingleton(); }

    // Runs the start-up batch until the listeners hear that it has ended.
    void RunStartUp()
    {
        int const before = listener->changes;
        ASSERT_TRUE(Manager().Init());
        ASSERT_TRUE(PollUntil([&] { return listener->changes > before; }));
    }

    // A stored client that needs no update, so that the batch starts with the settings.
    void StoreCurrentClient()
    {
        ClsClient client;
        client.name = kClientName;
        client.buildVersion = kAppBuild;
        client.identity = s_identity;
        ASSERT_TRUE(client.Insert()) << client.GetError();
        long version = 0;
        ClsSettings::GetSingleton()->Get("version", version);
        client.databaseVersion = version;
        ASSERT_TRUE(client.Update());
        idClient = client.id;
        clientPath = "/clients/" + std::to_string(idClient);
    }

    // Signed in at the last run, on the account or on a new one: the session is stored and named by the "session"
    // setting.
    long long StoreSignedInSession(char const* token, long long account = 0)
    {
        long long const idUser = account != 0 ? account : SignInAsNewUser();
        ClsSession session;
        session.idUser = idUser;
        session.idClient = idClient;
        session.value = token;
        session.timeout = ClsDateTime(2100, 1, 1, 0, 0, 0);
        EXPECT_TRUE(session.Insert()) << session.GetError();
        EXPECT_TRUE(ClsSettings::GetSingleton()->Set("session", long(session.id)));
        ClsSession::SetCurrentSession(ClsSession());
        return idUser;
    }

    // A registration as the program stored it before it refused a number past ClsDatabase::kHighestClientId.
    void StoreRegistrationUnder(long long number)
    {
        ClsClient held;
        held.id = idClient = number;
        held.name = kClientName;
        held.identity = s_identity;
        ASSERT_TRUE(held.Insert()) << held.GetError();
        clientPath = "/clients/" + std::to_string(number);
    }

    // The server's list of this computer's sessions: one.
    std::string SessionsReply() const
    {
        return "[{\"id\":1,\"idUser\":1,\"idClient\":" + std::to_string(idClient) + ",\"value\":\"x\"}]";
    }

    // The files of the data folder whose name starts so.
    int FilesStartingWith(std::string const& prefix)
    {
        int count = 0;
        for (auto const& entry : std::filesystem::directory_iterator(Database().Folder().Path()))
            count += entry.path().filename().string().rfind(prefix, 0) == 0;
        return count;
    }

    static std::string Setting(char const* key)
    {
        ClsString value;
        return ClsSettings::GetSingleton()->Get(key, value) ? std::string(value) : std::string("<missing>");
    }

    static constexpr char s_identity[] = "THISCOMPUTERIDENTITY";
    long long idClient = 0;
    std::string clientPath; // of the stored client
    TempFolder certificateFolder;
    TestCertificates certificates { certificateFolder.Path() };
    std::optional<FakeServer> server;
    Host host;
    std::optional<Listener> listener;

private:
    ClsString m_savedHost;
};

using Lines = std::vector<std::string>;
Lines const s_common = { "GET /settings/", "GET /currencies/", "GET /countries/", "GET /countryRegions/",
    "GET /subscribables/", "GET /priceBands/", "GET /plans/" };

Lines Concat(Lines first, Lines const& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST_F(DataManagerTest, TheStartUpBatchFollowsTheStateTheProgramStartsIn)
{
    struct {
        char const* state;
        std::function<void()> prepare;
        Lines lines;
        bool cookie; // on every request after the client's
    } const cases[] = {
        { "no client stored, signed out", [] {}, Concat({ "POST /clients/" }, s_common), false },
        { "client up to date, signed out", [&] { StoreCurrentClient(); }, Concat({ "GET /clients/" }, s_common),
            false },
        { "signed in",
            [&] {
                StoreCurrentClient();
                StoreSignedInSession("TOKENTOKENTOKENTOKEN");
            },
            Concat(Concat({ "GET /sessions/", "GET /clients/" }, s_common),
                { "GET /users/", "GET /subscriptions/", "GET /services/" }),
            true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.state);
        TearDown();
        SetUp();
        c.prepare();
        // The signed-in state's session check must find a session, or it signs out.
        server->Script("GET", "/sessions/", { 200, SessionsReply() });
        RunStartUp();
        Lines lines = server->Lines();
        if (!clientPath.empty())
            std::replace(lines.begin(), lines.end(), "GET " + clientPath, std::string("GET /clients/"));
        EXPECT_EQ(lines, c.lines);
        for (FakeServer::Received const& request : server->Requests()) {
            EXPECT_EQ(request.host, server->Host()) << request.path;
            if (request.path != "/clients/") {
                EXPECT_EQ(request.cookie, c.cookie ? "TOKENTOKENTOKENTOKEN" : "") << request.path;
            }
            // The check names the computer by the identity it registered with.
            EXPECT_EQ(request.Header("identity"), request.path == clientPath ? s_identity : "") << request.path;
        }
        EXPECT_EQ(server->Connections(), 1);
        EXPECT_TRUE(host.messages.empty());
    }
}

// A registration from before identities existed gets one at the start, which names the computer in its check; the
// server's replies, which show no identity, leave it as made.
TEST_F(DataManagerTest, ARegistrationWithoutAnIdentityMakesOneAndKeepsIt)
{
    StoreCurrentClient();
    ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL("UPDATE Clients SET identity = ''"));
    StoreSignedInSession("TOKENTOKENTOKENTOKEN");
    long version = 0;
    ClsSettings::GetSingleton()->Get("version", version);
    server->Script("GET", "/sessions/", { 200, SessionsReply() });
    server->Script("GET", clientPath,
        { 200,
            "[{\"id\":" + std::to_string(idClient) + ",\"name\":\"Linux Computer\",\"buildVersion\":"
                + std::to_string(kAppBuild) + ",\"databaseVersion\":" + std::to_string(version) + "}]" });
    RunStartUp();
    std::string const identity = Database().Scalar("SELECT identity FROM Clients");
    EXPECT_EQ(identity.size(), ClsClient::kIdentityLength);
    std::vector<FakeServer::Received> const requests = server->Requests();
    auto const check = std::find_if(requests.begin(), requests.end(),
        [&](FakeServer::Received const& request) { return request.path == clientPath; });
    ASSERT_NE(check, requests.end());
    EXPECT_EQ(check->Header("identity"), identity);
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
}

TEST_F(DataManagerTest, ANewComputerRegistersAsALinuxComputerOfThisBuild)
{
    RunStartUp();
    std::string const body = server->Requests().at(0).body;
    EXPECT_NE(body.find("\"name\":\"Linux Computer\""), std::string::npos) << body;
    EXPECT_NE(body.find("\"buildVersion\":3"), std::string::npos) << body;
}

TEST_F(DataManagerTest, UsageEventsOfARunShareItsIdsAndRideAnOpenConnection)
{
    EXPECT_FALSE(Manager().RecordAppEvent("", "", ClsDateTime()));
    EXPECT_TRUE(Manager().GetQueue().IsEmpty());

    StoreCurrentClient();
    // The batch's last reply waits until the events are queued behind it, however slowly the test runs.
    FakeServer::Reply held { 200, "[]" };
    held.held = true;
    server->Script("GET", "/plans/", held);
    ASSERT_TRUE(Manager().Init());
    ASSERT_TRUE(PollUntil([&] { return server->Lines().size() == s_common.size() + 1; }));
    ASSERT_TRUE(Manager().RecordAppEvent("app_started", "", ClsDateTime()));
    ASSERT_TRUE(Manager().RecordAppEvent("app_closed", "", ClsDateTime()));
    server->Release();
    ASSERT_TRUE(PollUntil([&] { return listener->changes > 0; }));

    Lines const lines = server->Lines();
    ASSERT_EQ(lines.size(), s_common.size() + 3);
    EXPECT_EQ(lines.back(), "POST /appEvents/");
    EXPECT_EQ(server->Connections(), 1);
    auto member = [](std::string const& body, std::string const& name) {
        size_t const start = body.find("\"" + name + "\":\"") + name.size() + 4;
        return body.substr(start, body.find('"', start) - start);
    };
    std::string const first = server->Requests()[s_common.size() + 1].body;
    std::string const second = server->Requests()[s_common.size() + 2].body;
    EXPECT_EQ(member(first, "appSessionId"), member(second, "appSessionId"));
    EXPECT_EQ(member(first, "appSessionId").size(), 20u);
    EXPECT_EQ(member(first, "anonymousId"), member(second, "anonymousId"));
    EXPECT_EQ(member(first, "platform"), "Linux");
    EXPECT_EQ(member(first, "appVersion"), "1.0.2 (3)");
}

TEST_F(DataManagerTest, TheSessionCheckWaitsForTheNextBatchAndNamesTheServerAsItsHost)
{
    EXPECT_TRUE(Manager().CheckStillLoggedIn());
    EXPECT_TRUE(Manager().GetQueue().IsEmpty()) << "signed out, there is nothing to check";

    StoreCurrentClient();
    StoreSignedInSession("TOKENTOKENTOKENTOKEN");
    ClsSession::GetCurrentSession()->value = "TOKENTOKENTOKENTOKEN";
    server->Script("GET", "/sessions/", { 200, SessionsReply() });
    EXPECT_TRUE(Manager().CheckStillLoggedIn());
    PollFor(100);
    EXPECT_EQ(server->Connections(), 0);
    ASSERT_TRUE(Manager().RecordAppEvent("app_started", "", ClsDateTime()));
    ASSERT_TRUE(PollUntil([&] { return listener->changes > 0; }));
    EXPECT_EQ(server->Lines(), (Lines { "GET /sessions/", "POST /appEvents/" }));
    FakeServer::Received const check = server->Requests().at(0);
    EXPECT_EQ(check.host, server->Host());
    EXPECT_EQ(check.cookie, "TOKENTOKENTOKENTOKEN");
}

TEST_F(DataManagerTest, TheInstallationsIdOutlivesTheRun)
{
    ASSERT_TRUE(Manager().RecordAppEvent("app_closed", "", ClsDateTime()));
    ClsString const first = Setting("appEventAnonymousId").c_str();
    EXPECT_EQ(first.Length(), 20u);
    listener.reset();
    ClsDataManager::Free();
    ClsSettings::Free();
    ASSERT_TRUE(Manager().RecordAppEvent("app_started", "", ClsDateTime()));
    std::string const body(Manager().GetQueue().GetTail()->data.data);
    EXPECT_NE(body.find("\"anonymousId\":\"" + std::string(first) + "\""), std::string::npos) << body;
}

TEST_F(DataManagerTest, AConnectionThatFailsDropsTheBatchTellsTheListenersOnceAndStoresNothing)
{
    RefusingPort refusing;
    struct {
        char const* what;
        std::function<void()> prepare;
        bool told; // the operator must act: "Error" names the host
    } const cases[] = {
        { "a certificate from an unknown CA", [&] { Serve(certificates.untrustedLocalhost); }, true },
        { "a refused connection", [&] { g_host = ("127.0.0.1:" + std::to_string(refusing.Port())).c_str(); }, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.prepare();
        ASSERT_TRUE(Manager().Init());
        ASSERT_TRUE(PollUntil([&] { return listener->changes > 0; }));
        PollFor(100);
        EXPECT_EQ(listener->changes, 1);
        EXPECT_TRUE(Manager().GetQueue().IsEmpty());
        EXPECT_EQ(Setting("news"), "<missing>");
        Lines const told = { std::string("Error: Could not connect to PsalmLantern server.\n\nThe certificate of ")
            + static_cast<char const*>(g_host) + " is not trusted." };
        EXPECT_EQ(host.messages, c.told ? told : Lines {});
        ClsClientSet clients;
        ASSERT_TRUE(clients.Load(ClsString()));
        EXPECT_TRUE(clients.IsEmpty());
    }
}

// A server that refused the connection (stopped, or not yet started) is asked again by the next request, once it is
// back.
TEST_F(DataManagerTest, AfterARefusedConnectionTheNextRequestConnectsAnew)
{
    RefusingPort refusing;
    ClsString const serving = g_host;
    g_host = ("127.0.0.1:" + std::to_string(refusing.Port())).c_str();
    RunStartUp();
    EXPECT_TRUE(Manager().GetQueue().IsEmpty());
    g_host = serving;
    ASSERT_TRUE(Manager().RecordAppEvent("app_started", "", ClsDateTime()));
    ASSERT_TRUE(PollUntil([&] { return listener->changes > 1; }));
    EXPECT_EQ(server->Lines(), Lines { "POST /appEvents/" });
    EXPECT_TRUE(host.messages.empty());
}

// A connection that cannot even be started (a host without a port to connect to) is told to the operator when the
// church's requests start it, and never when a usage event does.
TEST_F(DataManagerTest, AConnectionThatCannotBeStartedIsToldOnlyForTheChurchsRequests)
{
    g_host = "127.0.0.1:0";
    EXPECT_FALSE(Manager().RecordAppEvent("song_played", "", ClsDateTime()));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_FALSE(Manager().Init());
    EXPECT_EQ(host.messages, Lines { "Error: Cannot create connection to PsalmLantern server" });
    EXPECT_EQ(Manager().GetQueue().GetCount(), s_common.size() + 2) << "waiting for the next start";
}

TEST_F(DataManagerTest, OfflineTheQueueWaitsWithoutASocketOrAMessage)
{
    g_hostConfigured = false;
    ASSERT_TRUE(Manager().Init());
    ASSERT_TRUE(Manager().RecordAppEvent("app_started", "", ClsDateTime()));
    PollFor(200);
    EXPECT_EQ(server->Connections(), 0);
    EXPECT_EQ(Manager().GetQueue().GetCount(), s_common.size() + 2);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(DataManagerTest, TracedRequestsHideThePassword)
{
    TempFolder logFolder;
    std::string const log = logFolder.File("trace.log");
    CloseLogFile();
    OpenLogFile(log.c_str(), false);
    struct {
        char const* text;
        char const* traced;
    } const cases[] = {
        { "{\"username\":\"a\",\n\"password\":\"s3cret\",\"x\":1}",
            "login {\"username\":\"a\",\"password\":\"<removed>\",\"x\":1}" },
        { "{\"password\":\"unterminated", "login {\"password\":\"<removed>" },
        { "{\"name\":\n\"password\"}", "login {\"name\":\"password\"}" },
    };
    for (auto const& c : cases) {
        ClsString text = c.text;
        TraceString("login", text);
        EXPECT_EQ(std::string(text), c.text) << "the caller's text is left alone";
    }
    CloseLogFile();
    std::stringstream written;
    written << std::ifstream(log).rdbuf();
    for (auto const& c : cases)
        EXPECT_NE(written.str().find(std::string(c.traced) + "\n"), std::string::npos) << c.traced;
}

TEST(VersionTest, VersionsCompareFieldByField)
{
    struct {
        char const* a;
        char const* b;
        int expected;
    } const cases[] = {
        { "1.0.2 (3)", "1.0.3", -1 },
        { "1.0.2 (3)", "1.0.2 (3)", 0 },
        { "1.0.2 (3)", "1.0.2", 1 },
        { "1.0.2 (3)", "1.0.2 (4)", -1 },
        { "1.0.2 (3)", "beta", 0 },
        { "1.0.2 (3)", "99999999999999999999999.0", -1 },
    };
    for (auto const& c : cases)
        EXPECT_EQ(CompareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    long fields[4];
    EXPECT_EQ(ParseVersion("1.0.2.5", fields), 4);
    EXPECT_EQ(fields[3], 5);
    EXPECT_EQ(ParseVersion("1.0.2 (3)", fields), 4);
    EXPECT_EQ(fields[3], 3);
    EXPECT_EQ(ParseVersion("v1", fields), 0);
}

TEST_F(DataManagerTest, AVersionQuestionHoldsBackTheNoticesButEveryMemberIsStored)
{
    StoreCurrentClient();
    StoreSignedInSession("TOKENTOKENTOKENTOKEN");
    server->Script("GET", "/sessions/", { 200, SessionsReply() });
    server->Script("GET", "/settings/",
        { 200, "{\"minimum_version\":\"1.0.3\",\"maintenance_message\":\"Down at noon\",\"news\":\"Hello\"}" });
    RunStartUp();
    EXPECT_EQ(host.questions, Lines { "Update Required [Download Now*]" });
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(Setting("minimum_version"), "1.0.3");
    EXPECT_EQ(Setting("maintenance_message"), "Down at noon");
    EXPECT_EQ(Setting("news"), "Hello");
    EXPECT_EQ(Setting("session"), "<missing>");
    EXPECT_EQ(ClsSession::GetCurrentSession()->idUser, 0);
}

TEST_F(DataManagerTest, VersionPoliciesAskTheirQuestion)
{
    struct {
        char const* settings;
        Lines questions;
    } const cases[] = {
        { "{\"minimum_version\":\"1.0.2 (3)\"}", { "Update Soon [Download Now*] [Later]" } },
        { "{\"minimum_version\":\"1.0.2\"}", {} },
        { "{\"versionQuit\":\"beta\"}", { "Update Soon [Download Now*] [Later]" } },
        { "{\"latest_version\":\"1.0.2 (4)\"}", { "Update Available [Download Now*] [Later]" } },
        { "{\"versionWarn\":\"1.0.2 (3)\"}", {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.settings);
        TearDown();
        SetUp();
        StoreCurrentClient();
        server->Script("GET", "/settings/", { 200, c.settings });
        RunStartUp();
        EXPECT_EQ(host.questions, c.questions);
    }
}

TEST_F(DataManagerTest, NewsShowsOnceAndTheSignUpSwitchIsReadFromItsWords)
{
    StoreCurrentClient();
    server->Script(
        "GET", "/settings/", { 200, "{\"news\":\"Easter %n songs\",\"new_registrations_enabled\":\"True\"}" });
    RunStartUp();
    RunStartUp();
    EXPECT_EQ(host.messages, Lines { "News: Easter %n songs" });
    EXPECT_EQ(Setting("allowRegister"), "0");

    struct {
        char const* value;
        char const* allowed;
    } const words[] = { { "1", "1" }, { "true", "1" }, { "YES", "1" }, { "on", "1" }, { "0", "0" }, { "Yes", "0" } };
    for (auto const& word : words) {
        server->Script(
            "GET", "/settings/", { 200, std::string("{\"new_registrations_enabled\":\"") + word.value + "\"}" });
        RunStartUp();
        EXPECT_EQ(Setting("allowRegister"), word.allowed) << word.value;
    }
}

// The server's host is kept even while the program was started with its own, which it uses for the run alone.
TEST_F(DataManagerTest, TheServersContentHostIsStoredAndAConfiguredOneWinsForTheRun)
{
    ClsString const saved = g_dataHost;
    StoreCurrentClient();
    server->Script("GET", "/settings/", { 200, "{\"data_host\":\"server.example\"}" });
    for (auto const& [configured, expected] :
        { std::pair { "mine.example", "mine.example" }, std::pair { "", "server.example" } }) {
        g_dataHost = configured;
        RunStartUp();
        EXPECT_EQ(Setting("data_host"), "server.example") << configured;
        EXPECT_EQ(ClsServerRequest::ContentHost(), expected) << configured;
    }
    g_dataHost = saved;
}

TEST_F(DataManagerTest, AServerThatNoLongerKnowsTheSessionSignsOutAfterABackup)
{
    StoreCurrentClient();
    StoreSignedInSession("TOKENTOKENTOKENTOKEN");
    server->Script("GET", "/sessions/", { 200, "[]" });
    server->Script("GET", clientPath, { 404, "Not Found" });
    RunStartUp();
    // The rest of the batch is dropped but the check of the computer, which now goes signed out.
    EXPECT_EQ(server->Lines(), (Lines { "GET /sessions/", "GET " + clientPath }));
    EXPECT_EQ(server->Requests().back().cookie, "");
    EXPECT_EQ(host.messages, Lines { "Login: " + std::string(ClsDataManager::strLoggedOutMessage) });
    EXPECT_EQ(Setting("session"), "<missing>");
    EXPECT_EQ(ClsSession::GetCurrentSession()->idUser, 0);
    EXPECT_EQ(FilesStartingWith("before_logged_out_"), 1);
}

// A change of account is told once, before the data change of the batch that brought it: the screens that list the
// account's library rebuild on it alone, since a batch ends often (a usage event is one).
TEST_F(DataManagerTest, TheListenersHearOfAChangeOfAccountOnceBeforeItsDataChange)
{
    StoreCurrentClient();
    StoreSignedInSession("TOKENTOKENTOKENTOKEN");
    server->Script("GET", "/sessions/", { 200, SessionsReply() });
    RunStartUp();
    EXPECT_EQ(listener->userChanges, std::vector<int> { 0 }) << "signed in by the stored session";
    RunStartUp();
    ASSERT_TRUE(Manager().OnChangeSong());
    EXPECT_EQ(listener->userChanges, std::vector<int> { 0 }) << "the same account";

    server->Script("GET", "/sessions/", { 200, "[]" });
    server->Script("GET", clientPath, { 404, "Not Found" });
    RunStartUp();
    EXPECT_EQ(listener->userChanges, (std::vector<int> { 0, 3 })) << "signed out by the server";
}

// A server that no longer holds this computer (its database rebuilt) is told once, and truly, whether or not it
// still held the session: the database stays, a copy of it as it was is saved, the registration and the
// sessions go, and the computer registers again at once under the id the server gives.
TEST_F(DataManagerTest, AnUnknownClientKeepsTheDatabaseAndRegistersAgainAtOnce)
{
    for (bool const sessionHeld : { true, false }) {
        SCOPED_TRACE(sessionHeld ? "the session held" : "the session gone too");
        TearDown();
        SetUp();
        StoreCurrentClient();
        StoreSignedInSession("TOKENTOKENTOKENTOKEN");
        long long const registered = idClient + 1;
        server->Script("GET", "/sessions/", { 200, sessionHeld ? SessionsReply() : "[]" });
        server->Script("GET", clientPath, { 401, "Unauthorized" });
        server->Script(
            "POST", "/clients/", { 200, "{\"id\":" + std::to_string(registered) + ",\"name\":\"Linux Computer\"}" });
        RunStartUp();

        EXPECT_EQ(server->Lines(), Concat({ "GET /sessions/", "GET " + clientPath, "POST /clients/" }, s_common));
        EXPECT_EQ(server->Requests().at(2).cookie, "");
        ASSERT_EQ(FilesStartingWith("client_"), 1);
        std::string copy;
        for (auto const& entry : std::filesystem::directory_iterator(Database().Folder().Path()))
            if (entry.path().filename().string().rfind("client_", 0) == 0)
                copy = entry.path().string();
        EXPECT_EQ(host.messages, Lines { "Login: " + std::string(ClsDataManager::strRegistersAgainMessage) + copy });
        EXPECT_TRUE(host.questions.empty()) << host.questions.front();
        // A session the server no longer held was signed out of before.
        EXPECT_EQ(
            RunCommand("sqlite3 " + copy + " 'SELECT id || identity FROM Clients; SELECT count(*) FROM Sessions;'"),
            std::to_string(idClient) + s_identity + (sessionHeld ? "\n1\n" : "\n0\n"));

        // Registered with an identity of its own, which the server's reply leaves out.
        std::string const identity = Database().Scalar("SELECT identity FROM Clients");
        EXPECT_EQ(identity.size(), ClsClient::kIdentityLength);
        EXPECT_NE(identity, s_identity);
        EXPECT_NE(server->Requests().at(2).body.find("\"identity\":\"" + identity + "\""), std::string::npos);
        EXPECT_EQ(Database().Scalar("SELECT id FROM Clients"), std::to_string(registered));
        EXPECT_EQ(ClsDatabase::GetSingleton()->GetClientId(), registered);
        EXPECT_EQ(Database().Scalar("SELECT count(*) FROM Sessions"), "0");
        EXPECT_EQ(Setting("session"), "<missing>");
        EXPECT_EQ(ClsSession::GetCurrentSession()->idUser, 0);
    }
}

// Without the copy nothing changes: the computer keeps its registration, and its next start asks again.
TEST_F(DataManagerTest, AnUnknownClientWhoseCopyCannotBeSavedChangesNothing)
{
    StoreCurrentClient();
    server->Script("GET", clientPath, { 401, "Unauthorized" });
    ClsString const saved = g_directoryData;
    g_directoryData = (Database().Folder().Path() + "missing/").c_str();
    RunStartUp();
    g_directoryData = saved;
    EXPECT_EQ(server->Lines(), Lines { "GET " + clientPath });
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].rfind("Error: The PsalmLantern server no longer knows this computer", 0), 0u)
        << host.messages[0];
    EXPECT_NE(host.messages[0].find("The copy of its database could not be saved: "), std::string::npos)
        << host.messages[0];
    EXPECT_EQ(Database().Scalar("SELECT id FROM Clients"), std::to_string(idClient));
}

// Ids are (client << 32) + n: a number past 2^31 - 1, or below 1, would number this computer's records in the range
// of another computer or of the server. Whichever reply gives it, it is refused and told, and nothing of it stored. A
// session that names no computer leaves the number as it is, without a word.
TEST_F(DataManagerTest, ANumberTheComputerCannotUseIsRefusedToldAndStoredNowhere)
{
    enum Reply { registration, check, session };
    char const* const replies[] = { "the registration", "the client check", "the session check" };
    for (Reply const reply : { registration, check, session }) {
        std::vector<long long> numbers = { 4294967298LL, 2147483648LL, -5LL, 2147483647LL };
        if (reply == session)
            numbers.push_back(0);
        for (long long const number : numbers) {
            SCOPED_TRACE(std::string(replies[reply]) + " giving " + std::to_string(number));
            TearDown();
            SetUp();
            std::string const client = "{\"id\":" + std::to_string(number) + ",\"name\":\"Linux Computer\"}";
            if (reply == registration) {
                server->Script("POST", "/clients/", { 200, client });
            } else {
                StoreCurrentClient();
                if (reply == check)
                    server->Script("GET", clientPath, { 200, "[" + client + "]" });
                if (reply == session) {
                    StoreSignedInSession("TOKENTOKENTOKENTOKEN");
                    server->Script("GET", "/sessions/",
                        { 200,
                            "[{\"id\":1,\"idUser\":1,\"idClient\":" + std::to_string(number) + ",\"value\":\"x\"}]" });
                }
            }
            RunStartUp();

            bool const usable = number == 2147483647LL;
            EXPECT_EQ(ClsDatabase::GetSingleton()->GetClientId(), usable ? number : idClient);
            std::string const stored = reply == session || !usable ? std::to_string(idClient) : std::to_string(number);
            EXPECT_EQ(Database().Scalar("SELECT ifnull(group_concat(id), '') FROM Clients"),
                reply == registration && !usable ? "" : stored);
            Lines const told = { "Error: The server gave this computer the number " + std::to_string(number)
                + ", which it cannot use: a computer's number lies between 1 and 2147483647." };
            EXPECT_EQ(host.messages, usable || number == 0 ? Lines {} : told);
        }
    }
}

// A computer registered before the server bounded its numbers may hold one it cannot use: 2^33 + 1, whose ids wrap into
// computer 1's range, or the first past the bound, whose ids wrap out of every computer's. Its start takes that as no
// registration: the registration and the session signed in on it go, the operator is told to login again, and the
// computer registers at once.
TEST_F(DataManagerTest, AStoredNumberTheComputerCannotUseIsNoRegistration)
{
    for (long long const number : { 8589934593LL, 2147483648LL }) {
        SCOPED_TRACE(number);
        TearDown();
        SetUp();
        StoreRegistrationUnder(number);
        StoreSignedInSession("TOKENTOKENTOKENTOKEN");
        server->Script("POST", "/clients/", { 200, "{\"id\":12,\"name\":\"Linux Computer\"}" });
        RunStartUp();

        EXPECT_EQ(server->Lines(), Concat({ "POST /clients/" }, s_common));
        EXPECT_EQ(host.messages,
            Lines { "Login: This computer was registered with the PsalmLantern server under the number "
                + std::to_string(number)
                + ", which it cannot use: a computer's number lies between 1 and 2147483647.\n\nThis computer "
                  "registers with it again; to use your account on it, please login again. Your songs, slides, "
                  "folders, services and settings are kept." });
        std::string const identity = Database().Scalar("SELECT group_concat(id || identity) FROM Clients");
        EXPECT_EQ(identity.size(), 2 + ClsClient::kIdentityLength) << identity;
        EXPECT_EQ(identity.rfind("12", 0), 0u) << identity;
        EXPECT_EQ(identity.find(s_identity), std::string::npos) << identity;
        EXPECT_EQ(ClsDatabase::GetSingleton()->GetClientId(), 12);
        EXPECT_EQ(Database().Scalar("SELECT count(*) FROM Sessions"), "0");
        EXPECT_EQ(Setting("session"), "<missing>");
        EXPECT_EQ(ClsSession::GetCurrentSession()->idUser, 0);
    }
}

// The services such a computer numbered in computer 1's range move into the range of the number it registers with
// next, with their items, before a download of the account's services can meet them: computer 1's "Funeral of J."
// comes under the id the church's "Wedding rehearsal" had, and both stay. Nothing moves while the computer has no
// number, and nothing moves twice.
TEST_F(DataManagerTest, ServicesNumberedUnderANumberTheComputerCouldNotUseMoveIntoItsNextOne)
{
    long long const number = 8589934593LL;
    StoreRegistrationUnder(number);
    long long const idUser = StoreSignedInSession("TOKENTOKENTOKENTOKEN");
    // Numbered as the program numbered them under it.
    ClsDatabase::GetSingleton()->SetClientId(long(number));
    for (auto const& [name, owner, items] :
        { std::tuple { "Wedding rehearsal", idUser, 2 }, std::tuple { "Made signed out", 0LL, 1 } }) {
        ClsService service;
        service.idUser = owner;
        service.name = name;
        for (int i = 0; i < items; i++)
            service.items.AddTail(ClsPointer<ClsServiceItem>(new ClsServiceItem));
        ClsSession::GetCurrentSession()->idUser = owner;
        ASSERT_TRUE(service.Insert()) << service.GetError();
    }
    ClsSession::SetCurrentSession(ClsSession());
    ClsDatabase::GetSingleton()->SetClientId(0);
    ASSERT_EQ(Database().Scalar("SELECT id FROM Services WHERE name = 'Wedding rehearsal'"), "4294967297");
    std::string const services = "SELECT group_concat(s.name || ' ' || (s.id >> 32) || ' ' || ifnull((SELECT "
                                 "group_concat(i.id >> 32) FROM ServiceItems i WHERE i.idService = s.id), '-'), '; ') "
                                 "FROM (SELECT * FROM Services ORDER BY name) s";
    std::string const numbered = "Made signed out 1 1; Wedding rehearsal 1 1,1";
    EXPECT_EQ(Database().Scalar(services), numbered);

    server->Script("POST", "/clients/", { 200, "{\"id\":12,\"name\":\"Linux Computer\"}" });
    RunStartUp();
    ASSERT_EQ(ClsDatabase::GetSingleton()->GetClientId(), 12);
    EXPECT_EQ(Database().Scalar(services), numbered) << "signed out, nothing is downloaded";

    // Signed in again on the account, the next start moves them before its services come.
    idClient = 12;
    clientPath = "/clients/12";
    StoreSignedInSession("TOKENTOKENTOKENTOKEN", idUser);
    server->Script("GET", "/sessions/", { 200, SessionsReply() });
    server->Script("GET", clientPath, { 200, "[{\"id\":12,\"name\":\"Linux Computer\"}]" });
    server->Script("GET", "/services/",
        { 200, "[{\"id\":4294967297,\"idUser\":" + std::to_string(idUser) + ",\"name\":\"Funeral of J.\"}]" });
    host.messages.clear();
    for (int start = 0; start < 2; start++) {
        SCOPED_TRACE(start);
        RunStartUp();
        EXPECT_TRUE(host.messages.empty()) << host.messages.front();
        EXPECT_EQ(Database().Scalar(services), "Funeral of J. 1 -; Made signed out 12 12; Wedding rehearsal 12 12,12");
        EXPECT_EQ(Database().Scalar("SELECT name FROM Services WHERE id = 4294967297"), "Funeral of J.");
    }
    EXPECT_EQ(Setting("unusableClientNumber"), "<missing>");
}

// A sign-in registers a computer that has none stored when the start-up batch's registration has not reached the
// server; the batch's registration answered after it is not taken, as the session names the sign-in's computer.
TEST_F(DataManagerTest, ARegistrationAnsweredAfterASignInRegisteredTheComputerIsNotTaken)
{
    FakeServer::Reply held { 200, "{\"id\":12,\"name\":\"Linux Computer\"}" };
    held.held = true;
    server->Script("POST", "/clients/", held);
    ASSERT_TRUE(Manager().Init());
    ASSERT_TRUE(PollUntil([&] { return server->Lines().size() == 1; }));
    ClsClient signedIn;
    signedIn.id = 11;
    signedIn.name = kClientName;
    signedIn.identity = s_identity;
    ASSERT_TRUE(signedIn.Insert()) << signedIn.GetError();
    ClsDatabase::GetSingleton()->SetClientId(11);
    server->Release();
    ASSERT_TRUE(PollUntil([&] { return listener->changes > 0; }));

    EXPECT_EQ(Database().Scalar("SELECT id || identity FROM Clients"), std::string("11") + s_identity);
    EXPECT_EQ(ClsDatabase::GetSingleton()->GetClientId(), 11);
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
}

TEST_F(DataManagerTest, AFailedRequestIsReportedWithTheStartOfTheAnswerAndDropsTheRest)
{
    StoreCurrentClient();
    // 99 bytes, then a two-byte character across byte 100, and a conversion that must stay text.
    std::string const body = "%n" + std::string(97, 'x') + "\xC3\xA9" + "tail";
    server->Script("GET", "/plans/", { 404, body });
    ASSERT_TRUE(Manager().Init());
    ASSERT_TRUE(Manager().RecordAppEvent("app_started", "", ClsDateTime()));
    ASSERT_TRUE(PollUntil([&] { return listener->changes > 0; }));
    EXPECT_EQ(server->Lines(), Concat({ "GET " + clientPath }, s_common));
    EXPECT_EQ(host.messages, Lines { "Error: Failed to retrieve plans\n\nError; " + body.substr(0, 99) });

    TearDown();
    SetUp();
    server->Script("POST", "/clients/", { 500, "Broken" });
    RunStartUp();
    EXPECT_EQ(host.messages, Lines { "Error: Failed to update \n\nError; Broken" });
}

// Usage events are the program's own reports: whatever becomes of one (the account past its hourly count, the server
// at its disk reserve, a connection ended without an answer) shows nothing, and the start-up batch queued behind it
// still goes, on a new connection where the old one ended.
TEST_F(DataManagerTest, AFailedUsageEventShowsNothingAndTheRequestsBehindItGo)
{
    FakeServer::Reply closed;
    closed.close = true;
    struct {
        char const* what;
        FakeServer::Reply reply;
        int connections;
    } const cases[] = {
        { "past the hourly count", { 429, "Too Many Requests" }, 1 },
        { "at the disk reserve", { 507, "Insufficient Storage" }, 1 },
        { "no answer", closed, 2 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        StoreCurrentClient();
        server->Script("POST", "/appEvents/", c.reply);
        server->Script("GET", "/settings/", { 200, "{\"news\":\"Choir at six\"}" });
        ASSERT_TRUE(Manager().RecordAppEvent("song_played", "", ClsDateTime()));
        RunStartUp();
        EXPECT_EQ(server->Lines(), Concat({ "POST /appEvents/", "GET " + clientPath }, s_common));
        EXPECT_EQ(server->Connections(), c.connections);
        EXPECT_EQ(host.messages, Lines { "News: Choir at six" }) << "nothing of the event";
        EXPECT_EQ(Setting("news"), "Choir at six");
        EXPECT_TRUE(Manager().GetQueue().IsEmpty());
    }
}

// A failed request says why after "Error; ": the start of the server's answer, else its status, else that no answer
// came within the connection's 60 s or that the connection ended first. A server that refuses the connection is
// the offline case: the batch ends without a word.
TEST_F(DataManagerTest, ARequestWithoutAnAnswerSaysWhy)
{
    ManualSocketClock clock;
    RefusingPort refusing;
    FakeServer::Reply held { 200, "[]" };
    held.held = true;
    FakeServer::Reply closed;
    closed.close = true;
    struct {
        char const* what;
        std::optional<FakeServer::Reply> reply; // to the session check; none: the connection is refused
        Lines messages;
    } const cases[] = {
        { "an answer without a body", FakeServer::Reply { 503, "" },
            { "Error: Failed to retrieve sessions\n\nError; 503 Scripted" } },
        { "no answer", held,
            { "Error: Failed to retrieve sessions\n\nError; No answer from the server within 60 seconds." } },
        { "the connection ended", closed,
            { "Error: Failed to retrieve sessions\n\nError; The connection to the server ended before it answered." } },
        { "the connection refused", std::nullopt, {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        StoreCurrentClient();
        StoreSignedInSession("TOKENTOKENTOKENTOKEN");
        if (c.reply)
            server->Script("GET", "/sessions/", *c.reply);
        else
            g_host = ("127.0.0.1:" + std::to_string(refusing.Port())).c_str();
        ASSERT_TRUE(Manager().Init());
        if (c.reply && c.reply->held) {
            // The 60 s decide: a minute of silence is still a wait, a millisecond more is none.
            ASSERT_TRUE(PollUntil([&] { return server->Lines() == Lines { "GET /sessions/" }; }));
            // What the server sent before it read the request (its TLS session tickets) is read first: the wait
            // for the answer then counts from the clock as it stands.
            for (int poll = 0; poll < 10; poll++)
                ClsSocket::Poll(1);
            clock.Advance(ClsSocketData::s_transferTimeout);
            PollFor(50);
            EXPECT_EQ(listener->changes, 0);
            EXPECT_TRUE(host.messages.empty());
            clock.Advance(1);
        }
        ASSERT_TRUE(PollUntil([&] { return listener->changes > 0; }));
        EXPECT_EQ(host.messages, c.messages);
        EXPECT_TRUE(Manager().GetQueue().IsEmpty());
    }
}

TEST_F(DataManagerTest, TiersTheDeleteLimitHoldsBackAreDeletedOnASecondPassOnce)
{
    StoreCurrentClient();
    for (int n = 1; n <= 6; n++) {
        ClsSubscribable tier;
        tier.name = ("Tier " + std::to_string(n)).c_str();
        ASSERT_TRUE(tier.Insert()) << tier.GetError();
    }
    RunStartUp();
    Lines const lines = server->Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "GET /subscribables/"), 2);
    EXPECT_EQ(host.messages, Lines { "Error: Failed to download tiers" });

    host.messages.clear();
    RunStartUp();
    EXPECT_EQ(host.messages, Lines { "Error: Failed to download tiers" });
    Lines const later = server->Lines();
    EXPECT_EQ(std::count(later.begin(), later.end(), "GET /subscribables/"), 3);
}

TEST_F(DataManagerTest, UserDataKeepsLocalServicesAndStoresUsersWhoseAddressIsNotHere)
{
    StoreCurrentClient();
    long long const idUser = StoreSignedInSession("TOKENTOKENTOKENTOKEN");
    server->Script("GET", "/sessions/", { 200, SessionsReply() });
    ClsSession::SetCurrentSession(ClsSession());

    ClsUserSet users;
    ClsPointer<ClsUser> user(new ClsUser);
    ASSERT_TRUE(user->Load(idUser));
    user->idAddress = 42;
    user->name = "Renamed";
    users.SetAt(user->id, user);
    server->Script("GET", "/users/", { 200, ReplyOf(users) });

    ClsSession signedIn;
    signedIn.idUser = idUser;
    ClsSession::SetCurrentSession(signedIn);
    for (char const* name : { "Morning", "Evening" }) {
        ClsService service;
        service.idUser = idUser;
        service.name = name;
        ASSERT_TRUE(service.Insert()) << service.GetError();
    }
    ClsServiceSet received;
    ClsPointer<ClsService> other(new ClsService);
    other->id = (9LL << 32) + 1;
    other->idUser = idUser;
    other->name = "Server's";
    received.SetAt(other->id, other);
    server->Script("GET", "/services/", { 200, ReplyOf(received) });
    ClsSession::SetCurrentSession(ClsSession());

    RunStartUp();
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    ClsUser stored;
    ASSERT_TRUE(stored.Load(idUser));
    EXPECT_EQ(stored.idAddress, 0);
    EXPECT_EQ(std::string(stored.name), "Renamed");
    EXPECT_EQ(std::string(stored.username), "operator");
    EXPECT_EQ(ClsSession::GetCurrentSession()->idUser, idUser);
    ClsServiceSet services;
    ASSERT_TRUE(services.Load(ClsString()));
    EXPECT_EQ(services.GetCount(), 3u);
}

} // namespace
