#include "data/service.h"

#include "data/ownedItems.h"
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

constexpr ClsRecordDescription<ClsService> s_description {
    .table = "Services",
    .fields = s_fields,
    .schema = s_schema,
    .filters = s_filters,
};

// The items of the services the condition selects, by service and then in running order.
bool LoadItems(ClsString const& condition, ClsServiceItemList& items)
{
    ClsString where;
    where.Format("idService IN (SELECT id FROM Services WHERE %s)", static_cast<char const*>(condition));
    return items.Load(where, "idService, sequence");
}

void ReportOrphan(ClsPointer<ClsServiceItem> const& item)
{
    Trace("Error: Orphaned serviceItem %lld\n", item->id);
}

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
    return InTransaction([this] {
        if (!Table::InsertRow(*this))
            return false;
        long sequence = 0;
        for (ClsPointer<ClsServiceItem> const& item : items) {
            item->idService = id;
            item->sequence = sequence++;
            if (!item->Insert())
                return false;
        }
        return true;
    });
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

bool ClsService::Delete()
{
    return InTransaction([this] { return DeleteWithItems(*this, "ServiceItems", "idService"); });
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

bool ClsService::FromJson(ClsJson const& json)
{
    Table::FromJson(*this, json);
    ChildrenFromJson(items, json["items"]);
    return true;
}

bool ClsService::ToJson(ClsJson& json)
{
    Table::ToJson(*this, json);
    json.AddObject("items", ChildrenToJson(items));
    return true;
}

bool ClsService::operator!=(ClsService const& other) const
{
    return Table::Differ(*this, other) || ChildrenDiffer(items, other.items);
}

bool ClsServiceSet::Load(ClsString const& where)
{
    // Signed out, the user id 0 matches no service.
    ClsString const condition = SqlScoped(ClsSession::UserScope(), where);
    if (!AddRows(condition))
        return false;
    ClsServiceItemList items;
    if (!LoadItems(condition, items)) {
        m_strError = items.GetError();
        return false;
    }
    AttachChildren(items, &ClsServiceItem::idService, *this, &ClsService::items, ReportOrphan);
    return true;
}

bool ClsServiceList::Load(ClsString const& where, ClsString const& order)
{
    ClsString const scope
        = ClsSession::GetCurrentSession()->idUser != 0 ? ClsSession::UserScope() : ClsString("idUser IS NULL");
    ClsString const condition = SqlScoped(scope, where);
    ClsMap<long long, ClsPointer<ClsService>> loaded; // to find each item's service
    bool const listed = ClsRecordTable<ClsService>::Load(
        condition, order,
        [this, &loaded](ClsPointer<ClsService> const& service) {
            AddTail(service);
            loaded.SetAt(service->id, service);
        },
        m_strError);
    if (!listed)
        return false;
    ClsServiceItemList items;
    if (!LoadItems(condition, items)) {
        m_strError = items.GetError();
        return false;
    }
    AttachChildren(items, &ClsServiceItem::idService, loaded, &ClsService::items, ReportOrphan);
    return true;
}
