// The throttle of the server's credential checks: sign-in (server/sessionHandler.h), the account named by
// headers for the signed-in clients view, and the completion of a password reset. A few failures for one
// account, or more from one address, within minutes make the next tries wait, each wait longer than the last up
// to a few minutes; while a wait runs the check is not even made, so guessing costs time, not just a reply.
// Runs on the server's one thread.
#pragma once

#include "core/base/string2.h"
#include "core/net/httpMessage.h"

class ClsSignInThrottle {
public:
    // True when the account and the peer's address may try; otherwise false with 429 "Too Many Requests",
    // "Retry-After" (whole seconds) and a body that tells the user how long to wait. The account is the name or
    // address the request gives, in any case.
    static bool Admit(ClsString const& account, ClsString const& peer, ClsHttpResponse& response, ClsString& text);
    // A failed check counts against the account and the address; a passed one lets the account start again.
    // The address keeps its count, so one account of one's own cannot clear the way for guessing others.
    static void Note(bool passed, ClsString const& account, ClsString const& peer);
    // Every count gone, as at the server's start.
    static void Clear();
};
