// PostJson: a record sent to the product's server as its compact JSON, on a request the account forms started
// (ClsServerRequest::StartToServer). The sign-in form posts a new account with it, the feedback form a message.
#pragma once

#include "app/serverRequest.h"
#include "core/formats/json.h"

// Sends the record on the request's connection; a non-empty session value goes as the SESSIONID cookie. The
// reply goes to replied. False when the request could not be handed to the connection.
bool PostJson(ClsServerRequest& request, char const* path, ClsJson const& json, ClsServerRequest::Replied replied,
    ClsString const& sessionValue = ClsString());
