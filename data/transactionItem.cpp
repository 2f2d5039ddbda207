/*
 * Describes TransactionItems rows for the generic record table and ties every read to the
 * signed-in user. JSON in and out carries the session's user id, and the filters, the set's Load
 * and the ordered list's Load all add that user's scope before the caller's conditions. Items are
 * written by their transaction's insert; nothing here stores them.
 */
#include "data/transactionItem.h"

#include "data/session.h"

namespace {

using TransactionItemField = ClsRecordField<ClsTransactionItem>;

// Only idTransaction, idUser and idCurrency are required; the other three references match columns
// that allow NULL in the table.
constexpr TransactionItemField s_transactionItemFields[] = {
    TransactionItemField::Id(),
    TransactionItemField::RequiredReference("idTransaction", &ClsTransactionItem::idTransaction),
    // Written and read by hand: the JSON always names the signed-in user.
    TransactionItemField::RequiredReference("idUser", &ClsTransactionItem::idUser).Key(nullptr),
    TransactionItemField::Reference("idProduct", &ClsTransactionItem::idProduct),
    TransactionItemField::Reference("idSubscribable", &ClsTransactionItem::idSubscribable),
    TransactionItemField::Reference("idPlan", &ClsTransactionItem::idPlan),
    TransactionItemField::Text("externalID", &ClsTransactionItem::externalID),
    TransactionItemField::RequiredReference("idCurrency", &ClsTransactionItem::idCurrency),
    TransactionItemField::Real("amount", &ClsTransactionItem::amount),
    TransactionItemField::Real("fxRate", &ClsTransactionItem::fxRate),
    TransactionItemField::DateTime("datetime", &ClsTransactionItem::datetime),
};

constexpr char const* s_transactionItemCreate[] = {
    "CREATE TABLE TransactionItems (id INTEGER PRIMARY KEY,idTransaction INTEGER NOT NULL,idUser INTEGER NOT "
    "NULL,idProduct INTEGER NULL,idSubscribable INTEGER NULL,idPlan INTEGER NULL,externalID TEXT NOT "
    "NULL,idCurrency INTEGER NOT NULL,amount REAL NOT NULL,fxRate REAL NOT NULL,datetime REAL NOT NULL,FOREIGN "
    "KEY(idTransaction) REFERENCES Transactions(id),FOREIGN KEY(idUser) REFERENCES Users(id),FOREIGN "
    "KEY(idProduct) REFERENCES Products(id),FOREIGN KEY(idSubscribable) REFERENCES Subscribables(id),FOREIGN "
    "KEY(idPlan) REFERENCES Plans(id),FOREIGN KEY(idCurrency) REFERENCES Currencies(id))",
};

constexpr ClsSchemaStep s_transactionItemSchema[] = {
    { 0, 1, s_transactionItemCreate },
};

// idTransaction lets a request list the items of one transaction.
constexpr ClsFilterRule s_transactionItemFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "idTransaction", "idTransaction = %s", ClsFilterValue::integer },
};

constexpr ClsRecordDescription<ClsTransactionItem> s_transactionItemDescription {
    .table = "TransactionItems",
    .fields = s_transactionItemFields,
    .schema = s_transactionItemSchema,
    .filters = s_transactionItemFilters,
};

} // namespace

ClsRecordDescription<ClsTransactionItem> const& ClsTransactionItem::Description()
{
    return s_transactionItemDescription;
}

bool ClsTransactionItem::FromJson(ClsJson const& json)
{
    // After the generic read, idUser is replaced by the session's, so a request cannot file an
    // item under another user.
    Table::FromJson(*this, json);
    idUser = ClsSession::GetCurrentSession()->idUser;
    return true;
}

bool ClsTransactionItem::ToJson(ClsJson& json)
{
    Table::ToJson(*this, json);
    // The session's id is written here, not the item's stored idUser.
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
    // The transaction description loads its items through this set, which keeps even LoadAll's
    // items to the signed-in user.
    return AddRows(SqlScoped(ClsSession::UserScope(), where));
}

bool ClsTransactionItemList::Load(ClsString const& where, ClsString const& order)
{
    // This applies the same scope to the ordered list a transaction holds; order passes through to
    // AddRows unchanged.
    return AddRows(SqlScoped(ClsSession::UserScope(), where), order);
}
