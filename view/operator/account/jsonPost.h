// The account forms' ways of reaching the server: a request of their own to g_host, its failure to start told
// the same way by each, and a record sent as its compact JSON.
#pragma once

#include "app/serverRequest.h"
#include "core/formats/json.h"

// Starts the form's request to g_host; false, with the message shown, when no connection could be started.
bool ConnectToServer(void const* form, ClsServerRequest::Connected connected);
// Sends the record on the request's connection; a non-empty session value goes as the SESSIONID cookie. The
// reply goes to replied. False when the request could not be handed to the connection.
bool PostJson(ClsServerRequest& request, char const* path, ClsJson const& json, ClsServerRequest::Replied replied,
    ClsString const& sessionValue = ClsString());
