// The receiver of the payment services' events, POST "/events/stripe" and "/events/paddle": only a fresh event
// signed with the server's secret is read, each type reaches its handler, and a handler that cannot handle an
// event yet has the service deliver it again. Also the subscriptions resource, on which a client may only cancel
// or resume its own subscription.
#include "core/net/socket.h"
#include "data/settings.h"
#include "tests/server/serverFixture.h"
#include "tests/support/core/providerPeer.h"
#include "tests/support/core/providerSignature.h"
#include "tests/support/core/tempFolder.h"
#include "tests/support/core/testCertificates.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// The webhook secrets that SetUp stores and that Stripe() and Paddle() sign with; any case signed
// with another secret must be refused.
constexpr char kStripeSecret[] = "whsec_test_stripe";
constexpr char kPaddleSecret[] = "pdl_ntfset_test_paddle";

// The time the signature helpers sign at, so the cases at Now() plus or minus 360 fall six minutes
// outside it.
long long Now()
{
    return SignatureNow();
}

// Runs the server in process through ServerFixture, with provider events signed by the helpers and
// the server's outgoing Stripe requests answered by a ProviderPeer on loopback.
class ProviderEventsTest : public ServerFixture {
public:
    // The test certificates are made once for the suite and shared by every test's peer; they are
    // freed after the last test.
    static void SetUpTestSuite() { s_shared = std::make_unique<Shared>(); }
    static void TearDownTestSuite() { s_shared.reset(); }

protected:
    // Runs the fixture's setup first, so that anna exists before her provider IDs are set;
    // cus_anna and ctm_anna are the customers the event bodies below name.
    void SetUp() override
    {
        ServerFixture::SetUp();
        ClsSettings* settings = ClsSettings::GetSingleton();
        ASSERT_TRUE(settings->Set("stripe_webhook_secret", kStripeSecret)
            && settings->Set("paddle_webhook_secret", kPaddleSecret) && settings->Set("stripe_key", "sk_test_rest"));
        ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL(
            ("UPDATE Users SET stripeID = 'cus_anna', paddleID = 'ctm_anna' WHERE id = " + std::to_string(anna))
                .c_str()));
        // Without this, the server's TLS requests to the peer would not trust the peer's test
        // certificate.
        ClsSocket::SetTrustedCAFile(s_shared->certificates.caFile.c_str());
    }
    void TearDown() override
    {
        // The peer goes before the CA file is cleared and the fixture is torn down, so no request
        // of the server still reaches it.
        m_peer.reset();
        ClsSocket::SetTrustedCAFile("");
        ServerFixture::TearDown();
    }

    // Replaces any earlier peer and points stripe_api_host at the new one; the reference stays
    // valid until the next Serve or TearDown.
    ProviderPeer& Serve(ProviderPeer::Script const& script)
    {
        m_peer = std::make_unique<ProviderPeer>(
            s_shared->certificates.localhost.chain, s_shared->certificates.localhost.key, script);
        EXPECT_TRUE(ClsSettings::GetSingleton()->Set("stripe_api_host", m_peer->Host().c_str()));
        return *m_peer;
    }

    // Signed with the right secret at the current time, so only the body decides how the event is
    // handled.
    ServerReply Stripe(std::string const& body) { return Send("POST", "/events/stripe", body, "", Signed(body)); }
    static ServerHeaders Signed(std::string const& body)
    {
        return { { "Stripe-Signature", StripeSignature(body, kStripeSecret) } };
    }
    ServerReply Paddle(std::string const& body)
    {
        return Send(
            "POST", "/events/paddle", body, "", { { "Paddle-Signature", PaddleSignature(body, kPaddleSecret) } });
    }

    // The rows the events could write.
    std::string Written()
    {
        // The fixture's rows, the transactions and the orders' statuses joined together, so a
        // before and after comparison shows any write an event made.
        return Rows() + Scalar("SELECT group_concat(id || ' ' || externalID) FROM Transactions") + "|"
            + Scalar("SELECT group_concat(id || ' ' || status) FROM Orders");
    }

private:
    // Holds the folder and the certificates in it, which must outlive every test of the suite.
    struct Shared {
        TempFolder folder;
        TestCertificates certificates { folder.Path() };
    };
    // Shared by every test of the suite; it is created in SetUpTestSuite and freed in
    // TearDownTestSuite.
    static inline std::unique_ptr<Shared> s_shared;
    // The peer from the last Serve, or empty when the test serves none.
    std::unique_ptr<ProviderPeer> m_peer;
};

// A Stripe event that creates an active subscription for cus_anna on plan_1; code becomes the
// row's stripeCode.
std::string StripeCreated(char const* code)
{
    return std::string(R"({"type":"customer.subscription.created","data":{"object":{"id":")") + code
        + R"(","status":"active","customer":"cus_anna","items":{"data":[{"plan":{"id":"plan_1"}}]}}}})";
}

// The Paddle counterpart for ctm_anna on pri_1; code becomes the row's paddleCode.
std::string PaddleCreated(char const* code)
{
    return std::string(R"({"event_type":"subscription.created","data":{"id":")") + code
        + R"(","status":"active","customer_id":"ctm_anna","items":[{"price":{"id":"pri_1"}}]}})";
}

// A paid invoice, in_7 with one line il_7, for the subscription whose Stripe code is given.
std::string StripeInvoicePaid(char const* code)
{
    return std::string(R"({"type":"invoice.payment_succeeded","data":{"object":{"id":"in_7","parent":)")
        + R"({"subscription_details":{"subscription":")" + code + R"("}},"lines":{"data":[{"id":"il_7"}]}}}})";
}

TEST_F(ProviderEventsTest, OnlyAFreshEventSignedWithTheSecretIsRead)
{
    std::string const stripe = StripeCreated("sub_signed");
    std::string const paddle = PaddleCreated("sub_signed_p");
    std::string changed = stripe;
    // The "cus_anna" match starts with "cus_", so offset 4 is the first letter of anna; the body
    // then names cus_bnna but keeps the original body's signature.
    changed[changed.find("cus_anna") + 4] = 'b';
    // Signed correctly, with its trailing NUL included, so only the NUL itself can be the reason
    // it is refused.
    std::string const withNul = stripe + std::string(1, '\0');
    struct {
        char const* name;
        char const* path;
        std::string body;
        ServerHeaders headers;
    } const cases[] = {
        { "wrong secret", "/events/stripe", stripe,
            { { "Stripe-Signature", StripeSignature(stripe, "whsec_other") } } },
        { "one byte changed", "/events/stripe", changed,
            { { "Stripe-Signature", StripeSignature(stripe, kStripeSecret) } } },
        { "six minutes old", "/events/stripe", stripe,
            { { "Stripe-Signature", StripeSignature(stripe, kStripeSecret, Now() - 360) } } },
        { "six minutes ahead", "/events/stripe", stripe,
            { { "Stripe-Signature", StripeSignature(stripe, kStripeSecret, Now() + 360) } } },
        { "no header", "/events/stripe", stripe, {} },
        { "the other service's header", "/events/stripe", stripe,
            { { "Paddle-Signature", PaddleSignature(stripe, kPaddleSecret) } } },
        { "no signature", "/events/stripe", stripe, { { "Stripe-Signature", "t=" + std::to_string(Now()) } } },
        { "a NUL in the body", "/events/stripe", withNul,
            { { "Stripe-Signature", StripeSignature(withNul, kStripeSecret) } } },
        { "paddle wrong secret", "/events/paddle", paddle,
            { { "Paddle-Signature", PaddleSignature(paddle, "pdl_other") } } },
        { "paddle six minutes old", "/events/paddle", paddle,
            { { "Paddle-Signature", PaddleSignature(paddle, kPaddleSecret, Now() - 360) } } },
        { "paddle signed as stripe", "/events/paddle", paddle,
            { { "Stripe-Signature", StripeSignature(paddle, kStripeSecret) } } },
    };
    // Each refused event must answer 400 and leave every row the events could write as it was.
    std::string const before = Written();
    for (auto const& c : cases) {
        ServerReply reply = Send("POST", c.path, c.body, "", c.headers);
        EXPECT_EQ(reply.status, 400) << c.name;
        EXPECT_EQ(Written(), before) << c.name;
    }
    // The same bodies, signed properly, are accepted, which shows that the cases above failed only
    // on their signatures.
    ServerReply reply = Stripe(stripe);
    EXPECT_EQ(reply.status, 200) << reply.body;
    reply = Paddle(paddle);
    EXPECT_EQ(reply.status, 200) << reply.body;
    // The fixture's own subscription comes first, then one row for each accepted event, each
    // carrying only its own service's code.
    EXPECT_EQ(Scalar("SELECT group_concat(stripeCode || '/' || paddleCode) FROM Subscriptions WHERE idUser = "
                  + std::to_string(anna)),
        "sub_anna/,sub_signed/,/sub_signed_p");
}

// Events of types with no handler, and one-off Paddle transactions that have no subscription, are
// answered 200 and write nothing.
TEST_F(ProviderEventsTest, EventsAnsweredWithoutAHandler)
{
    std::string const before = Written();
    std::string const unknown = R"({"type":"charge.refunded","data":{"object":{"id":"ch_1"}}})";
    std::string const oneOff = R"({"event_type":"transaction.completed","data":{"id":"txn_once","items":[]}})";
    std::string const oneOffFailed
        = R"({"event_type":"transaction.payment_failed","data":{"id":"txn_once","subscription_id":null}})";
    EXPECT_EQ(Stripe(unknown).status, 200);
    EXPECT_EQ(Paddle(oneOff).status, 200);
    EXPECT_EQ(Paddle(oneOffFailed).status, 200);
    EXPECT_EQ(Written(), before);

    // A wrong method gives 405, an unknown service 404 and an unparsable body 400, and none of
    // them writes anything.
    EXPECT_EQ(Send("GET", "/events/stripe", "", "", Signed("")).status, 405);
    EXPECT_EQ(Send("POST", "/events/other", unknown, "", Signed(unknown)).status, 404);
    std::string const broken = "{\"type\":";
    EXPECT_EQ(Stripe(broken).status, 400);
    EXPECT_EQ(Written(), before);
    // With the Stripe secret unset, a well-formed event is answered 500 instead of being read.
    ASSERT_TRUE(ClsSettings::GetSingleton()->Unset("stripe_webhook_secret"));
    EXPECT_EQ(Stripe(unknown).status, 500);
    // The secrets are never served.
    EXPECT_EQ(Send("GET", "/settings/paddle_webhook_secret", "", annaToken).status, 404);
}

TEST_F(ProviderEventsTest, AnInvoiceBeforeItsSubscriptionIsDeliveredAgainAndRecordedOnce)
{
    std::string const invoice = StripeInvoicePaid("sub_late");
    // The invoice names a subscription that does not exist yet, so it is refused with 500 and
    // records no transaction.
    ServerReply early = Stripe(invoice);
    EXPECT_EQ(early.status, 500);
    EXPECT_EQ(early.reason, "Error: Could not find subscription");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions"), "0");

    ASSERT_EQ(Stripe(StripeCreated("sub_late")).status, 200);
    // Once the subscription exists, the same invoice is delivered twice; both deliveries answer
    // 200, but only one transaction, in_7, is recorded.
    for (int delivery = 0; delivery < 2; delivery++) {
        ServerReply reply = Stripe(invoice);
        EXPECT_EQ(reply.status, 200) << reply.body;
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) || ' ' || externalID FROM Transactions"), "1 in_7");
    // The payment activates the subscription and sets validUntil from today's system date,
    // computed here the same way the expected string is.
    EXPECT_EQ(Scalar("SELECT status || ' ' || validUntil FROM Subscriptions WHERE stripeCode = 'sub_late'"),
        "1 " + std::string((ClsDate::GetSystemDate() + ClsDateInterval(0, 1, 0) + 7).GetString()));
}

TEST_F(ProviderEventsTest, AClientOnlyCancelsOrResumesItsOwnSubscription)
{
    // The peer answers only an update of sub_anna; any other request the server makes to it goes
    // unanswered by the script.
    ProviderPeer& peer = Serve({ { "POST /v1/subscriptions/sub_anna", { 200, R"({"id":"sub_anna"})" } } });
    std::string const id = std::to_string(annaSubscription);
    // Builds anna's subscription as it is stored (plan 1, valid until 2100-01-01, her own user),
    // so each case changes only the field it names.
    auto body
        = [&](char const* status, char const* validUntil = "2100-01-01", long long idPlan = 1, long long idUser = 0) {
              return "{\"id\":" + id + ",\"idUser\":" + std::to_string(idUser ? idUser : anna) + ",\"idPlan\":"
                  + std::to_string(idPlan) + ",\"stripeCode\":\"sub_anna\",\"paddleCode\":\"\",\"status\":" + status
                  + ",\"validUntil\":\"" + validUntil + "\"}";
          };
    struct {
        char const* name;
        char const* method;
        std::string target;
        std::string body;
        char const* token;
        int status;
        char const* stripeBody; // what Stripe is told; nullptr: nothing
    } const cases[] = {
        { "cancel", "PUT", "/subscriptions/" + id, body("2"), annaToken, 200, "cancel_at_period_end=true" },
        { "resume", "PATCH", "/subscriptions/" + id, body("1"), annaToken, 200, "cancel_at_period_end=false" },
        { "cancel by patch", "PATCH", "/subscriptions/" + id, body("2"), annaToken, 200, "cancel_at_period_end=true" },
        { "resume by put", "PUT", "/subscriptions/" + id, body("1"), annaToken, 200, "cancel_at_period_end=false" },
        { "end", "PUT", "/subscriptions/" + id, body("3"), annaToken, 403, nullptr },
        { "validUntil", "PUT", "/subscriptions/" + id, body("1", "2200-01-01"), annaToken, 403, nullptr },
        { "idPlan", "PATCH", "/subscriptions/" + id, body("1", "2100-01-01", 2), annaToken, 403, nullptr },
        { "idUser", "PUT", "/subscriptions/" + id, body("1", "2100-01-01", 1, ben), annaToken, 403, nullptr },
        { "collection validUntil", "PATCH", "/subscriptions/", "[" + body("1", "2200-01-01") + "]", annaToken, 403,
            nullptr },
        { "another user's", "PUT", "/subscriptions/" + id, body("2"), benToken, 404, nullptr },
        { "signed out", "PATCH", "/subscriptions/" + id, body("2"), "", 404, nullptr },
        { "insert", "POST", "/subscriptions/",
            R"({"idUser":)" + std::to_string(anna) + R"(,"idPlan":1,"stripeCode":"sub_free","status":1})", annaToken,
            403, nullptr },
        { "insert in a collection", "PATCH", "/subscriptions/",
            R"([{"idUser":)" + std::to_string(anna) + R"(,"idPlan":1,"stripeCode":"sub_free","status":1}])", annaToken,
            403, nullptr },
    };
    // Status 2 cancels at the period's end and status 1 resumes, each told to Stripe; any other
    // change, or any insert, is refused with 403. Another user or a signed-out client gets 404, as
    // if the subscription did not exist.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const before = Rows();
        ServerReply reply = Send(c.method, c.target, c.body, c.token);
        EXPECT_EQ(reply.status, c.status) << reply.body;
        auto requests = peer.Requests(c.stripeBody ? 200 : 50);
        if (c.stripeBody) {
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests[0].body, c.stripeBody);
        } else {
            EXPECT_TRUE(requests.empty());
            // A refused request reaches neither Stripe nor the database.
            EXPECT_EQ(Rows(), before);
        }
    }
    // The cases end on a resume, so the row is active again, and its validUntil was never changed.
    EXPECT_EQ(Scalar("SELECT status || ' ' || validUntil FROM Subscriptions WHERE id = " + id), "1 2100-01-01");
}

} // namespace
