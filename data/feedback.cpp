#include "data/feedback.h"

#include "data/ownedItems.h"
#include "data/session.h"

namespace {

using Field = ClsRecordField<ClsFeedback>;

constexpr Field s_fields[] = {
    Field::Id(),
    Field::Reference("idUser", &ClsFeedback::idUser),
    Field::Text("name", &ClsFeedback::name),
    Field::DateTime("datetime", &ClsFeedback::datetime),
};

constexpr char const* s_create[] = {
    "CREATE TABLE Feedbacks (id INTEGER PRIMARY KEY,idUser INTEGER NULL,name TEXT NULL,datetime REAL NOT "
    "NULL,FOREIGN KEY(idUser) REFERENCES Users(id))",
};

constexpr ClsSchemaStep s_schema[] = {
    { 0, 1, s_create },
};

constexpr ClsFilterRule s_filters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
};

constexpr ClsRecordDescription<ClsFeedback> s_description {
    .table = "Feedbacks",
    .fields = s_fields,
    .schema = s_schema,
    .filters = s_filters,
};

} // namespace

ClsRecordDescription<ClsFeedback> const& ClsFeedback::Description()
{
    return s_description;
}

bool ClsFeedback::canInsert()
{
    if (idUser == 0 || idUser == ClsSession::GetCurrentSession()->idUser)
        return true;
    return ClsDataObject::canInsert();
}

bool ClsFeedback::Insert()
{
    // Without a transaction a failing field could not take the feedback's row back with it.
    bool const stored = InTransaction([this] {
        datetime = ClsDateTime::GetSystemDateTime();
        if (!Table::InsertRow(*this))
            return false;
        for (ClsPointer<ClsFeedbackItem> const& item : items) {
            item->idFeedback = id;
            if (!item->Insert())
                return false;
        }
        return true;
    });
    if (!stored)
        return false;
    // Only a feedback that is really stored is announced; the mail's own failure does not undo it.
    SendEmail();
    return true;
}

bool ClsFeedback::FromJson(ClsJson const& json)
{
    Table::FromJson(*this, json);
    ChildrenFromJson(items, json["items"]);
    return true;
}

bool ClsFeedback::ToJson(ClsJson& json)
{
    Table::ToJson(*this, json);
    json.AddObject("items", ChildrenToJson(items));
    return true;
}

bool ClsFeedback::operator!=(ClsFeedback const& other) const
{
    return Table::Differ(*this, other) || ChildrenDiffer(items, other.items);
}

bool ClsFeedback::SendEmail()
{
    m_strError = "Cannot send the feedback mail: this build has no mail sender";
    Trace("Error: %s\n", static_cast<char const*>(m_strError));
    return false;
}

bool ClsFeedbackSet::Load(ClsString const& where)
{
    ClsString const conditions = SqlScoped(ClsSession::UserScope(), where);
    if (!AddRows(conditions))
        return false;

    // By id, which is the order the fields were stored in, so each feedback's fields keep their form order.
    ClsFeedbackItemList items;
    ClsString itemsWhere;
    itemsWhere.Format("idFeedback IN (SELECT id FROM Feedbacks WHERE %s)", static_cast<char const*>(conditions));
    if (!items.Load(itemsWhere, "id")) {
        m_strError = items.GetError();
        return false;
    }
    AttachChildren(
        items, &ClsFeedbackItem::idFeedback, *this, &ClsFeedback::items, [](ClsPointer<ClsFeedbackItem> const&) {});
    return true;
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
