// The throttle of the server's credential checks: sign-in (server/sessionHandler.h), the account named by
// headers for the signed-in clients view, and the token of a password reset. A few failures for one account, or
// more from one address, within minutes make the next tries wait, each wait longer than the last up to a few
// minutes; while a wait runs the check is not even made, so guessing costs time, not just a reply. The account's
// count holds whatever address the tries come from, and no flood of failures for other names ends it early. Anyone
// can fail for an account, and the account's count alone would let them keep its owner out: while it holds, a
// computer of the account trying from the address it last signed in from, or the address that last completed the
// account's reset, is let through on a small count of its own, which tries from elsewhere cannot spend. Asking for
// a reset is never throttled, and a completed reset ends the hold. Runs on the server's one thread.
#pragma once

#include "core/base/string2.h"
#include "core/net/httpMessage.h"

class ClsSignInThrottle {
public:
    // True when the peer's address may try, and the account may, or the try comes from a place of the account's
    // own (above; computer: the computer the try names when the account has signed in on it, else 0) whose count
    // lets it. Otherwise false with 429 "Too Many Requests", "Retry-After" (whole seconds) and a body that tells the
    // user how long to wait, from the account's and the address's waits alone, so that the reply is the same
    // whichever computer the try names. The account is the key its tries count under: a user name (AccountOf gives
    // the one of an e-mail address), or any name tried.
    static bool Admit(ClsString const& account, ClsString const& peer, long long computer, ClsHttpResponse& response,
        ClsString& text);
    // As Admit for a guess that names no account, a reset's token: the address's wait alone.
    static bool AdmitAddress(ClsString const& peer, ClsHttpResponse& response, ClsString& text);
    // Whether the account's own count holds it now: a try Admit let through anyway came from a place of its own.
    static bool Held(ClsString const& account);
    // A passed check lets the account start again, or, when Admit let it through while the account was held, the
    // count of the place it came from (computer as given to Admit) alone, so that no reply to a try from elsewhere
    // shows it. The address keeps its count, so one account of one's own cannot clear the way for guessing others.
    static void Passed(ClsString const& account, ClsString const& peer, long long computer);
    // A failed check counts against the address and the account, or, when Admit let it through while the account was
    // held, against the count of the account's place it came from (computer as given to Admit), so that neither
    // its failure nor its success shows in any reply to a try from elsewhere. Failures for a name that is no
    // account's are counted apart from the accounts' own, so that a flood of them leaves no account uncounted.
    static void Failed(ClsString const& account, ClsString const& peer, long long computer);
    // A failure that names no account: a wrong reset token.
    static void FailedAddress(ClsString const& peer);
    // The computer, the account's, has signed in to it from the address: its place from now on, with a fresh count.
    static void SignedInFrom(ClsString const& account, long long computer, ClsString const& peer);
    // The account's reset was completed from the address: the hold ends, and the address is a place of the account's.
    static void Reset(ClsString const& account, ClsString const& peer);
    // The user name of the account whose e-mail address is named, so that tries naming an account either way
    // count together; otherwise the text as given.
    static ClsString AccountOf(ClsString const& named);
    // Every count gone, as at the server's start.
    static void Clear();
    // Every count gone, the first wait as the setting "sign_in_first_wait_ms" says (2 seconds unless set: a server
    // under test makes it long enough that a hold outlasts its slowest step), and the most names, addresses and
    // places each table keeps as "sign_in_keys" says (10,000 unless set).
    static void Start();
};
