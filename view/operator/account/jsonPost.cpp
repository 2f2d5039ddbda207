/*
 * Posts a JSON record as compact text: the text is copied into a malloc block, the request is
 * rebuilt as a POST to g_host at path, with a SESSIONID cookie only for a non-empty session value,
 * and handed to the socket.
 */
#include "view/operator/account/jsonPost.h"

#include "core/base/directories.h"
#include "core/formats/jsonPrinter.h"

#include <cstdlib>
#include <cstring>

bool PostJson(ClsSocketHttp& socket, ClsHttpRequest& request, char const* path, ClsJson const& json,
    ClsString const& sessionValue)
{
    ClsString text;
    ClsJsonPrinter().Print(json, text, false);
    // The connection takes the block and frees it, also when it cannot send it.
    auto* body = static_cast<unsigned char*>(malloc(text.Length()));
    if (!body)
        return false;
    memcpy(body, static_cast<char const*>(text), text.Length());
    // Reset first, so nothing from the request's earlier use is sent again.
    request = ClsHttpRequest();
    request.method = "POST";
    request.host = g_host;
    request.path = path;
    if (!sessionValue.IsEmpty())
        request.setCookie("SESSIONID", sessionValue);
    return socket.SendRequest(request, body, text.Length());
}
