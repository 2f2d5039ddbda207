/*
 * Prints the record as compact JSON, copies its bytes without a terminator into a malloc'd block,
 * and posts it to the configured host on a request that is already started. The block passes to
 * the connection; if malloc returns null, it returns false without sending.
 */
#include "app/jsonPost.h"

#include "core/base/directories.h"
#include "core/formats/jsonPrinter.h"

#include <cstdlib>
#include <cstring>
#include <utility>

bool PostJson(ClsServerRequest& request, char const* path, ClsJson const& json, ClsServerRequest::Replied replied,
    ClsString const& sessionValue)
{
    ClsString text;
    ClsJsonPrinter().Print(json, text, false);
    // The connection takes the block and frees it, also when it cannot send it.
    auto* body = static_cast<unsigned char*>(malloc(text.Length()));
    if (!body)
        return false;
    memcpy(body, static_cast<char const*>(text), text.Length());
    ClsHttpRequest post;
    post.method = "POST";
    post.host = g_host;
    post.path = path;
    if (!sessionValue.IsEmpty())
        post.setCookie("SESSIONID", sessionValue);
    return request.Send(post, body, text.Length(), std::move(replied));
}
