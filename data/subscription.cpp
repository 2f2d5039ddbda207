#include "data/subscription.h"

#include "data/session.h"
#include "data/user.h"

namespace {

using Field = ClsRecordField<ClsSubscription>;

constexpr Field s_fields[] = {
    Field::Id(),
    Field::RequiredReference("idUser", &ClsSubscription::idUser),
    Field::RequiredReference("idPlan", &ClsSubscription::idPlan),
    Field::Text("stripeCode", &ClsSubscription::stripeCode),
    Field::Text("paddleCode", &ClsSubscription::paddleCode),
    Field::Integer("status", &ClsSubscription::status),
    Field::Date("validUntil", &ClsSubscription::validUntil),
};

// status: 0 not live yet, 1 live, 2 live until the end of its period, 3 ended.
constexpr char const* s_create[] = {
    "CREATE TABLE Subscriptions (id INTEGER PRIMARY KEY,idUser INTEGER NOT NULL,idPlan INTEGER NOT NULL,stripeCode "
    "TEXT NOT NULL,paddleCode TEXT NOT NULL,status INTEGER NOT NULL,validUntil REAL NOT NULL,FOREIGN KEY(idUser) "
    "REFERENCES Users(id),FOREIGN KEY(idPlan) REFERENCES Plans(id))",
};

constexpr ClsSchemaStep s_schema[] = {
    { 0, 1, s_create },
};

constexpr ClsFilterRule s_filters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "idUser", "idUser = %s", ClsFilterValue::integer },
    { "idPlan", "idPlan = %s", ClsFilterValue::integer },
    { "stripeCode", "stripeCode LIKE %s", ClsFilterValue::contains },
    { "paddleCode", "paddleCode LIKE %s", ClsFilterValue::contains },
    { "status", "status = %s", ClsFilterValue::integer },
};

constexpr ClsRecordDescription<ClsSubscription> s_description {
    .table = "Subscriptions",
    .fields = s_fields,
    .schema = s_schema,
    .filters = s_filters,
};

constexpr long s_nClientsWithout = 3;
constexpr long s_nClientsWith = 5;

} // namespace

ClsRecordDescription<ClsSubscription> const& ClsSubscription::Description()
{
    return s_description;
}

bool ClsSubscription::IsOwnOnServer() const
{
    return !isServer() || (idUser != 0 && idUser == ClsSession::GetCurrentSession()->idUser);
}

bool ClsSubscription::Insert()
{
    return InTransaction([this] {
        if (!Table::InsertRow(*this)) {
            m_strError = "Failed to insert subscription";
            return false;
        }
        return UpdateUser(true);
    });
}

bool ClsSubscription::Update() const
{
    if (id == 0)
        return false;
    return InTransaction([this] {
        if (!Table::UpdateRow(*this)) {
            m_strError = "Failed to update subscription";
            return false;
        }
        return UpdateUser(validUntil >= ClsDate::GetSystemDate());
    });
}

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

bool ClsSubscriptionSet::Load(ClsString const& where)
{
    return AddRows(SqlScoped(ClsSession::UserScope(), where));
}
