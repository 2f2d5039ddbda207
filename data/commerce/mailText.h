// The one form of the server's notification mails (feedback, welcome, password reset, upload notice): the
// headers the records fill in, an HTML body, lines ending in "\n" (the SMTP layer makes them CRLF), handed to
// the mail queue. Outside text reaches a header only through MailSubject or after IsOneHeaderLine, and the
// body only through HtmlEscape.
#pragma once

#include "core/base/string2.h"

// The whole mail: "From", "Reply-to" (left out when empty), "To", "Date" (now, local, in the internet format),
// "Subject", the MIME headers of 8-bit UTF-8 HTML, an empty line, the body and a line end.
ClsString ComposeMail(ClsString const& from, ClsString const& replyTo, ClsString const& to, ClsString const& subject,
    ClsString const& body);
// Composes the mail and queues it with the emailer, from and to as the envelope's addresses too; the queue's
// result.
bool QueueMail(ClsString const& from, ClsString const& replyTo, ClsString const& to, ClsString const& subject,
    ClsString const& body);

// A subject made of outside text: every control character becomes a space, so that it stays one header line.
ClsString MailSubject(ClsString const& text);
// Whether the text may stand as a header value as it is: it holds no control character.
bool IsOneHeaderLine(ClsString const& text);
