// Stripe's completed-checkout event against a loopback peer: the order's status from the payment intent, the
// transaction a paid purchase is recorded as (once, however often the event comes), subscription checkouts in
// either order of events, and events that name no order of ours.
#include "tests/data/commerce/orderFixture.h"

#include "core/formats/jsonParser.h"
#include "data/transaction.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Gives the request line the peer's script is keyed by and that Calls() reports, with the query
// included, e.g. "GET /v1/payment_intents/pi_paid?expand[]=payment_method".
std::string IntentCall(char const* paymentIntent)
{
    return std::string("GET /v1/payment_intents/") + paymentIntent + "?expand[]=payment_method";
}

// Lists the intent's charges with their balance transactions expanded. The tests expect this call
// only after the intent reports "succeeded".
std::string ChargesCall(char const* paymentIntent)
{
    return std::string("GET /v1/charges?payment_intent=") + paymentIntent + "&expand[]=data.balance_transaction";
}

// Replies by request line. The 938 net is in the smallest unit and shows up as 9.38 in the
// recorded transaction. pi_nonet succeeds but lists no charges, so there is no net figure to take.
// pi_unknown has no entry, and the last test expects its lookup to fail.
ProviderPeer::Script const s_stripe = {
    { IntentCall("pi_processing"), { 200, R"({"status": "processing"})" } },
    { IntentCall("pi_declined"),
        { 200, R"({"status": "requires_payment_method", "last_payment_error": {"message": "Card declined"}})" } },
    { IntentCall("pi_confirm"), { 200, R"({"status": "requires_confirmation"})" } },
    { IntentCall("pi_canceled"), { 200, R"({"status": "canceled"})" } },
    { IntentCall("pi_paid"), { 200, R"({"status": "succeeded"})" } },
    { ChargesCall("pi_paid"), { 200, R"({"object": "list", "data": [{"balance_transaction": {"net": 938}}]})" } },
    { IntentCall("pi_nonet"), { 200, R"({"status": "succeeded"})" } },
    { ChargesCall("pi_nonet"), { 200, R"({"object": "list", "data": []})" } },
};

class OrderPaymentTest : public OrderFixture {
protected:
    // The buyer's order as its checkout left it: lines of these amounts, status 0.
    ClsOrder Stored(std::vector<Line> const& lines, std::vector<double> const& amounts)
    {
        // Order() fills in the client's figures and a paid status. Both are overwritten here, so
        // the stored row is what a checkout would have left.
        ClsOrder order = Order(1, lines);
        order.status = ClsOrder::statusPlaced;
        // Amounts pair with lines in order, and lines past the end of the vector get 0. For
        // example, one amount {4.99} for two lines gives 4.99 and 0.
        auto amount = amounts.begin();
        for (ClsPointer<ClsOrderItem> const& item : order.items)
            item->amount = amount == amounts.end() ? 0 : *amount++;
        // The insert runs inside InTransaction, and the lambda's result comes back through it to
        // decide the expectation.
        EXPECT_TRUE(ClsDatabase::GetSingleton()->InTransaction([&order] { return order.InsertInternal(); }))
            << order.GetError();
        return order;
    }

    // The event's data member: the completed session.
    static ClsJson Completed(
        std::string const& reference, char const* mode, char const* paymentIntent, char const* subscription = nullptr)
    {
        // The handler reads the session from the event's data.object. The session id is the same
        // in every event; only the reference, mode, intent and subscription vary.
        ClsJson session = CreateJsonObject();
        session["id"] = CreateJsonString("cs_test_1");
        session["client_reference_id"] = CreateJsonString(reference.c_str());
        session["mode"] = CreateJsonString(mode);
        // An absent intent or subscription is sent as an empty JSON value, not as an empty string.
        // The two are different cases: one test passes "" on purpose.
        session["payment_intent"] = paymentIntent ? CreateJsonString(paymentIntent) : ClsJson();
        session["subscription"] = subscription ? CreateJsonString(subscription) : ClsJson();
        ClsJson data = CreateJsonObject();
        data["object"] = std::move(session);
        return data;
    }

    std::string Row(long long idOrder)
    {
        // In SQLite, concatenating a NULL makes the whole result NULL. Expectations such as "1|"
        // therefore also show that the failure message is stored as an empty string.
        return Scalar("SELECT status || '|' || failureMessage FROM Orders WHERE id = " + std::to_string(idOrder));
    }
    std::string Transactions(char const* paymentIntent)
    {
        // With no matching rows, the sums are NULL and ifnull turns them into '', so "0||" means
        // nothing was recorded. 4.99 + 5.01 prints as "10.0".
        return Scalar(std::string("SELECT count(*) || '|' || ifnull(sum(grossAmount), '') || '|' || "
                                  "ifnull(sum(netAmount), '') FROM Transactions WHERE externalID = '")
            + paymentIntent + "'");
    }
};

TEST_F(OrderPaymentTest, ThePaymentIntentDecidesTheStatusAndAPaidPurchaseIsRecorded)
{
    struct Case {
        char const* paymentIntent;
        std::vector<double> amounts;
        char const* row; // status | failure message
        char const* transactions; // count | gross | net
    } const cases[] = {
        { "pi_processing", { 4.99, 5.01 }, "1|", "0||" },
        { "pi_declined", { 4.99, 5.01 }, "3|Card declined", "0||" },
        { "pi_confirm", { 4.99, 5.01 }, "3|", "0||" },
        { "pi_canceled", { 4.99, 5.01 }, "4|", "0||" },
        { "pi_paid", { 4.99, 5.01 }, "2|", "1|10.0|9.38" },
        { "pi_nonet", { 0, 0 }, "2|", "0||" },
        { "pi_nonet", { 4.99, 5.01 }, "2|", "1|10.0|0.0" },
    };
    ProviderPeer& peer = Serve(s_stripe);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.paymentIntent);
        ClsOrder order = Stored({ { 1, 1, 0 }, { 2, 2, 0 } }, c.amounts);
        ClsString error;
        EXPECT_TRUE(ClsOrder::OnStripeCheckoutSessionCompleted(
            Completed(std::to_string(order.id), "payment", c.paymentIntent), error))
            << error;
        EXPECT_EQ(Row(order.id), c.row);
        EXPECT_EQ(Transactions(c.paymentIntent), c.transactions);
        std::vector<std::string> calls = { IntentCall(c.paymentIntent) };
        // Only a paid order (status 2) goes on to fetch charges; every other status stops after
        // the intent.
        if (std::string(c.row) == "2|")
            calls.push_back(ChargesCall(c.paymentIntent));
        EXPECT_EQ(Calls(peer.Requests(50)), calls);
        // Both pi_nonet cases count transactions for the same intent, so each case must start with
        // none.
        Database().Execute("DELETE FROM TransactionItems; DELETE FROM Transactions");
    }
}

TEST_F(OrderPaymentTest, ThePaidTransactionCopiesTheProductLinesOnce)
{
    Serve(s_stripe);
    ClsOrder order = Stored({ { 1, 1, 0 }, { 2, 2, 0 } }, { 4.99, 5.01 });
    ClsJson const event = Completed(std::to_string(order.id), "payment", "pi_paid");
    // The services deliver an event at least once.
    for (int delivery = 0; delivery < 2; delivery++) {
        ClsString error;
        EXPECT_TRUE(ClsOrder::OnStripeCheckoutSessionCompleted(event, error)) << error;
    }
    ClsTransactionSet transactions;
    SignIn(buyer);
    ASSERT_TRUE(transactions.Load(ClsString()));
    ASSERT_EQ(transactions.GetCount(), 1u);
    ClsPointer<ClsTransaction> paidRecord;
    // There is exactly one record here, so the callback keeps it whatever its return value does to
    // the walk.
    transactions.ForEach([&paidRecord](long long, ClsPointer<ClsTransaction> const& transaction) {
        paidRecord = transaction;
        return false;
    });
    ClsTransaction const& paid = *paidRecord;
    EXPECT_EQ(paid.idOrder, order.id);
    EXPECT_EQ(paid.externalSource, 1);
    EXPECT_EQ(paid.idGrossCurrency, 1);
    EXPECT_EQ(paid.idNetCurrency, 2);
    ASSERT_EQ(paid.items.GetCount(), 2u);
    // The items are copied from the order's product lines at their own amounts. Sorting by product
    // makes the string stable: "1:4.99 2:5.01".
    EXPECT_EQ(Scalar("SELECT group_concat(idProduct || ':' || amount, ' ') FROM (SELECT * FROM TransactionItems "
                     "ORDER BY idProduct)"),
        "1:4.99 2:5.01");
}

TEST_F(OrderPaymentTest, WithoutAPaymentIntentEachOrderIsRecordedOnceAtItsGrossAmount)
{
    ProviderPeer::Script script = s_stripe;
    // A session without an intent asks for the path with an empty id, so that line gets a scripted
    // success.
    script[IntentCall("")] = { 200, R"({"status": "succeeded"})" };
    Serve(script);
    ClsOrder first = Stored({ { 1, 1, 0 } }, { 4.99 });
    ClsOrder second = Stored({ { 2, 2, 0 } }, { 5.01 });
    // The first order is delivered twice and still gives a single row. The net equals the gross
    // for both orders.
    for (ClsOrder const* order : { &first, &second, &first }) {
        ClsString error;
        EXPECT_TRUE(
            ClsOrder::OnStripeCheckoutSessionCompleted(Completed(std::to_string(order->id), "payment", ""), error))
            << error;
    }
    EXPECT_EQ(Scalar("SELECT group_concat(idOrder || ':' || grossAmount || ':' || netAmount, ' ') FROM (SELECT * "
                     "FROM Transactions ORDER BY grossAmount)"),
        std::to_string(first.id) + ":4.99:4.99 " + std::to_string(second.id) + ":5.01:5.01");
}

TEST_F(OrderPaymentTest, ASubscriptionCheckoutTagsItsPlanLinesAndWaitsForTheSubscription)
{
    ProviderPeer& peer = Serve(s_stripe);
    // One subscription already carries a Stripe code. The other has only a Paddle code, so its
    // Stripe code is empty.
    Database().Execute("INSERT INTO Subscriptions(idUser, idPlan, stripeCode, paddleCode, status, validUntil) VALUES("
        + std::to_string(buyer) + ", 1, 'sub_early', '', 1, '2100-01-01'), (" + std::to_string(buyer)
        + ", 1, '', 'sub_paddle', 1, '2100-01-01')");
    struct Case {
        char const* subscription;
        char const* status;
    } const cases[] = {
        { "sub_late", "1" },
        // Its subscription's event came first.
        { "sub_early", "2" },
        // A session without a subscription is not the Paddle subscription's, which has no Stripe code.
        { "", "1" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.subscription);
        // Both lines are plan lines. The handler must overwrite Order()'s "sub_someone_else" with
        // the session's subscription on each of them, so an empty subscription reads back as ",".
        ClsOrder order = Stored({ { 0, 1, 1 }, { 0, 2, 2 } }, { 9.99, 99 });
        ClsString error;
        EXPECT_TRUE(ClsOrder::OnStripeCheckoutSessionCompleted(
            Completed(std::to_string(order.id), "subscription", nullptr, c.subscription), error))
            << error;
        std::string const id = std::to_string(order.id);
        EXPECT_EQ(Scalar("SELECT status FROM Orders WHERE id = " + id), c.status);
        EXPECT_EQ(Scalar("SELECT group_concat(externalID) FROM OrderItems WHERE idOrder = " + id),
            std::string(c.subscription) + "," + c.subscription);
    }
    // A subscription checkout asks the peer nothing and records no transaction.
    EXPECT_TRUE(peer.Requests(50).empty());
    EXPECT_EQ(Scalar("SELECT count(*) FROM Transactions"), "0");
}

TEST_F(OrderPaymentTest, EventsThatCannotBeHandledLeaveTheOrderAsItWas)
{
    ProviderPeer& peer = Serve(s_stripe);
    ClsOrder order = Stored({ { 1, 1, 0 } }, { 4.99 });
    std::string const id = std::to_string(order.id);
    struct Case {
        std::string reference;
        char const* mode;
        char const* paymentIntent;
        char const* error;
    } const cases[] = {
        { id + " OR 1=1", "payment", "pi_paid", "Could not find order" },
        { "", "payment", "pi_paid", "Could not find order" },
        { "999", "payment", "pi_paid", "Could not find order" },
        { id, "setup", "pi_paid", "Unknown mode setup" },
        { id, "payment", "pi_unknown", "Failed to get payment intent: Unknown Stripe Error" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.reference + " " + c.mode);
        ClsString error;
        EXPECT_FALSE(
            ClsOrder::OnStripeCheckoutSessionCompleted(Completed(c.reference, c.mode, c.paymentIntent), error));
        EXPECT_STREQ(error, c.error);
        EXPECT_EQ(Row(order.id), "0|");
    }
    // Only the unscripted intent reaches the peer; the other cases fail before any request is
    // sent.
    EXPECT_EQ(Calls(peer.Requests(50)), std::vector<std::string> { IntentCall("pi_unknown") });
    EXPECT_EQ(Scalar("SELECT count(*) FROM Transactions"), "0");
}

TEST_F(OrderPaymentTest, TranslateStatusTracesOnlyWordsItDoesNotKnow)
{
    struct Case {
        char const* word;
        long status;
        bool traced;
    } const cases[] = {
        { "requires_confirmation", ClsOrder::statusNeedsAction, false },
        { "no_payment_required", ClsOrder::statusProcessing, false },
        { "requires_capture", ClsOrder::statusNeedsAction, true },
    };
    for (Case const& c : cases) {
        ClsJson intent = CreateJsonObject();
        intent["status"] = CreateJsonString(c.word);
        // stderr is captured around each call, so the trace can be checked per word.
        testing::internal::CaptureStderr();
        EXPECT_EQ(ClsOrder::TranslateStatus(intent), c.status) << c.word;
        std::string const traced = testing::internal::GetCapturedStderr();
        EXPECT_EQ(traced.find("Unknown order status: ") != std::string::npos, c.traced) << c.word << ": " << traced;
    }
}

} // namespace
