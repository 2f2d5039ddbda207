// Renewals from the payment services' events: the transaction recorded once with the amount paid out, the
// subscription extended from today, and the mail to a subscriber whose payment failed.
#include "core/base/directories.h"
#include "data/transaction.h"
#include "tests/data/commerce/commerceEventFixture.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Adds two helpers that render the stored transactions and user ids as text for exact comparison.
class TransactionEventsTest : public CommerceEventFixture {
protected:
    // "externalSource externalID idOrder idGrossCurrency grossAmount idNetCurrency netAmount" of every transaction,
    // then "idUser idPlan externalID idCurrency amount fxRate" of its items, one line each.
    std::string Transactions()
    {
        // group_concat joins every transaction-and-item pair with "; ", and ifnull prints "none"
        // for a transaction without an order.
        return Scalar("SELECT group_concat(t.idUser || ' ' || t.externalSource || ' ' || t.externalID || ' ' || "
                      "ifnull(t.idOrder, 'none') || ' ' || t.idGrossCurrency || ' ' || t.grossAmount || ' ' || "
                      "t.idNetCurrency || ' ' || t.netAmount || ' / ' || i.idUser || ' ' || i.idPlan || ' ' || "
                      "i.externalID || ' ' || i.idCurrency || ' ' || i.amount || ' ' || i.fxRate, '; ') FROM "
                      "Transactions t JOIN TransactionItems i ON i.idTransaction = t.id");
    }
    std::string User(long long id) { return std::to_string(id); }
};

// The subscription is found under parent.subscription_details. The invoice id in_1 and the line id
// il_1 become the externalIDs of the transaction and of its item.
std::string StripeInvoice(char const* subscription = "sub_a")
{
    return std::string(R"({"object":{"id":"in_1","parent":{"subscription_details":{"subscription":")") + subscription
        + R"("}},"lines":{"data":[{"id":"il_1"}]}}})";
}

// The totals text is inserted as it is, so the cases can give earnings as a string, as a number,
// as bad text, or not at all.
std::string PaddleTransaction(std::string const& totals, char const* subscription = "sub_p")
{
    return std::string(R"({"event_type":"transaction.completed","data":{"id":"txn_1","subscription_id":")")
        + subscription + R"(","items":[{"price":{"id":"pri_1"}}],"details":{"totals":{)" + totals + "}}}}";
}

// The invoice is fetched with its payments expanded down to the payment intent, whose latest
// charge is then fetched with its balance transaction to read the net.
constexpr char kInvoicePath[] = "GET /v1/invoices/in_1?expand[]=payments.data.payment.payment_intent";
constexpr char kChargePath[] = "GET /v1/charges/ch_1?expand[]=balance_transaction";
// An invoice whose first payment's intent names ch_1 as its latest charge.
constexpr char kInvoiceWithCharge[]
    = R"({"payments":{"data":[{"payment":{"payment_intent":{"latest_charge":"ch_1"}}}]}})";

TEST_F(TransactionEventsTest, APaidStripeInvoiceRecordsWhatStripePaidOut)
{
    // Each case gives the peer's script, the expected net and the expected error text.
    struct {
        char const* name;
        ProviderPeer::Script script;
        char const* net;
        char const* error;
    } const cases[] = {
        { "net from the balance transaction",
            { { kInvoicePath, { 200, kInvoiceWithCharge } },
                { kChargePath, { 200, R"({"balance_transaction":{"net":1234}})" } } },
            "12.34", "" },
        { "invoice lookup refused", {}, "4.99", "Unknown Stripe Error" },
        { "no charge yet", { { kInvoicePath, { 200, R"({"payments":{"data":[]}})" } } }, "4.99", "" },
        { "charge without a balance transaction",
            { { kInvoicePath, { 200, kInvoiceWithCharge } }, { kChargePath, { 200, "{}" } } }, "4.99", "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Execute("DELETE FROM TransactionItems");
        Execute("DELETE FROM Transactions");
        Execute("DELETE FROM Subscriptions");
        // maxClients goes back to 3 so each case sees the allowance rise to 5 again.
        Execute("UPDATE Users SET maxClients = 3");
        // The stored row starts at status 0 with a validUntil of today, and each case's renewal
        // must set status 1.
        long long const id = StoreSubscription(anna, "sub_a", "", 0, Today());
        Serve(c.script);
        ClsString error;
        // In every case the handler returns true. A failed net lookup only sets the error text,
        // and the net falls back to the gross 4.99.
        ASSERT_TRUE(ClsTransaction::OnStripeInvoicePaymentSucceeded(Json(StripeInvoice()), error)) << error;
        EXPECT_EQ(std::string(error), c.error);
        EXPECT_EQ(
            Transactions(), User(anna) + " 1 in_1 none 1 4.99 2 " + c.net + " / " + User(anna) + " 1 il_1 1 4.99 1.0");
        ClsSubscription const row = Stored(id);
        EXPECT_EQ(row.status, 1);
        // The new end date is today plus plan 1's interval plus seven days.
        EXPECT_EQ(row.validUntil, Today() + ClsDateInterval(0, 1, 0) + 7);
        EXPECT_EQ(Allowance(anna), 5);
    }
}

TEST_F(TransactionEventsTest, ACompletedPaddleTransactionRecordsItsEarnings)
{
    // The earnings 1234 becomes 12.34 whether it comes as a string or as a number. For "12x", or
    // when only a total is given, the net falls back to the gross of 49.99.
    struct {
        char const* totals;
        char const* net;
    } const cases[] = {
        { R"("earnings":"1234")", "12.34" },
        { R"("earnings":1234)", "12.34" },
        { R"("earnings":"12x")", "49.99" },
        { R"("total":"6000")", "49.99" },
    };
    ProviderPeer& peer = Serve();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.totals);
        Execute("DELETE FROM TransactionItems");
        Execute("DELETE FROM Transactions");
        Execute("DELETE FROM Subscriptions");
        // The second user's Paddle-only row on plan 2 has status 2 and ended three days ago. The
        // renewal sets it to 1 and counts from today, not from the ended date.
        long long const id = StoreSubscription(ben, "", "sub_p", 2, Today() + -3, 2);
        ClsString error;
        ASSERT_TRUE(ClsTransaction::OnPaddleTransactionCompleted(Json(PaddleTransaction(c.totals)), error)) << error;
        EXPECT_EQ(error, "");
        EXPECT_EQ(Transactions(),
            User(ben) + " 3 txn_1 none 3 49.99 3 " + c.net + " / " + User(ben) + " 2 pri_1 3 49.99 1.0");
        ClsSubscription const row = Stored(id);
        EXPECT_EQ(row.status, 1);
        EXPECT_EQ(row.validUntil, Today() + ClsDateInterval(1, 0, 0) + 7);
    }
    EXPECT_TRUE(peer.Requests(100).empty());
}

TEST_F(TransactionEventsTest, ARedeliveredRenewalIsRecordedOnceAndExtendsToTheSameDay)
{
    // Both lookups are scripted so the first Stripe delivery can fetch its net of 450.
    ProviderPeer& peer = Serve({ { kInvoicePath, { 200, kInvoiceWithCharge } },
        { kChargePath, { 200, R"({"balance_transaction":{"net":450}})" } } });
    // Both rows ended 40 days ago. Because the extension counts from today, the second delivery
    // reaches the same day rather than one interval later.
    long long const stripe = StoreSubscription(anna, "sub_a", "", 1, Today() + -40);
    long long const paddle = StoreSubscription(ben, "", "sub_p", 1, Today() + -40);
    for (int delivery = 0; delivery < 2; delivery++) {
        ClsString error;
        ASSERT_TRUE(ClsTransaction::OnStripeInvoicePaymentSucceeded(Json(StripeInvoice()), error)) << error;
        // With empty totals the Paddle net falls back to the gross.
        ASSERT_TRUE(ClsTransaction::OnPaddleTransactionCompleted(Json(PaddleTransaction("")), error)) << error;
        // After each delivery there are still exactly two transactions and two items, one of each
        // per service.
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions"), "2");
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TransactionItems"), "2");
        EXPECT_EQ(Stored(stripe).validUntil, Today() + ClsDateInterval(0, 1, 0) + 7);
        EXPECT_EQ(Stored(paddle).validUntil, Today() + ClsDateInterval(0, 1, 0) + 7);
    }
    // The stored renewal is not looked up at Stripe again.
    EXPECT_EQ(peer.Requests().size(), 2u);
}

TEST_F(TransactionEventsTest, AnEventOfAnUnknownSubscriptionWritesAndMailsNothing)
{
    // The one row holds both a Stripe code and a Paddle code, so only the unknown sub_x misses.
    StoreSubscription(anna, "sub_a", "sub_p", 1, Today() + 10);
    // The paid handlers put "Error: " before their text, and the failed-payment handlers do not.
    struct {
        char const* name;
        bool (*handler)(ClsJson const&, ClsString&);
        std::string event;
        char const* error;
    } const cases[] = {
        { "stripe paid", &ClsTransaction::OnStripeInvoicePaymentSucceeded, StripeInvoice("sub_x"),
            "Error: Could not find subscription" },
        { "stripe paid, quoted", &ClsTransaction::OnStripeInvoicePaymentSucceeded, StripeInvoice("sub_x' OR '1'='1"),
            "Error: Could not find subscription" },
        { "paddle paid", &ClsTransaction::OnPaddleTransactionCompleted, PaddleTransaction("", "sub_x"),
            "Error: Could not find subscription" },
        { "stripe failed", &ClsTransaction::OnStripeInvoicePaymentFailed, R"({"object":{"subscription":"sub_x"}})",
            "Could not find subscription" },
        { "paddle failed", &ClsTransaction::OnPaddleTransactionPaymentFailed, R"({"data":{"subscription_id":"sub_x"}})",
            "Could not find subscription" },
    };
    // The peer has no script, and the checks below show that an unknown subscription never leads
    // to a request.
    ProviderPeer& peer = Serve();
    for (auto const& c : cases) {
        ClsString error;
        EXPECT_FALSE(c.handler(Json(c.event), error)) << c.name;
        EXPECT_EQ(std::string(error), c.error) << c.name;
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions"), "0");
    // The end date of the stored row is unchanged.
    EXPECT_EQ(Stored(std::stoll(Scalar("SELECT id FROM Subscriptions"))).validUntil, Today() + 10);
    EXPECT_TRUE(peer.Requests(100).empty());
    // AwaitIdle lets any queued mail work finish before the spool is checked for mails.
    EXPECT_TRUE(AwaitIdle());
    EXPECT_TRUE(Mails().empty());
}

TEST_F(TransactionEventsTest, AFailedPaymentMailsTheSubscriberAndLeavesTheSubscription)
{
    // Both of the second user's rows end in three days, one at each service.
    long long const stripe = StoreSubscription(ben, "sub_b", "", 1, Today() + 3);
    StoreSubscription(ben, "", "sub_p", 1, Today() + 3);
    struct {
        bool (*handler)(ClsJson const&, ClsString&);
        char const* event;
    } const cases[] = {
        { &ClsTransaction::OnStripeInvoicePaymentFailed, R"({"object":{"subscription":"sub_b"}})" },
        // Newer Stripe versions name it only where the paid invoice has it.
        { &ClsTransaction::OnStripeInvoicePaymentFailed,
            R"({"object":{"parent":{"subscription_details":{"subscription":"sub_b"}}}})" },
        { &ClsTransaction::OnPaddleTransactionPaymentFailed, R"({"data":{"subscription_id":"sub_p"}})" },
    };
    for (auto const& c : cases) {
        ClsString error;
        EXPECT_TRUE(c.handler(Json(c.event), error)) << c.event << ": " << error;
    }
    // There are three events and three mails, each to the same subscriber.
    ASSERT_TRUE(AwaitMails(3));
    // g_host is the host that the subscriptions link in the mail must use.
    std::string const host = static_cast<char const*>(g_host);
    for (SpooledMail const& mail : Mails()) {
        EXPECT_EQ(mail.from, kSupport);
        EXPECT_EQ(mail.to, "ben@example.org");
        EXPECT_NE(mail.text.find("\r\nSubject: PsalmLantern Subscription Message\r\n"), std::string::npos);
        // The stored name's tags, quotes and entity appear escaped once more in the mail, so
        // "&amp;" shows as "&amp;amp;".
        EXPECT_NE(mail.text.find("PsalmLantern Subscription Problem</h2><br>\r\nDear Ben &lt;b&gt;&amp;amp; "
                                 "&quot;Co&quot;&lt;/b&gt;<br><br>\r\nThere is a problem"),
            std::string::npos)
            << mail.text;
        EXPECT_NE(mail.text.find("<a href=\"https://" + host + "/subscriptions\">"), std::string::npos);
    }
    ClsSubscription const row = Stored(stripe);
    EXPECT_EQ(row.status, 1);
    // A failed payment changes neither the status nor the end date.
    EXPECT_EQ(row.validUntil, Today() + 3);
    EXPECT_TRUE(AwaitIdle());
}

} // namespace
