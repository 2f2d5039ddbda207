// The signed-in start-up batch of the synchronisation queue (the client update, the session and client
// checks, the settings, the six catalogue downloads, the user's three and two usage events) against the
// scripted HTTPS server on loopback, from Init to the listeners' data change: with the sockets polled on the
// application's 500 ms tick, and polled continuously.
#include "app/appVersion.h"
#include "app/dataManager.h"
#include "bench/quietStderr.h"
#include "bench/require.h"
#include "core/base/directories.h"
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
#include "tests/support/fakeServer.h"
#include "tests/support/operatorAccount.h"
#include "tests/support/tempFolder.h"
#include "tests/support/testCertificates.h"

#include <benchmark/benchmark.h>

#include <chrono>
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
    bool ended = false;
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

// A signed-in computer whose client record is one build behind, so that every request of the batch goes.
class SignedInComputer {
public:
    SignedInComputer()
    {
        ClsSocket::SetTrustedCAFile(m_certificates.caFile.c_str());
        m_server.emplace(m_certificates.localhost.chain, m_certificates.localhost.key);
        g_directoryContent = m_folder.Path().c_str();
        Require(ClsDatabase::GetSingleton()->Connect(m_folder.File("client.db").c_str(), 30000), "open the database");
        ClsString error;
        Require(UpgradeDatabase(error), "upgrade the database");

        ClsClient client;
        client.name = kClientName;
        client.buildVersion = kAppBuild - 1;
        Require(client.Insert(), "store the client");
        ClsUser user = OperatorAccount();
        Require(user.Insert(), "store the user");
        ClsSession session;
        session.idUser = user.id;
        session.idClient = client.id;
        session.value = "TOKENTOKENTOKENTOKEN";
        session.timeout = ClsDateTime(2100, 1, 1, 0, 0, 0);
        Require(session.Insert(), "store the session");
        Require(ClsSettings::GetSingleton()->Set("session", long(session.id)), "store the session's id");
        m_idSession = session.id;

        std::string const clientPath = "/clients/" + std::to_string(client.id);
        std::string const clientReply = "[{\"id\":" + std::to_string(client.id) + ",\"name\":\"" + kClientName
            + "\",\"buildVersion\":" + std::to_string(kAppBuild - 1) + ",\"databaseVersion\":0}]";
        m_server->Script("PUT", clientPath, { 200, clientReply });
        m_server->Script("GET", clientPath, { 200, clientReply });
        m_server->Script("GET", "/sessions/",
            { 200,
                "[{\"id\":" + std::to_string(session.id) + ",\"idUser\":" + std::to_string(user.id)
                    + ",\"idClient\":" + std::to_string(client.id) + ",\"value\":\"x\"}]" });
        m_server->Script("GET", "/currencies/", { 200, Stored<ClsCurrencySet>() });
        m_server->Script("GET", "/countries/", { 200, Stored<ClsCountrySet>() });
        m_server->Script("GET", "/countryRegions/", { 200, Stored<ClsCountryRegionSet>() });
        m_server->Script("GET", "/subscribables/", { 200, Stored<ClsSubscribableSet>() });
        m_server->Script("GET", "/priceBands/", { 200, Stored<ClsPriceBandSet>() });
        m_server->Script("GET", "/plans/", { 200, Stored<ClsPlanSet>() });

        m_savedHost = g_host;
        g_host = m_server->Host().c_str();
        g_hostConfigured = true;
        ClsDataManager::GetSingleton()->SetHost(&m_network);
    }
    ~SignedInComputer()
    {
        ClsDataManager::Free();
        ClsSettings::Free();
        ClsSession::SetCurrentSession(ClsSession());
        ClsDatabase::FreeSingleton();
        ClsSocket::SetTrustedCAFile("");
        g_host = m_savedHost;
        g_hostConfigured = false;
    }

    // One batch; pause is the wait between polls (0: poll continuously, waiting for readiness).
    void RunBatch(int pauseMilliseconds)
    {
        ClsSession::SetCurrentSession(ClsSession());
        BatchEnd end;
        ClsDataManager* manager = ClsDataManager::GetSingleton();
        Require(manager->Init(), "start the batch");
        Require(manager->RecordAppEvent("app_started", "", ClsDateTime()), "record the first event");
        Require(manager->RecordAppEvent("song_played", "", ClsDateTime()), "record the second event");
        while (!end.ended) {
            if (pauseMilliseconds > 0) {
                ClsSocket::Poll(0);
                std::this_thread::sleep_for(std::chrono::milliseconds(pauseMilliseconds));
            } else {
                ClsSocket::Poll(100);
            }
        }
    }

    int Requests() { return int(m_server->Requests().size()); }

private:
    TempFolder m_folder;
    TestCertificates m_certificates { m_folder.Path() };
    std::optional<FakeServer> m_server;
    Network m_network;
    ClsString m_savedHost;
    long long m_idSession = 0;
};

void BM_SignedInStartUpBatch(benchmark::State& state)
{
    QuietStderr quiet;
    SignedInComputer computer;
    int batches = 0;
    for (auto _ : state) {
        computer.RunBatch(int(state.range(0)));
        batches++;
    }
    Require(computer.Requests() == batches * 15, "every request of each batch on the wire");
    state.counters["requests"] = 15;
}
BENCHMARK(BM_SignedInStartUpBatch)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SignedInStartUpBatch)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
