#include "data/orderItem.h"

#include "data/session.h"

namespace {

using Field = ClsRecordField<ClsOrderItem>;

constexpr Field s_fields[] = {
    Field::Id(),
    Field::RequiredReference("idOrder", &ClsOrderItem::idOrder),
    // Written and read by hand: the JSON always names the signed-in user.
    Field::RequiredReference("idUser", &ClsOrderItem::idUser).Key(nullptr),
    Field::Reference("idProduct", &ClsOrderItem::idProduct),
    Field::Reference("idSubscribable", &ClsOrderItem::idSubscribable),
    Field::Reference("idPlan", &ClsOrderItem::idPlan),
    Field::Text("externalID", &ClsOrderItem::externalID),
    Field::RequiredReference("idCurrency", &ClsOrderItem::idCurrency),
    Field::Real("amount", &ClsOrderItem::amount),
    Field::Real("fxRate", &ClsOrderItem::fxRate),
    Field::DateTime("datetime", &ClsOrderItem::datetime),
};

constexpr char const* s_create[] = {
    "CREATE TABLE OrderItems (id INTEGER PRIMARY KEY,idOrder INTEGER NOT NULL,idUser INTEGER NOT NULL,idProduct "
    "INTEGER NULL,idSubscribable INTEGER NULL,idPlan INTEGER NULL,externalID TEXT NOT NULL,idCurrency INTEGER NOT "
    "NULL,amount REAL NOT NULL,fxRate REAL NOT NULL,datetime REAL NOT NULL,FOREIGN KEY(idOrder) REFERENCES "
    "Orders(id),FOREIGN KEY(idUser) REFERENCES Users(id),FOREIGN KEY(idProduct) REFERENCES Products(id),FOREIGN "
    "KEY(idSubscribable) REFERENCES Subscribables(id),FOREIGN KEY(idPlan) REFERENCES Plans(id),FOREIGN "
    "KEY(idCurrency) REFERENCES Currencies(id))",
};

constexpr ClsSchemaStep s_schema[] = {
    { 0, 1, s_create },
};

constexpr ClsFilterRule s_filters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "idOrder", "idOrder = %s", ClsFilterValue::integer },
};

constexpr ClsRecordDescription<ClsOrderItem> s_description {
    .table = "OrderItems",
    .fields = s_fields,
    .schema = s_schema,
    .filters = s_filters,
};

} // namespace

ClsRecordDescription<ClsOrderItem> const& ClsOrderItem::Description()
{
    return s_description;
}

bool ClsOrderItem::FromJson(ClsJson const& json)
{
    Table::FromJson(*this, json);
    idUser = ClsSession::GetCurrentSession()->idUser;
    return true;
}

bool ClsOrderItem::ToJson(ClsJson& json)
{
    Table::ToJson(*this, json);
    json.AddObject("idUser", CreateJsonId(ClsSession::GetCurrentSession()->idUser));
    return true;
}

bool ClsOrderItem::ProcessFilterParameters(ClsList<ClsHttpParameter> const& parameters, ClsString& where)
{
    SqlAppendCondition(where, ClsSession::UserScope());
    return Table::Filter(parameters, where);
}

bool ClsOrderItemSet::Load(ClsString const& where)
{
    return AddRows(SqlScoped(ClsSession::UserScope(), where));
}

bool ClsOrderItemSet::LoadAll(ClsString const& where)
{
    return AddRows(where);
}

bool ClsOrderItemList::Load(ClsString const& where, ClsString const& order)
{
    return AddRows(SqlScoped(ClsSession::UserScope(), where), order);
}
