// ClsTransaction's side of the payment services' renewal events: the money of a paid renewal recorded once, the
// subscription kept alive by it, and the mail a subscriber gets when a renewal's payment fails.
#include "core/base/directories.h"
#include "core/base/numberText.h"
#include "core/formats/codecs.h"
#include "core/formats/formUrlEncoded.h"
#include "core/formats/json.h"
#include "core/net/httpMessage.h"
#include "core/storage/recordset.h"
#include "data/commerce/mailText.h"
#include "data/commerce/paymentApi.h"
#include "data/plan.h"
#include "data/settings.h"
#include "data/subscription.h"
#include "data/transaction.h"
#include "data/user.h"

namespace {

constexpr long s_nSourceStripe = 1;
constexpr long s_nSourcePaddle = 3;
constexpr long long s_nPounds = 2; // what Stripe pays out in
constexpr int s_nGraceDays = 7;

// One paid renewal as the event names it.
struct ClsRenewal {
    char const* codeColumn; // of Subscriptions
    ClsString subscription; // the service's subscription id
    long source;
    ClsString payment; // the service's id of the payment: the transaction's externalID
    ClsString line; // the item's externalID
};

bool FindSubscription(char const* codeColumn, ClsString const& code, char const* prefix,
    ClsPointer<ClsSubscription>& row, ClsString& error)
{
    if (!ClsSubscriptionSet::FindByCode(codeColumn, code, row)) {
        error = ClsString(prefix) + "Could not load subscriptions";
        return false;
    }
    if (!row) {
        error = ClsString(prefix) + "Could not find subscription";
        return false;
    }
    return true;
}

// Whether the service's payment is stored already: a redelivered event records nothing twice.
bool FindRecorded(long source, ClsString const& payment, bool& recorded)
{
    ClsRecordset rows;
    if (!rows.Prepare("SELECT id FROM Transactions WHERE externalSource = ? AND externalID = ?")
        || !rows.Bind(0, source) || !rows.Bind(1, payment))
        return false;
    recorded = rows.GetNextRow(true);
    // A walk that ended on an error rather than on its end leaves the statement open.
    return recorded || !rows.IsOpen();
}

// What Stripe paid out for the invoice, from its charge's balance transaction; the plan's amount when a lookup
// fails or the reply lacks it, the lookup's error then in error.
double StripeNetAmount(ClsString const& invoice, double planAmount, ClsString& error)
{
    ClsHttpRequest invoiceRequest;
    invoiceRequest.method = "GET";
    invoiceRequest.path = "/v1/invoices/" + invoice;
    invoiceRequest.addParameter("expand[]", "payments.data.payment.payment_intent");
    ClsJson invoiceReply;
    if (!stripeApiRequest(invoiceRequest, ClsFormUrlEncoded(), invoiceReply, error))
        return planAmount;
    ClsJson const& charge = invoiceReply["payments"]["data"][0ul]["payment"]["payment_intent"]["latest_charge"];
    if (charge.GetType() == ClsJson::jsonNull)
        return planAmount;
    ClsHttpRequest chargeRequest;
    chargeRequest.method = "GET";
    chargeRequest.path = "/v1/charges/" + charge.GetString();
    chargeRequest.addParameter("expand[]", "balance_transaction");
    ClsJson chargeReply;
    if (!stripeApiRequest(chargeRequest, ClsFormUrlEncoded(), chargeReply, error))
        return planAmount;
    ClsJson const& net = chargeReply["balance_transaction"]["net"];
    return net.GetType() == ClsJson::jsonNull ? planAmount : net.GetReal() / 100;
}

// Paddle's earnings in minor units, a number or a numeric text; the plan's amount without them.
double PaddleNetAmount(ClsJson const& earnings, double planAmount)
{
    if (earnings.GetType() == ClsJson::jsonInteger || earnings.GetType() == ClsJson::jsonReal)
        return earnings.GetReal() / 100;
    double value = 0;
    char const* end = nullptr;
    ClsString const text = earnings.GetString();
    if (earnings.GetType() == ClsJson::jsonString && ScanDouble(text, value, &end) && *end == '\0')
        return value / 100;
    return planAmount;
}

// The transaction and its one item, all or nothing.
bool Record(ClsRenewal const& renewal, ClsSubscription const& subscription, ClsPlan const& plan, long long netCurrency,
    double netAmount, ClsString& error)
{
    ClsTransaction transaction;
    transaction.idUser = subscription.idUser;
    transaction.externalSource = renewal.source;
    transaction.externalID = renewal.payment;
    transaction.idOrder = 0; // a renewal belongs to no order
    transaction.idGrossCurrency = plan.idCurrency;
    transaction.grossAmount = plan.amount;
    transaction.idNetCurrency = netCurrency;
    transaction.netAmount = netAmount;
    ClsPointer<ClsTransactionItem> item(new ClsTransactionItem);
    item->idUser = subscription.idUser;
    item->idPlan = plan.id;
    item->externalID = renewal.line;
    item->idCurrency = plan.idCurrency;
    item->amount = plan.amount;
    item->fxRate = 1.0;
    transaction.items.AddTail(item);
    if (ClsDatabase::GetSingleton()->InTransaction([&transaction] { return transaction.InsertInternal(); }))
        return true;
    error = transaction.GetError();
    return false;
}

// Finds the subscription and its plan, records the payment unless it is stored already, and extends the
// subscription; net gives the net currency and amount.
template <typename Net> bool Renew(ClsRenewal const& renewal, Net&& net, ClsString& error)
{
    ClsPointer<ClsSubscription> subscription;
    if (!FindSubscription(renewal.codeColumn, renewal.subscription, "Error: ", subscription, error))
        return false;
    ClsPlanSet plans;
    ClsPointer<ClsPlan> plan;
    if (!plans.Load(subscription->idPlan, plan)) {
        error = "Error: Could not find plan";
        return false;
    }
    bool recorded = false;
    if (!FindRecorded(renewal.source, renewal.payment, recorded)) {
        error = "Error: Could not load transactions";
        return false;
    }
    if (!recorded) {
        long long netCurrency = 0;
        double const netAmount = net(*plan, netCurrency);
        if (!Record(renewal, *subscription, *plan, netCurrency, netAmount, error))
            return false;
    }
    // Counted from today, not from the last validUntil, so a redelivery extends to the same day.
    subscription->validUntil = ClsDate::GetSystemDate() + plan->interval + s_nGraceDays;
    subscription->status = ClsSubscription::eRenewing;
    if (subscription->UpdateInternal())
        return true;
    error = subscription->GetError();
    return false;
}

bool MailPaymentProblem(char const* codeColumn, ClsString const& code, ClsString& error)
{
    ClsPointer<ClsSubscription> subscription;
    if (!FindSubscription(codeColumn, code, "", subscription, error))
        return false;
    ClsUser user;
    if (!user.Load(subscription->idUser)) {
        error = "Could not load user";
        return false;
    }
    ClsString const host = g_host;
    // The name is the user's own entry: escaped, so that no markup or link of theirs rides on the product's mail.
    ClsString const body
        = "<!doctype html>\n<html>\n<body>\n<h2 style=\"color:#4798F2\">PsalmLantern Subscription Problem</h2><br>\n"
          "Dear "
        + HtmlEscape(user.name)
        + "<br><br>\nThere is a problem with your PsalmLantern subscription. The latest payment failed.<br><br>\n"
          "Please can you visit your PsalmLantern subscriptions page to update your payment information, "
          "at:<br><br>\n<a href=\"https://"
        + host + "/subscriptions\">https://" + host
        + "/subscriptions</a><br><br>\nkind regards,<br>\nThe PsalmLantern Support Team\n</body>\n</html>";
    if (QueueMail(
            SettingText("email_address_support"), ClsString(), user.email, "PsalmLantern Subscription Message", body))
        return true;
    error = "Failed to send smtp email";
    return false;
}

} // namespace

bool ClsTransaction::OnStripeInvoicePaymentSucceeded(ClsJson const& data, ClsString& error)
{
    ClsJson const& invoice = data["object"];
    ClsRenewal const renewal { "stripeCode", invoice["parent"]["subscription_details"]["subscription"].GetString(),
        s_nSourceStripe, invoice["id"].GetString(), invoice["lines"]["data"][0ul]["id"].GetString() };
    return Renew(
        renewal,
        [&](ClsPlan const& plan, long long& currency) {
            currency = s_nPounds;
            return StripeNetAmount(renewal.payment, plan.amount, error);
        },
        error);
}

bool ClsTransaction::OnPaddleTransactionCompleted(ClsJson const& event, ClsString& error)
{
    ClsJson const& paid = event["data"];
    ClsRenewal const renewal { "paddleCode", paid["subscription_id"].GetString(), s_nSourcePaddle,
        paid["id"].GetString(), paid["items"][0ul]["price"]["id"].GetString() };
    return Renew(
        renewal,
        [&](ClsPlan const& plan, long long& currency) {
            currency = plan.idCurrency;
            return PaddleNetAmount(paid["details"]["totals"]["earnings"], plan.amount);
        },
        error);
}

bool ClsTransaction::OnStripeInvoicePaymentFailed(ClsJson const& data, ClsString& error)
{
    ClsJson const& invoice = data["object"];
    // Newer Stripe versions name the subscription only under "parent", where the paid invoice's handler reads it.
    ClsJson const& direct = invoice["subscription"];
    ClsJson const& subscription
        = direct.GetType() != ClsJson::jsonNull ? direct : invoice["parent"]["subscription_details"]["subscription"];
    return MailPaymentProblem("stripeCode", subscription.GetString(), error);
}

bool ClsTransaction::OnPaddleTransactionPaymentFailed(ClsJson const& event, ClsString& error)
{
    return MailPaymentProblem("paddleCode", event["data"]["subscription_id"].GetString(), error);
}
