#include "data/feedback.h"

#include "core/storage/ownedItems.h"
#include "data/commerceSteps.h"
#include "data/session.h"

namespace {

using FeedbackField = ClsRecordField<ClsFeedback>;

constexpr FeedbackField s_feedbackFields[] = {
    FeedbackField::Id(),
    FeedbackField::Reference("idUser", &ClsFeedback::idUser),
    FeedbackField::Text("name", &ClsFeedback::name),
    FeedbackField::DateTime("datetime", &ClsFeedback::datetime),
};

constexpr char const* s_feedbackCreate[] = {
    "CREATE TABLE Feedbacks (id INTEGER PRIMARY KEY,idUser INTEGER NULL,name TEXT NULL,datetime REAL NOT "
    "NULL,FOREIGN KEY(idUser) REFERENCES Users(id))",
};

constexpr ClsSchemaStep s_feedbackSchema[] = {
    { 0, 1, s_feedbackCreate },
};

constexpr ClsFilterRule s_feedbackFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
};

constexpr ClsRecordDescription<ClsFeedback> s_feedbackDescription {
    .table = "Feedbacks",
    .fields = s_feedbackFields,
    .schema = s_feedbackSchema,
    .filters = s_feedbackFilters,
    // By id, which is the order the fields were stored in, so each feedback's fields keep their form order.
    .items = OwnedItems<&ClsFeedback::items, &ClsFeedbackItem::idFeedback>("idFeedback").Order("id"),
};

} // namespace

ClsRecordDescription<ClsFeedback> const& ClsFeedback::Description()
{
    return s_feedbackDescription;
}

bool ClsFeedback::canInsert()
{
    if (idUser == 0 || idUser == ClsSession::GetCurrentSession()->idUser)
        return true;
    return ClsDataObject::canInsert();
}

bool ClsFeedback::Insert()
{
    datetime = ClsDateTime::GetSystemDateTime();
    // The feedback and its fields go in one transaction, so a failing field takes the feedback's row back.
    if (!ClsDataObject::Insert())
        return false;
    // Only a feedback that is really stored is announced; the mail's own failure does not undo it.
    if (isServer())
        CommerceSteps().mailFeedback(*this);
    return true;
}

bool ClsFeedbackSet::Load(ClsString const& where)
{
    return ClsDataObjectSet::Load(SqlScoped(ClsSession::UserScope(), where));
}

ClsString prettyName(ClsString const& name)
{
    ClsString label;
    char const* text = name;
    for (size_t i = 0, n = name.Length(); i < n; i++) {
        char c = text[i];
        if (label.IsEmpty() && c >= 'a' && c <= 'z') {
            char upper[2] = { static_cast<char>(c - 'a' + 'A'), 0 };
            label.Append(upper);
        } else if (c >= 'A' && c <= 'Z') {
            char word[3] = { ' ', c, 0 };
            label.Append(word);
        } else {
            label.Append(ClsString(text + i, 1));
        }
    }
    return label;
}
