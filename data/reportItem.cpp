/*
 * Describes the ReportItems table for ClsReportItem and loads a report's lines as an ordered list.
 * While loading, a line whose value is a SELECT statement has that value replaced through
 * ReportQueryValue.
 */
#include "data/reportItem.h"

#include "data/reportQuery.h"

namespace {

using ReportItemField = ClsRecordField<ClsReportItem>;

constexpr ReportItemField s_reportItemFields[] = {
    ReportItemField::Id(),
    ReportItemField::RequiredReference("idReport", &ClsReportItem::idReport),
    ReportItemField::Text("name", &ClsReportItem::name),
    ReportItemField::Text("value", &ClsReportItem::value),
};

constexpr char const* s_reportItemCreate[] = {
    "CREATE TABLE ReportItems (id INTEGER PRIMARY KEY,idReport INTEGER NOT NULL,name TEXT NOT NULL,value TEXT NOT "
    "NULL,FOREIGN KEY(idReport) REFERENCES Reports(id))",
};

constexpr ClsSchemaStep s_reportItemSchema[] = {
    { 0, 1, s_reportItemCreate },
};

constexpr ClsFilterRule s_reportItemFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "idReport", "idReport = %s", ClsFilterValue::integer },
};

constexpr ClsRecordDescription<ClsReportItem> s_reportItemDescription {
    .table = "ReportItems",
    .fields = s_reportItemFields,
    .schema = s_reportItemSchema,
    .filters = s_reportItemFilters,
};

} // namespace

ClsRecordDescription<ClsReportItem> const& ClsReportItem::Description()
{
    return s_reportItemDescription;
}

// Loads in id order and appends each line as it is read, so the list keeps that order.
bool ClsReportItemList::Load(ClsString const& where)
{
    return ClsRecordTable<ClsReportItem>::Load(
        where, "id",
        [this](ClsPointer<ClsReportItem> const& item) {
            // Only an exact upper-case "SELECT" at the very start marks a query; anything else is text.
            if (item->value.Left(6) == "SELECT") {
                // The query is copied before item->value is passed to ReportQueryValue. The line
                // is appended whatever that call returns.
                ClsString const query = item->value;
                ReportQueryValue(query, item->value);
            }
            AddTail(item);
        },
        m_strError);
}

// The overload with an ORDER BY text is not for this list: it asserts and loads nothing, so lines
// come only in id order.
bool ClsReportItemList::Load(ClsString const&, ClsString const&)
{
    Assert("false", __FILE__, __LINE__);
    return false;
}
