// The sessions resource, where a computer signs in and out: signing out all of the user's computers at once,
// the credential and client check before a sign-in, the generic handling (server/setHandler.h) with the session
// record's own operations, and the cookie "SESSIONID" that mirrors the current session on every other reply.
// Also the check of the account named by the headers "email" and "password", with which the signed-in clients
// view lists and signs out the computers of an account that has no session on this computer.
#pragma once

#include "core/net/httpMessage.h"
#include "data/session.h"

// The cookie's name.
inline constexpr char sessionCookieName[] = "SESSIONID";

// Sign-in reads the headers "username", "password", "client" (a client id, or the name of a computer to
// register once the sign-in has passed every check) and "identity" (the one the computer registered with, or the
// one a computer it registers takes). A client id the server does not hold, one whose ids the program cannot hold
// (ClsDatabase::IsClientNumber), one named without its identity, and one another account is signed in on are refused
// alike ("Client not found"); so is a name longer than a computer's takes, a sign-in while the
// account or the peer's address is throttled (server/signInThrottle.h), and one past the account's or the address's
// hourly count of sign-ins or the address's of new computers (server/writeLimits.h).
bool ProcessRequest(ClsSessionSet& set, ClsHttpRequest const& request, ClsString const& body, ClsString const& peer,
    ClsHttpResponse& response, ClsString& text);

// The name of the computer a sign-in would register: its "client" header when that is not a client id; empty
// otherwise.
ClsString ComputerToRegister(ClsHttpRequest const& signIn);

// The user the request's "email" (an e-mail address or a user name) and "password" headers name, checked and
// throttled as a sign-in is; 0 with the reply made (401 for a wrong pair, 429 while throttled).
long long AccountOfHeaders(
    ClsHttpRequest const& request, ClsString const& peer, ClsHttpResponse& response, ClsString& text);
