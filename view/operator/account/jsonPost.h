// The account forms' one way of sending a record to the server: its compact JSON, POSTed to g_host on the
// connection of the form's request.
#pragma once

#include "app/serverRequest.h"
#include "core/formats/json.h"

// Sends the record on the request's connection; a non-empty session value goes as the SESSIONID cookie. The
// reply goes to replied. False when the request could not be handed to the connection.
bool PostJson(ClsServerRequest& request, char const* path, ClsJson const& json, ClsServerRequest::Replied replied,
    ClsString const& sessionValue = ClsString());
