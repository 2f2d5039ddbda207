// The mail of a password reset request (data/reset.h), which the reset hands over as it stores the request.
#pragma once

#include "core/base/string2.h"

// Queues the HTML mail from the support address to the account's, with the link that completes the reset
// (the server's host, the address and the token percent-encoded); the queue's result.
bool MailResetRequest(ClsString const& support, ClsString const& email, ClsString const& value);
