#include "data/commerce/resetMail.h"
#include "core/base/directories.h"
#include "core/formats/codecs.h"
#include "data/commerce/emailer.h"
#include "data/commerce/mailText.h"

namespace {

// The whole mail of a request. Only percent-encoded and escaped text goes into the HTML, so neither the
// address nor the support setting can change the markup or the link's query.
ClsString RequestMail(ClsString const& support, ClsString const& email, ClsString const& value)
{
    ClsString link;
    link.Format("<a href=\"https://%s/reset2?email=%s&value=%s\">Reset Password</a>", static_cast<char const*>(g_host),
        static_cast<char const*>(encodeURIComponent(email)), static_cast<char const*>(encodeURIComponent(value)));
    ClsString body;
    body.Format("<!doctype html>\n<html>\n<body>\n<h2 style=\"color:#4798F2\">PsalmLantern password reset</h2><br>\n"
                "This is an email from PsalmLantern to reset your password.<br><br>\nTo complete your password "
                "reset please click on the following link:<br><br>\n%s<br><br>\nIf you did not expect this email, "
                "please contact %s<br><br>\nkind regards,<br>\nThe PsalmLantern Support Team\n</body>\n</html>",
        static_cast<char const*>(link), static_cast<char const*>(HtmlEscape(support)));
    return ComposeMail(support, ClsString(), email, "Password reset", body);
}

} // namespace

bool MailResetRequest(ClsString const& support, ClsString const& email, ClsString const& value)
{
    return ClsEmailer::GetSingleton()->SendEmail(support, email, RequestMail(support, email, value));
}
