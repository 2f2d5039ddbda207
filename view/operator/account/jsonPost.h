// The account forms' one way of sending a record to the server: its compact JSON, POSTed to g_host over the form's
// own connection.
#pragma once

#include "core/formats/json.h"
#include "core/net/socketHttp.h"

// Fills `request` (kept by the caller for as long as the connection sends it) and sends it; a non-empty session
// value goes as the SESSIONID cookie. False when the request could not be handed to the connection.
bool PostJson(ClsSocketHttp& socket, ClsHttpRequest& request, char const* path, ClsJson const& json,
    ClsString const& sessionValue = ClsString());
