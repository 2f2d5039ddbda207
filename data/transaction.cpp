#include "data/transaction.h"

#include "core/storage/ownedItems.h"
#include "data/session.h"

namespace {

using Field = ClsRecordField<ClsTransaction>;

constexpr Field s_fields[] = {
    Field::Id(),
    // Written and read by hand: the JSON always names the signed-in user.
    Field::RequiredReference("idUser", &ClsTransaction::idUser).Key(nullptr),
    Field::Integer("externalSource", &ClsTransaction::externalSource),
    Field::Text("externalID", &ClsTransaction::externalID),
    Field::Reference("idOrder", &ClsTransaction::idOrder),
    Field::RequiredReference("idGrossCurrency", &ClsTransaction::idGrossCurrency),
    Field::Real("grossAmount", &ClsTransaction::grossAmount),
    Field::RequiredReference("idNetCurrency", &ClsTransaction::idNetCurrency),
    Field::Real("netAmount", &ClsTransaction::netAmount),
    Field::DateTime("datetime", &ClsTransaction::datetime),
};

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

constexpr ClsSchemaStep s_clientSchema[] = {
    { 0, 1, s_createClient },
};

constexpr ClsSchemaStep s_serverSchema[] = {
    { 0, 1, s_createServer },
};

constexpr ClsFilterRule s_filters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
};

constexpr ClsRecordDescription<ClsTransaction> s_description {
    .table = "Transactions",
    .fields = s_fields,
    .schema = s_clientSchema,
    .filters = s_filters,
    // The item set's load is scoped to the signed-in user; its items join each list in the set's order.
    .items
    = OwnedItems<&ClsTransaction::items, &ClsTransactionItem::idTransaction, ClsTransactionItemSet>("idTransaction")
          .Written("transaction"),
};

} // namespace

ClsRecordDescription<ClsTransaction> const& ClsTransaction::Description()
{
    return s_description;
}

bool ClsTransaction::Upgrade(long from, long to)
{
    return RunSchemaSteps(isServer() ? std::span<ClsSchemaStep const>(s_serverSchema) : s_clientSchema, from, to);
}

bool ClsTransaction::InsertInternal()
{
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
    idUser = ClsSession::GetCurrentSession()->idUser;
    return true;
}

bool ClsTransaction::ToJson(ClsJson& json)
{
    Table::ToJson(*this, json);
    json.AddObject("idUser", CreateJsonId(ClsSession::GetCurrentSession()->idUser));
    json.AddObject("items", ChildrenToJson(items));
    return true;
}

bool ClsTransaction::ProcessFilterParameters(ClsList<ClsHttpParameter> const& parameters, ClsString& where)
{
    SqlAppendCondition(where, ClsSession::UserScope());
    return Table::Filter(parameters, where);
}

bool ClsTransactionSet::Load(ClsString const& where)
{
    return ClsDataObjectSet::Load(SqlScoped(ClsSession::UserScope(), where));
}

bool ClsTransactionSet::LoadAll(ClsString const& where)
{
    return ClsDataObjectSet::Load(where);
}
