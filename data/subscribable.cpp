#include "data/subscribable.h"

namespace {

using Field = ClsRecordField<ClsSubscribable>;

constexpr Field s_fields[] = {
    Field::Id(),
    Field::Text("name", &ClsSubscribable::name),
    Field::Text("stripeCode", &ClsSubscribable::stripeCode),
    Field::Text("paddleCode", &ClsSubscribable::paddleCode),
    Field::Integer("bits", &ClsSubscribable::bits),
};

constexpr char const* s_create[] = {
    "CREATE TABLE Subscribables (id INTEGER PRIMARY KEY,name TEXT NOT NULL,stripeCode TEXT NOT NULL,paddleCode "
    "TEXT NOT NULL,bits INTEGER NOT NULL)",
};

constexpr ClsSchemaStep s_schema[] = {
    { 0, 1, s_create },
};

constexpr ClsFilterRule s_filters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "name", "name LIKE %s", ClsFilterValue::contains },
    { "stripeCode", "stripeCode LIKE %s", ClsFilterValue::contains },
    { "paddleCode", "paddleCode LIKE %s", ClsFilterValue::contains },
    // A row matches when it shares at least one bit with the mask.
    { "bits", "bits & %s", ClsFilterValue::integer },
};

constexpr ClsRecordDescription<ClsSubscribable> s_description {
    .table = "Subscribables",
    .fields = s_fields,
    .schema = s_schema,
    .filters = s_filters,
    .insert = ClsWriteForm::ownTransaction,
    .remove = ClsWriteForm::ownTransaction,
};

} // namespace

ClsRecordDescription<ClsSubscribable> const& ClsSubscribable::Description()
{
    return s_description;
}
