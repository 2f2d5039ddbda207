/*
 * Stores services with their items, which the description's items entry loads by service and then
 * sequence. Update and Sync rewrite the service row and reconcile the stored items in one
 * transaction, so both change or neither does. Lists and sets are scoped to the signed-in account.
 * The static helpers check an account's bounds, name the services that hold a record, and renumber
 * rows lying in another client's id range into this computer's range, with the items following
 * their service.
 */
#include "data/service.h"

#include "core/storage/database.h"
#include "core/storage/ownedItems.h"
#include "core/storage/recordset.h"
#include "data/session.h"

namespace {

using ServiceField = ClsRecordField<ClsService>;

// idUser is excluded from updates, so an update cannot hand a service to another owner, and the
// name is bounded by s_nLongestName.
constexpr ServiceField s_serviceFields[] = {
    ServiceField::Id(),
    ServiceField::Reference("idUser", &ClsService::idUser).Flags(fieldNotUpdated),
    ServiceField::Text("name", &ClsService::name).AtMost(ClsService::s_nLongestName),
};

constexpr char const* s_serviceCreate[] = {
    "CREATE TABLE Services (id INTEGER PRIMARY KEY,idUser INTEGER NULL,name TEXT NOT NULL,FOREIGN KEY(idUser) "
    "REFERENCES Users(id))",
};

constexpr ClsSchemaStep s_serviceSchema[] = {
    { 0, 1, s_serviceCreate },
};

// A service holds songs, slides and folders through its items, so those filters select by item.
constexpr ClsFilterRule s_serviceFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "name", "name LIKE %s", ClsFilterValue::contains },
    { "idSong", "id IN (SELECT idService FROM ServiceItems WHERE idSong = %s)", ClsFilterValue::integer },
    { "idSlide", "id IN (SELECT idService FROM ServiceItems WHERE idSlide = %s)", ClsFilterValue::integer },
    { "idSlideFolder", "id IN (SELECT idService FROM ServiceItems WHERE idSlideFolder = %s)", ClsFilterValue::integer },
};

// The ids of client 0 (1 to 2^32 - 1): the server's, and this computer's from before it was registered.
constexpr char const* s_serverRange = "id > 0 AND id < 4294967296";

// The services the lists show: the signed-in account's, or signed out those that have no owner.
ClsString ListScope()
{
    // Signed out, the list shows services without an owner, where the user scope with id 0 would
    // match nothing.
    return ClsSession::GetCurrentSession()->idUser != 0 ? ClsSession::UserScope() : ClsString("idUser IS NULL");
}

// Reads the first column of each row as an id. A statement that fails to prepare yields an empty
// list, which the movers take as nothing to move, and a row whose column cannot be read is
// skipped.
ClsList<long long> Ids(ClsString const& sql)
{
    ClsList<long long> ids;
    ClsRecordset rows;
    if (!rows.Prepare(sql))
        return ids;
    while (rows.GetNextRow(false)) {
        long long id = 0;
        if (rows.GetColumn(0, id, false))
            ids.AddTail(id);
    }
    return ids;
}

// Each row of the list gets the next id of the table in this computer's range; the rows that refer to it follow
// (the caller defers the foreign keys until its commit).
struct Referrer {
    char const* table;
    char const* column;
};

// Renumbers the listed rows one at a time. GenerateId gives the table's next id in this computer's
// range, the row takes that id, and the referrer's rows that named the old id are rewritten to
// match. For example, if service 5 gets 30064771073, its items' idService changes from 5 to
// 30064771073. The first failure returns false, and the surrounding transaction undoes the earlier
// steps.
bool Renumber(char const* table, ClsList<long long> const& ids, Referrer const* referrer)
{
    ClsDatabase* database = ClsDatabase::GetSingleton();
    ClsPointer<long long> cache;
    for (long long const old : ids) {
        long long moved = 0;
        if (!database->GenerateId(table, moved, cache))
            return false;
        ClsString sql;
        sql.Format("UPDATE %s SET id = %lld WHERE id = %lld", table, moved, old);
        if (!database->ExecuteSQL(sql))
            return false;
        if (referrer) {
            sql.Format("UPDATE %s SET %s = %lld WHERE %s = %lld", referrer->table, referrer->column, moved,
                referrer->column, old);
            if (!database->ExecuteSQL(sql))
                return false;
        }
    }
    return true;
}

// The services and items listed, with the items that refer to each service, take ids of this computer's range, or
// every row stays as it was.
bool MoveIntoOwnRange(ClsList<long long> const& services, ClsList<long long> const& items, char const* which)
{
    if (services.IsEmpty() && items.IsEmpty())
        return true;
    Trace("Moving %ld services and %ld service items %s\n", long(services.GetCount()), long(items.GetCount()), which);
    ClsDatabase* database = ClsDatabase::GetSingleton();
    Referrer const itemsOfService { "ServiceItems", "idService" };
    // The deferral is set inside the transaction because SQLite clears it at each commit or
    // rollback. With it, items may name a moved service's old id until their rewrite runs, and the
    // check waits until commit.
    return database->InTransaction([&] {
        return database->ExecuteSQL("PRAGMA defer_foreign_keys = ON") && Renumber("Services", services, &itemsOfService)
            && Renumber("ServiceItems", items, nullptr);
    });
}

// Used as the items entry's orphan handler. It only traces the item's id.
void ReportOrphan(long long itemId)
{
    Trace("Error: Orphaned serviceItem %lld\n", itemId);
}

constexpr ClsRecordDescription<ClsService> s_serviceDescription {
    .table = "Services",
    .fields = s_serviceFields,
    .schema = s_serviceSchema,
    .filters = s_serviceFilters,
    // By service and then in running order.
    .items = OwnedItems<&ClsService::items, &ClsServiceItem::idService>("idService")
                 .Order("idService, sequence")
                 .Orphans(ReportOrphan),
};

} // namespace

ClsRecordDescription<ClsService> const& ClsService::Description()
{
    return s_serviceDescription;
}

// The owner may change its own service. A service with no owner (idUser 0), or someone else's, is
// left to the base rule.
bool ClsService::canChange()
{
    if (idUser != 0 && idUser == ClsSession::GetCurrentSession()->idUser)
        return true;
    return ClsDataObject::canChange();
}

bool ClsService::Insert()
{
    long sequence = 0;
    for (ClsPointer<ClsServiceItem> const& item : items)
        item->sequence = sequence++;
    return ClsDataObject::Insert();
}

bool ClsService::UpdateInternal() const
{
    return Table::UpdateRow(*this);
}

bool ClsService::Update() const
{
    if (id == 0)
        return false;
    return InTransaction([this] {
        if (!UpdateInternal())
            return false;
        // adopt runs on the items in memory before the stored ones are compared, so every item
        // counts as this service's, whatever service it named.
        s_serviceDescription.items.adopt(*this);
        ClsServiceItemList stored;
        ClsString where;
        where.Format("idService = %lld", id);
        // A failed read ends the transaction, so the name rewritten above is rolled back too.
        if (!stored.Load(where, "sequence"))
            return false;
        return stored.Sync(items, syncAll);
    });
}

bool ClsService::WithinBounds(ClsString& refusal)
{
    ClsRecordset rows;
    long long const user = ClsSession::GetCurrentSession()->idUser;
    long services = 0;
    long items = 0;
    // One cached statement gives both counts, and each subquery binds the user id. Signed out, the
    // id is 0, which no owned service has, so both counts come out as 0.
    if (!rows.PrepareCached("SELECT (SELECT count(*) FROM Services WHERE idUser = ?), (SELECT count(*) FROM "
                            "ServiceItems WHERE idService IN (SELECT id FROM Services WHERE idUser = ?))")
        || !rows.Bind(0, user, false) || !rows.Bind(1, user, false) || !rows.GetNextRow(true)
        || !rows.GetColumn(0, services) || !rows.GetColumn(1, items))
        return false;
    // The counts are taken after the write, so reaching a bound still passes: 10000 services pass
    // and 10001 are refused. Services are checked first, so only one reason is given.
    if (services > s_nMostServices)
        refusal.Format("An account holds at most %ld services", s_nMostServices);
    else if (items > s_nMostItems)
        refusal.Format("An account holds at most %ld songs, slides and folders in its services", s_nMostItems);
    else
        return true;
    return false;
}

bool ClsService::MoveOutOfServerRange()
{
    // Without a client number, this computer still numbers in client 0's range, so there is
    // nothing to move yet.
    if (ClsDatabase::GetSingleton()->GetClientId() == 0)
        return true;
    // Only ownerless services are picked, since the server's rows in that range always have an
    // owner. An item in the range moves when its service is ownerless.
    ClsString const ownerless = ClsString("SELECT id FROM Services WHERE idUser IS NULL AND ") + s_serverRange;
    return MoveIntoOwnRange(Ids(ownerless),
        Ids(ClsString("SELECT id FROM ServiceItems WHERE ") + s_serverRange
            + " AND idService IN (SELECT id FROM Services WHERE idUser IS NULL)"),
        "made before this computer was registered");
}

bool ClsService::MoveOutOfRangeOf(long long number)
{
    long const client = ClsDatabase::GetSingleton()->GetClientId();
    // Unsigned, as the ids were made: a number past the bound wraps.
    unsigned long long const low = static_cast<unsigned long long>(number) << 32;
    // low is the start of that number's range. Number 5 gives 21474836480, and so does 4294967301,
    // whose shift past 64 bits wraps onto the same value.
    long const wrapped = ClsDatabase::GetClientIdFromId(static_cast<long long>(low));
    // Nothing moves while this computer has no usable number, when the range is client 0's
    // (handled by MoveOutOfServerRange), or when the range is this computer's own.
    if (!ClsDatabase::IsClientNumber(client) || wrapped == 0 || wrapped == client)
        return true;
    ClsString range;
    // Covers the whole block of 2^32 ids from low: for low 21474836480 it ends at 25769803775.
    range.Format("id BETWEEN %lld AND %lld", static_cast<long long>(low), static_cast<long long>(low + 0xFFFFFFFFULL));
    return MoveIntoOwnRange(Ids(ClsString("SELECT id FROM Services WHERE ") + range),
        Ids(ClsString("SELECT id FROM ServiceItems WHERE ") + range),
        "numbered under a number this computer could not use");
}

bool ClsService::Sync(ClsService const& other)
{
    if (!(*this != other))
        return true;
    // other's row is written first, and then the stored items are brought in line with other's. A
    // failure in either step rolls both back.
    return InTransaction(
        [this, &other] { return other.UpdateInternal() && s_serviceDescription.items.sync(*this, other); });
}

bool ClsService::Holding(char const* itemColumn, long long id, ClsServiceUse& use)
{
    // use is cleared first, so a failed prepare leaves it empty rather than holding an earlier
    // answer.
    use = ClsServiceUse();
    // Another account's services on this computer are counted but not named.
    ClsString sql;
    // The second column evaluates the list scope on each row, and IS 1 treats a NULL result as not
    // listed. Because rows are ordered by name and then id, the kept names arrive sorted.
    sql.Format("SELECT name, (%s) IS 1 FROM Services WHERE id IN (SELECT idService FROM ServiceItems WHERE %s = "
               "%lld) ORDER BY name, id",
        static_cast<char const*>(ListScope()), itemColumn, id);
    ClsRecordset rows;
    if (!rows.Prepare(sql))
        return false;
    while (rows.GetNextRow(true)) {
        use.count++;
        ClsString name;
        bool listed = false;
        if (rows.GetColumn(0, name) && rows.GetColumn(1, listed) && listed)
            use.names.AddTail(name);
    }
    return true;
}

bool ClsServiceSet::Load(ClsString const& where)
{
    // Signed out, the user id 0 matches no service.
    return ClsDataObjectSet::Load(SqlScoped(ClsSession::UserScope(), where));
}

bool ClsServiceList::Load(ClsString const& where, ClsString const& order)
{
    return ClsDataObjectList::Load(SqlScoped(ListScope(), where), order);
}
