// What Stripe reports of an order's checkout: the payment outcome of a completed checkout session, and the
// transaction a paid purchase is recorded as. The handler runs without a signed-in user, and the services
// deliver their events at least once and in no fixed order.
#include "core/base/utilities.h"
#include "core/formats/formUrlEncoded.h"
#include "core/net/httpMessage.h"
#include "core/storage/recordset.h"
#include "data/commerce/paymentApi.h"
#include "data/order.h"
#include "data/transaction.h"

namespace {

struct ClsStatusWord {
    char const* word;
    long status;
};

constexpr ClsStatusWord s_statusWords[] = {
    { "requires_payment_method", ClsOrder::statusNeedsAction },
    { "requires_confirmation", ClsOrder::statusNeedsAction },
    { "requires_action", ClsOrder::statusNeedsAction },
    { "processing", ClsOrder::statusProcessing },
    { "succeeded", ClsOrder::statusPaid },
    { "no_payment_required", ClsOrder::statusProcessing },
    { "canceled", ClsOrder::statusCancelled },
};

// Whether a row of the statement exists with the one text bound.
bool RowExists(char const* sql, ClsString const& value)
{
    ClsRecordset rows;
    return rows.Prepare(sql) && rows.Bind(0, value) && rows.GetNextRow(true);
}

// Whether Stripe's payment is recorded already; without a payment intent only the order tells payments apart.
bool AlreadyRecorded(ClsString const& paymentIntent, long long idOrder)
{
    ClsRecordset rows;
    return rows.Prepare("SELECT 1 FROM Transactions WHERE externalSource = 1 AND externalID = ? AND (externalID <> '' "
                        "OR idOrder = ?) LIMIT 1")
        && rows.Bind(0, paymentIntent) && rows.Bind(1, idOrder, false) && rows.GetNextRow(true);
}

ClsString Text(ClsJson const& value)
{
    ClsString text;
    RetrieveJsonString(text, value);
    return text;
}

// The net of a balance transaction in major units; 0 when the reply carries none.
double NetAmount(ClsJson const& charges)
{
    ClsJson const& data = charges["data"];
    ClsJson const& charge = data.GetType() == ClsJson::jsonArray ? data[0ul] : data;
    return charge["balance_transaction"]["net"].GetReal() / 100.0;
}

} // namespace

int Round2(double x)
{
    return Round(x);
}

long ClsOrder::TranslateStatus(ClsJson const& paymentIntent)
{
    ClsString const word = paymentIntent["status"].GetString();
    for (ClsStatusWord const& known : s_statusWords) {
        if (word == known.word)
            return known.status;
    }
    Trace("Unknown order status: %s", static_cast<char const*>(word));
    return statusNeedsAction;
}

bool ClsOrder::OnStripeCheckoutSessionCompleted(ClsJson const& data, ClsString& error)
{
    ClsJson const& session = data["object"];
    // The reference is the order id the checkout was opened with; nothing else may reach the statement.
    ClsString idText;
    if (!SqlIntegerLiteral(session["client_reference_id"].GetString(), idText)) {
        error = "Could not find order";
        return false;
    }
    ClsOrderSet orders;
    if (!orders.LoadAll("id = " + idText)) {
        error = "Could not load orders";
        return false;
    }
    if (orders.IsEmpty()) {
        error = "Could not find order";
        return false;
    }
    ClsPointer<ClsOrder> order;
    orders.ForEach([&order](long long, ClsPointer<ClsOrder> const& found) {
        order = found;
        return false;
    });
    if (!order) {
        error = "Order not loaded";
        return false;
    }

    ClsString const mode = session["mode"].GetString();
    if (mode == "payment") {
        ClsString const paymentIntent = Text(session["payment_intent"]);
        ClsHttpRequest request;
        request.method = "GET";
        request.path = "/v1/payment_intents/" + paymentIntent;
        request.addParameter("expand[]", "payment_method");
        ClsJson reply;
        ClsString failure;
        if (!stripeApiRequest(request, ClsFormUrlEncoded(), reply, failure)) {
            error = "Failed to get payment intent: " + failure;
            return false;
        }
        order->status = TranslateStatus(reply);
        order->failureMessage = Text(reply["last_payment_error"]["message"]);
        if (!order->Update()) {
            error = "Failed to update order: " + order->GetError();
            return false;
        }
        if (order->status == statusPaid)
            return order->InsertStripeTransaction(paymentIntent, error);
        return true;
    }
    if (mode == "subscription") {
        ClsString const subscription = Text(session["subscription"]);
        for (ClsPointer<ClsOrderItem> const& line : order->items) {
            if (line->isPlan())
                line->externalID = subscription;
        }
        // The subscription's own event may have come first; it found no line carrying its id then.
        // Paddle's subscriptions have no Stripe code: an empty one names none.
        bool const recorded = subscription.HasContent()
            && RowExists("SELECT 1 FROM Subscriptions WHERE stripeCode = ? LIMIT 1", subscription);
        order->status = recorded ? statusPaid : statusProcessing;
        if (!order->Update()) {
            error = "Failed to update order: " + order->GetError();
            return false;
        }
        return true;
    }
    error = "Unknown mode " + mode;
    return false;
}

bool ClsOrder::InsertStripeTransaction(ClsString paymentIntent, ClsString& error)
{
    if (items.IsEmpty())
        return true;
    // A repeated event must not record the payment twice.
    if (AlreadyRecorded(paymentIntent, id))
        return true;
    ClsJson charges;
    if (paymentIntent.HasContent()) {
        ClsHttpRequest request;
        request.method = "GET";
        request.path = "/v1/charges";
        request.addParameter("payment_intent", paymentIntent);
        request.addParameter("expand[]", "data.balance_transaction");
        ClsString failure;
        if (!stripeApiRequest(request, ClsFormUrlEncoded(), charges, failure)) {
            error = "Failed to load payment intent from Stripe: " + failure;
            return false;
        }
    }

    ClsTransaction transaction;
    transaction.idUser = idUser;
    transaction.externalID = paymentIntent;
    transaction.idOrder = id;
    transaction.idGrossCurrency = idCurrency;
    transaction.idNetCurrency = 2;
    transaction.datetime = datetime;
    for (ClsPointer<ClsOrderItem> const& line : items) {
        if (!line->isProduct())
            continue;
        ClsPointer<ClsTransactionItem> item(new ClsTransactionItem);
        item->idUser = idUser;
        item->idProduct = line->idProduct;
        item->idSubscribable = line->idSubscribable;
        item->externalID = line->externalID;
        item->idCurrency = line->idCurrency;
        item->amount = line->amount;
        item->fxRate = line->fxRate;
        item->datetime = datetime;
        transaction.items.AddTail(item);
        transaction.grossAmount += line->amount;
    }
    if (!(transaction.grossAmount > 0))
        return true;
    transaction.netAmount = charges.GetType() == ClsJson::jsonNull ? transaction.grossAmount : NetAmount(charges);
    if (ClsDatabase::GetSingleton()->InTransaction([&transaction] { return transaction.InsertInternal(); }))
        return true;
    error = transaction.GetError();
    return false;
}
