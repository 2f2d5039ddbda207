#include "data/service.h"

#include "core/storage/ownedItems.h"
#include "data/session.h"

namespace {

using Field = ClsRecordField<ClsService>;

constexpr Field s_fields[] = {
    Field::Id(),
    Field::Reference("idUser", &ClsService::idUser).Flags(fieldNotUpdated),
    Field::Text("name", &ClsService::name),
};

constexpr char const* s_create[] = {
    "CREATE TABLE Services (id INTEGER PRIMARY KEY,idUser INTEGER NULL,name TEXT NOT NULL,FOREIGN KEY(idUser) "
    "REFERENCES Users(id))",
};

constexpr ClsSchemaStep s_schema[] = {
    { 0, 1, s_create },
};

// A service holds songs, slides and folders through its items, so those filters select by item.
constexpr ClsFilterRule s_filters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "name", "name LIKE %s", ClsFilterValue::contains },
    { "idSong", "id IN (SELECT idService FROM ServiceItems WHERE idSong = %s)", ClsFilterValue::integer },
    { "idSlide", "id IN (SELECT idService FROM ServiceItems WHERE idSlide = %s)", ClsFilterValue::integer },
    { "idSlideFolder", "id IN (SELECT idService FROM ServiceItems WHERE idSlideFolder = %s)", ClsFilterValue::integer },
};

void ReportOrphan(long long itemId)
{
    Trace("Error: Orphaned serviceItem %lld\n", itemId);
}

constexpr ClsRecordDescription<ClsService> s_description {
    .table = "Services",
    .fields = s_fields,
    .schema = s_schema,
    .filters = s_filters,
    // By service and then in running order.
    .items = OwnedItems<&ClsService::items, &ClsServiceItem::idService>("idService")
                 .Order("idService, sequence")
                 .Orphans(ReportOrphan),
};

} // namespace

ClsRecordDescription<ClsService> const& ClsService::Description()
{
    return s_description;
}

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
        AdoptNewItems();
        ClsServiceItemList stored;
        ClsString where;
        where.Format("idService = %lld", id);
        if (!stored.Load(where, "sequence"))
            return false;
        return stored.Sync(items, syncAll);
    });
}

bool ClsService::Sync(ClsService const& other)
{
    if (!(*this != other))
        return true;
    other.AdoptNewItems();
    return InTransaction([this, &other] { return other.UpdateInternal() && items.Sync(other.items, syncAll); });
}

void ClsService::AdoptNewItems() const
{
    for (ClsPointer<ClsServiceItem> const& item : items) {
        if (item->idService == 0)
            item->idService = id;
    }
}

bool ClsServiceSet::Load(ClsString const& where)
{
    // Signed out, the user id 0 matches no service.
    return ClsDataObjectSet::Load(SqlScoped(ClsSession::UserScope(), where));
}

bool ClsServiceList::Load(ClsString const& where, ClsString const& order)
{
    ClsString const scope
        = ClsSession::GetCurrentSession()->idUser != 0 ? ClsSession::UserScope() : ClsString("idUser IS NULL");
    return ClsDataObjectList::Load(SqlScoped(scope, where), order);
}
