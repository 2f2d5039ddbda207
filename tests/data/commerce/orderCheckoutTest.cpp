// The checkout a new order opens on the server, against a loopback peer of both services: the service chosen by
// the buyer's address, the exact forms and bodies sent, the lines priced from the catalogue, and a failure at any
// step leaving nothing stored.
#include "tests/data/commerce/orderFixture.h"

#include "core/formats/jsonParser.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// These are the canned replies, keyed by "METHOD path", for the Stripe paths under /v1 and the
// Paddle paths. The transaction id holds a quote, so storing it shows the id is kept unchanged in
// the database.
ProviderPeer::Script const s_services = {
    { "POST /v1/checkout/sessions", { 200, R"({"id": "cs_test_1", "object": "checkout.session"})" } },
    { "POST /v1/customers", { 200, R"({"id": "cus_new"})" } },
    { "POST /transactions", { 200, R"({"data": {"id": "txn_'1", "status": "ready"}})" } },
    { "POST /customers", { 200, R"({"data": {"id": "ctm_new"}})" } },
    { "POST /customers/ctm_new/addresses", { 200, R"({"data": {"id": "add_new"}})" } },
};

class OrderCheckoutTest : public OrderFixture {
protected:
    // The one request made, which must be the call given.
    ProviderRequest Only(ProviderPeer& peer, char const* call)
    {
        std::vector<ProviderRequest> requests = peer.Requests();
        EXPECT_EQ(Calls(requests), std::vector<std::string> { call });
        return requests.empty() ? ProviderRequest() : requests[0];
    }
};

// The form body is URL-encoded, with brackets as %5B and %5D. The success address gets the order
// id appended, and this currency's order also allows bacs_debit.
TEST_F(OrderCheckoutTest, AStripeSessionIsSentFieldByFieldAndItsIdStored)
{
    ProviderPeer& peer = Serve(s_services);
    ClsOrder order = Order(2, { { 1, 1, 0 } });
    ASSERT_TRUE(order.Insert()) << order.GetError();
    std::string const id = std::to_string(order.id);
    EXPECT_EQ(Only(peer, "POST /v1/checkout/sessions").body,
        "customer=cus_A&payment_method_types%5B0%5D=card&payment_method_types%5B1%5D=bacs_debit&client_reference_id="
            + id
            + "&line_items%5B0%5D%5Bprice%5D=price_gbp&line_items%5B0%5D%5Bquantity%5D=1&mode=payment&success_url="
              "https%3A%2F%2Fexample.org%2Fpaid%3Forder_id%3D"
            + id + "&cancel_url=https%3A%2F%2Fexample.org%2Fcancel");
    EXPECT_STREQ(order.stripeCheckoutSessionID, "cs_test_1");
    // The buyer's status, amounts and line ids are not the order's.
    EXPECT_EQ(Scalar("SELECT stripeCheckoutSessionID || '|' || status || '|' || amount FROM Orders WHERE id = " + id),
        "cs_test_1|0|3.5");
    // The line's amount comes from the catalogue, and no external id is set at checkout.
    EXPECT_EQ(Scalar("SELECT group_concat(amount || '|' || externalID) FROM OrderItems WHERE idOrder = " + id), "3.5|");
}

TEST_F(OrderCheckoutTest, StripeLinesArePricedInlineOrByPlanInLineOrder)
{
    struct Case {
        char const* name;
        long long idCurrency;
        std::vector<Line> lines;
        char const* successURL;
        // These are unencoded "name=value" strings. Fields of the sent body is compared against
        // them in order.
        std::vector<std::string> lineFields; // between the reference and "mode"
        char const* mode;
        char const* amount; // the order's, from the catalogue
    } const cases[] = {
        { "products without Stripe codes", 1, { { 1, 1, 0 }, { 2, 2, 0 } }, "https://example.org/paid?a=1",
            { "line_items[0][price_data][currency]=usd", "line_items[0][price_data][product_data][name]=Hymns & Songs",
                "line_items[0][price_data][unit_amount]=500", "line_items[0][quantity]=1",
                "line_items[1][price_data][currency]=usd", "line_items[1][price_data][product_data][name]=Carols",
                "line_items[1][price_data][unit_amount]=499", "line_items[1][quantity]=1" },
            "payment", "9.989" },
        { "plans with coupons", 1, { { 0, 1, 1 }, { 0, 2, 2 } }, "https://example.org/paid?a=1",
            { "line_items[0][price]=plan_month", "line_items[0][quantity]=1", "subscription_data[coupon]=coupon_month",
                "line_items[1][price]=plan_year", "line_items[1][quantity]=1",
                "subscription_data[coupon]=coupon_year" },
            "subscription", "108.99" },
    };
    ProviderPeer& peer = Serve(s_services);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ClsOrder order = Order(c.idCurrency, c.lines, c.successURL);
        ASSERT_TRUE(order.Insert()) << order.GetError();
        std::string const id = std::to_string(order.id);
        // Unlike the currency-2 order above, these orders allow only card.
        std::vector<std::string> expected
            = { "customer=cus_A", "payment_method_types[0]=card", "client_reference_id=" + id };
        expected.insert(expected.end(), c.lineFields.begin(), c.lineFields.end());
        expected.push_back(std::string("mode=") + c.mode);
        // The address's own query is kept.
        expected.push_back("success_url=https://example.org/paid?a=1&order_id=" + id);
        expected.push_back("cancel_url=https://example.org/cancel");
        EXPECT_EQ(Fields(Only(peer, "POST /v1/checkout/sessions").body), expected);
        EXPECT_EQ(Scalar("SELECT amount FROM Orders WHERE id = " + id), c.amount);
    }
}

// The buyer's country sends the order to Paddle. Its two lines share a price, so they become one
// item with quantity 2. That quantity must be a JSON integer. The success address gets no order id
// here.
TEST_F(OrderCheckoutTest, APaddleTransactionCountsEachPriceOnceAndStoresItsIdBound)
{
    StoreBuyer("ben", kPaddleCountry);
    ProviderPeer& peer = Serve(s_services);
    ClsOrder order = Order(1, { { 1, 1, 0 }, { 2, 1, 0 } });
    ASSERT_TRUE(order.Insert()) << order.GetError();

    ClsJson body;
    ClsString error;
    // Parsing fails the test at once, so the field checks below never read an empty body.
    ASSERT_TRUE(ClsJsonParser().Parse(Only(peer, "POST /transactions").body.c_str(), body, error)) << error;
    EXPECT_STREQ(body["customer_id"].GetString(), "ctm_A");
    ASSERT_EQ(body["items"].GetCount(), 1u);
    EXPECT_STREQ(body["items"][0ul]["price_id"].GetString(), "pri_usd");
    EXPECT_EQ(body["items"][0ul]["quantity"].GetType(), ClsJson::jsonInteger);
    EXPECT_EQ(body["items"][0ul]["quantity"].GetInteger(), 2);
    EXPECT_STREQ(body["checkout"]["success_url"].GetString(), "https://example.org/paid");
    EXPECT_STREQ(body["checkout"]["cancel_url"].GetString(), "https://example.org/cancel");
    EXPECT_STREQ(order.paddleCheckoutTransactionID, "txn_'1");
    EXPECT_EQ(
        Scalar("SELECT paddleCheckoutTransactionID FROM Orders WHERE id = " + std::to_string(order.id)), "txn_'1");
}

// Each case fails before any request goes out. No order, line or request may be left over.
TEST_F(OrderCheckoutTest, OrdersTheCheckoutCannotPriceLeaveNothingStored)
{
    struct Case {
        char const* name;
        char const* country;
        long long idCurrency;
        std::vector<Line> lines;
        char const* error;
    } const cases[] = {
        { "no lines", kStripeCountry, 1, {}, "No items for transaction" },
        { "product and plan", kStripeCountry, 1, { { 1, 1, 0 }, { 0, 1, 1 } },
            "Can only support subscriptions and purchases separately." },
        { "neither", kStripeCountry, 1, { { 0, 1, 0 } }, "Can only support subscriptions and purchases separately." },
        { "no price in the currency", kStripeCountry, 3, { { 1, 1, 0 } }, "Could not find price band" },
        { "no Paddle code", kPaddleCountry, 6, { { 1, 1, 0 } }, "No Paddle code on price band" },
    };
    ProviderPeer& peer = Serve(s_services);
    // The running number gives each case its own buyer name.
    int n = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        StoreBuyer(("buyer" + std::to_string(n++)).c_str(), c.country);
        ClsOrder order = Order(c.idCurrency, c.lines);
        EXPECT_FALSE(order.Insert());
        EXPECT_STREQ(order.GetError(), c.error);
        EXPECT_EQ(Scalar("SELECT count(*) FROM Orders"), "0");
        EXPECT_EQ(Scalar("SELECT count(*) FROM OrderItems"), "0");
        EXPECT_TRUE(peer.Requests(50).empty());
    }
}

// In these cases, provider 1 opens a Stripe session, 3 a Paddle transaction, and 2 gives "Unknown
// provider". A region's provider is taken over its country's. A customer created before a refused
// session must not stay on the user.
TEST_F(OrderCheckoutTest, TheServiceFollowsTheAddressAndAFailureUndoesTheCustomerToo)
{
    struct Case {
        char const* name;
        char const* country;
        char const* regionCountry; // the address has a region of this country when set
        long regionProvider;
        long countryProvider;
        bool refuseSession;
        char const* error; // null: the checkout opens
        char const* call; // the checkout request
    } const cases[] = {
        { "region over country", "US", "US", 1, 3, false, nullptr, "POST /v1/checkout/sessions" },
        { "country", "AU", nullptr, 0, 3, false, nullptr, "POST /transactions" },
        { "no address", "", nullptr, 0, 0, false, "No address set", nullptr },
        { "no country", "-", nullptr, 0, 0, false, "No country found", nullptr },
        { "provider 2", "AU", nullptr, 0, 2, false, "Unknown provider", nullptr },
        { "session refused", "GB", nullptr, 0, 1, true,
            "Failed to create checkout session: Stripe Error: No such price", "POST /v1/checkout/sessions" },
    };
    // The pointer is kept so the refusing peer started in the last case takes the place of the
    // first one.
    ProviderPeer* peer = &Serve(s_services);
    int n = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.refuseSession) {
            ProviderPeer::Script script = s_services;
            // Stripe's error message is carried into the order's error, after both prefixes.
            script["POST /v1/checkout/sessions"]
                = { 400, R"({"error": {"type": "invalid_request_error", "message": "No such price"}})" };
            peer = &Serve(script);
        }
        Database().Execute("UPDATE Countries SET provider = " + std::to_string(c.countryProvider) + " WHERE code = '"
            + c.country + "'");
        long long idRegion = 0;
        if (c.regionCountry) {
            std::string const of = std::string("(SELECT id FROM Countries WHERE code = '") + c.regionCountry + "')";
            Database().Execute("UPDATE CountryRegions SET provider = " + std::to_string(c.regionProvider)
                + " WHERE idCountry = " + of);
            // The buyer's address uses the lowest-numbered region of that country, whose provider
            // was just set.
            idRegion = std::stoll(Scalar("SELECT min(id) FROM CountryRegions WHERE idCountry = " + of));
        }
        long long const id = StoreBuyer(("buyer" + std::to_string(n++)).c_str(), c.country, false, idRegion);
        ClsOrder order = Order(1, { { 1, 1, 0 } });
        bool const inserted = order.Insert();
        // Requests from earlier cases were already taken, so these are this case's requests only.
        std::vector<std::string> const calls = Calls(peer->Requests(50));
        if (!c.error) {
            EXPECT_TRUE(inserted) << order.GetError();
            ASSERT_FALSE(calls.empty());
            // Creating a customer may come first, so only the last request must be the checkout.
            EXPECT_EQ(calls.back(), c.call);
            continue;
        }
        EXPECT_FALSE(inserted);
        EXPECT_STREQ(order.GetError(), c.error);
        if (c.call) {
            // For the refused session, the customer was created before the checkout was refused.
            EXPECT_EQ(calls, (std::vector<std::string> { "POST /v1/customers", c.call }));
        }
        EXPECT_EQ(Scalar("SELECT count(*) FROM Orders WHERE idUser = " + std::to_string(id)), "0");
        EXPECT_EQ(Scalar("SELECT count(*) FROM OrderItems WHERE idUser = " + std::to_string(id)), "0");
        // Both provider ids must be empty after the failure, so the customer made on the way is
        // undone too.
        EXPECT_EQ(Scalar("SELECT stripeID || paddleID FROM Users WHERE id = " + std::to_string(id)), "");
    }
}

// Outside server mode, both checkout calls return true without sending anything, and Insert stores
// the order as paid.
TEST_F(OrderCheckoutTest, OutsideServerModeTheCheckoutIsNotOpened)
{
    ProviderPeer& peer = Serve(s_services);
    ClsDataObjectBase::setServer(false);
    ClsOrder order = Order(1, { { 1, 1, 0 } });
    EXPECT_TRUE(order.CreateStripeCheckoutSession());
    EXPECT_TRUE(order.CreatePaddleCheckoutTransaction());
    ASSERT_TRUE(order.Insert()) << order.GetError();
    EXPECT_EQ(order.status, ClsOrder::statusPaid);
    EXPECT_TRUE(peer.Requests(50).empty());
}

} // namespace
