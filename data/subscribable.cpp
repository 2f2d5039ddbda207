/*
 * Maps ClsSubscribable onto the Subscribables table: the stored fields, the one schema step that
 * creates the table, the filter keys a load accepts and the write forms used for inserts and
 * removals.
 */
#include "data/subscribable.h"

namespace {

using SubscribableField = ClsRecordField<ClsSubscribable>;

constexpr SubscribableField s_subscribableFields[] = {
    SubscribableField::Id(),
    SubscribableField::Text("name", &ClsSubscribable::name),
    SubscribableField::Text("stripeCode", &ClsSubscribable::stripeCode),
    SubscribableField::Text("paddleCode", &ClsSubscribable::paddleCode),
    SubscribableField::Integer("bits", &ClsSubscribable::bits),
};

constexpr char const* s_subscribableCreate[] = {
    "CREATE TABLE Subscribables (id INTEGER PRIMARY KEY,name TEXT NOT NULL,stripeCode TEXT NOT NULL,paddleCode "
    "TEXT NOT NULL,bits INTEGER NOT NULL)",
};

// The only step takes the schema from version 0 to 1 by creating the table.
constexpr ClsSchemaStep s_subscribableSchema[] = {
    { 0, 1, s_subscribableCreate },
};

// The name and both payment codes are matched with the contains form of value, while id and the
// bits mask take integers.
constexpr ClsFilterRule s_subscribableFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "name", "name LIKE %s", ClsFilterValue::contains },
    { "stripeCode", "stripeCode LIKE %s", ClsFilterValue::contains },
    { "paddleCode", "paddleCode LIKE %s", ClsFilterValue::contains },
    // A row matches when it shares at least one bit with the mask.
    { "bits", "bits & %s", ClsFilterValue::integer },
};

// Inserts and removals use the ownTransaction write form, and updates keep the default.
constexpr ClsRecordDescription<ClsSubscribable> s_subscribableDescription {
    .table = "Subscribables",
    .fields = s_subscribableFields,
    .schema = s_subscribableSchema,
    .filters = s_subscribableFilters,
    .insert = ClsWriteForm::ownTransaction,
    .remove = ClsWriteForm::ownTransaction,
};

} // namespace

ClsRecordDescription<ClsSubscribable> const& ClsSubscribable::Description()
{
    return s_subscribableDescription;
}
