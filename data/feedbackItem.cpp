#include "data/feedbackItem.h"

namespace {

using Field = ClsRecordField<ClsFeedbackItem>;

constexpr Field s_fields[] = {
    Field::Id(),
    Field::RequiredReference("idFeedback", &ClsFeedbackItem::idFeedback),
    Field::Text("name", &ClsFeedbackItem::name),
    Field::Text("value", &ClsFeedbackItem::value),
};

constexpr char const* s_create[] = {
    "CREATE TABLE FeedbackItems (id INTEGER PRIMARY KEY,idFeedback INTEGER NOT NULL,name TEXT NOT NULL,value TEXT "
    "NOT NULL,FOREIGN KEY(idFeedback) REFERENCES Feedbacks(id))",
};

constexpr ClsSchemaStep s_schema[] = {
    { 0, 1, s_create },
};

constexpr ClsFilterRule s_filters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "idFeedback", "idFeedback = %s", ClsFilterValue::integer },
};

constexpr ClsRecordDescription<ClsFeedbackItem> s_description {
    .table = "FeedbackItems",
    .fields = s_fields,
    .schema = s_schema,
    .filters = s_filters,
};

} // namespace

ClsRecordDescription<ClsFeedbackItem> const& ClsFeedbackItem::Description()
{
    return s_description;
}
