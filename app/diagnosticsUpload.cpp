/*
 * Packs one file into a ZIP beside it, reads the whole archive into one malloc'd block and posts
 * it in a single blocking HTTPS request, then closes and removes the archive whatever the outcome.
 * sendFileForEmail owns the block until it calls Post. Post frees the block on each exit before
 * SendRequest and leaves it to the connection afterwards. Each failing step writes one text into
 * error, and the chain stops there.
 */
#include "app/diagnosticsUpload.h"

#include "app/appVersion.h"
#include "core/base/directories.h"
#include "core/formats/zipWriter.h"
#include "core/net/socketHttp.h"
#include "core/system/file.h"
#include "core/system/fileOperations.h"
#include "data/session.h"

#include <cstdlib>

namespace {

// The graceful close allowed to the connection, TLS shutdown included.
constexpr unsigned long kCloseTimeoutMs = 60000;

// Steps 4 to 9: the exchange with the server. The body belongs to the connection once sent.
bool Post(ClsString const& archiveName, unsigned char* body, unsigned long length, ClsString const& description,
    ClsString& error)
{
    // Offline there is no server to reach: no socket is opened for nothing.
    if (!g_hostConfigured) {
        // Freed here because the connection never received it; every return before SendRequest
        // must do the same.
        free(body);
        error = "Could not connect to PsalmLantern server";
        return false;
    }
    // The first Open argument asks for a secure connection, as options.secure does in
    // ClsServerRequest::Begin.
    ClsSocketHttp socket;
    if (!socket.Open(true, false)) {
        free(body);
        error = "Could not open connection to PsalmLantern server";
        return false;
    }
    // Stays false on every failing step, so the Close below runs for all outcomes once Open
    // succeeded.
    bool sent = false;
    if (!socket.Connect(g_host, true)) {
        free(body);
        error = "Could not connect to PsalmLantern server";
    } else {
        ClsHttpRequest request;
        request.method = "POST";
        request.host = g_host;
        request.path = "/emailFile";
        // The current session's value goes as the SESSIONID cookie, as PostJson does with a
        // non-empty session value.
        request.setCookie("SESSIONID", ClsSession::GetCurrentSession()->value);
        request.addParameter("filename", archiveName);
        request.addParameter("subject", ClsString("Application Diagnostics ") + kAppVersion);
        request.addParameter("contentType", "application/zip");
        ClsHttpResponse response;
        // Whatever SendRequest returns, the block is the connection's now, so none of these
        // branches frees it.
        if (!socket.SendRequest(request, body, length))
            error.Format("Could not send %s", static_cast<char const*>(description));
        else if (!socket.ReceiveResponse(&response, nullptr, nullptr))
            error = "Could not recieve server response";
        else if (response.status < 200 || response.status > 299)
            error = response.reason;
        else
            sent = true;
    }
    // Waits up to 60 s for an orderly close, on success and on failure alike.
    socket.Close(kCloseTimeoutMs);
    return sent;
}

} // namespace

bool sendFileForEmail(ClsString const& directory, ClsString const& file, ClsString const& description, ClsString& error)
{
    // Example: directory "logs/" and file "app.log" give archiveName "app.log.zip" and archive
    // "logs/app.log.zip"; only the bare name goes to the server.
    ClsString const archiveName = file + ".zip";
    ClsString const archive = directory + archiveName;
    // Returns at once: nothing was opened, so no close or removal is attempted.
    if (!compressFile(directory + file, archive)) {
        error = "Could not compress application diagnostics file";
        return false;
    }
    bool sent = false;
    ClsFile packed;
    if (!packed.Open(archive, false, true)) {
        error.Format("Could not open compressed %s", static_cast<char const*>(description));
    } else {
        // The whole archive goes in one request; the connection takes the block and frees it.
        unsigned long const length = packed.Length();
        // An empty archive still gets a 1-byte block, so null means only an allocation failure,
        // and a 0-byte read then matches length 0.
        auto* body = static_cast<unsigned char*>(malloc(length ? length : 1));
        // A short read counts as failure; the block is freed here because it never reached Post.
        if (!body || packed.Read(body, length) != length) {
            free(body);
            error.Format("Could not read compressed %s", static_cast<char const*>(description));
        } else {
            sent = Post(archiveName, body, length, description, error);
        }
    }
    // Close comes before the removal, and both run on every path after compression, so a failed
    // upload leaves no archive behind.
    packed.Close();
    ClsFileRemove(archive);
    return sent;
}
