/*
 * Stores payments as Transactions rows whose TransactionItems are hooked in as owned children of
 * the record description. Insert wraps InsertInternal, which stamps the time, in one database
 * transaction. JSON in both directions carries the signed-in user's id. Filters and Load narrow to
 * that user before any request condition, while LoadAll drops the narrowing for the transactions
 * alone.
 */
#include "data/transaction.h"

#include "core/storage/ownedItems.h"
#include "data/session.h"

namespace {

using TransactionField = ClsRecordField<ClsTransaction>;

constexpr TransactionField s_transactionFields[] = {
    TransactionField::Id(),
    // Written and read by hand: the JSON always names the signed-in user.
    TransactionField::RequiredReference("idUser", &ClsTransaction::idUser).Key(nullptr),
    TransactionField::Integer("externalSource", &ClsTransaction::externalSource),
    TransactionField::Text("externalID", &ClsTransaction::externalID),
    TransactionField::Reference("idOrder", &ClsTransaction::idOrder),
    TransactionField::RequiredReference("idGrossCurrency", &ClsTransaction::idGrossCurrency),
    TransactionField::Real("grossAmount", &ClsTransaction::grossAmount),
    TransactionField::RequiredReference("idNetCurrency", &ClsTransaction::idNetCurrency),
    TransactionField::Real("netAmount", &ClsTransaction::netAmount),
    TransactionField::DateTime("datetime", &ClsTransaction::datetime),
};

// This matches the server's text except for the foreign key to Orders, which a client table lacks.
constexpr char const* s_createClient[] = {
    "CREATE TABLE Transactions (id INTEGER PRIMARY KEY,idUser INTEGER NOT NULL,externalSource INTEGER NOT "
    "NULL,externalID STRING NOT NULL,idOrder INTEGER NULL,idGrossCurrency INTEGER NOT NULL,grossAmount REAL NOT "
    "NULL,idNetCurrency INTEGER NOT NULL,netAmount REAL NOT NULL,datetime REAL NOT NULL,FOREIGN KEY(idUser) "
    "REFERENCES Users(id),FOREIGN KEY(idGrossCurrency) REFERENCES Currencies(id),FOREIGN KEY(idNetCurrency) "
    "REFERENCES Currencies(id))",
};

// The server also keeps the orders that its transactions pay.
constexpr char const* s_createServer[] = {
    "CREATE TABLE Transactions (id INTEGER PRIMARY KEY,idUser INTEGER NOT NULL,externalSource INTEGER NOT "
    "NULL,externalID STRING NOT NULL,idOrder INTEGER NULL,idGrossCurrency INTEGER NOT NULL,grossAmount REAL NOT "
    "NULL,idNetCurrency INTEGER NOT NULL,netAmount REAL NOT NULL,datetime REAL NOT NULL,FOREIGN KEY(idUser) "
    "REFERENCES Users(id),FOREIGN KEY(idOrder) REFERENCES Orders(id),FOREIGN KEY(idGrossCurrency) REFERENCES "
    "Currencies(id),FOREIGN KEY(idNetCurrency) REFERENCES Currencies(id))",
};

constexpr ClsSchemaStep s_transactionClientSchema[] = {
    { 0, 1, s_createClient },
};

constexpr ClsSchemaStep s_transactionServerSchema[] = {
    { 0, 1, s_createServer },
};

constexpr ClsFilterRule s_transactionFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
};

// .schema names only the client's steps; Upgrade chooses the server's steps by itself.
constexpr ClsRecordDescription<ClsTransaction> s_transactionDescription {
    .table = "Transactions",
    .fields = s_transactionFields,
    .schema = s_transactionClientSchema,
    .filters = s_transactionFilters,
    // The item set's load is scoped to the signed-in user; its items join each list in the set's order.
    .items
    = OwnedItems<&ClsTransaction::items, &ClsTransactionItem::idTransaction, ClsTransactionItemSet>("idTransaction")
          .Written("transaction"),
};

} // namespace

ClsRecordDescription<ClsTransaction> const& ClsTransaction::Description()
{
    return s_transactionDescription;
}

bool ClsTransaction::Upgrade(long from, long to)
{
    return RunSchemaSteps(
        isServer() ? std::span<ClsSchemaStep const>(s_transactionServerSchema) : s_transactionClientSchema, from, to);
}

bool ClsTransaction::InsertInternal()
{
    // Each insert overwrites datetime with the current time, so a time the caller set is lost.
    // Items that already carry a time keep it, and the rest take the transaction's: an item
    // stamped yesterday stays yesterday, while one left null gets now.
    datetime = ClsDateTime::GetSystemDateTime();
    for (ClsPointer<ClsTransactionItem> const& item : items) {
        if (item->datetime.IsNull())
            item->datetime = datetime;
    }
    return InsertWithItems();
}

bool ClsTransaction::Insert()
{
    return InTransaction(
        [this] { return InsertInternal() && (!isServer() || externalSource == 1 || externalSource == 2); });
}

bool ClsTransaction::FromJson(ClsJson const& json)
{
    if (!ClsDataObject::FromJson(json))
        return false;
    // Whatever idUser the JSON named, the record is reassigned to the signed-in user after the
    // generic read. A failed read returns false before that happens.
    idUser = ClsSession::GetCurrentSession()->idUser;
    return true;
}

bool ClsTransaction::ToJson(ClsJson& json)
{
    // idUser is added from the session rather than from the record, and then the items follow as a
    // child list.
    Table::ToJson(*this, json);
    json.AddObject("idUser", CreateJsonId(ClsSession::GetCurrentSession()->idUser));
    json.AddObject("items", ChildrenToJson(items));
    return true;
}

bool ClsTransaction::ProcessFilterParameters(ClsList<ClsHttpParameter> const& parameters, ClsString& where)
{
    // The user's scope is appended before the request's conditions, so a filter can only narrow
    // within the signed-in user's rows.
    SqlAppendCondition(where, ClsSession::UserScope());
    return Table::Filter(parameters, where);
}

bool ClsTransactionSet::Load(ClsString const& where)
{
    // The caller's where is combined with the signed-in user's scope, so no caller can widen it.
    return ClsDataObjectSet::Load(SqlScoped(ClsSession::UserScope(), where));
}

bool ClsTransactionSet::LoadAll(ClsString const& where)
{
    // where is passed on unscoped. Each transaction's items still come through the item loads in
    // transactionItem.cpp, which add the signed-in user's scope.
    return ClsDataObjectSet::Load(where);
}
