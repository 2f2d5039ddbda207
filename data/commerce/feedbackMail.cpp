#include "core/formats/codecs.h"
#include "data/commerce/mailText.h"
#include "data/commerce/supportNotices.h"
#include "data/feedback.h"
#include "data/session.h"
#include "data/settings.h"
#include "data/user.h"

namespace {

// The senders support heard of within the quiet time: network addresses for the feedback without an account,
// accounts for the rest.
ClsSupportNotices& AnnouncedAddresses()
{
    static ClsSupportNotices s_announced;
    return s_announced;
}

ClsSupportNotices& AnnouncedAccounts()
{
    static ClsSupportNotices s_announced;
    return s_announced;
}

// The longest e-mail address a mail takes as its reply address.
constexpr unsigned long s_nLongestAddress = 254;

} // namespace

// Hands out the part of the form's texts a mail shows: together at most ClsFeedback::s_nMailedText bytes, each cut
// at a character's start.
class ClsMailedText {
public:
    ClsString Take(ClsString const& text)
    {
        unsigned long length = text.Length();
        if (length > m_nLeft) {
            m_bCut = true;
            length = m_nLeft;
            char const* bytes = text;
            while (length > 0 && (static_cast<unsigned char>(bytes[length]) & 0xC0) == 0x80)
                length--;
        }
        m_nLeft -= length;
        return length == text.Length() ? text : text.Left(length);
    }
    bool Cut() const { return m_bCut; }

private:
    unsigned long m_nLeft = ClsFeedback::s_nMailedText;
    bool m_bCut = false;
};

void ForgetFeedbackNotices()
{
    AnnouncedAddresses().Clear();
    AnnouncedAccounts().Clear();
}

bool ClsFeedback::SendEmail()
{
    // Anyone may send feedback, as often as they like: each is stored, but support hears of one sender's once in
    // the quiet time, an address's without an account and an account's alike.
    unsigned long long held = 0;
    ClsString const& address = ClsSession::CurrentAddress();
    ClsString account;
    account.Format("%lld", idUser);
    bool const paced = idUser != 0 || address.HasContent();
    ClsSupportNotices& announced = idUser != 0 ? AnnouncedAccounts() : AnnouncedAddresses();
    if (paced && !announced.Due(idUser != 0 ? account : address, held))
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
                && address.Length() <= s_nLongestAddress && IsOneHeaderLine(address))
                replyTo = address;
        }
    }
    ClsMailedText mailed;
    ClsString const form = mailed.Take(name);
    ClsString const closing = paced
        ? ClsSupportNotices::Paragraphs("feedback forms", idUser != 0 ? "account" : "address", held)
        : ClsString();
    return QueueMail(SettingText("email_address_noreply"), replyTo, SettingText("email_address_support"),
        MailSubject("PsalmLantern " + form), MailBody(user, form, mailed.Take(sender), mailed, closing));
}

// Every text from the form or the account is escaped: the mail is read by the support staff, and what anyone
// types into a feedback form must not become markup or links there. The form's texts are as long as anyone likes,
// up to the body's limit: the mail shows their first s_nMailedText bytes, the database keeps them whole.
ClsString ClsFeedback::MailBody(ClsUser const& user, ClsString const& form, ClsString const& sender,
    ClsMailedText& mailed, ClsString const& closing) const
{
    ClsString body
        = "<!doctype html><html><body><h2 style=\"color:#4798F2\">PsalmLantern " + HtmlEscape(form) + "</h2>\n";
    body.Append("<b>" + HtmlEscape(sender) + "</b> just submitted a " + HtmlEscape(form.Lower())
        + " form to PsalmLantern.<br/><h4>Message Details : </h4>\n");
    body.Append("<fieldset style=\"max-width:640px;\">\n");
    body.Append("<li><b>Account Name</b> : " + HtmlEscape(user.name) + "</li>\n");
    body.Append("<li><b>Account Email</b> : " + HtmlEscape(user.email) + "</li>\n");
    body.Append("<li><b>Type</b> : " + HtmlEscape(form) + "</li>\n");
    body.Append("</fieldset><br/>\n<fieldset style=\"max-width:640px;\">\n");
    for (ClsPointer<ClsFeedbackItem> const& item : items) {
        if (item->value.IsEmpty())
            continue;
        ClsString const label = mailed.Take(item->name);
        ClsString const value = mailed.Take(item->value);
        if (value.IsEmpty())
            break;
        bool const sentence = value.Find(" ") != ClsString::NotFound || value.Find("\n") != ClsString::NotFound;
        ClsString shown = HtmlEscape(sentence ? value : prettyName(value));
        shown.Replace("\n", "<br>");
        body.Append("<li><b>" + HtmlEscape(prettyName(label)) + "</b> : " + shown + "</li>\n");
    }
    body.Append("</fieldset>\n</ul>");
    if (mailed.Cut()) {
        ClsString note;
        note.Format("<p>The form is cut here: a mail shows its first %lu KiB, the server keeps it whole.</p>\n",
            s_nMailedText >> 10);
        body.Append(note);
    }
    body.Append(closing + "</body></html>");
    return body;
}
