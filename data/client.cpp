#include "data/client.h"

#include "core/storage/database.h"
#include "data/session.h"

namespace {

using ClientField = ClsRecordField<ClsClient>;

constexpr ClientField s_clientFields[] = {
    ClientField::Id(),
    ClientField::Text("name", &ClsClient::name).AtMost(ClsClient::kLongestName),
    ClientField::Integer("buildVersion", &ClsClient::buildVersion),
    ClientField::Integer("databaseVersion", &ClsClient::databaseVersion),
    ClientField::Text("identity", &ClsClient::identity).AtMost(ClsClient::kIdentityLength),
};

constexpr char const* s_clientCreate[] = {
    "CREATE TABLE Clients (id INTEGER PRIMARY KEY,name TEXT NOT NULL,buildVersion INTEGER NOT NULL,databaseVersion "
    "INTEGER NOT NULL)",
};

// The rows registered before keep an empty identity, which only a computer that has none names.
constexpr char const* s_addIdentity[] = {
    "ALTER TABLE Clients ADD COLUMN identity TEXT NOT NULL DEFAULT ''",
};

constexpr ClsSchemaStep s_clientSchema[] = {
    { 0, 1, s_clientCreate },
    { 7, 8, s_addIdentity },
};

constexpr ClsFilterRule s_clientFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "name", "name LIKE %s", ClsFilterValue::contains },
};

// Client ids come from the server, or for a new registration from SQLite: they number the id ranges of
// every other table, so they are never generated in one.
constexpr ClsRecordDescription<ClsClient> s_clientDescription {
    .table = "Clients",
    .fields = s_clientFields,
    .schema = s_clientSchema,
    .filters = s_clientFilters,
    // The set's own parameter "all" passes the record's filter.
    .unknownFilter = ClsFilterUnknown::skip,
    .insert = ClsWriteForm::ownTransaction,
    .remove = ClsWriteForm::ownTransaction,
    .generateIds = false,
};

// The number the server gives a new computer: one past the highest at most ClsDatabase::kHighestClientId, or, once
// that one is taken, the lowest free. SQLite's own choice would follow the highest row whatever its id, and a row
// past the bound would then move every later computer's number past it. 0 when every number is taken or the table
// cannot be read.
long long FreeNumber()
{
    ClsString sql;
    sql.Format("SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM Clients WHERE id = %ld) "
               "THEN COALESCE((SELECT MAX(id) FROM Clients WHERE id BETWEEN 1 AND %ld), 0) + 1 "
               "WHEN NOT EXISTS (SELECT 1 FROM Clients WHERE id = 1) THEN 1 "
               "ELSE (SELECT MIN(id) + 1 FROM Clients AS c WHERE id BETWEEN 1 AND %ld "
               "AND NOT EXISTS (SELECT 1 FROM Clients WHERE id = c.id + 1)) END",
        ClsDatabase::kHighestClientId, ClsDatabase::kHighestClientId, ClsDatabase::kHighestClientId - 1);
    ClsRecordset rows;
    long long number = 0;
    if (!rows.Prepare(sql) || !rows.GetNextRow(true) || !rows.GetColumn(0, number, true))
        return 0;
    return number;
}

} // namespace

ClsRecordDescription<ClsClient> const& ClsClient::Description()
{
    return s_clientDescription;
}

bool ClsClient::Load()
{
    return Table::LoadRow(SqlScoped(SqlIdEquals(ClsSession::GetCurrentSession()->idClient), SqlIdEquals(id)), *this);
}

bool ClsClient::Insert()
{
    return InTransaction([this] {
        // A computer's number numbers the ranges of its ids: on the server it is the server's alone, whatever id
        // the write carried.
        if (isServer()) {
            id = FreeNumber();
            if (id == 0) {
                m_strError = "Failed to insert client";
                return false;
            }
        }
        ClsRowStep failed = ClsRowStep::none;
        if (Table::InsertRow(*this, &failed))
            return true;
        if (failed == ClsRowStep::execute)
            m_strError = "Failed to insert client";
        return false;
    });
}

bool ClsClient::Update() const
{
    ClsRowStep failed = ClsRowStep::none;
    if (Table::UpdateRow(*this, &failed))
        return true;
    if (failed == ClsRowStep::execute)
        m_strError = "Failed to update client";
    return false;
}

bool ClsClient::Delete()
{
    if (ClsDataObject::Delete())
        return true;
    m_strError = "Failed to delete client";
    return false;
}

bool ClsClient::FromJson(ClsJson const& json)
{
    ClsString const held = name;
    ClsString const heldIdentity = identity;
    long long const heldId = id;
    Table::FromJson(*this, json);
    // The registration request of a computer carries no session, so anyone could rename any computer.
    if (isServer() && heldId != 0 && heldId != ClsSession::GetCurrentSession()->idClient)
        name = held;
    // A computer is told from another by the identity it registered with, so a stored row keeps it.
    if (isServer() && heldId != 0)
        identity = heldIdentity;
    return true;
}

bool ClsClient::ToJson(ClsJson& json)
{
    Table::ToJson(*this, json);
    if (isServer())
        json.GetMap().RemoveKey("identity");
    return true;
}

bool ClsClient::IsStored(long long clientId, bool& stored)
{
    ClsRecordset rows;
    if (!rows.Prepare("SELECT id FROM Clients WHERE id = ?") || !rows.Bind(0, clientId, false))
        return false;
    stored = rows.GetNextRow(true);
    // A walk that ended on an error leaves the statement open.
    return stored || !rows.IsOpen();
}

bool ClsClient::IsProvedBy(long long clientId, ClsString const& claimed, bool& proved)
{
    proved = false;
    if (claimed.IsEmpty())
        return true;
    ClsRecordset rows;
    if (!rows.Prepare("SELECT 1 FROM Clients WHERE id = ? AND identity = ?") || !rows.Bind(0, clientId, false)
        || !rows.Bind(1, claimed))
        return false;
    proved = rows.GetNextRow(true);
    return proved || !rows.IsOpen();
}

bool ClsClient::AdoptIdentity(long long clientId, ClsString const& adopted)
{
    ClsRecordset rows;
    return rows.Prepare("UPDATE Clients SET identity = ? WHERE id = ? AND identity = ''") && rows.Bind(0, adopted)
        && rows.Bind(1, clientId, false) && rows.Execute(true);
}

bool ClsClient::ForgetRegistration()
{
    ClsDatabase* database = ClsDatabase::GetSingleton();
    return database->InTransaction([database] {
        return database->ExecuteSQL("DELETE FROM Sessions") && database->ExecuteSQL("DELETE FROM Clients");
    });
}

ClsString ClsClient::OwnIdentity()
{
    ClsClient own;
    if (!Table::LoadRow(ClsDatabase::GetSingleton()->GetClientId(), own))
        return ClsString();
    return own.identity;
}

ClsClient* ClsClient::GetCurrentClient()
{
    static ClsClient s_current;
    return &s_current;
}

bool ClsClient::SetCurrentClient(long long id)
{
    ClsClient* current = GetCurrentClient();
    if (id != 0) {
        current->id = id;
        if (current->Load())
            return true;
    }
    *current = ClsClient();
    return id == 0;
}

bool ClsClientSet::ProcessFilterParameters(ClsList<ClsHttpParameter> const& parameters, ClsString&)
{
    all = false;
    for (ClsHttpParameter const& parameter : parameters) {
        if (parameter.name == "all" && parameter.value == "true")
            all = true;
    }
    return true;
}

bool ClsClientSet::Load(ClsString const& where)
{
    bool loaded = true;
    if (!ClsDataObjectBase::isServer()) {
        loaded = AddRows(where);
    } else {
        ClsSession const* current = ClsSession::GetCurrentSession();
        ClsString scope;
        if (all)
            scope.Format("id IN (SELECT idClient FROM Sessions WHERE idUser = %lld)", current->idUser);
        else
            scope = SqlIdEquals(current->idClient);
        loaded = AddRows(SqlScoped(scope, where));
    }
    if (!loaded)
        m_strError = "Failed to load clients";
    return loaded;
}
