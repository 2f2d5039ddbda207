/*
 * Stores each user's subscription to a plan and keeps the owner's client allowance (maxClients) in
 * step with whether it is in force. An insert or update writes the row and then moves the
 * allowance between 3 and 5. On the server, an insert also creates the Stripe subscription, and an
 * update that switches between renewing and ending at validUntil passes that switch to the
 * commerce steps, all inside one transaction. canUpdate limits what a user may change on the
 * server, and TranslateStatus turns a payment service's status word into the stored codes.
 */
#include "data/subscription.h"

#include "data/commerceSteps.h"
#include "data/session.h"
#include "data/user.h"

namespace {

using SubscriptionField = ClsRecordField<ClsSubscription>;

constexpr SubscriptionField s_subscriptionFields[] = {
    SubscriptionField::Id(),
    SubscriptionField::RequiredReference("idUser", &ClsSubscription::idUser),
    SubscriptionField::RequiredReference("idPlan", &ClsSubscription::idPlan),
    SubscriptionField::Text("stripeCode", &ClsSubscription::stripeCode),
    SubscriptionField::Text("paddleCode", &ClsSubscription::paddleCode),
    SubscriptionField::Integer("status", &ClsSubscription::status),
    SubscriptionField::Date("validUntil", &ClsSubscription::validUntil),
};

// status: 0 not live yet, 1 live, 2 live until the end of its period, 3 ended.
constexpr char const* s_subscriptionCreate[] = {
    "CREATE TABLE Subscriptions (id INTEGER PRIMARY KEY,idUser INTEGER NOT NULL,idPlan INTEGER NOT NULL,stripeCode "
    "TEXT NOT NULL,paddleCode TEXT NOT NULL,status INTEGER NOT NULL,validUntil REAL NOT NULL,FOREIGN KEY(idUser) "
    "REFERENCES Users(id),FOREIGN KEY(idPlan) REFERENCES Plans(id))",
};

constexpr ClsSchemaStep s_subscriptionSchema[] = {
    { 0, 1, s_subscriptionCreate },
};

constexpr ClsFilterRule s_subscriptionFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "idUser", "idUser = %s", ClsFilterValue::integer },
    { "idPlan", "idPlan = %s", ClsFilterValue::integer },
    { "stripeCode", "stripeCode LIKE %s", ClsFilterValue::contains },
    { "paddleCode", "paddleCode LIKE %s", ClsFilterValue::contains },
    { "status", "status = %s", ClsFilterValue::integer },
};

constexpr ClsRecordDescription<ClsSubscription> s_subscriptionDescription {
    .table = "Subscriptions",
    .fields = s_subscriptionFields,
    .schema = s_subscriptionSchema,
    .filters = s_subscriptionFilters,
};

// The allowance without and with a live subscription; UpdateUser switches only between these two,
// so any other count is left alone.
constexpr long s_nClientsWithout = 3;
constexpr long s_nClientsWith = 5;

// Names the owner, so that an update never writes a row of another user's, nor moves a row to another user.
constexpr char s_updateSql[] = "UPDATE Subscriptions SET idPlan = ?, stripeCode = ?, paddleCode = ?, status = ?, "
                               "validUntil = ? WHERE id = ? AND idUser = ?";

// The only two states a user may move between on the server.
bool IsCancelOrResume(long status)
{
    return status == ClsSubscription::eRenewing || status == ClsSubscription::eEndsAtValidUntil;
}

} // namespace

ClsRecordDescription<ClsSubscription> const& ClsSubscription::Description()
{
    return s_subscriptionDescription;
}

// Off the server any update passes. On the server the current user must own the row, and only a
// switch between renewing and ending may change: plan, codes and validUntil must equal the stored
// row. For example, stored eRenewing to eEndsAtValidUntil with everything else equal gives true,
// and the same request with a later validUntil gives false.
bool ClsSubscription::canUpdate()
{
    if (!isServer())
        return true;
    long long const user = ClsSession::GetCurrentSession()->idUser;
    // A session with no user, or a row owned by someone else, may not be changed.
    if (user == 0 || idUser != user)
        return false;
    // The row as stored decides what this change is; the request's copy may hold anything.
    ClsSubscription stored;
    if (!Table::LoadRow(SqlIdEquals(id) + " AND idUser = " + ClsString(user), stored))
        return false;
    return IsCancelOrResume(stored.status) && IsCancelOrResume(status) && stored.idPlan == idPlan
        && stored.stripeCode == stripeCode && stored.paddleCode == paddleCode && stored.validUntil == validUntil;
}

// On the server the Stripe subscription is created in the same transaction as the row and the
// allowance change.
bool ClsSubscription::Insert()
{
    return InTransaction(
        [this] { return InsertInternal() && (!isServer() || CommerceSteps().createStripeSubscription(*this)); });
}

// A new subscription counts as in force whatever validUntil holds, so an owner at 3 clients goes
// to 5.
bool ClsSubscription::InsertInternal()
{
    ClsRowStep failed = ClsRowStep::none;
    if (!Table::InsertRow(*this, &failed)) {
        m_strError = failed == ClsRowStep::id ? "Failed to generate subscription id" : "Failed to insert subscription";
        return false;
    }
    return UpdateUser(true);
}

bool ClsSubscription::Update() const
{
    if (id == 0)
        return false;
    // The stored status is read before the transaction so the switch can be judged after the row
    // is rewritten; a row that cannot be read counts as any earlier status.
    bool stored = false;
    long storedStatus = eNotInForce;
    if (isServer()) {
        ClsSubscriptionSet set;
        ClsPointer<ClsSubscription> row;
        stored = set.Load(id, row);
        if (stored)
            storedStatus = row->status;
    }
    return InTransaction([&] {
        if (!UpdateInternal())
            return false;
        if (!isServer())
            return true;
        // Moving to renewing calls the commerce step with false and moving to ending with true; an
        // unchanged status makes no call.
        if ((!stored || storedStatus == eEndsAtValidUntil) && status == eRenewing)
            return CommerceSteps().updateStripeSubscription(*this, false);
        if ((!stored || storedStatus == eRenewing) && status == eEndsAtValidUntil)
            return CommerceSteps().updateStripeSubscription(*this, true);
        return true;
    });
}

bool ClsSubscription::UpdateInternal() const
{
    if (id == 0)
        return false;
    ClsRecordset update;
    if (!update.PrepareCached(s_updateSql) || !update.Bind(0, idPlan, false) || !update.Bind(1, stripeCode)
        || !update.Bind(2, paddleCode) || !update.Bind(3, status) || !update.Bind(4, validUntil.GetString())
        || !update.Bind(5, id, false) || !update.Bind(6, idUser, false) || !update.Execute(true)) {
        m_strError = "Failed to update subscription";
        return false;
    }
    // In force means validUntil is today or later. For example, a past date drops an owner at 5
    // clients to 3.
    return UpdateUser(validUntil >= ClsDate::GetSystemDate());
}

// If the count is already right, or is neither 3 nor 5, nothing is written and the result is true.
bool ClsSubscription::UpdateUser(bool inForce) const
{
    ClsUser user;
    if (!user.Load(idUser)) {
        m_strError = "Failed to load user";
        return false;
    }
    if (inForce && user.maxClients == s_nClientsWithout)
        user.maxClients = s_nClientsWith;
    else if (!inForce && user.maxClients == s_nClientsWith)
        user.maxClients = s_nClientsWithout;
    else
        return true;
    if (user.UpdateInternal())
        return true;
    m_strError = user.GetError();
    return false;
}

// A null status gives eNotInForce. For example, "active" with cancel_at_period_end true and
// validUntil tomorrow gives eEndsAtValidUntil. "active" with validUntil yesterday gives eEnded, or
// eNotInForce when the date is null. Unknown words are traced and give eNotInForce.
long ClsSubscription::TranslateStatus(ClsDate const& validUntil, ClsJson const& subscription)
{
    ClsJson const& word = subscription["status"];
    if (word.GetType() == ClsJson::jsonNull)
        return eNotInForce;
    ClsString const status = word.GetString();
    bool const paidUp = validUntil >= ClsDate::GetSystemDate();
    if (status == "incomplete")
        return eNotInForce;
    if (status == "incomplete_expired" || status == "canceled")
        return eEnded;
    if (status == "trialing")
        return eRenewing;
    if (status == "active") {
        if (paidUp) {
            ClsJson const& cancel = subscription["cancel_at_period_end"];
            bool const ending = cancel.GetType() == ClsJson::jsonBoolean && cancel.GetBoolean();
            return ending ? eEndsAtValidUntil : eRenewing;
        }
        return validUntil.IsNull() ? eNotInForce : eEnded;
    }
    // Payment trouble keeps the subscription renewing while the paid period lasts.
    if (status == "past_due" || status == "unpaid" || status == "paused")
        return paidUp ? eRenewing : eEnded;
    Trace("Unknown subscription status");
    return eNotInForce;
}

// Load sees only rows within the session's user scope, while LoadAll sees every user's.
bool ClsSubscriptionSet::Load(ClsString const& where)
{
    return AddRows(SqlScoped(ClsSession::UserScope(), where));
}

bool ClsSubscriptionSet::LoadAll(ClsString const& where)
{
    return AddRows(where);
}

// Matches a payment code exactly across all users. found is cleared first, so it stays empty when
// nothing matches, and the visitor keeps the first row it is given. The result is false only when
// the load fails.
bool ClsSubscriptionSet::FindByCode(char const* column, ClsString const& code, ClsPointer<ClsSubscription>& found)
{
    ClsSubscriptionSet set;
    if (!set.LoadAll(ClsString(column) + " = " + SqlLiteral(code)))
        return false;
    found = ClsPointer<ClsSubscription>();
    set.ForEach([&found](long long, ClsPointer<ClsSubscription> const& row) {
        found = row;
        return false;
    });
    return true;
}
