// The throttle of the server's credential checks: sign-in (server/sessionHandler.h), the account named by
// headers for the signed-in clients view, and the completion of a password reset. A few failures for one
// account, or more from one address, within minutes make the next tries wait, each wait longer than the last up
// to a few minutes; while a wait runs the check is not even made, so guessing costs time, not just a reply. The
// account's count holds whatever address the tries come from. Anyone can fail for an account, and the account's
// count alone would let them keep its owner out: while it holds, a computer the account has signed in on before
// is let through on a small count of its own, and a completed reset ends the hold. Runs on the server's one thread.
#pragma once

#include "core/base/string2.h"
#include "core/net/httpMessage.h"

class ClsSignInThrottle {
public:
    // True when the peer's address may try, and the account may or the try names its computer (0 for none, or
    // one that is not the account's) whose own count lets it; otherwise false with 429 "Too Many Requests",
    // "Retry-After" (whole seconds) and a body that tells the user how long to wait, from the account's and the
    // address's waits alone, so that the reply is the same whichever computer the try names. The account is the
    // key its tries count under, in any case: a user name (AccountOf gives the one of an e-mail address), or the
    // e-mail address a reset names.
    static bool Admit(ClsString const& account, ClsString const& peer, long long computer, ClsHttpResponse& response,
        ClsString& text);
    // Whether the account's own count holds it now: a try Admit let through anyway came from its computer.
    static bool Held(ClsString const& account);
    // A failed check counts against the account and the address; a passed one lets the account start again.
    // The address keeps its count, so one account of one's own cannot clear the way for guessing others. A check
    // made on the computer's own count while the account was held (computer not 0) counts on that alone, so
    // that neither its failure nor its success shows in any reply to a try naming another computer.
    static void Note(bool passed, ClsString const& account, ClsString const& peer, long long computer = 0);
    // The user name of the account whose e-mail address is named, so that tries naming an account either way
    // count together; otherwise the text as given.
    static ClsString AccountOf(ClsString const& named);
    // Every count gone, as at the server's start.
    static void Clear();
    // Every count gone, and the first wait as the setting "sign_in_first_wait_ms" says (2 seconds unless set):
    // a server under test makes it long enough that a hold outlasts its slowest step.
    static void Start();
};
