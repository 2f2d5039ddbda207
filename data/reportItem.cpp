#include "data/reportItem.h"

#include "data/reportQuery.h"

namespace {

using Field = ClsRecordField<ClsReportItem>;

constexpr Field s_fields[] = {
    Field::Id(),
    Field::RequiredReference("idReport", &ClsReportItem::idReport),
    Field::Text("name", &ClsReportItem::name),
    Field::Text("value", &ClsReportItem::value),
};

constexpr char const* s_create[] = {
    "CREATE TABLE ReportItems (id INTEGER PRIMARY KEY,idReport INTEGER NOT NULL,name TEXT NOT NULL,value TEXT NOT "
    "NULL,FOREIGN KEY(idReport) REFERENCES Reports(id))",
};

constexpr ClsSchemaStep s_schema[] = {
    { 0, 1, s_create },
};

constexpr ClsFilterRule s_filters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "idReport", "idReport = %s", ClsFilterValue::integer },
};

constexpr ClsRecordDescription<ClsReportItem> s_description {
    .table = "ReportItems",
    .fields = s_fields,
    .schema = s_schema,
    .filters = s_filters,
};

} // namespace

ClsRecordDescription<ClsReportItem> const& ClsReportItem::Description()
{
    return s_description;
}

bool ClsReportItemList::Load(ClsString const& where)
{
    return ClsRecordTable<ClsReportItem>::Load(
        where, "id",
        [this](ClsPointer<ClsReportItem> const& item) {
            // Only an exact upper-case "SELECT" at the very start marks a query; anything else is text.
            if (item->value.Left(6) == "SELECT") {
                ClsString const query = item->value;
                ReportQueryValue(query, item->value);
            }
            AddTail(item);
        },
        m_strError);
}

bool ClsReportItemList::Load(ClsString const&, ClsString const&)
{
    Assert("false", __FILE__, __LINE__);
    return false;
}
