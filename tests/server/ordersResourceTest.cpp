// The "/orders/" resource of the program's server, as a process with curl as the buyer's client and a loopback
// peer as Stripe: a signed-in buyer's order opens its checkout and comes back with the session's id, priced by
// the catalogue whatever the buyer sent, and another buyer can neither see it nor add lines to it.
#include "core/formats/jsonParser.h"
#include "tests/support/core/providerPeer.h"
#include "tests/support/core/serverProcess.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

class OrdersResourceTest : public testing::Test {
protected:
    void TearDown() override { unsetenv("PSALMLANTERN_CA_FILE"); }

    std::string SignedIn(std::string const& username) { return server->SignedIn(username); }

    static ClsJson Parsed(std::string const& text) { return ServerProcess::Parsed(text); }

    TempFolder certificateFolder;
    TestCertificates certificates { certificateFolder.Path() };
    std::optional<ServerProcess> server;
};

TEST_F(OrdersResourceTest, ABuyersOrderOpensItsCheckoutAndStaysTheBuyers)
{
    ProviderPeer stripe(certificates.localhost.chain, certificates.localhost.key,
        { { "POST /v1/customers", { 200, R"({"id": "cus_1"})" } },
            { "POST /v1/checkout/sessions", { 200, R"({"id": "cs_test_9"})" } } });
    server.emplace(PSALMLANTERN_PROGRAM, certificates.localhost, certificates.caFile);
    ASSERT_TRUE(server->Set("stripe_key", "sk_test_orders"));
    ASSERT_TRUE(server->Set("stripe_api_host", stripe.Host()));
    // The server's requests to the peer trust the test CA.
    setenv("PSALMLANTERN_CA_FILE", certificates.caFile.c_str(), 1);
    ASSERT_TRUE(server->Start());
    std::string const anna = SignedIn("anna");
    std::string const ben = SignedIn("ben");
    ASSERT_EQ(anna.size(), 20u);

    // A British billing address, and one product priced in pounds. Personal fields hold no text, which the
    // field cipher reads as empty.
    server->Sql("UPDATE Countries SET provider = 1 WHERE code = 'GB';"
                "INSERT INTO Addresses VALUES (7, 0, 0, 0, 0, NULL, (SELECT id FROM Countries WHERE code = 'GB'), '');"
                // Both buyers bill from it.
                "UPDATE Users SET idAddress = 7;"
                "INSERT INTO Subscribables VALUES (1, 'Songs', '', '', 1);"
                "INSERT INTO PriceBands VALUES (1, 'Standard');"
                "INSERT INTO PriceBandItems VALUES (1, 1, 2, 1, 'price_gbp', '', 3.5);"
                "INSERT INTO Products VALUES (1, 'Hymns', '', '', 1);");
    ASSERT_EQ(server->Sql("SELECT count(*) FROM Users WHERE idAddress = 7;"), "2\n");

    std::string const placed = server->Curl("/orders/",
        "-b SESSIONID=" + anna
            + " -d '{\"idCurrency\": 2, \"amount\": 0.01, \"status\": 2, \"successURL\": \"https://example.org/paid\", "
              "\"cancelURL\": \"https://example.org/cancel\", \"items\": [{\"idProduct\": 1, \"idSubscribable\": 1, "
              "\"idCurrency\": 2, \"amount\": 0.01}]}'");
    ClsJson const order = Parsed(placed);
    EXPECT_STREQ(order["stripeCheckoutSessionID"].GetString(), "cs_test_9") << placed;
    EXPECT_EQ(order["status"].GetInteger(), 0) << placed;
    EXPECT_EQ(order["amount"].GetReal(), 3.5) << placed;
    EXPECT_EQ(order["items"][0ul]["amount"].GetReal(), 3.5) << placed;
    long long const id = order["id"].GetInteger();
    ASSERT_GT(id, 0) << placed;

    std::string const path = "/orders/" + std::to_string(id);
    std::string const status = " -o /dev/null -w '%{http_code}'";
    EXPECT_EQ(server->Curl(path, "-b SESSIONID=" + anna + status), "200");
    EXPECT_EQ(server->Curl(path, "-b SESSIONID=" + ben + status), "404");
    EXPECT_EQ(server->Curl(path, status), "404");

    std::vector<ProviderRequest> const requests = stripe.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().path, "/v1/checkout/sessions");
    EXPECT_NE(requests.back().body.find("client_reference_id=" + std::to_string(id)), std::string::npos);

    // A line naming anna's order is the line of the order that carries it.
    std::string const bens = server->Curl("/orders/",
        "-b SESSIONID=" + ben + " -d '{\"idCurrency\": 2, \"items\": [{\"idOrder\": " + std::to_string(id)
            + ", \"idProduct\": 1, \"idSubscribable\": 1, \"idCurrency\": 2}]}'");
    long long const bensId = Parsed(bens)["id"].GetInteger();
    ASSERT_GT(bensId, id) << bens;
    for (long long const order : { id, bensId })
        EXPECT_EQ(server->Sql("SELECT count(*) FROM OrderItems WHERE idOrder = " + std::to_string(order) + ";"), "1\n");
    EXPECT_EQ(server->Stop(), 0);
}

} // namespace
