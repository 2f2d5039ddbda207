#include "data/transactionItem.h"

#include "data/session.h"

namespace {

using Field = ClsRecordField<ClsTransactionItem>;

constexpr Field s_fields[] = {
    Field::Id(),
    Field::RequiredReference("idTransaction", &ClsTransactionItem::idTransaction),
    // Written and read by hand: the JSON always names the signed-in user.
    Field::RequiredReference("idUser", &ClsTransactionItem::idUser).Key(nullptr),
    Field::Reference("idProduct", &ClsTransactionItem::idProduct),
    Field::Reference("idSubscribable", &ClsTransactionItem::idSubscribable),
    Field::Reference("idPlan", &ClsTransactionItem::idPlan),
    Field::Text("externalID", &ClsTransactionItem::externalID),
    Field::RequiredReference("idCurrency", &ClsTransactionItem::idCurrency),
    Field::Real("amount", &ClsTransactionItem::amount),
    Field::Real("fxRate", &ClsTransactionItem::fxRate),
    Field::DateTime("datetime", &ClsTransactionItem::datetime),
};

constexpr char const* s_create[] = {
    "CREATE TABLE TransactionItems (id INTEGER PRIMARY KEY,idTransaction INTEGER NOT NULL,idUser INTEGER NOT "
    "NULL,idProduct INTEGER NULL,idSubscribable INTEGER NULL,idPlan INTEGER NULL,externalID TEXT NOT "
    "NULL,idCurrency INTEGER NOT NULL,amount REAL NOT NULL,fxRate REAL NOT NULL,datetime REAL NOT NULL,FOREIGN "
    "KEY(idTransaction) REFERENCES Transactions(id),FOREIGN KEY(idUser) REFERENCES Users(id),FOREIGN "
    "KEY(idProduct) REFERENCES Products(id),FOREIGN KEY(idSubscribable) REFERENCES Subscribables(id),FOREIGN "
    "KEY(idPlan) REFERENCES Plans(id),FOREIGN KEY(idCurrency) REFERENCES Currencies(id))",
};

constexpr ClsSchemaStep s_schema[] = {
    { 0, 1, s_create },
};

constexpr ClsFilterRule s_filters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "idTransaction", "idTransaction = %s", ClsFilterValue::integer },
};

constexpr ClsRecordDescription<ClsTransactionItem> s_description {
    .table = "TransactionItems",
    .fields = s_fields,
    .schema = s_schema,
    .filters = s_filters,
};

} // namespace

ClsRecordDescription<ClsTransactionItem> const& ClsTransactionItem::Description()
{
    return s_description;
}

bool ClsTransactionItem::FromJson(ClsJson const& json)
{
    Table::FromJson(*this, json);
    idUser = ClsSession::GetCurrentSession()->idUser;
    return true;
}

bool ClsTransactionItem::ToJson(ClsJson& json)
{
    Table::ToJson(*this, json);
    json.AddObject("idUser", CreateJsonId(ClsSession::GetCurrentSession()->idUser));
    return true;
}

bool ClsTransactionItem::ProcessFilterParameters(ClsList<ClsHttpParameter> const& parameters, ClsString& where)
{
    SqlAppendCondition(where, ClsSession::UserScope());
    return Table::Filter(parameters, where);
}

bool ClsTransactionItemSet::Load(ClsString const& where)
{
    return AddRows(SqlScoped(ClsSession::UserScope(), where));
}

bool ClsTransactionItemList::Load(ClsString const& where, ClsString const& order)
{
    return AddRows(SqlScoped(ClsSession::UserScope(), where), order);
}
