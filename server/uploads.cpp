#include "server/uploads.h"

#include "core/base/trace.h"
#include "core/system/datetime.h"
#include "core/system/file.h"
#include "core/system/newFile.h"
#include "server/restReply.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

bool MakeUploadsFolder()
{
    return mkdir(uploadsFolder, 0700) == 0 || errno == EEXIST;
}

} // namespace

void StoreUpload(ClsHttpRequest const& request, unsigned char const* body, unsigned long length,
    ClsHttpResponse& response, ClsString& text)
{
    if (request.method != "POST")
        return Fail(response, text, 405, "Method Not Allowed");
    ClsString const prefix = ClsString(uploadsFolder) + ClsDateTime::GetSystemDateTime().ProtocolFormat("%Y%m%d%H%M%S");
    ClsString letters;
    ClsFile file;
    if (!MakeUploadsFolder() || !RandomFile(prefix, ".zip", letters, 0600)
        || !file.Open(prefix + letters + ".zip", true, false) || (length > 0 && file.Write(body, length) != length)
        || !file.Close()) {
        Trace("Error: Storing an upload failed\n");
        return Fail(response, text, 500, "Internal Server Error");
    }
    Trace("Stored upload %s%s.zip\n", static_cast<char const*>(prefix), static_cast<char const*>(letters));
    SetStatus(response, 200, "OK");
}
