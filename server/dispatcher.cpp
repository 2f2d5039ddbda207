#include "server/dispatcher.h"

#include "data/country.h"
#include "data/countryRegion.h"
#include "data/currency.h"
#include "data/feedback.h"
#include "data/order.h"
#include "data/plan.h"
#include "data/priceBand.h"
#include "data/reset.h"
#include "data/service.h"
#include "data/subscribable.h"
#include "data/subscription.h"
#include "data/user.h"
#include "server/catalogueHandlers.h"
#include "server/diskReserve.h"
#include "server/providerEvents.h"
#include "server/resourceHandlers.h"
#include "server/sessionHandler.h"
#include "server/setHandler.h"
#include "server/uploads.h"

#include <cstring>

namespace {

struct ClsRequestBody {
    unsigned char const* bytes;
    unsigned long length;
    ClsString text; // the bytes as text, for the JSON handlers
    ClsString file; // the part file an upload's body went to as it arrived; empty for a body in memory
};

using ClsResourceHandler = void (*)(
    ClsHttpRequest const& request, ClsRequestBody const& body, ClsString const& peer, ClsHttpResponse&, ClsString&);

// A resource that is a record set: a fresh set for each request, answered by the set's own handler.
template <typename Set>
void ServeSet(ClsHttpRequest const& request, ClsRequestBody const& body, ClsString const&, ClsHttpResponse& response,
    ClsString& text)
{
    Set set;
    ProcessRequest(set, request, body.text, response, text);
}

void ServeSettings(ClsHttpRequest const& request, ClsRequestBody const& body, ClsString const&,
    ClsHttpResponse& response, ClsString& text)
{
    ProcessRequest(*ClsSettings::GetSingleton(), request, body.text, response, text);
}

// A resource whose handler reads the peer's address.
template <typename Set>
void ServeWithPeer(ClsHttpRequest const& request, ClsRequestBody const& body, ClsString const& peer,
    ClsHttpResponse& response, ClsString& text)
{
    Set set;
    ProcessRequest(set, request, body.text, peer, response, text);
}

void ServeUpload(ClsHttpRequest const& request, ClsRequestBody const& body, ClsString const& peer,
    ClsHttpResponse& response, ClsString& text)
{
    StoreUpload(request, peer, body.file, body.bytes, body.length, response, text);
}

void ServeEvents(ClsHttpRequest const& request, ClsRequestBody const& body, ClsString const&, ClsHttpResponse& response,
    ClsString& text)
{
    ServeProviderEvent(request, body.bytes, body.length, response, text);
}

// The writes that may still take the disk's reserve, which is kept for them: what lets an account in, out or back
// in. Asked only once the disk is down to the reserve.
using ClsReserveTaker = bool (*)(ClsHttpRequest const& routed, ClsRequestBody const& body);

// Sign-ins that register no computer: a computer's new session replaces its last, and one without a computer the
// account's oldest past a few (ClsSession), while a computer registered is a row more, as any other write's. (A
// sign-out is no write.)
bool SignsInAsHeld(ClsHttpRequest const& routed, ClsRequestBody const&)
{
    return routed.method == "POST" && ComputerToRegister(routed).IsEmpty();
}

bool SignsUp(ClsHttpRequest const& routed, ClsRequestBody const&)
{
    return routed.method == "POST" && routed.path.IsEmpty();
}

// A request for a reset stores a token; its completion, with the mailed token as "value", sets a password.
bool CompletesReset(ClsHttpRequest const&, ClsRequestBody const& body)
{
    ClsJson json;
    ClsString value;
    if (ParseBody(body.text, json))
        RetrieveJsonString(value, json.GetObject("value"));
    return value.HasContent();
}

// A POST or PATCH of a report runs its stored query and stores nothing.
bool RunsReport(ClsHttpRequest const& routed, ClsRequestBody const&)
{
    return routed.method == "POST" || routed.method == "PATCH";
}

// An upload's intake keeps the reserve itself as the body arrives, and its handler removes the part.
bool KeepsItsOwnReserve(ClsHttpRequest const&, ClsRequestBody const&)
{
    return true;
}

struct ClsResource {
    char const* name;
    ClsResourceHandler handler;
    bool large; // takes a body beyond s_nBodyLimit, up to s_nUploadLimit
    ClsReserveTaker takesReserve = nullptr; // null: none of its writes does
    unsigned long limit = ClsServerDispatcher::s_nBodyLimit; // otherwise the largest body it takes

    unsigned long BodyLimit() const { return large ? ClsServerDispatcher::s_nUploadLimit : limit; }
};

// Everything the server serves: the program's own requests and nothing else.
constexpr ClsResource s_resources[] = {
    { "clients", &ServeWithPeer<ClsClientSet>, false },
    { "sessions", &ServeWithPeer<ClsSessionSet>, false, &SignsInAsHeld },
    { "settings", &ServeSettings, false },
    { "currencies", &ServeSet<ClsCurrencySet>, false },
    { "countries", &ServeSet<ClsCountrySet>, false },
    { "countryRegions", &ServeSet<ClsCountryRegionSet>, false },
    { "subscribables", &ServeSet<ClsSubscribableSet>, false },
    { "priceBands", &ServeSet<ClsPriceBandSet>, false },
    { "plans", &ServeSet<ClsPlanSet>, false },
    { "users", &ServeWithPeer<ClsUserSet>, false, &SignsUp },
    { "subscriptions", &ServeSet<ClsSubscriptionSet>, false },
    { "orders", &ServeSet<ClsOrderSet>, false },
    { "services", &ServeSet<ClsServiceSet>, false },
    { "appEvents", &ServeWithPeer<ClsAppEventSet>, false, nullptr, ClsServerDispatcher::s_nEventLimit },
    { "feedbacks", &ServeWithPeer<ClsFeedbackSet>, false },
    { "tablePermissions", &ServeSet<ClsTablePermissionSet>, false },
    { "reports", &ServeSet<ClsReportSet>, false, &RunsReport },
    { "resets", &ServeWithPeer<ClsResetSet>, false, &CompletesReset },
    { "emailFile", &ServeUpload, true, &KeepsItsOwnReserve },
    { "events", &ServeEvents, false },
};

ClsResource const* FindResource(ClsString const& name)
{
    for (ClsResource const& resource : s_resources) {
        if (name == resource.name)
            return &resource;
    }
    return nullptr;
}

// The requests of the signed-in clients view, which has no session of the account: its list of the account's
// sessions and computers, and the sign-out of one session.
bool NamesAccount(ClsString const& resource, ClsHttpRequest const& request)
{
    ClsString named;
    if (!request.getHeader("email", named))
        return false;
    bool const collection = request.path.IsEmpty();
    if (resource == "sessions")
        return (request.method == "GET" && collection) || (request.method == "DELETE" && !collection);
    return resource == "clients" && request.method == "GET" && collection;
}

// Makes the request's session current; false with the reply made when the request names an account wrongly.
bool TakeSession(ClsString const& resource, ClsHttpRequest const& request, ClsString const& peer,
    ClsHttpResponse& response, ClsString& text)
{
    ClsString token;
    if (request.getCookie("SESSIONID", token) && token.HasContent()) {
        // An expired or unknown token leaves the request signed out.
        ClsSession::SetCurrentSessionWithValue(token);
        return true;
    }
    if (!NamesAccount(resource, request))
        return true;
    long long const account = AccountOfHeaders(request, peer, response, text);
    if (account == 0)
        return false;
    ClsSession::GetCurrentSession()->idUser = account;
    return true;
}

// Whether every text of the request's head is UTF-8: what the server stores of it comes back in replies, and a
// strict client refuses a whole reply for one ill-formed byte in it.
bool HeadIsUtf8(ClsHttpRequest const& request)
{
    if (!request.path.IsUtf8())
        return false;
    for (ClsHttpParameter const& parameter : request.parameters) {
        if (!parameter.name.IsUtf8() || !parameter.value.IsUtf8())
            return false;
    }
    for (ClsHttpHeader const& header : request.headers) {
        if (!header.name.IsUtf8() || !header.value.IsUtf8())
            return false;
        for (ClsHttpParameter const& attribute : header.attributes) {
            if (!attribute.name.IsUtf8() || !attribute.value.IsUtf8())
                return false;
        }
    }
    return true;
}

void Dispatch(ClsHttpRequest const& request, ClsRequestBody const& body, ClsString const& peer,
    ClsHttpResponse& response, ClsString& text)
{
    char const* path = request.path;
    if (*path != '/')
        return Fail(response, text, 404, "Not Found");
    char const* slash = strchr(path + 1, '/');
    ClsString const name
        = slash ? ClsString(path + 1, static_cast<unsigned long>(slash - path - 1)) : ClsString(path + 1);
    ClsResource const* resource = FindResource(name);
    if (!resource)
        return Fail(response, text, 404, "Not Found");
    if (body.length > resource->BodyLimit())
        return Fail(response, text, 413, "Payload Too Large");
    // An upload's body is a file, taken as it is.
    if (!HeadIsUtf8(request) || (!resource->large && !body.text.IsUtf8()))
        return Fail(response, text, 400, "Text is not UTF-8");
    ClsHttpRequest routed = request;
    routed.path = slash ? ClsString(slash + 1) : ClsString();
    // Whoever sends it, signed in or not: the reserve is what keeps the way into an account open.
    if (IsWrite(request) && !LeavesDiskReserve(body.length)
        && !(resource->takesReserve && resource->takesReserve(routed, body)))
        return Fail(response, text, 507, "Insufficient Storage");
    // The payment services' events are signed by their sender and act for no user.
    if (name != "events" && !TakeSession(name, routed, peer, response, text))
        return;
    resource->handler(routed, body, peer, response, text);
}

} // namespace

unsigned long ClsServerDispatcher::BodyLimit(ClsString const& path)
{
    char const* name = path;
    if (*name == '/')
        name++;
    char const* slash = strchr(name, '/');
    ClsResource const* resource
        = FindResource(slash ? ClsString(name, static_cast<unsigned long>(slash - name)) : ClsString(name));
    return resource ? resource->BodyLimit() : s_nBodyLimit;
}

bool ClsServerDispatcher::TakesBodyFile(ClsHttpRequest const& request)
{
    return request.method == "POST" && BodyLimit(request.path) == s_nUploadLimit;
}

ClsArray<ClsString> ClsServerDispatcher::Resources()
{
    ClsArray<ClsString> names;
    for (ClsResource const& resource : s_resources)
        (void)names.Add(resource.name);
    return names;
}

void ClsServerDispatcher::Handle(ClsHttpRequest const& request, unsigned char const* body, unsigned long length,
    ClsString const& peer, ClsHttpResponse& response, ClsString& text, ClsString const& bodyFile)
{
    ClsSession::SetCurrentSession(ClsSession());
    ClsSession::SetCurrentAddress(peer);
    ClsRequestBody const received { body, length,
        body && length <= s_nBodyLimit ? ClsString(reinterpret_cast<char const*>(body), length) : ClsString(),
        bodyFile };
    text.Free();
    // A read sees the rows as they were at its first statement, and its statements share one read transaction
    // rather than each opening its own. A write some reading handler makes is committed with it.
    ClsDatabase* database = ClsDatabase::GetSingleton();
    bool const reading = (request.method == "GET" || request.method == "HEAD") && database->BeginTransaction();
    // A read is held to the time limit as a whole, its commit apart; a write's statements commit one by one, and
    // each keeps a limit of its own, so that none is cut between two of them and left half done.
    if (reading && m_pDeadline)
        m_pDeadline->Begin();
    Dispatch(request, received, peer, response, text);
    if (reading && m_pDeadline)
        m_pDeadline->End();
    if (reading)
        (void)database->Commit();
    // A statement cut short leaves a reply that may be partial or a failure of its own; the client is told to
    // come back instead.
    if (m_pDeadline && m_pDeadline->TakeInterrupted()) {
        response = ClsHttpResponse();
        Fail(response, text, 503, "Service Unavailable");
    }
    ClsSession::SetCurrentSession(ClsSession());
    ClsSession::SetCurrentAddress(ClsString());
}
