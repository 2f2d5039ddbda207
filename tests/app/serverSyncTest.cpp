// The synchronisation end to end: the data manager of this process against the program's own server running as a
// process of its own (psalmlantern --serve), each start driven as the application core drives it. The account is
// made and signed in with curl as the sign-in form would; the server's log names the requests it answered.
#include "app/dataManager.h"
#include "core/formats/jsonParser.h"
#include "core/formats/jsonPrinter.h"
#include "core/net/socket.h"
#include "data/client.h"
#include "data/currency.h"
#include "data/service.h"
#include "data/settings.h"
#include "data/subscription.h"
#include "data/user.h"
#include "tests/app/appFixture.h"
#include "tests/app/dataManagerPeers.h"
#include "tests/support/core/mailPeer.h"
#include "tests/support/core/providerPeer.h"
#include "tests/support/core/providerSignature.h"
#include "tests/support/core/serverProcess.h"
#include "tests/support/core/socketPolling.h"
#include "tests/support/data/storedAsServed.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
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
        ASSERT_TRUE(server->Start());
        m_savedHost = g_host;
        g_host = server->Host().c_str();
        g_hostConfigured = true;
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
        std::string const reply = server->SignUpAndIn("operator", "password", clients.GetFirst()->value->id);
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

    int FilesStartingWith(std::string const& prefix)
    {
        int count = 0;
        for (auto const& entry : std::filesystem::directory_iterator(Database().Folder().Path()))
            count += entry.path().filename().string().rfind(prefix, 0) == 0;
        return count;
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

TEST_F(ServerSyncTest, ASessionTheServerDeletedBacksUpAndSignsOut)
{
    SignIn();
    server->Sql("DELETE FROM Sessions;");
    Start();
    EXPECT_EQ(host.messages, std::vector<std::string> { "Login: " + std::string(ClsDataManager::strLoggedOutMessage) });
    EXPECT_EQ(FilesStartingWith("before_logged_out_"), 1);
    EXPECT_EQ(Database().Scalar("SELECT count(*) FROM Sessions"), "0");
}

TEST_F(ServerSyncTest, AClientTheServerNoLongerHoldsMovesTheDatabaseAside)
{
    SignIn();
    // The session stays and still names the computer.
    server->Sql("PRAGMA foreign_keys = OFF; DELETE FROM Clients;");
    ASSERT_EQ(server->Sql("SELECT count(*) FROM Sessions WHERE idClient IS NOT NULL;"), "1\n");
    Start();
    EXPECT_EQ(host.questions, std::vector<std::string> { "Error [Quit*]" });
    EXPECT_EQ(FilesStartingWith("client_"), 1);
    EXPECT_FALSE(std::filesystem::exists(Database().Path()));
}

// A subscription bought end to end: the order's checkout opened at Stripe (the provider peer), Stripe's signed
// events delivered to the server, the payment-problem mail at the mail peer, and the client's next start
// downloading the subscription and the raised allowance.
TEST_F(ServerSyncTest, ABoughtSubscriptionReachesTheClientWithItsAllowance)
{
    SignIn();
    MailPeer mail(certificates.localhost.chain, certificates.localhost.key);
    ProviderPeer stripe(certificates.localhost.chain, certificates.localhost.key,
        { { "POST /v1/customers", { 200, R"({"id":"cus_op"})" } },
            { "POST /v1/checkout/sessions", { 200, R"({"id":"cs_op"})" } } });
    std::string const secret = "whsec_purchase";
    EXPECT_EQ(server->Stop(), 0);
    for (auto const& [key, value] : std::vector<std::pair<std::string, std::string>> { { "stripe_key", "sk_test_op" },
             { "stripe_api_host", stripe.Host() }, { "stripe_webhook_secret", secret }, { "email_server", mail.Host() },
             { "email_username", MailPeer::kUser }, { "email_password", MailPeer::kPassword },
             { "email_address_support", "support@example.org" } })
        ASSERT_TRUE(server->Set(key, value)) << key;
    // The catalogue's plan, and a billing address in a country Stripe serves (its texts are the account's
    // enciphered name, as the server keeps them).
    server->Sql("INSERT INTO Subscribables(id, name, stripeCode, paddleCode, bits) VALUES(1, 'Tier', '', '', 0); "
                "INSERT INTO Plans VALUES(1, 1, 1, '0000-01-00', 4.99, 'plan_1', 'pri_1'); "
                "UPDATE Countries SET provider = 1 WHERE code = 'GB'; "
                "INSERT INTO Addresses SELECT 1, name, name, name, name, NULL, 184, '' FROM Users; "
                "UPDATE Users SET idAddress = 1;");
    setenv("PSALMLANTERN_CA_FILE", certificates.caFile.c_str(), 1);
    bool const started = server->Start();
    unsetenv("PSALMLANTERN_CA_FILE");
    ASSERT_TRUE(started);
    g_host = server->Host().c_str();

    std::string const order = server->Curl("/orders/",
        "-b SESSIONID=" + token
            + " -d '{\"idCurrency\":1,\"amount\":4.99,\"successURL\":\"https://example.org/done\",\"cancelURL\":"
              "\"https://example.org/store\",\"items\":[{\"idSubscribable\":1,\"idPlan\":1,\"idCurrency\":1,"
              "\"amount\":4.99,\"fxRate\":1}]}'");
    ASSERT_NE(order.find("\"stripeCheckoutSessionID\":\"cs_op\""), std::string::npos) << order;
    std::vector<ProviderRequest> const checkout = stripe.Requests();
    ASSERT_FALSE(checkout.empty());
    EXPECT_EQ(checkout.back().path, "/v1/checkout/sessions");
    EXPECT_NE(checkout.back().body.find("mode=subscription"), std::string::npos) << checkout.back().body;
    std::string const orderId = server->Sql("SELECT id FROM Orders;");

    // Each event as Stripe sends it: the body signed with the endpoint's secret.
    std::string const eventFile = certificateFolder.File("event.json");
    auto deliver = [&](std::string const& body) {
        std::ofstream(eventFile, std::ios::binary) << body;
        return server->Curl("/events/stripe",
            "-o /dev/null -w '%{http_code}' -H 'Content-Type: application/json' -H 'Stripe-Signature: "
                + StripeSignature(body, secret) + "' --data-binary @" + eventFile);
    };
    EXPECT_EQ(deliver(R"({"type":"checkout.session.completed","data":{"object":{"id":"cs_op","mode":"subscription",)"
                      R"("subscription":"sub_op","client_reference_id":")"
                  + orderId.substr(0, orderId.find('\n')) + R"("}}})"),
        "200");
    EXPECT_EQ(server->Sql("SELECT status FROM Orders;"), "1\n");
    EXPECT_EQ(
        deliver(R"({"type":"customer.subscription.created","data":{"object":{"id":"sub_op","status":"active",)"
                R"("customer":"cus_op","cancel_at_period_end":false,"items":{"data":[{"plan":{"id":"plan_1"}}]}}}})"),
        "200");
    EXPECT_EQ(server->Sql("SELECT status FROM Orders;"), "2\n");
    EXPECT_EQ(server->Sql("SELECT maxClients FROM Users;"), "5\n");
    EXPECT_EQ(deliver(R"({"type":"invoice.payment_succeeded","data":{"object":{"id":"in_op","parent":)"
                      R"({"subscription_details":{"subscription":"sub_op"}},"lines":{"data":[{"id":"il_op"}]}}}})"),
        "200");
    EXPECT_EQ(
        server->Sql("SELECT count(*) || ' ' || externalID || ' ' || grossAmount FROM Transactions;"), "1 in_op 4.99\n");
    std::string const validUntil = std::string((ClsDate::GetSystemDate() + ClsDateInterval(0, 1, 0) + 7).GetString());
    EXPECT_EQ(server->Sql("SELECT status || ' ' || validUntil FROM Subscriptions;"), "1 " + validUntil + "\n");
    EXPECT_EQ(deliver(R"({"type":"invoice.payment_failed","data":{"object":{"subscription":"sub_op"}}})"), "200");
    ASSERT_TRUE(PollUntil([&] { return mail.Count() > 0; }, 30));
    EXPECT_EQ(mail.Mails().back().to, "operator@example.org");
    EXPECT_NE(mail.Mails().back().text.find("PsalmLantern Subscription Problem"), std::string::npos);

    Start();
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    ExpectStoredAsServed<ClsSubscriptionSet>("/subscriptions/");
    EXPECT_EQ(Database().Scalar("SELECT maxClients FROM Users"), "5");
    EXPECT_EQ(Database().Scalar("SELECT stripeCode || ' ' || status || ' ' || validUntil FROM Subscriptions"),
        "sub_op 1 " + validUntil);
}

} // namespace
