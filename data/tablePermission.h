// What the signed-in user may do with the rows of one table on the server: read, insert, update, delete.
// They exist only in server mode, where the server's handler answers a client's question about one table;
// the administrator (user 1) has every right on every table without needing rows.
#pragma once

#include "core/base/httpParameter.h"
#include "core/base/list.h"
#include "core/base/map.h"
#include "core/base/pointer.h"
#include "core/base/string2.h"
#include "core/formats/json.h"

// A plain value, not a stored record: it has no id of its own.
class ClsTablePermission {
public:
    // 0 -> 1 creates the table; every other step does nothing.
    [[nodiscard]] static bool Upgrade(long from, long to);

    // The current session's rights on the table. The administrator gets every right and a delete level of at
    // least 1 (a stored level of 2 or more is kept): true. Anyone else gets the stored row: true, or no right
    // at all without one: false.
    [[nodiscard]] bool Load(ClsString const& tableName);

    // A missing flag reads as false, a missing level as 0.
    [[nodiscard]] bool FromJson(ClsJson const& json);
    // "canRead", "canInsert", "canUpdate" and "canDelete"; no table name, no id.
    bool ToJson(ClsJson& json);

    bool canRead = false;
    bool canInsert = false;
    bool canUpdate = false;
    long canDelete = 0; // 0 = no deletion; what a level above 1 allows is decided by no one yet

private:
    void SetAll();
    void Clear() { *this = ClsTablePermission(); }

    friend class ClsTablePermissionSet;
};

// The current session's permissions by table name.
class ClsTablePermissionSet : public ClsMap<ClsString, ClsPointer<ClsTablePermission>> {
public:
    // Every stored permission of the current session's user; for the administrator nothing (Get answers).
    [[nodiscard]] bool Load();
    // The permission for the table the query parameter "table" names; false without one, or when the user
    // has no permission there (nothing stored then).
    [[nodiscard]] bool Load(ClsList<ClsHttpParameter> const& parameters);
    // The permission for the table: true with a copy in out; false, and out without any right, when the set
    // does not hold the table.
    bool Get(ClsString const& name, ClsTablePermission& out) const;
};
