/*
 * Builds the text of a notification mail and hands it to the emailer, keeping outside text out of
 * header lines. MailSubject replaces control characters, while IsOneHeaderLine only tells whether
 * a text has any. ComposeMail reads the clock for the Date header, so each call stamps the local
 * time at which it runs.
 */
#include "data/commerce/mailText.h"

#include "core/system/datetime.h"
#include "data/commerce/emailer.h"

#include <string>

namespace {

// Bytes below 0x20 count, so CR, LF, tab and NUL do, and so does DEL. UTF-8 sequence bytes are
// 0x80 or above and pass.
bool IsControl(char c)
{
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

} // namespace

ClsString ComposeMail(ClsString const& from, ClsString const& replyTo, ClsString const& to, ClsString const& subject,
    ClsString const& body)
{
    ClsString const date = ClsDateTime::GetLocalDateTime().InternetFormat();
    ClsString text;
    // The two formats differ only by the Reply-to line, so an empty replyTo writes no empty
    // header.
    if (replyTo.IsEmpty())
        text.Format("From: %s\nTo: %s\nDate: %s\nSubject: %s\nMIME-Version: 1.0\nContent-Type: text/html; "
                    "charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n%s\n",
            static_cast<char const*>(from), static_cast<char const*>(to), static_cast<char const*>(date),
            static_cast<char const*>(subject), static_cast<char const*>(body));
    else
        text.Format("From: %s\nReply-to: %s\nTo: %s\nDate: %s\nSubject: %s\nMIME-Version: 1.0\nContent-Type: "
                    "text/html; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n%s\n",
            static_cast<char const*>(from), static_cast<char const*>(replyTo), static_cast<char const*>(to),
            static_cast<char const*>(date), static_cast<char const*>(subject), static_cast<char const*>(body));
    return text;
}

bool QueueMail(ClsString const& from, ClsString const& replyTo, ClsString const& to, ClsString const& subject,
    ClsString const& body)
{
    return ClsEmailer::GetSingleton()->SendEmail(from, to, ComposeMail(from, replyTo, to, subject, body));
}

ClsString MailSubject(ClsString const& text)
{
    // The length is passed explicitly, so an embedded NUL is copied too and then turned into a
    // space like any other control byte.
    std::string subject(static_cast<char const*>(text), text.Length());
    for (char& c : subject) {
        if (IsControl(c))
            c = ' ';
    }
    return ClsString(subject.data(), static_cast<unsigned long>(subject.size()));
}

bool IsOneHeaderLine(ClsString const& text)
{
    char const* p = text;
    // The loop runs to Length rather than to the first NUL, so a NUL inside the text also makes
    // the result false.
    for (size_t i = 0, n = text.Length(); i < n; i++) {
        if (IsControl(p[i]))
            return false;
    }
    return true;
}
