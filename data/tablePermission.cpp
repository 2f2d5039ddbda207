/*
 * Answers, for the signed-in user, what each table allows, from TablePermissions rows keyed by
 * table name and user id. ClsTablePermission::Load reads one table's row, and
 * ClsTablePermissionSet::Load reads all of the user's rows into a map by name, from which Get
 * copies one. The administrator gets every right in Load and Get without consulting the map. Each
 * path reads the current session, so a session must be set before any call.
 */
#include "data/tablePermission.h"

#include "core/storage/dataObjectTable.h"
#include "core/storage/recordset.h"
#include "data/session.h"

namespace {

// Nothing makes tableName and idUser unique together; ClsTablePermission::Load reads only the
// first matching row it gets.
constexpr char const* s_tablePermissionCreate[] = {
    "CREATE TABLE TablePermissions (id INTEGER PRIMARY KEY,tableName TEXT NOT NULL,idUser INTEGER NOT NULL,canRead "
    "INTEGER NOT NULL,canInsert INTEGER NOT NULL,canUpdate INTEGER NOT NULL,canDelete INTEGER NOT NULL,FOREIGN "
    "KEY(idUser) REFERENCES Users(id))",
};

constexpr ClsSchemaStep s_tablePermissionSchema[] = {
    { 0, 1, s_tablePermissionCreate },
};

// Every caller relies on a current session being set, because the pointer is dereferenced as it
// is.
ClsSession const& CurrentSession()
{
    return *ClsSession::GetCurrentSession();
}

} // namespace

bool ClsTablePermission::Upgrade(long from, long to)
{
    return RunSchemaSteps(s_tablePermissionSchema, from, to);
}

void ClsTablePermission::SetAll()
{
    canRead = true;
    canInsert = true;
    canUpdate = true;
    canDelete = 1;
}

bool ClsTablePermission::Load(ClsString const& tableName)
{
    // The name comes from a request's query parameter, so it is bound rather than written into the text.
    ClsSession const& session = CurrentSession();
    ClsRecordset rows;
    // This query can only raise canDelete. A failed prepare, a missing row or a stored 0 or 1 all
    // leave SetAll's level of 1, and the method still returns true. A stored 3 gives canDelete 3.
    if (session.isAdmininstrator()) {
        SetAll();
        long stored = 0;
        if (rows.Prepare("SELECT canDelete FROM TablePermissions WHERE tableName = ? AND idUser = ?")
            && rows.Bind(0, tableName) && rows.Bind(1, session.idUser, false) && rows.GetNextRow(true)
            && rows.GetColumn(0, stored) && stored >= 2)
            canDelete = stored;
        return true;
    }
    if (!rows.Prepare("SELECT canRead, canInsert, canUpdate, canDelete FROM TablePermissions WHERE tableName = ? "
                      "AND idUser = ?")
        || !rows.Bind(0, tableName) || !rows.Bind(1, session.idUser, false) || !rows.GetNextRow(true)) {
        // Any failure, including no row for this table and user, leaves no right at all rather
        // than whatever the object held before.
        Clear();
        return false;
    }
    rows.GetColumn(0, canRead);
    rows.GetColumn(1, canInsert);
    rows.GetColumn(2, canUpdate);
    rows.GetColumn(3, canDelete);
    return true;
}

bool ClsTablePermission::FromJson(ClsJson const& json)
{
    RetrieveJsonBoolean(canRead, json.GetObject("canRead"));
    RetrieveJsonBoolean(canInsert, json.GetObject("canInsert"));
    RetrieveJsonBoolean(canUpdate, json.GetObject("canUpdate"));
    RetrieveJsonInteger(canDelete, json.GetObject("canDelete"));
    return true;
}

bool ClsTablePermission::ToJson(ClsJson& json)
{
    // Clearing first makes the result hold only these four keys, whatever json carried in.
    json.SetNull();
    json.AddObject("canRead", CreateJsonBoolean(canRead));
    json.AddObject("canInsert", CreateJsonBoolean(canInsert));
    json.AddObject("canUpdate", CreateJsonBoolean(canUpdate));
    json.AddObject("canDelete", CreateJsonInteger(canDelete));
    return true;
}

bool ClsTablePermissionSet::Load()
{
    ClsSession const& session = CurrentSession();
    if (session.isAdmininstrator())
        return true;
    ClsRecordset rows;
    if (!rows.Prepare("SELECT tableName, canRead, canInsert, canUpdate, canDelete FROM TablePermissions WHERE "
                      "idUser = ?")
        || !rows.Bind(0, session.idUser, false))
        return false;
    while (rows.GetNextRow(true)) {
        ClsString name;
        ClsPointer<ClsTablePermission> permission(new ClsTablePermission);
        rows.GetColumn(0, name);
        rows.GetColumn(1, permission->canRead);
        rows.GetColumn(2, permission->canInsert);
        rows.GetColumn(3, permission->canUpdate);
        rows.GetColumn(4, permission->canDelete);
        SetAt(name, permission);
    }
    // A statement still open after the walk means an error, not the last row, ended it.
    return !rows.IsOpen();
}

bool ClsTablePermissionSet::Load(ClsList<ClsHttpParameter> const& parameters)
{
    for (ClsHttpParameter const& parameter : parameters) {
        // Only the first "table" parameter counts, because the loop returns on it. With no such
        // parameter the result is false.
        if (!(parameter.name == "table"))
            continue;
        if (parameter.value.IsEmpty())
            return false;
        ClsPointer<ClsTablePermission> permission(new ClsTablePermission);
        // The map gets an entry only when the load succeeded, since && stops before SetAt
        // otherwise.
        return permission->Load(parameter.value) && SetAt(parameter.value, permission);
    }
    return false;
}

bool ClsTablePermissionSet::Get(ClsString const& name, ClsTablePermission& out) const
{
    // This is checked before the lookup, so a stored entry never narrows the administrator's
    // rights.
    if (CurrentSession().isAdmininstrator()) {
        out.SetAll();
        return true;
    }
    ClsPointer<ClsTablePermission> const* permission = Lookup(name);
    if (!permission) {
        out.Clear();
        return false;
    }
    out = **permission;
    return true;
}
