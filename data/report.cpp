/*
 * Describes the Reports table for ClsReport, loads only the reports the current session may see,
 * and creates the ReportPermissions table those loads consult.
 */
#include "data/report.h"

#include "core/storage/ownedItems.h"
#include "data/session.h"

namespace {

using ReportField = ClsRecordField<ClsReport>;

// Key(nullptr) gives sql no JSON key, which keeps the query text out of JSON.
constexpr ReportField s_reportFields[] = {
    ReportField::Id(),
    ReportField::Text("name", &ClsReport::name),
    ReportField::Text("sql", &ClsReport::sql).Key(nullptr),
};

constexpr char const* s_reportCreate[] = {
    "CREATE TABLE Reports (id INTEGER PRIMARY KEY,name TEXT NOT NULL,sql TEXT NOT NULL)",
};

constexpr ClsSchemaStep s_reportSchema[] = {
    { 0, 1, s_reportCreate },
};

constexpr ClsFilterRule s_reportFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "name", "name LIKE %s", ClsFilterValue::contains },
};

constexpr ClsRecordDescription<ClsReport> s_reportDescription {
    .table = "Reports",
    .fields = s_reportFields,
    .schema = s_reportSchema,
    .filters = s_reportFilters,
    .items = OwnedItems<&ClsReport::items, &ClsReportItem::idReport>("idReport"),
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
    return s_reportDescription;
}

// An administrator loads with the where text as given. Anyone else gets a scope first: for user 7
// it is "id IN (SELECT idReport FROM ReportPermissions WHERE idUser = 7)", which SqlScoped joins
// with the where text, so a report with no permission row for that user never loads.
bool ClsReportSet::Load(ClsString const& where)
{
    ClsSession const* session = ClsSession::GetCurrentSession();
    if (session->isAdmininstrator())
        return ClsDataObjectSet::Load(where);
    ClsString scope;
    scope.Format("id IN (SELECT idReport FROM ReportPermissions WHERE idUser = %lld)", session->idUser);
    return ClsDataObjectSet::Load(SqlScoped(scope, where));
}

// Runs the permission table's schema steps between the two versions.
bool ClsReportPermission::Upgrade(long from, long to)
{
    return RunSchemaSteps(s_permissionSchema, from, to);
}
