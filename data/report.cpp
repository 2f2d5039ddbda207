#include "data/report.h"

#include "data/ownedItems.h"
#include "data/session.h"

namespace {

using Field = ClsRecordField<ClsReport>;

constexpr Field s_fields[] = {
    Field::Id(),
    Field::Text("name", &ClsReport::name),
    Field::Text("sql", &ClsReport::sql).Key(nullptr),
};

constexpr char const* s_create[] = {
    "CREATE TABLE Reports (id INTEGER PRIMARY KEY,name TEXT NOT NULL,sql TEXT NOT NULL)",
};

constexpr ClsSchemaStep s_schema[] = {
    { 0, 1, s_create },
};

constexpr ClsFilterRule s_filters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "name", "name LIKE %s", ClsFilterValue::contains },
};

constexpr ClsRecordDescription<ClsReport> s_description {
    .table = "Reports",
    .fields = s_fields,
    .schema = s_schema,
    .filters = s_filters,
};

constexpr char const* s_createPermissions[] = {
    "CREATE TABLE ReportPermissions (id INTEGER PRIMARY KEY,idUser INTEGER NOT NULL,idReport INTEGER NOT "
    "NULL,FOREIGN KEY(idUser) REFERENCES Users(id),FOREIGN KEY(idReport) REFERENCES Reports(id))",
};

constexpr ClsSchemaStep s_permissionSchema[] = {
    { 0, 1, s_createPermissions },
};

} // namespace

ClsRecordDescription<ClsReport> const& ClsReport::Description()
{
    return s_description;
}

bool ClsReport::FromJson(ClsJson const& json)
{
    Table::FromJson(*this, json);
    ChildrenFromJson(items, json["items"]);
    return true;
}

bool ClsReport::ToJson(ClsJson& json)
{
    Table::ToJson(*this, json);
    json.AddObject("items", ChildrenToJson(items));
    return true;
}

bool ClsReport::operator!=(ClsReport const& other) const
{
    return Table::Differ(*this, other) || ChildrenDiffer(items, other.items);
}

bool ClsReportSet::Load(ClsString const& where)
{
    ClsString filter = where;
    ClsSession const* session = ClsSession::GetCurrentSession();
    if (!session->isAdmininstrator()) {
        ClsString scope;
        scope.Format("id IN (SELECT idReport FROM ReportPermissions WHERE idUser = %lld)", session->idUser);
        filter = SqlScoped(scope, where);
    }
    if (!AddRows(filter))
        return false;

    ClsReportItemList items;
    ClsString itemsWhere;
    if (filter.HasContent())
        itemsWhere.Format("idReport IN (SELECT id FROM Reports WHERE %s)", static_cast<char const*>(filter));
    if (!items.Load(itemsWhere)) {
        m_strError = items.GetError();
        return false;
    }
    AttachChildren(items, &ClsReportItem::idReport, *this, &ClsReport::items, [](ClsPointer<ClsReportItem> const&) {});
    return true;
}

bool ClsReportPermission::Upgrade(long from, long to)
{
    return RunSchemaSteps(s_permissionSchema, from, to);
}
