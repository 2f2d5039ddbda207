// The synchronisation end to end: the data manager of this process against the program's own server running as a
// process of its own (psalmlantern --serve), each start driven as the application core drives it. The account is
// made and signed in with curl as the sign-in form would; the server's log names the requests it answered.
#include "app/appVersion.h"
#include "app/dataManager.h"
#include "core/formats/jsonParser.h"
#include "core/formats/jsonPrinter.h"
#include "core/net/socket.h"
#include "data/client.h"
#include "data/currency.h"
#include "data/service.h"
#include "data/serviceItemRecords.h"
#include "data/settings.h"
#include "data/subscription.h"
#include "data/user.h"
#include "tests/app/appFixture.h"
#include "tests/app/dataManagerPeers.h"
#include "tests/support/core/childProcess.h"
#include "tests/support/core/mailPeer.h"
#include "tests/support/core/serverProcess.h"
#include "tests/support/core/socketPolling.h"
#include "tests/support/core/stripeStore.h"
#include "tests/support/data/operatorLibrary.h"
#include "tests/support/data/storedAsServed.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

class ServerSyncTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ClsSocket::SetTrustedCAFile(certificates.caFile.c_str());
        server.emplace(PSALMLANTERN_PROGRAM, certificates.localhost, certificates.caFile);
        // No deadline of the server's passes between the requests of a start, however busy the machine: its clock
        // stands still.
        server->DriveClock();
        ASSERT_TRUE(server->Start());
        m_savedHost = g_host;
        g_host = server->Host().c_str();
        g_hostConfigured = true;
        m_answered = 0;
    }
    void TearDown() override
    {
        listener.reset();
        ClsDataManager::Free();
        EXPECT_EQ(server->Stop(), 0);
        server.reset();
        ClsSocket::SetTrustedCAFile("");
        g_host = m_savedHost;
        AppFixture::TearDown();
    }

    // One start of the program: a new data manager, the session as a new process finds it, the start-up batch
    // until the listeners hear that it ended.
    void Start()
    {
        listener.reset();
        ClsDataManager::Free();
        ClsSession::SetCurrentSession(ClsSession());
        host = Host();
        ClsDataManager::GetSingleton()->SetHost(&host);
        listener.emplace();
        ASSERT_TRUE(ClsDataManager::GetSingleton()->Init());
        ASSERT_TRUE(PollUntil([&] { return listener->changes > 0; }));
    }

    // Registers this computer and signs in as the sign-in form does: the account made by sign-up, the session of
    // the reply stored and named by the "session" setting.
    void SignIn()
    {
        Start();
        ClsClientSet clients;
        ASSERT_TRUE(clients.Load(ClsString()));
        ASSERT_EQ(clients.GetCount(), 1u);
        std::string const reply = server->SignUpAndIn(
            "operator", "password", clients.GetFirst()->value->id, std::string(clients.GetFirst()->value->identity));
        ClsJson json;
        ClsString error;
        ASSERT_TRUE(ClsJsonParser().Parse(reply.c_str(), json, error)) << reply;
        ClsSession session;
        ASSERT_TRUE(session.FromJson(json));
        ASSERT_TRUE(session.Insert()) << session.GetError();
        ASSERT_TRUE(ClsSettings::GetSingleton()->Set("session", long(session.id)));
        token = std::string(session.value);
        ASSERT_EQ(token.size(), 20u) << reply;
    }

    // The requests the server answered since the last call, as "METHOD path status".
    std::vector<std::string> Answered()
    {
        std::vector<std::string> lines = server->Answered();
        lines.erase(lines.begin(), lines.begin() + long(std::min(m_answered, lines.size())));
        m_answered += lines.size();
        return lines;
    }

    template <typename Set> void ExpectStoredAsServed(std::string const& path)
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(StoredAsServed<Set>(server->Curl(path, "-b SESSIONID=" + token)), "");
    }

    // The server's database made anew, as after a rebuild or a restore from before this computer registered.
    void RebuildServer()
    {
        ASSERT_EQ(server->Stop(), 0);
        for (char const* file : { "server.db", "server.db-wal", "server.db-shm", "server.db-journal" })
            std::filesystem::remove(server->File(file));
        ASSERT_TRUE(server->Start());
        g_host = server->Host().c_str();
    }

    std::vector<std::string> FilesStartingWith(std::string const& prefix)
    {
        std::vector<std::string> files;
        for (auto const& entry : std::filesystem::directory_iterator(Database().Folder().Path())) {
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                files.push_back(entry.path().string());
        }
        return files;
    }

    TempFolder certificateFolder;
    TestCertificates certificates { certificateFolder.Path() };
    std::optional<ServerProcess> server;
    Host host;
    std::optional<Listener> listener;
    std::string token;

private:
    ClsString m_savedHost;
    size_t m_answered = 0;
};

TEST_F(ServerSyncTest, AFirstStartRegistersTheComputerUnderTheServersId)
{
    Start();
    EXPECT_EQ(Answered(),
        (std::vector<std::string> { "POST /clients/ 200", "GET /settings/ 200", "GET /currencies/ 200",
            "GET /countries/ 200", "GET /countryRegions/ 200", "GET /subscribables/ 200", "GET /priceBands/ 200",
            "GET /plans/ 200" }));
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    EXPECT_TRUE(host.questions.empty()) << host.questions.front();
    std::string const stored = server->Sql("SELECT id || ',' || name FROM Clients;");
    ClsClientSet clients;
    ASSERT_TRUE(clients.Load(ClsString()));
    ASSERT_EQ(clients.GetCount(), 1u);
    ClsClient const& client = *clients.GetFirst()->value;
    EXPECT_EQ(std::to_string(client.id) + "," + std::string(client.name) + "\n", stored);
    EXPECT_STREQ(client.name, "Linux Computer");
    // The computer keeps the identity it registered with, which the server's reply leaves out.
    EXPECT_EQ(client.identity.Length(), ClsClient::kIdentityLength);
    EXPECT_EQ(server->Sql("SELECT identity FROM Clients;"), std::string(client.identity) + "\n");
    EXPECT_EQ(ClsDatabase::GetSingleton()->GetClientId(), long(client.id));
}

TEST_F(ServerSyncTest, ASignedInStartSendsTheWholeBatchAndStoresWhatTheServerHolds)
{
    SignIn();
    std::string const user = server->Sql("SELECT id FROM Users;");
    std::string const service = server->Curl("/services/",
        "-b SESSIONID=" + token + " -d '{\"idUser\":" + user.substr(0, user.find('\n'))
            + ",\"name\":\"Easter\",\"items\":[{},{}]}'");
    ASSERT_NE(service.find("\"name\":\"Easter\""), std::string::npos) << service;
    Answered();

    Start();
    std::string const client = "GET /clients/" + std::to_string(ClsDatabase::GetSingleton()->GetClientId()) + " 200";
    EXPECT_EQ(Answered(),
        (std::vector<std::string> { "GET /sessions/ 200", client, "GET /settings/ 200", "GET /currencies/ 200",
            "GET /countries/ 200", "GET /countryRegions/ 200", "GET /subscribables/ 200", "GET /priceBands/ 200",
            "GET /plans/ 200", "GET /users/ 200", "GET /subscriptions/ 200", "GET /services/ 200" }));
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    ExpectStoredAsServed<ClsUserSet>("/users/");
    ExpectStoredAsServed<ClsServiceSet>("/services/");
    ExpectStoredAsServed<ClsCurrencySet>("/currencies/");
    ExpectStoredAsServed<ClsClientSet>("/clients/?all=true");
    EXPECT_EQ(Database().Scalar("SELECT count(*) FROM ServiceItems"), "2");
    EXPECT_EQ(std::string(ClsSession::GetCurrentSession()->value), token);
}

// Only a session of a computer's account writes the computer's row, so an older build's computer sends its new
// versions with its session: signed out it sends none and shows nothing, and sends them once signed in.
TEST_F(ServerSyncTest, AnOlderComputersVersionsGoWithItsSessionOnceSignedIn)
{
    SignIn();
    std::string const id = std::to_string(ClsDatabase::GetSingleton()->GetClientId());
    ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL("UPDATE Clients SET buildVersion = 2"));
    server->Sql("UPDATE Clients SET buildVersion = 2;");
    long idSession = 0;
    ASSERT_TRUE(ClsSettings::GetSingleton()->Get("session", idSession));
    ASSERT_TRUE(ClsSettings::GetSingleton()->Unset("session"));
    Answered();

    Start();
    std::vector<std::string> const signedOut = Answered();
    EXPECT_EQ(std::count_if(signedOut.begin(), signedOut.end(),
                  [](std::string const& line) { return line.rfind("PUT ", 0) == 0; }),
        0);
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    EXPECT_EQ(server->Sql("SELECT buildVersion FROM Clients WHERE id = " + id + ";"), "2\n");

    ASSERT_TRUE(ClsSettings::GetSingleton()->Set("session", idSession));
    ClsSession* session = ClsSession::GetCurrentSession();
    session->id = idSession;
    ASSERT_TRUE(session->Load());
    int const before = listener->changes;
    ASSERT_TRUE(ClsDataManager::GetSingleton()->OnChangeUser());
    ASSERT_TRUE(PollUntil([&] { return listener->changes > before + 1; }));
    EXPECT_EQ(Answered(),
        (std::vector<std::string> {
            "PUT /clients/" + id + " 200", "GET /users/ 200", "GET /subscriptions/ 200", "GET /services/ 200" }));
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    long version = 0;
    ClsSettings::GetSingleton()->Get("version", version);
    std::string const versions = std::to_string(kAppBuild) + "," + std::to_string(version) + "\n";
    EXPECT_EQ(
        server->Sql("SELECT buildVersion || ',' || databaseVersion FROM Clients WHERE id = " + id + ";"), versions);
    EXPECT_EQ(Database().Scalar("SELECT buildVersion || ',' || databaseVersion FROM Clients") + "\n", versions);
}

TEST_F(ServerSyncTest, AMinimumVersionAboveThisOneSignsOutAndAsksForTheUpdate)
{
    SignIn();
    EXPECT_EQ(server->Stop(), 0);
    ASSERT_TRUE(server->Set("minimum_version", "1.0.3"));
    ASSERT_TRUE(server->Start());
    g_host = server->Host().c_str();

    Start();
    EXPECT_EQ(host.questions, std::vector<std::string> { "Update Required [Download Now*]" });
    EXPECT_EQ(Database().Scalar("SELECT count(*) FROM Sessions"), "0");
    ClsString session;
    EXPECT_FALSE(ClsSettings::GetSingleton()->Get("session", session));
}

// A server that refuses the account's usage events, past their hourly count or at its disk reserve, puts nothing in
// front of the operator, and the account's own requests queued behind the events still go.
TEST_F(ServerSyncTest, RefusedUsageEventsShowNothingAndTheAccountsRequestsBehindThemGo)
{
    struct {
        char const* what;
        char const* key;
        char const* value;
        char const* first; // the status of the first event: the second is refused as well
        char const* refused;
    } const cases[] = {
        { "past the account's hourly count", "app_events_account_hourly_count", "1", "200", "429" },
        { "at the disk reserve", "uploads_disk_reserve_mb", "100000000", "507", "507" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(SignIn());
        ASSERT_EQ(server->Stop(), 0);
        ASSERT_TRUE(server->Set(c.key, c.value));
        ASSERT_TRUE(server->Start());
        g_host = server->Host().c_str();
        ASSERT_NO_FATAL_FAILURE(Start());
        Answered();

        ClsDataManager* manager = ClsDataManager::GetSingleton();
        int const before = listener->changes;
        ASSERT_TRUE(manager->RecordAppEvent("app_started", "", ClsDateTime()));
        ASSERT_TRUE(manager->RecordAppEvent("song_played", "", ClsDateTime()));
        // As a sign-in queues them, while the events are on their way.
        ASSERT_TRUE(manager->OnChangeUser());
        ASSERT_TRUE(PollUntil([&] { return listener->changes > before + 1; }));
        EXPECT_EQ(Answered(),
            (std::vector<std::string> { std::string("POST /appEvents/ ") + c.first,
                std::string("POST /appEvents/ ") + c.refused, "GET /users/ 200", "GET /subscriptions/ 200",
                "GET /services/ 200" }));
        EXPECT_TRUE(host.messages.empty()) << host.messages.front();
        EXPECT_TRUE(manager->GetQueue().IsEmpty());
    }
}

TEST_F(ServerSyncTest, ASessionTheServerDeletedBacksUpAndSignsOut)
{
    SignIn();
    server->Sql("DELETE FROM Sessions;");
    Start();
    EXPECT_EQ(host.messages, std::vector<std::string> { "Login: " + std::string(ClsDataManager::strLoggedOutMessage) });
    EXPECT_EQ(FilesStartingWith("before_logged_out_").size(), 1u);
    EXPECT_EQ(Database().Scalar("SELECT count(*) FROM Sessions"), "0");
}

// The server forgot the computer but kept its session: the computer registers again at once, signed out, and says
// so once; its database stays where it was.
TEST_F(ServerSyncTest, AClientTheServerNoLongerHoldsRegistersAgainKeepingTheDatabase)
{
    SignIn();
    long long const registered = ClsDatabase::GetSingleton()->GetClientId();
    // The session stays and still names the computer.
    server->Sql("PRAGMA foreign_keys = OFF; DELETE FROM Clients;");
    ASSERT_EQ(server->Sql("SELECT count(*) FROM Sessions WHERE idClient IS NOT NULL;"), "1\n");
    Answered();
    Start();
    std::vector<std::string> const answered = Answered();
    ASSERT_GE(answered.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(answered.begin(), answered.begin() + 3),
        (std::vector<std::string> {
            "GET /sessions/ 200", "GET /clients/" + std::to_string(registered) + " 401", "POST /clients/ 200" }));
    std::vector<std::string> const copies = FilesStartingWith("client_");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(host.messages,
        std::vector<std::string> { "Login: " + std::string(ClsDataManager::strRegistersAgainMessage) + copies[0] });
    EXPECT_TRUE(host.questions.empty()) << host.questions.front();
    EXPECT_TRUE(std::filesystem::exists(Database().Path()));
    EXPECT_EQ(Database().Scalar("SELECT id FROM Clients"), std::to_string(ClsDatabase::GetSingleton()->GetClientId()));
    EXPECT_EQ(
        server->Sql("SELECT id FROM Clients;"), std::to_string(ClsDatabase::GetSingleton()->GetClientId()) + "\n");
    EXPECT_EQ(Database().Scalar("SELECT count(*) FROM Sessions"), "0");
}

// The library as the operator's screens find it for whoever is signed in: the service in the services list, loading
// with its items; the folder among the slide folders, holding its slide; the song in the songs list; the setting.
void ExpectOperatorLibraryListed(OperatorLibrary const& library)
{
    ClsServiceList services;
    ASSERT_TRUE(services.Load(ClsString(), "name"));
    ASSERT_EQ(services.GetCount(), 1u);
    ClsService const& service = *services.GetHead()->data;
    EXPECT_EQ(service.id, library.service);
    ClsServiceItemRecords const records(service.items);
    std::vector<std::string> items;
    for (ClsPointer<ClsServiceItem> const& item : service.items) {
        ClsPointer<ClsSong> const song = records.Song(*item);
        ClsPointer<ClsSlide> const slide = records.Slide(*item);
        ClsPointer<ClsSlideFolder> const folder = records.Folder(*item);
        items.push_back(song ? "song " + std::string(song->title)
                : slide      ? "slide " + std::string(slide->name)
                : folder     ? "folder " + std::string(folder->name)
                             : "-");
    }
    EXPECT_EQ(items, (std::vector<std::string> { "song Grace", "slide Welcome", "folder Notices" }));

    ClsString mine;
    mine.Format("idUser = %lld AND idParent IS NULL", ClsSession::GetCurrentSession()->idUser);
    ClsSlideFolderList folders;
    ASSERT_TRUE(folders.Load(mine, "name"));
    ASSERT_EQ(folders.GetCount(), 1u);
    EXPECT_EQ(folders.GetHead()->data->id, library.folder);
    ClsString inFolder;
    inFolder.Format("idFolder = %lld", library.folder);
    ClsSlideList slides { false };
    ASSERT_TRUE(slides.Load(inFolder, "sequence"));
    ASSERT_EQ(slides.GetCount(), 1u);
    EXPECT_EQ(slides.GetHead()->data->id, library.slide);
    ClsSongList songs;
    ASSERT_TRUE(songs.Load(ClsString(), "title"));
    ASSERT_EQ(songs.GetCount(), 1u);
    EXPECT_EQ(songs.GetHead()->data->id, library.song);
    double fadeTime = 0;
    EXPECT_TRUE(ClsSettings::GetSingleton()->Get("fadeTime", fadeTime));
    EXPECT_EQ(fadeTime, 3.5);
}

struct RebuiltServerCase {
    char const* what;
    bool signedIn; // at the rebuild; else the account signed out before it
    bool otherComputerFirst; // another computer registers, and another account signs in on it, before this one starts
};

class RebuiltServerTest : public ServerSyncTest, public testing::WithParamInterface<RebuiltServerCase> { };

// A server whose database was rebuilt no longer holds this computer, or holds its id as another computer's, and
// holds the account anew, under another id. The next start says so once and truly, keeps the database, saves a copy
// of it as it was, lets the old registration and its sessions go and registers the computer again at once, under an
// id no other computer has. Once the account signs in again, the library made before is all its own again, listed
// and usable, while the other computer stays signed in; what is made now takes ids of the new registration.
TEST_P(RebuiltServerTest, TheLibraryComesBackWithTheAccountUnderTheComputersNewRegistration)
{
    RebuiltServerCase const c = GetParam();
    ASSERT_NO_FATAL_FAILURE(SignIn());
    long long const oldUser = ClsSession::GetCurrentSession()->idUser;
    OperatorLibrary const library = MakeOperatorLibrary(oldUser);
    ASSERT_TRUE(ClsSettings::GetSingleton()->Set("fadeTime", 3.5));
    long long const registered = ClsDatabase::GetSingleton()->GetClientId();
    std::string const identity = Database().Scalar("SELECT identity FROM Clients");
    if (!c.signedIn) {
        ASSERT_TRUE(ClsSession::GetCurrentSession()->Delete());
        ASSERT_TRUE(ClsSettings::GetSingleton()->Unset("session"));
    }
    ASSERT_NO_FATAL_FAILURE(RebuildServer());
    // Another account comes first, so the operator's is made again under another id.
    std::string other;
    if (c.otherComputerFirst) {
        ClsJson const computer = ServerProcess::Parsed(
            server->Curl("/clients/", "-d '{\"name\":\"Linux Computer\",\"identity\":\"ANOTHERCOMPUTERSIDEN\"}'"));
        ASSERT_EQ(computer["id"].GetInteger(), registered) << "the rebuilt server gives the id out again";
        other = std::to_string(registered);
        ClsJson const session
            = ServerProcess::Parsed(server->SignUpAndIn("pastor", "password", registered, "ANOTHERCOMPUTERSIDEN"));
        ASSERT_EQ(session["idClient"].GetInteger(), registered);
    } else {
        server->SignUp("pastor", "password");
    }

    ASSERT_NO_FATAL_FAILURE(Start());
    std::vector<std::string> const copies = FilesStartingWith("client_");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(host.messages,
        std::vector<std::string> { "Login: " + std::string(ClsDataManager::strRegistersAgainMessage) + copies[0] });
    EXPECT_TRUE(host.questions.empty()) << host.questions.front();
    // The copy is the database as it was, the old registration in it.
    EXPECT_EQ(RunCommand("sqlite3 " + copies[0] + " 'SELECT identity FROM Clients; SELECT name FROM Services;'"),
        identity + "\nEaster\n");
    // What belonged to the old registration alone is gone: its row and its sessions.
    EXPECT_EQ(Database().Scalar("SELECT count(*) FROM Clients WHERE identity = '" + identity + "'"), "0");
    EXPECT_EQ(Database().Scalar("SELECT count(*) FROM Sessions"), "0");

    ASSERT_NO_FATAL_FAILURE(SignIn());
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    EXPECT_TRUE(host.questions.empty()) << host.questions.front();
    long long const idClient = ClsDatabase::GetSingleton()->GetClientId();
    std::string const id = std::to_string(idClient);
    EXPECT_NE(id, other);
    EXPECT_EQ(Database().Scalar("SELECT id FROM Clients"), id);
    EXPECT_EQ(Database().Scalar("SELECT group_concat(idClient) FROM Sessions"), id);
    EXPECT_EQ(server->Sql("SELECT group_concat(idClient) FROM (SELECT idClient FROM Sessions ORDER BY idClient);"),
        (other.empty() ? id : other + "," + id) + "\n");
    EXPECT_NE(ClsSession::GetCurrentSession()->idUser, oldUser);
    ASSERT_NO_FATAL_FAILURE(ExpectOperatorLibraryListed(library));

    ClsService made;
    made.idUser = ClsSession::GetCurrentSession()->idUser;
    made.name = "Pentecost";
    ASSERT_TRUE(made.Insert()) << made.GetError();
    EXPECT_EQ(ClsDatabase::GetClientIdFromId(made.id), idClient);
    EXPECT_EQ(ClsDatabase::GetClientIdFromId(library.service), registered);
    ClsServiceList services;
    ASSERT_TRUE(services.Load(ClsString(), "name"));
    EXPECT_EQ(services.GetCount(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RebuiltServerTest,
    testing::Values(RebuiltServerCase { "signedIn", true, false }, RebuiltServerCase { "signedOut", false, false },
        RebuiltServerCase { "signedInAnotherFirst", true, true },
        RebuiltServerCase { "signedOutAnotherFirst", false, true }),
    [](testing::TestParamInfo<RebuiltServerCase> const& info) { return std::string(info.param.what); });

// A computer registered before identities existed, signed in: its next start makes it an identity, which its check
// gives the server for the computer's row. The computer keeps its registration and, once signed out, is still held
// by its start's check and signs in with the identity as any other computer.
TEST_F(ServerSyncTest, ASignedInComputerRegisteredWithoutAnIdentityGivesItsRowTheOneItMakes)
{
    ASSERT_NO_FATAL_FAILURE(SignIn());
    std::string const id = std::to_string(ClsDatabase::GetSingleton()->GetClientId());
    ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL("UPDATE Clients SET identity = ''"));
    server->Sql("UPDATE Clients SET identity = '';");

    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    std::string const identity = Database().Scalar("SELECT identity FROM Clients");
    EXPECT_EQ(identity.size(), ClsClient::kIdentityLength);
    EXPECT_EQ(server->Sql("SELECT id || ' ' || identity FROM Clients;"), id + " " + identity + "\n");

    EXPECT_EQ(server->Curl("/sessions/", "-X DELETE -o /dev/null -w '%{http_code}' -b SESSIONID=" + token), "200");
    ASSERT_TRUE(ClsSession::GetCurrentSession()->Delete());
    ASSERT_TRUE(ClsSettings::GetSingleton()->Unset("session"));
    Answered();
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    std::vector<std::string> const checked = Answered();
    EXPECT_NE(std::find(checked.begin(), checked.end(), "GET /clients/" + id + " 404"), checked.end());
    EXPECT_EQ(Database().Scalar("SELECT id || ' ' || identity FROM Clients"), id + " " + identity);
    ClsJson const session = ServerProcess::Parsed(server->Curl("/sessions/",
        "-X POST -H 'username: operator' -H 'password: password' -H 'client: " + id + "' -H 'identity: " + identity
            + "'"));
    EXPECT_EQ(std::to_string(session["idClient"].GetInteger()), id);
}

// Signed out, a computer registered before identities existed shows nothing that makes its row its own: its start
// is answered as for a computer the server does not hold, and it registers again, saying so, with an identity of its
// own. Its library is kept for the account that signs in next.
TEST_F(ServerSyncTest, ASignedOutComputerRegisteredWithoutAnIdentityRegistersAgainKeepingItsLibrary)
{
    ASSERT_NO_FATAL_FAILURE(SignIn());
    OperatorLibrary const library = MakeOperatorLibrary(ClsSession::GetCurrentSession()->idUser);
    ASSERT_TRUE(ClsSettings::GetSingleton()->Set("fadeTime", 3.5));
    long long const registered = ClsDatabase::GetSingleton()->GetClientId();
    EXPECT_EQ(server->Curl("/sessions/", "-X DELETE -o /dev/null -w '%{http_code}' -b SESSIONID=" + token), "200");
    ASSERT_TRUE(ClsSession::GetCurrentSession()->Delete());
    ASSERT_TRUE(ClsSettings::GetSingleton()->Unset("session"));
    ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL("UPDATE Clients SET identity = ''"));
    server->Sql("UPDATE Clients SET identity = '';");

    ASSERT_NO_FATAL_FAILURE(Start());
    std::vector<std::string> const copies = FilesStartingWith("client_");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(host.messages,
        std::vector<std::string> { "Login: " + std::string(ClsDataManager::strRegistersAgainMessage) + copies[0] });
    long long const idClient = ClsDatabase::GetSingleton()->GetClientId();
    EXPECT_NE(idClient, registered);
    std::string const identity = Database().Scalar("SELECT identity FROM Clients");
    EXPECT_EQ(identity.size(), ClsClient::kIdentityLength);
    EXPECT_EQ(
        server->Sql("SELECT identity FROM Clients WHERE id = " + std::to_string(idClient) + ";"), identity + "\n");

    ASSERT_NO_FATAL_FAILURE(SignIn());
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    EXPECT_EQ(Database().Scalar("SELECT group_concat(idClient) FROM Sessions"), std::to_string(idClient));
    ASSERT_NO_FATAL_FAILURE(ExpectOperatorLibraryListed(library));
}

// A subscription bought end to end: the order's checkout opened at Stripe (the provider peer), Stripe's signed
// events delivered to the server, the payment-problem mail at the mail peer, and the client's next start
// downloading the subscription and the raised allowance.
TEST_F(ServerSyncTest, ABoughtSubscriptionReachesTheClientWithItsAllowance)
{
    SignIn();
    MailPeer mail(certificates.localhost.chain, certificates.localhost.key);
    StripeStore store(certificates.localhost);
    EXPECT_EQ(server->Stop(), 0);
    std::vector<std::pair<std::string, std::string>> settings = store.ServerSettings();
    for (auto const& setting : mail.ServerSettings())
        settings.push_back(setting);
    for (auto const& [key, value] : settings)
        ASSERT_TRUE(server->Set(key, value)) << key;
    StripeStore::AddPlanAndAddress(*server);
    ASSERT_TRUE(server->Start());
    g_host = server->Host().c_str();

    ASSERT_NO_FATAL_FAILURE(store.Buy(*server, token));
    EXPECT_EQ(
        store.Deliver(*server, R"({"type":"invoice.payment_failed","data":{"object":{"subscription":"sub_op"}}})"),
        "200");
    ASSERT_TRUE(PollUntil([&] { return mail.Count() > 0; }));
    EXPECT_EQ(mail.Mails().back().to, "operator@example.org");
    EXPECT_NE(mail.Mails().back().text.find("PsalmLantern Subscription Problem"), std::string::npos);

    Start();
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    ExpectStoredAsServed<ClsSubscriptionSet>("/subscriptions/");
    EXPECT_EQ(Database().Scalar("SELECT maxClients FROM Users"), "5");
    EXPECT_EQ(Database().Scalar("SELECT stripeCode || ' ' || status || ' ' || validUntil FROM Subscriptions"),
        "sub_op 1 " + StripeStore::ValidUntil());
}

} // namespace
