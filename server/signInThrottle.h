// The throttle of the server's credential checks: sign-in (server/sessionHandler.h), the account named by
// headers for the signed-in clients view, and the completion of a password reset. A few failures for one
// account, or more from one address, within minutes make the next tries wait, each wait longer than the last up
// to a few minutes; while a wait runs the check is not even made, so guessing costs time, not just a reply. A
// computer the account has signed in on before waits only for its own address: anyone can fail for an account,
// and the account's count alone would let them keep its owner out. Runs on the server's one thread.
#pragma once

#include "core/base/string2.h"
#include "core/net/httpMessage.h"

class ClsSignInThrottle {
public:
    // True when the account and the peer's address may try, or only the address for the account's own computer;
    // otherwise false with 429 "Too Many Requests", "Retry-After" (whole seconds) and a body that tells the user
    // how long to wait. The account is the key its tries count under, in any case: a user name (AccountOf gives
    // the one of an e-mail address), or the e-mail address a reset names.
    static bool Admit(ClsString const& account, ClsString const& peer, bool accountsComputer, ClsHttpResponse& response,
        ClsString& text);
    // A failed check counts against the account and the address; a passed one lets the account start again.
    // The address keeps its count, so one account of one's own cannot clear the way for guessing others.
    static void Note(bool passed, ClsString const& account, ClsString const& peer);
    // The user name of the account whose e-mail address is named, so that tries naming an account either way
    // count together; otherwise the text as given.
    static ClsString AccountOf(ClsString const& named);
    // Every count gone, as at the server's start.
    static void Clear();
    // Every count gone, and the first wait as the setting "sign_in_first_wait_ms" says (2 seconds unless set):
    // a server under test makes it long enough that a hold outlasts its slowest step.
    static void Start();
};
