#include "core/formats/codecs.h"
#include "data/commerce/mailText.h"
#include "data/commerce/supportNotices.h"
#include "data/feedback.h"
#include "data/session.h"
#include "data/settings.h"
#include "data/user.h"

namespace {

ClsSupportNotices& Announced()
{
    static ClsSupportNotices s_announced;
    return s_announced;
}

} // namespace

void ForgetFeedbackNotices()
{
    Announced().Clear();
}

bool ClsFeedback::SendEmail()
{
    // Anyone may send a feedback without an account, as often as they like: each is stored, but support hears of
    // one address's once in the quiet time. An account's feedback always goes.
    unsigned long long held = 0;
    ClsString const& address = ClsSession::CurrentAddress();
    bool const paced = idUser == 0 && address.HasContent();
    if (paced && !Announced().Due(address, held))
        return true;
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
        MailSubject("PsalmLantern " + name),
        MailBody(user, sender, paced ? ClsSupportNotices::Paragraphs("feedback forms", held) : ClsString()));
}

// Every text from the form or the account is escaped: the mail is read by the support staff, and what anyone
// types into a feedback form must not become markup or links there.
ClsString ClsFeedback::MailBody(ClsUser const& user, ClsString const& sender, ClsString const& closing) const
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
    body.Append("</fieldset>\n</ul>" + closing + "</body></html>");
    return body;
}
