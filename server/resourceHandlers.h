// The resources whose handler is more than the generic one (server/setHandler.h): usage events, which the server
// stamps and counts; feedback, counted per account or address; users, whose sign-ups are counted per address and
// whose changes, as orders and subscriptions, per account (server/writeLimits.h); reports, which run their stored
// query; table permissions and settings, which answer alone; clients, whose check of a computer and whose
// registration requests come without a session, registrations counted per address; and password resets, whose
// requests are counted and whose guesses are throttled.
#pragma once

#include "core/net/httpMessage.h"
#include "data/appEvent.h"
#include "data/client.h"
#include "data/feedback.h"
#include "data/order.h"
#include "data/report.h"
#include "data/reset.h"
#include "data/settings.h"
#include "data/subscription.h"
#include "data/tablePermission.h"
#include "data/user.h"

// A POST, whatever its path, records one event with the server's times, the session's user and client and the
// peer's address, under an id as IdIsCallers allows (server/setHandler.h; otherwise 400). A write is refused past the
// account's count, or without an account the address's, each record of it counted (server/writeLimits.h). The other
// methods are the generic handler's.
bool ProcessRequest(ClsAppEventSet& set, ClsHttpRequest const& request, ClsString const& body, ClsString const& peer,
    ClsHttpResponse& response, ClsString& text);
// The generic handler's, but a write is refused past the account's count, or without an account the address's
// (server/writeLimits.h).
bool ProcessRequest(ClsFeedbackSet& set, ClsHttpRequest const& request, ClsString const& body, ClsString const& peer,
    ClsHttpResponse& response, ClsString& text);
// The generic handler's, but a write signed out, a sign-up, is refused past its address's count, and one signed in
// past the account's count of writes that may call a payment service (server/writeLimits.h).
bool ProcessRequest(ClsUserSet& set, ClsHttpRequest const& request, ClsString const& body, ClsString const& peer,
    ClsHttpResponse& response, ClsString& text);
// The generic handlers', but a write is refused past the account's count of writes that may call a payment service
// (server/writeLimits.h): each new order opens a checkout there, each cancelled or resumed subscription tells it.
bool ProcessRequest(
    ClsOrderSet& set, ClsHttpRequest const& request, ClsString const& body, ClsHttpResponse& response, ClsString& text);
bool ProcessRequest(ClsSubscriptionSet& set, ClsHttpRequest const& request, ClsString const& body,
    ClsHttpResponse& response, ClsString& text);
// POST and PATCH of an item run the report with the body's lines as its parameters and answer its rows: first
// the column names, then each row's values. The other methods are the generic handler's.
bool ProcessRequest(ClsReportSet& set, ClsHttpRequest const& request, ClsString const& body, ClsHttpResponse& response,
    ClsString& text);
// Only GET of the collection, with the table named by the parameter "table": the session's rights on it.
bool ProcessRequest(ClsTablePermissionSet& set, ClsHttpRequest const& request, ClsString const& body,
    ClsHttpResponse& response, ClsString& text);
// GET or HEAD of the shared settings as one JSON object, or of one shared key's value as plain text.
bool ProcessRequest(ClsSettings& settings, ClsHttpRequest const& request, ClsString const& body,
    ClsHttpResponse& response, ClsString& text);
// GET of a client the server does not hold, or of a number whose ids the program cannot hold
// (ClsDatabase::IsClientNumber), answers 401, which the program reads as "this computer is unknown" and no other
// failure of that request gives. A PUT of a stored client comes from its computer without a
// session: it finds the row whoever asks (the client record keeps its name from all but its own session). A
// registration, a POST of the collection or each computer a PUT or PATCH of it carries, is refused past its address's
// count (server/writeLimits.h).
// Everything else is the generic handler's.
bool ProcessRequest(ClsClientSet& set, ClsHttpRequest const& request, ClsString const& body, ClsString const& peer,
    ClsHttpResponse& response, ClsString& text);
// A POST of a reset request or completion is throttled as a sign-in is (server/signInThrottle.h), by the
// address it names and the peer's: an address that is no account's and a wrong token count as failures, a
// completion that sets the password as a pass. A request is refused past its address's count (server/writeLimits.h).
// A PUT or PATCH of the collection that carries resets is 405; the rest is the generic handler's.
bool ProcessRequest(ClsResetSet& set, ClsHttpRequest const& request, ClsString const& body, ClsString const& peer,
    ClsHttpResponse& response, ClsString& text);
