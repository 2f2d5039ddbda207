#include "data/feedback.h"

#include "core/formats/codecs.h"
#include "core/storage/ownedItems.h"
#include "data/mailText.h"
#include "data/session.h"
#include "data/settings.h"
#include "data/user.h"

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
    // By id, which is the order the fields were stored in, so each feedback's fields keep their form order.
    .items = OwnedItems<&ClsFeedback::items, &ClsFeedbackItem::idFeedback>("idFeedback").Order("id"),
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
    datetime = ClsDateTime::GetSystemDateTime();
    // The feedback and its fields go in one transaction, so a failing field takes the feedback's row back.
    if (!ClsDataObject::Insert())
        return false;
    // Only a feedback that is really stored is announced; the mail's own failure does not undo it.
    if (isServer())
        SendEmail();
    return true;
}

bool ClsFeedback::SendEmail()
{
    ClsUser user;
    if (idUser != 0 && !user.Load(idUser)) {
        m_strError = "Cannot load user";
        return false;
    }
    ClsString sender = user.name;
    // An address that cannot stand in a header as it is would add headers of its sender's making.
    ClsString replyTo = IsOneHeaderLine(user.email) ? user.email : ClsString();
    for (ClsPointer<ClsFeedbackItem> const& item : items) {
        if (item->value.IsEmpty())
            continue;
        ClsString const field = item->name.Lower();
        if (field.Find("name") != ClsString::NotFound)
            sender = item->value;
        if (field.Find("email") != ClsString::NotFound) {
            ClsString address = item->value.Lower();
            address.Trim(false);
            if (address.Find("@") != ClsString::NotFound && address.Find(" ") == ClsString::NotFound
                && IsOneHeaderLine(address))
                replyTo = address;
        }
    }
    return QueueMail(SettingText("email_address_noreply"), replyTo, SettingText("email_address_support"),
        MailSubject("PsalmLantern " + name), MailBody(user, sender));
}

// Every text from the form or the account is escaped: the mail is read by the support staff, and what anyone
// types into a feedback form must not become markup or links there.
ClsString ClsFeedback::MailBody(ClsUser const& user, ClsString const& sender) const
{
    ClsString body
        = "<!doctype html><html><body><h2 style=\"color:#4798F2\">PsalmLantern " + HtmlEscape(name) + "</h2>\n";
    body.Append("<b>" + HtmlEscape(sender) + "</b> just submitted a " + HtmlEscape(name.Lower())
        + " form to PsalmLantern.<br/><h4>Message Details : </h4>\n");
    body.Append("<fieldset style=\"max-width:640px;\">\n");
    body.Append("<li><b>Account Name</b> : " + HtmlEscape(user.name) + "</li>\n");
    body.Append("<li><b>Account Email</b> : " + HtmlEscape(user.email) + "</li>\n");
    body.Append("<li><b>Type</b> : " + HtmlEscape(name) + "</li>\n");
    body.Append("</fieldset><br/>\n<fieldset style=\"max-width:640px;\">\n");
    for (ClsPointer<ClsFeedbackItem> const& item : items) {
        ClsString const& value = item->value;
        if (value.IsEmpty())
            continue;
        bool const sentence = value.Find(" ") != ClsString::NotFound || value.Find("\n") != ClsString::NotFound;
        ClsString shown = HtmlEscape(sentence ? value : prettyName(value));
        shown.Replace("\n", "<br>");
        body.Append("<li><b>" + HtmlEscape(prettyName(item->name)) + "</b> : " + shown + "</li>\n");
    }
    body.Append("</fieldset>\n</ul></body></html>");
    return body;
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
