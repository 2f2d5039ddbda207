/*
 * Describes how a feedback's fields are stored: the FeedbackItems table, its columns, the one
 * schema step that creates it and the filters a request may use. Description hands out this single
 * constant description, so every caller shares the same object and the reference stays valid.
 */
#include "data/feedbackItem.h"

namespace {

using FeedbackItemField = ClsRecordField<ClsFeedbackItem>;

constexpr FeedbackItemField s_feedbackItemFields[] = {
    FeedbackItemField::Id(),
    FeedbackItemField::RequiredReference("idFeedback", &ClsFeedbackItem::idFeedback),
    FeedbackItemField::Text("name", &ClsFeedbackItem::name),
    FeedbackItemField::Text("value", &ClsFeedbackItem::value),
};

constexpr char const* s_feedbackItemCreate[] = {
    "CREATE TABLE FeedbackItems (id INTEGER PRIMARY KEY,idFeedback INTEGER NOT NULL,name TEXT NOT NULL,value TEXT "
    "NOT NULL,FOREIGN KEY(idFeedback) REFERENCES Feedbacks(id))",
};

constexpr ClsSchemaStep s_feedbackItemSchema[] = {
    { 0, 1, s_feedbackItemCreate },
};

// A request selects items by their own id or by idFeedback, which gives every field of one
// feedback. Either value is taken as an integer before it fills the %s.
constexpr ClsFilterRule s_feedbackItemFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "idFeedback", "idFeedback = %s", ClsFilterValue::integer },
};

constexpr ClsRecordDescription<ClsFeedbackItem> s_feedbackItemDescription {
    .table = "FeedbackItems",
    .fields = s_feedbackItemFields,
    .schema = s_feedbackItemSchema,
    .filters = s_feedbackItemFilters,
};

} // namespace

ClsRecordDescription<ClsFeedbackItem> const& ClsFeedbackItem::Description()
{
    return s_feedbackItemDescription;
}
