#include "server/uploads.h"

#include "core/base/trace.h"
#include "core/formats/codecs.h"
#include "core/system/datetime.h"
#include "core/system/file.h"
#include "core/system/newFile.h"
#include "data/commerce/mailText.h"
#include "data/commerce/supportNotices.h"
#include "data/session.h"
#include "data/settings.h"
#include "data/user.h"
#include "server/restReply.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

ClsSupportNotices& Announced()
{
    static ClsSupportNotices s_announced;
    return s_announced;
}

bool MakeUploadsFolder()
{
    return mkdir(uploadsFolder, 0700) == 0 || errno == EEXIST;
}

// Uploads are named by the time they arrived, then random letters.
ClsString UploadPrefix()
{
    return ClsString(uploadsFolder) + ClsDateTime::GetSystemDateTime().ProtocolFormat("%Y%m%d%H%M%S");
}

// The account signed in with the upload, as the notice names it.
ClsString Sender()
{
    long long const idUser = ClsSession::GetCurrentSession()->idUser;
    ClsUser user;
    if (idUser == 0 || !user.Load(idUser))
        return "not signed in";
    ClsString account;
    account.Format("%s &lt;%s&gt; (user %lld)", static_cast<char const*>(HtmlEscape(user.name)),
        static_cast<char const*>(HtmlEscape(user.email)), idUser);
    return account;
}

// The request's own texts reach the mail only escaped, and its subject only as one line.
void MailNotice(ClsHttpRequest const& request, ClsString const& stored, unsigned long long held)
{
    ClsString subject;
    ClsString name;
    request.getParameter("subject", subject);
    request.getParameter("filename", name);
    ClsString const body = "<!doctype html><html><body><h2 style=\"color:#4798F2\">PsalmLantern upload</h2>\n"
                           "<fieldset style=\"max-width:640px;\">\n<li><b>Stored as</b> : "
        + HtmlEscape(stored) + "</li>\n<li><b>File name</b> : " + HtmlEscape(name)
        + "</li>\n<li><b>Subject</b> : " + HtmlEscape(subject) + "</li>\n<li><b>Account</b> : " + Sender()
        + "</li>\n</fieldset>\n" + ClsSupportNotices::Paragraphs("uploads", "address", held) + "</body></html>";
    QueueMail(SettingText("email_address_noreply"), ClsString(), SettingText("email_address_support"),
        MailSubject("PsalmLantern " + (subject.HasContent() ? subject : ClsString("upload"))), body);
}

} // namespace

bool MakeUploadPart(ClsString& path)
{
    ClsString const prefix = UploadPrefix();
    ClsString letters;
    if (!MakeUploadsFolder() || !RandomFile(prefix, ".part", letters, 0600))
        return false;
    path = prefix + letters + ".part";
    return true;
}

void ForgetUploadNotices()
{
    Announced().Clear();
}

void StoreUpload(ClsHttpRequest const& request, ClsString const& peer, ClsString const& partFile,
    unsigned char const* body, unsigned long length, ClsHttpResponse& response, ClsString& text)
{
    if (request.method != "POST") {
        if (partFile.HasContent())
            unlink(partFile);
        return Fail(response, text, 405, "Method Not Allowed");
    }
    ClsString part = partFile;
    ClsFile file;
    bool written = part.HasContent()
        || (MakeUploadPart(part) && file.Open(part, true, false) && (length == 0 || file.Write(body, length) == length)
            && file.Close());
    // The stored name is reserved first, so the part replaces an empty file of its own and never another upload.
    ClsString const prefix = UploadPrefix();
    ClsString letters;
    if (!written || !RandomFile(prefix, ".zip", letters, 0600) || rename(part, prefix + letters + ".zip") != 0) {
        Trace("Error: Storing an upload failed\n");
        if (part.HasContent())
            unlink(part);
        return Fail(response, text, 500, "Internal Server Error");
    }
    Trace("Stored upload %s\n", static_cast<char const*>(prefix + letters + ".zip"));
    // The support staff learn of it by mail; a mail that cannot be queued does not undo the upload.
    unsigned long long held = 0;
    if (Announced().Due(peer, held))
        MailNotice(request, prefix + letters + ".zip", held);
    SetStatus(response, 200, "OK");
}
