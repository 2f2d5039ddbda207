/*
 * Describes how ClsPlan maps onto the Plans table: its columns and JSON keys, the statement that
 * creates the table, and the request parameters a load may filter by, all gathered into one
 * constant description that Description returns.
 */
#include "data/plan.h"

namespace {

using PlanField = ClsRecordField<ClsPlan>;

// A plan's amount is stored in the column dbAmount but read and written in JSON under the key
// amount.
constexpr PlanField s_planFields[] = {
    PlanField::Id(),
    PlanField::RequiredReference("idSubscribable", &ClsPlan::idSubscribable),
    PlanField::RequiredReference("idCurrency", &ClsPlan::idCurrency),
    PlanField::Interval("interval", &ClsPlan::interval),
    PlanField::Real("dbAmount", &ClsPlan::amount).Key("amount"),
    PlanField::Text("stripeCode", &ClsPlan::stripeCode),
    PlanField::Text("paddleCode", &ClsPlan::paddleCode),
};

// Both references are NOT NULL and are declared as foreign keys to Subscribables and Currencies.
constexpr char const* s_planCreate[] = {
    "CREATE TABLE Plans (id INTEGER PRIMARY KEY,idSubscribable INTEGER NOT NULL,idCurrency INTEGER NOT "
    "NULL,interval TEXT NOT NULL,dbAmount REAL NOT NULL,stripeCode TEXT NOT NULL,paddleCode TEXT NOT NULL,FOREIGN "
    "KEY(idSubscribable) REFERENCES Subscribables(id),FOREIGN KEY(idCurrency) REFERENCES Currencies(id))",
};

// A database at schema version 0 reaches version 1 by creating the table.
constexpr ClsSchemaStep s_planSchema[] = {
    { 0, 1, s_planCreate },
};

constexpr ClsFilterRule s_planFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "idSubscribable", "idSubscribable = %s", ClsFilterValue::integer },
    { "idCurrency", "idCurrency = %s", ClsFilterValue::integer },
    // The stored text form, as "0000-01-00", compared as a text.
    { "interval", "interval = %s", ClsFilterValue::text },
    { "stripeCode", "stripeCode LIKE %s", ClsFilterValue::contains },
    { "paddleCode", "paddleCode LIKE %s", ClsFilterValue::contains },
};

constexpr ClsRecordDescription<ClsPlan> s_planDescription {
    .table = "Plans",
    .fields = s_planFields,
    .schema = s_planSchema,
    .filters = s_planFilters,
};

} // namespace

ClsRecordDescription<ClsPlan> const& ClsPlan::Description()
{
    return s_planDescription;
}
