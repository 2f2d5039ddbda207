// A plan bought at Stripe through the program's own server, for the tests that follow a purchase from the order
// to the client: Stripe as a provider peer that makes customers and opens checkouts, the server's settings that
// name it and the endpoint's secret, a plan in the catalogue and a billing address in a country Stripe serves,
// the order placed as the store's web page places it, and Stripe's events delivered signed as Stripe signs them.
#pragma once

#include "core/system/date.h"
#include "core/system/dateinterval.h"
#include "tests/support/core/providerPeer.h"
#include "tests/support/core/providerSignature.h"
#include "tests/support/core/serverProcess.h"
#include "tests/support/core/tempFolder.h"
#include "tests/support/core/testCertificates.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

class StripeStore {
public:
    static constexpr char const* kSecret = "whsec_purchase";

    explicit StripeStore(TestCertificates::Leaf const& leaf)
        : m_stripe(leaf.chain, leaf.key,
            { { "POST /v1/customers", { 200, R"({"id":"cus_op"})" } },
                { "POST /v1/checkout/sessions", { 200, R"({"id":"cs_op"})" } } })
    {
    }

    // The server's settings that send its Stripe requests here; stored while the server is stopped.
    std::vector<std::pair<std::string, std::string>> ServerSettings() const
    {
        return { { "stripe_key", "sk_test_op" }, { "stripe_api_host", m_stripe.Host() },
            { "stripe_webhook_secret", kSecret } };
    }

    // Plan 1 of the catalogue ("Tier", 4.99 a month), and the account's billing address in Great Britain, which
    // Stripe serves (its texts are the account's enciphered name, as the server keeps them). Once the one account
    // exists.
    static void AddPlanAndAddress(ServerProcess const& server)
    {
        server.Sql("INSERT INTO Subscribables(id, name, stripeCode, paddleCode, bits) VALUES(1, 'Tier', '', '', 0); "
                   "INSERT INTO Plans VALUES(1, 1, 1, '0000-01-00', 4.99, 'plan_1', 'pri_1'); "
                   "UPDATE Countries SET provider = 1 WHERE code = 'GB'; "
                   "INSERT INTO Addresses SELECT 1, name, name, name, name, NULL, 184, '' FROM Users; "
                   "UPDATE Users SET idAddress = 1;");
    }

    // The day a month's subscription bought today stays valid until: a month and the week of grace.
    static std::string ValidUntil()
    {
        return std::string((ClsDate::GetSystemDate() + ClsDateInterval(0, 1, 0) + 7).GetString());
    }

    // Plan 1 bought by the account signed in with the token, each step checked where the server keeps it: the
    // order placed (its checkout opened at Stripe), then Stripe's events of the completed checkout, of the
    // subscription made (the account's allowance of computers raised from 3 to 5) and of its first invoice paid.
    void Buy(ServerProcess const& server, std::string const& token)
    {
        std::string const order = server.Curl("/orders/",
            "-b SESSIONID=" + token
                + " -d '{\"idCurrency\":1,\"amount\":4.99,\"successURL\":\"https://example.org/done\",\"cancelURL\":"
                  "\"https://example.org/store\",\"items\":[{\"idSubscribable\":1,\"idPlan\":1,\"idCurrency\":1,"
                  "\"amount\":4.99,\"fxRate\":1}]}'");
        ASSERT_NE(order.find("\"stripeCheckoutSessionID\":\"cs_op\""), std::string::npos) << order;
        std::vector<ProviderRequest> const checkout = m_stripe.Requests();
        ASSERT_FALSE(checkout.empty());
        EXPECT_EQ(checkout.back().path, "/v1/checkout/sessions");
        EXPECT_NE(checkout.back().body.find("mode=subscription"), std::string::npos) << checkout.back().body;
        std::string orderId = server.Sql("SELECT id FROM Orders;");
        orderId.erase(orderId.find_last_not_of('\n') + 1);

        EXPECT_EQ(Deliver(server,
                      R"({"type":"checkout.session.completed","data":{"object":{"id":"cs_op","mode":"subscription",)"
                      R"("subscription":"sub_op","client_reference_id":")"
                          + orderId + R"("}}})"),
            "200");
        EXPECT_EQ(server.Sql("SELECT status FROM Orders;"), "1\n");
        EXPECT_EQ(
            Deliver(server,
                R"({"type":"customer.subscription.created","data":{"object":{"id":"sub_op","status":"active",)"
                R"("customer":"cus_op","cancel_at_period_end":false,"items":{"data":[{"plan":{"id":"plan_1"}}]}}}})"),
            "200");
        EXPECT_EQ(server.Sql("SELECT status FROM Orders;"), "2\n");
        EXPECT_EQ(server.Sql("SELECT maxClients FROM Users;"), "5\n");
        EXPECT_EQ(Deliver(server,
                      R"({"type":"invoice.payment_succeeded","data":{"object":{"id":"in_op","parent":)"
                      R"({"subscription_details":{"subscription":"sub_op"}},"lines":{"data":[{"id":"il_op"}]}}}})"),
            "200");
        EXPECT_EQ(server.Sql("SELECT count(*) || ' ' || externalID || ' ' || grossAmount FROM Transactions;"),
            "1 in_op 4.99\n");
        EXPECT_EQ(server.Sql("SELECT status || ' ' || validUntil FROM Subscriptions;"), "1 " + ValidUntil() + "\n");
    }

    // One event as Stripe sends it: the body signed with the endpoint's secret. The reply's status.
    std::string Deliver(ServerProcess const& server, std::string const& body)
    {
        std::string const file = m_events.File("event.json");
        std::ofstream(file, std::ios::binary) << body;
        return server.Curl("/events/stripe",
            "-o /dev/null -w '%{http_code}' -H 'Content-Type: application/json' -H 'Stripe-Signature: "
                + StripeSignature(body, kSecret) + "' --data-binary @" + file);
    }

    ProviderPeer& Stripe() { return m_stripe; }

private:
    ProviderPeer m_stripe;
    TempFolder m_events;
};
