#include "data/plan.h"

namespace {

using Field = ClsRecordField<ClsPlan>;

constexpr Field s_fields[] = {
    Field::Id(),
    Field::RequiredReference("idSubscribable", &ClsPlan::idSubscribable),
    Field::RequiredReference("idCurrency", &ClsPlan::idCurrency),
    Field::Interval("interval", &ClsPlan::interval),
    Field::Real("dbAmount", &ClsPlan::amount).Key("amount"),
    Field::Text("stripeCode", &ClsPlan::stripeCode),
    Field::Text("paddleCode", &ClsPlan::paddleCode),
};

constexpr char const* s_create[] = {
    "CREATE TABLE Plans (id INTEGER PRIMARY KEY,idSubscribable INTEGER NOT NULL,idCurrency INTEGER NOT "
    "NULL,interval TEXT NOT NULL,dbAmount REAL NOT NULL,stripeCode TEXT NOT NULL,paddleCode TEXT NOT NULL,FOREIGN "
    "KEY(idSubscribable) REFERENCES Subscribables(id),FOREIGN KEY(idCurrency) REFERENCES Currencies(id))",
};

constexpr ClsSchemaStep s_schema[] = {
    { 0, 1, s_create },
};

constexpr ClsFilterRule s_filters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "idSubscribable", "idSubscribable = %s", ClsFilterValue::integer },
    { "idCurrency", "idCurrency = %s", ClsFilterValue::integer },
    // The stored text form, as "0000-01-00", compared as a text.
    { "interval", "interval = %s", ClsFilterValue::text },
    { "stripeCode", "stripeCode LIKE %s", ClsFilterValue::contains },
    { "paddleCode", "paddleCode LIKE %s", ClsFilterValue::contains },
};

constexpr ClsRecordDescription<ClsPlan> s_description {
    .table = "Plans",
    .fields = s_fields,
    .schema = s_schema,
    .filters = s_filters,
};

} // namespace

ClsRecordDescription<ClsPlan> const& ClsPlan::Description()
{
    return s_description;
}
