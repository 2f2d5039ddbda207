/*
 * Stores order lines in OrderItems and ties each one to the signed-in user. Reading JSON
 * overwrites idUser with the session's user, and writing JSON names that user. Filters and loads
 * put the session's user scope in front of the caller's condition. LoadAll alone skips the scope,
 * for the payment handlers in data/order.cpp that run without a user.
 */
#include "data/orderItem.h"

#include "data/session.h"

namespace {

using OrderItemField = ClsRecordField<ClsOrderItem>;

constexpr OrderItemField s_orderItemFields[] = {
    OrderItemField::Id(),
    OrderItemField::RequiredReference("idOrder", &ClsOrderItem::idOrder),
    // Written and read by hand: the JSON always names the signed-in user.
    OrderItemField::RequiredReference("idUser", &ClsOrderItem::idUser).Key(nullptr),
    OrderItemField::Reference("idProduct", &ClsOrderItem::idProduct),
    OrderItemField::Reference("idSubscribable", &ClsOrderItem::idSubscribable),
    OrderItemField::Reference("idPlan", &ClsOrderItem::idPlan),
    OrderItemField::Text("externalID", &ClsOrderItem::externalID),
    OrderItemField::RequiredReference("idCurrency", &ClsOrderItem::idCurrency),
    OrderItemField::Real("amount", &ClsOrderItem::amount),
    OrderItemField::Real("fxRate", &ClsOrderItem::fxRate),
    OrderItemField::DateTime("datetime", &ClsOrderItem::datetime),
};

constexpr char const* s_orderItemCreate[] = {
    "CREATE TABLE OrderItems (id INTEGER PRIMARY KEY,idOrder INTEGER NOT NULL,idUser INTEGER NOT NULL,idProduct "
    "INTEGER NULL,idSubscribable INTEGER NULL,idPlan INTEGER NULL,externalID TEXT NOT NULL,idCurrency INTEGER NOT "
    "NULL,amount REAL NOT NULL,fxRate REAL NOT NULL,datetime REAL NOT NULL,FOREIGN KEY(idOrder) REFERENCES "
    "Orders(id),FOREIGN KEY(idUser) REFERENCES Users(id),FOREIGN KEY(idProduct) REFERENCES Products(id),FOREIGN "
    "KEY(idSubscribable) REFERENCES Subscribables(id),FOREIGN KEY(idPlan) REFERENCES Plans(id),FOREIGN "
    "KEY(idCurrency) REFERENCES Currencies(id))",
};

constexpr ClsSchemaStep s_orderItemSchema[] = {
    { 0, 1, s_orderItemCreate },
};

constexpr ClsFilterRule s_orderItemFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "idOrder", "idOrder = %s", ClsFilterValue::integer },
};

constexpr ClsRecordDescription<ClsOrderItem> s_orderItemDescription {
    .table = "OrderItems",
    .fields = s_orderItemFields,
    .schema = s_orderItemSchema,
    .filters = s_orderItemFilters,
};

} // namespace

ClsRecordDescription<ClsOrderItem> const& ClsOrderItem::Description()
{
    return s_orderItemDescription;
}

bool ClsOrderItem::FromJson(ClsJson const& json)
{
    Table::FromJson(*this, json);
    // Whatever idUser the JSON held is replaced here, so the line is recorded under the signed-in
    // user and not under any id the JSON names.
    idUser = ClsSession::GetCurrentSession()->idUser;
    return true;
}

bool ClsOrderItem::ToJson(ClsJson& json)
{
    Table::ToJson(*this, json);
    // Key(nullptr) keeps idUser out of the table's JSON, so it is added here from the session
    // instead of from the record.
    json.AddObject("idUser", CreateJsonId(ClsSession::GetCurrentSession()->idUser));
    return true;
}

bool ClsOrderItem::ProcessFilterParameters(ClsList<ClsHttpParameter> const& parameters, ClsString& where)
{
    // The user scope goes in first, so the parameters' conditions ("id", "idOrder") only narrow
    // the signed-in user's rows.
    SqlAppendCondition(where, ClsSession::UserScope());
    return Table::Filter(parameters, where);
}

bool ClsOrderItemSet::Load(ClsString const& where)
{
    // Only the signed-in user's rows are loaded; where narrows them further.
    return AddRows(SqlScoped(ClsSession::UserScope(), where));
}

bool ClsOrderItemSet::LoadAll(ClsString const& where)
{
    // The where condition applies without any user scope.
    return AddRows(where);
}

// The rows are loaded under the same user scope, and order is passed to AddRows as the order of
// the rows.
bool ClsOrderItemList::Load(ClsString const& where, ClsString const& order)
{
    return AddRows(SqlScoped(ClsSession::UserScope(), where), order);
}
