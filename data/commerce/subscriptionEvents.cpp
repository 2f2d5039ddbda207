// ClsSubscription's side of the payment services' events: a subscription created at Stripe or Paddle becomes a
// row of its customer's on its plan and marks the order that bought it paid; a changed one moves the row's
// status. Event values reach SQL only as literals or bound parameters.
#include "core/formats/json.h"
#include "core/storage/recordset.h"
#include "data/order.h"
#include "data/plan.h"
#include "data/subscription.h"
#include "data/user.h"

namespace {

// What a creation reads from the event, the same for both services but for where each value sits.
struct ClsCreatedSubscription {
    char const* codeColumn; // of Subscriptions and of Plans
    char const* customerColumn; // of Users
    ClsJson const& object; // the service's subscription object
    ClsString code;
    ClsString customer;
    ClsString price;
};

// The order whose plan line the checkout tagged with the subscription's id becomes paid. Its failures only
// reach error: the subscription is stored either way.
void MarkOrderPaid(ClsString const& code, ClsString& error)
{
    ClsRecordset find;
    if (!find.Prepare("SELECT idOrder FROM OrderItems WHERE externalID = ?") || !find.Bind(0, code)) {
        error = "Could not prepare to find order";
        return;
    }
    long long idOrder = 0;
    if (!find.GetNextRow(true) || !find.GetColumn(0, idOrder, true)) {
        error = "Could not find order to update";
        return;
    }
    find.Close();
    ClsRecordset update;
    if (!update.Prepare("UPDATE Orders SET status = ? WHERE id = ?")) {
        error = "Could not prepare order update";
        return;
    }
    if (!update.Bind(0, static_cast<long>(ClsOrder::statusPaid)) || !update.Bind(1, idOrder, false)
        || !update.Execute(true))
        error = "Could not update order";
}

bool Created(ClsCreatedSubscription const& event, ClsString& error)
{
    long const status = ClsSubscription::TranslateStatus(ClsDate(), event.object);
    ClsUserSet users;
    if (!users.LoadAll(ClsString(event.customerColumn) + " = " + SqlLiteral(event.customer))) {
        error = "Could not load users";
        return false;
    }
    long long idUser = 0;
    users.ForEach([&idUser](long long id, ClsPointer<ClsUser> const&) {
        idUser = id;
        return false;
    });
    if (idUser == 0) {
        error = "Could not load user";
        return false;
    }
    ClsPlanSet plans;
    if (!plans.Load(ClsString(event.codeColumn) + " = " + SqlLiteral(event.price))) {
        error = "Could not load plans";
        return false;
    }
    long long idPlan = 0;
    plans.ForEach([&idPlan](long long id, ClsPointer<ClsPlan> const&) {
        idPlan = id;
        return false;
    });
    if (idPlan == 0) {
        error = "Could not find plan in database";
        return false;
    }
    ClsSubscription row;
    row.idUser = idUser;
    row.idPlan = idPlan;
    (ClsString(event.codeColumn) == "stripeCode" ? row.stripeCode : row.paddleCode) = event.code;
    row.status = status;
    row.validUntil = ClsDate::GetSystemDate();
    if (!row.Insert()) {
        error = "Could not insert subscription: " + row.GetError();
        return false;
    }
    MarkOrderPaid(event.code, error);
    return true;
}

// The row of the subscription takes the status the service now reports; nothing else changes.
bool Updated(char const* codeColumn, ClsJson const& object, ClsString& error)
{
    ClsPointer<ClsSubscription> row;
    if (!ClsSubscriptionSet::FindByCode(codeColumn, object["id"].GetString(), row)) {
        error = "Could not load subscriptions";
        return false;
    }
    if (!row) {
        error = "No subscription found";
        return false;
    }
    long const status = ClsSubscription::TranslateStatus(row->validUntil, object);
    if (status == row->status)
        return true;
    row->status = status;
    if (!row->UpdateInternal()) {
        error = "Could not update subscription: " + row->GetError();
        return false;
    }
    return true;
}

// Whether the service's subscription is stored already; false when the rows cannot be loaded.
bool FindStored(char const* codeColumn, ClsString const& code, bool& stored, ClsString& error)
{
    ClsPointer<ClsSubscription> row;
    if (!ClsSubscriptionSet::FindByCode(codeColumn, code, row)) {
        error = "Could not load subscriptions";
        return false;
    }
    stored = static_cast<bool>(row);
    return true;
}

} // namespace

bool ClsSubscription::OnStripeSubscriptionCreated(ClsJson const& data, ClsString& error)
{
    ClsJson const& object = data["object"];
    ClsString const code = object["id"].GetString();
    bool stored = false;
    if (!FindStored("stripeCode", code, stored, error))
        return false;
    // A redelivered creation, or one that came after an update had stored the row, changes only the status.
    if (stored)
        return OnStripeSubscriptionUpdated(data, error);
    return Created({ "stripeCode", "stripeId", object, code, object["customer"].GetString(),
                       object["items"]["data"][0ul]["plan"]["id"].GetString() },
        error);
}

bool ClsSubscription::OnStripeSubscriptionUpdated(ClsJson const& data, ClsString& error)
{
    return Updated("stripeCode", data["object"], error);
}

bool ClsSubscription::OnPaddleSubscriptionCreated(ClsJson const& event, ClsString& error)
{
    ClsJson const& object = event["data"];
    ClsString const code = object["id"].GetString();
    bool stored = false;
    if (!FindStored("paddleCode", code, stored, error))
        return false;
    if (stored)
        return OnPaddleSubscriptionUpdated(event, error);
    return Created({ "paddleCode", "PaddleId", object, code, object["customer_id"].GetString(),
                       object["items"][0ul]["price"]["id"].GetString() },
        error);
}

bool ClsSubscription::OnPaddleSubscriptionUpdated(ClsJson const& event, ClsString& error)
{
    return Updated("paddleCode", event["data"], error);
}
