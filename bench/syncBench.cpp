// The signed-in start-up batch of the synchronisation queue (the client update, the session and client
// checks, the settings, the six catalogue downloads, the user's three and two usage events) against the
// scripted HTTPS server on loopback and against the program's own server, from Init to the listeners' data
// change: run on the application's loop with its own socket poll, and run on this thread polling continuously.
#include "app/appVersion.h"
#include "app/dataManager.h"
#include "bench/quietStderr.h"
#include "bench/require.h"
#include "core/base/directories.h"
#include "core/formats/jsonParser.h"
#include "core/formats/jsonPrinter.h"
#include "core/net/socket.h"
#include "core/storage/database.h"
#include "data/client.h"
#include "data/country.h"
#include "data/countryRegion.h"
#include "data/currency.h"
#include "data/data.h"
#include "data/plan.h"
#include "data/priceBand.h"
#include "data/session.h"
#include "data/settings.h"
#include "data/subscribable.h"
#include "data/user.h"
#include "gui/views/application.h"
#include "tests/support/core/fakeServer.h"
#include "tests/support/core/serverProcess.h"
#include "tests/support/core/tempFolder.h"
#include "tests/support/core/testCertificates.h"
#include "tests/support/data/operatorAccount.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace {

class Network : public ClsDataManagerHostTarget {
public:
    bool NetworkAvailable() override { return true; }
    void ShowMessage(ClsString const& title, ClsString const& message) override
    {
        Require(false, (std::string(title) + ": " + std::string(message)).c_str());
    }
    void ShowQuestion(ClsString const&, ClsString const&, ClsList<ClsQuestionButton> const&) override { }
};

class BatchEnd : public ClsDataManagerTarget {
public:
    void OnDataChange() override { ended = true; }
    std::atomic<bool> ended { false };
};

// Runs a function on the loop thread of the application that is sent it.
class LoopCall : public ClsMessageTarget {
public:
    explicit LoopCall(std::function<bool()> call)
        : m_call(std::move(call))
    {
    }
    bool OnMessage(int, void*) override { return succeeded = m_call(); }
    bool succeeded = false;

private:
    std::function<bool()> m_call;
};

template <typename Set> std::string Stored()
{
    Set set;
    Require(set.Load(ClsString()), "load the catalogue");
    if (set.IsEmpty())
        return "[]";
    ClsString text;
    Require(ClsJsonPrinter().Print(set.ToJson(), text, false), "print the catalogue");
    return std::string(text);
}

// A signed-in computer whose client record is one build behind, so that every request of the batch goes: against
// the scripted server, or against the program's own server (psalmlantern --serve) where the account is made and
// signed in with curl as the sign-in form would.
class SignedInComputer {
public:
    explicit SignedInComputer(bool ownServer)
    {
        ClsSocket::SetTrustedCAFile(m_certificates.caFile.c_str());
        g_directoryContent = m_folder.Path().c_str();
        Require(ClsDatabase::GetSingleton()->Connect(m_folder.File("client.db").c_str(), 30000), "open the database");
        ClsString error;
        Require(UpgradeDatabase(error), "upgrade the database");
        m_savedHost = g_host;
        if (ownServer)
            SignInToOwnServer();
        else
            ScriptFakeServer();
        g_hostConfigured = true;
        ClsDataManager::GetSingleton()->SetHost(&m_network);
    }
    ~SignedInComputer()
    {
        ClsDataManager::Free();
        ClsSettings::Free();
        ClsSession::SetCurrentSession(ClsSession());
        ClsDatabase::FreeSingleton();
        if (m_own)
            Require(m_own->Stop() == 0, "stop the server");
        ClsSocket::SetTrustedCAFile("");
        g_host = m_savedHost;
        g_hostConfigured = false;
    }

    // One batch polled continuously on this thread, waiting for readiness.
    void RunBatch()
    {
        BatchEnd end;
        Require(StartBatch(), "start the batch");
        while (!end.ended)
            ClsSocket::Poll(100);
    }

    // One batch on the application's loop, whose own poll drives the sockets.
    void RunBatch(ClsApplication& application)
    {
        BatchEnd end;
        LoopCall start([this] { return StartBatch(); });
        Require(application.Send(&start, 0, nullptr) && start.succeeded, "start the batch on the loop");
        while (!end.ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    int Requests() { return int(m_own ? m_own->Answered().size() - m_nPreparing : m_fake->Requests().size()); }

private:
    // The client, the user and the session stored here, and the replies the scripted server gives.
    void ScriptFakeServer()
    {
        m_fake.emplace(m_certificates.localhost.chain, m_certificates.localhost.key);
        ClsClient client;
        client.name = kClientName;
        client.buildVersion = kAppBuild - 1;
        Require(client.Insert(), "store the client");
        m_idClient = client.id;
        ClsUser user = OperatorAccount();
        Require(user.Insert(), "store the user");
        ClsSession session;
        session.idUser = user.id;
        session.idClient = client.id;
        session.value = "TOKENTOKENTOKENTOKEN";
        session.timeout = ClsDateTime(2100, 1, 1, 0, 0, 0);
        Require(session.Insert(), "store the session");
        Require(ClsSettings::GetSingleton()->Set("session", long(session.id)), "store the session's id");

        std::string const clientPath = "/clients/" + std::to_string(client.id);
        std::string const clientReply = "[{\"id\":" + std::to_string(client.id) + ",\"name\":\"" + kClientName
            + "\",\"buildVersion\":" + std::to_string(kAppBuild - 1) + ",\"databaseVersion\":0}]";
        m_fake->Script("PUT", clientPath, { 200, clientReply });
        m_fake->Script("GET", clientPath, { 200, clientReply });
        m_fake->Script("GET", "/sessions/",
            { 200,
                "[{\"id\":" + std::to_string(session.id) + ",\"idUser\":" + std::to_string(user.id)
                    + ",\"idClient\":" + std::to_string(client.id) + ",\"value\":\"x\"}]" });
        m_fake->Script("GET", "/currencies/", { 200, Stored<ClsCurrencySet>() });
        m_fake->Script("GET", "/countries/", { 200, Stored<ClsCountrySet>() });
        m_fake->Script("GET", "/countryRegions/", { 200, Stored<ClsCountryRegionSet>() });
        m_fake->Script("GET", "/subscribables/", { 200, Stored<ClsSubscribableSet>() });
        m_fake->Script("GET", "/priceBands/", { 200, Stored<ClsPriceBandSet>() });
        m_fake->Script("GET", "/plans/", { 200, Stored<ClsPlanSet>() });
        g_host = m_fake->Host().c_str();
    }

    // The computer registered with the server and signed in there; the reply's client and session stored here.
    void SignInToOwnServer()
    {
        m_own.emplace(PSALMLANTERN_PROGRAM, m_certificates.localhost, m_certificates.caFile);
        Require(m_own->Start(), "start the server");
        g_host = m_own->Host().c_str();
        ClsClient client;
        client.id = m_own->Register("Linux Computer");
        client.name = "Linux Computer";
        client.identity = ServerProcess::Identity("Linux Computer").c_str();
        Require(client.id != 0 && client.Insert(), "register and store the computer");
        m_idClient = client.id;
        // The server's ids of the user and session lie outside the range of client 0, as a registered
        // computer's own do.
        ClsDatabase::GetSingleton()->SetClientId(long(client.id));
        ClsSession session;
        Require(session.FromJson(
                    Parse(m_own->SignUpAndIn("operator", "password", client.id, std::string(client.identity)))),
            "sign in");
        Require(session.Insert(), "store the session");
        Require(ClsSettings::GetSingleton()->Set("session", long(session.id)), "store the session's id");
        m_nPreparing = m_own->Answered().size();
    }

    static ClsJson Parse(std::string const& text)
    {
        ClsJson json;
        ClsString error;
        Require(ClsJsonParser().Parse(text.c_str(), json, error), "read the server's reply");
        return json;
    }

    bool StartBatch()
    {
        ClsSession::SetCurrentSession(ClsSession());
        // The reply to the client's update stores the new build here; the next batch sends it again.
        ClsString sql;
        sql.Format("UPDATE Clients SET buildVersion = %ld WHERE id = %lld", long(kAppBuild - 1), m_idClient);
        ClsDataManager* manager = ClsDataManager::GetSingleton();
        return ClsDatabase::GetSingleton()->ExecuteSQL(sql) && manager->Init()
            && manager->RecordAppEvent("app_started", "", ClsDateTime())
            && manager->RecordAppEvent("song_played", "", ClsDateTime());
    }

    TempFolder m_folder;
    TestCertificates m_certificates { m_folder.Path() };
    std::optional<FakeServer> m_fake;
    std::optional<ServerProcess> m_own;
    Network m_network;
    ClsString m_savedHost;
    long long m_idClient = 0;
    size_t m_nPreparing = 0; // the requests the server answered before the batches
};

void BM_SignedInStartUpBatch(benchmark::State& state)
{
    QuietStderr quiet;
    SignedInComputer computer(state.range(1) != 0);
    std::optional<ClsApplication> application;
    if (state.range(0) != 0)
        Require(application.emplace().Init(), "start the application's loop");
    int batches = 0;
    for (auto _ : state) {
        if (application)
            computer.RunBatch(*application);
        else
            computer.RunBatch();
        batches++;
    }
    application.reset();
    Require(computer.Requests() == batches * 15, "every request of each batch on the wire");
    state.counters["requests"] = 15;
}
// application 1: on the application's loop with its poll; 0: polled continuously. server 0: the scripted server;
// 1: the program's own (psalmlantern --serve, a process of its own).
BENCHMARK(BM_SignedInStartUpBatch)
    ->ArgNames({ "application", "server" })
    ->Args({ 1, 0 })
    ->Args({ 0, 0 })
    ->Args({ 1, 1 })
    ->Args({ 0, 1 })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
