#include "server/resourceHandlers.h"

#include "core/formats/jsonParser.h"
#include "core/storage/recordset.h"
#include "data/reportQuery.h"
#include "data/session.h"
#include "server/setHandler.h"
#include "server/signInThrottle.h"
#include "server/writeLimits.h"

namespace {

// The report's rows: the column names first, then each row's values.
void RunReport(ClsReport const& report, ClsHttpResponse& response, ClsString& text)
{
    ClsRecordset rows;
    ClsString error;
    if (!PrepareReportQuery(rows, report.sql, error))
        return Fail(response, text, 400, error);
    int index = 0;
    for (ClsPointer<ClsReportItem> const& item : report.items) {
        if (!rows.Bind(index++, item->value))
            return Fail(response, text, 400, "Bad request");
    }
    int const columns = rows.GetResultColumns();
    ClsJson result;
    unsigned long count = 0;
    while (rows.GetNextRow(true)) {
        if (count == 0) {
            ClsJson& names = result[count++];
            for (int column = 0; column < columns; column++) {
                ClsString name;
                rows.GetColumnName(column, name);
                names[static_cast<unsigned long>(column)] = CreateJsonString(name);
            }
        }
        ClsJson& values = result[count++];
        for (int column = 0; column < columns; column++)
            rows.GetColumn(column, values[static_cast<unsigned long>(column)], false);
    }
    // A statement still open after the rows ended on an error, not on the last row.
    if (rows.IsOpen())
        return Fail(response, text, 400, rows.GetLastError());
    ReplyJson(response, text, result);
}

// Whether the account's writes that may call a payment service have room for the request's; otherwise false with
// the reply made. A write signed out is counted nowhere: it is refused before it reaches a service.
bool TakePaymentWrites(ClsHttpRequest const& request, ClsString const& body, ClsHttpResponse& response, ClsString& text)
{
    long long const idUser = ClsSession::GetCurrentSession()->idUser;
    unsigned long const records = RecordsWritten(request, body);
    if (idUser == 0 || records == 0 || TakePaymentWrite(idUser, records))
        return true;
    Fail(response, text, 429, "Too Many Requests");
    return false;
}

// A computer registered before identities existed makes one and sends it with its start-up check. While it is
// signed in, its own session shows that the row is its, and the row takes the identity, with which the computer
// signs in from then on; signed out, nothing shows whose the row is. False when the row cannot be written.
bool AdoptOwnIdentity(ClsClient& stored, ClsString const& identity)
{
    ClsClient claimed;
    claimed.identity = identity;
    if (stored.identity.HasContent() || identity.IsEmpty() || TooLongText(claimed).HasContent()
        || stored.id != ClsSession::GetCurrentSession()->idClient)
        return true;
    if (!ClsClient::AdoptIdentity(stored.id, identity))
        return false;
    stored.identity = identity;
    return true;
}

} // namespace

bool ProcessRequest(ClsAppEventSet& set, ClsHttpRequest const& request, ClsString const& body, ClsString const& peer,
    ClsHttpResponse& response, ClsString& text)
{
    if (IsWrite(request) && !TakeEvent(peer, ClsSession::GetCurrentSession()->idUser, RecordsWritten(request, body))) {
        Fail(response, text, 429, "Too Many Requests");
        return true;
    }
    if (request.method != "POST")
        return ProcessRequest<ClsAppEventSet>(set, request, body, response, text);
    ClsJson json;
    ClsString error;
    if (!ClsJsonParser().Parse(body, json, error)) {
        SetStatus(response, 400, "Bad Request");
        text = error;
        return true;
    }
    ClsAppEvent event;
    (void)event.FromJson(json);
    if (!IdIsCallers(event.id)) {
        Fail(response, text, 400, "Bad Request");
        return true;
    }
    if (event.event.IsEmpty()) {
        SetStatus(response, 400, "Bad Request");
        text = "Missing event";
        return true;
    }
    ClsDateTime const now = ClsDateTime::GetSystemDateTime();
    if (event.datetime.IsNull())
        event.datetime = now;
    event.received = now;
    ClsSession const* session = ClsSession::GetCurrentSession();
    event.idUser = session->idUser;
    event.idClient = session->idClient;
    event.ip = peer;
    if (!event.Insert()) {
        Fail(
            response, text, 400, event.GetError().HasContent() ? event.GetError() : ClsString("Failed to store event"));
        return true;
    }
    // Stored is answered as stored, with no content type: the client only counts it done.
    ClsJson stored;
    event.ToJson(stored);
    text = CompactJson(stored);
    SetStatus(response, 200, "OK");
    return true;
}

bool ProcessRequest(ClsFeedbackSet& set, ClsHttpRequest const& request, ClsString const& body, ClsString const& peer,
    ClsHttpResponse& response, ClsString& text)
{
    if (IsWrite(request)
        && !TakeFeedback(peer, ClsSession::GetCurrentSession()->idUser, RecordsWritten(request, body))) {
        Fail(response, text, 429, "Too Many Requests");
        return true;
    }
    return ProcessRequest<ClsFeedbackSet>(set, request, body, response, text);
}

bool ProcessRequest(ClsUserSet& set, ClsHttpRequest const& request, ClsString const& body, ClsString const& peer,
    ClsHttpResponse& response, ClsString& text)
{
    // Signed out, a write can only make an account; signed in, it changes the account's own, whose payment
    // customers are then brought up to date.
    long long const idUser = ClsSession::GetCurrentSession()->idUser;
    unsigned long const records = RecordsWritten(request, body);
    if (records > 0 && !(idUser == 0 ? TakeSignUp(peer, records) : TakePaymentWrite(idUser, records))) {
        Fail(response, text, 429, "Too Many Requests");
        return true;
    }
    return ProcessRequest<ClsUserSet>(set, request, body, response, text);
}

bool ProcessRequest(
    ClsOrderSet& set, ClsHttpRequest const& request, ClsString const& body, ClsHttpResponse& response, ClsString& text)
{
    if (!TakePaymentWrites(request, body, response, text))
        return true;
    return ProcessRequest<ClsOrderSet>(set, request, body, response, text);
}

bool ProcessRequest(ClsSubscriptionSet& set, ClsHttpRequest const& request, ClsString const& body,
    ClsHttpResponse& response, ClsString& text)
{
    if (!TakePaymentWrites(request, body, response, text))
        return true;
    return ProcessRequest<ClsSubscriptionSet>(set, request, body, response, text);
}

bool ProcessRequest(
    ClsReportSet& set, ClsHttpRequest const& request, ClsString const& body, ClsHttpResponse& response, ClsString& text)
{
    if (request.method != "POST" && request.method != "PATCH")
        return ProcessRequest<ClsReportSet>(set, request, body, response, text);
    long long id = 0;
    if (request.path.IsEmpty() || !ReadItemId(request.path, id)) {
        Fail(response, text, 400, "Bad request");
        return true;
    }
    ClsString where;
    where.Format("id=%lld", id);
    ClsPointer<ClsReport> const* found = set.Load(where) ? set.Lookup(id) : nullptr;
    if (!found) {
        Fail(response, text, 404, "Not found");
        return true;
    }
    ClsReport& report = **found;
    ClsJson json;
    if (!ParseBody(body, json) || !report.FromJson(json)) {
        Fail(response, text, 400, "Bad request");
        return true;
    }
    RunReport(report, response, text);
    return true;
}

bool ProcessRequest(ClsTablePermissionSet& set, ClsHttpRequest const& request, ClsString const&,
    ClsHttpResponse& response, ClsString& text)
{
    if (request.method != "GET" || request.path.HasContent() || !set.Load(request.parameters)) {
        Fail(response, text, 403, "Forbidden");
        return true;
    }
    ClsString array = "[";
    set.ForEach([&array](ClsString const&, ClsPointer<ClsTablePermission> const& permission) {
        ClsJson json;
        permission->ToJson(json);
        if (array.Length() > 1)
            array += ",";
        array += CompactJson(json);
        return true;
    });
    ReplyJsonText(response, text, array + "]");
    return true;
}

bool ProcessRequest(
    ClsSettings& settings, ClsHttpRequest const& request, ClsString const&, ClsHttpResponse& response, ClsString& text)
{
    if (request.method != "GET" && request.method != "HEAD") {
        Fail(response, text, 400, "Bad Request");
        return true;
    }
    if (request.path.IsEmpty()) {
        // Through the JSON writer, so a value holding a quote or a line end stays one string.
        ClsJson shared;
        shared.ChangeType(ClsJson::jsonObject);
        settings.ForEach([&shared](ClsString const& key, ClsVariant const& value) {
            if (shouldShareSetting(key))
                shared.AddObject(key, CreateJsonString(value.GetString()));
            return true;
        });
        ReplyJson(response, text, shared);
        return true;
    }
    ClsString value;
    if (!shouldShareSetting(request.path) || !settings.Get(request.path, value)) {
        Fail(response, text, 404, "Not Found");
        return true;
    }
    text = value;
    SetStatus(response, 200, "OK");
    response.setHeader("Content-Type", "text/plain");
    return true;
}

bool ProcessRequest(ClsClientSet& set, ClsHttpRequest const& request, ClsString const& body, ClsString const& peer,
    ClsHttpResponse& response, ClsString& text)
{
    // Every computer a write of the collection adds, a PUT's or a PATCH's as a POST's, counts as a registration of
    // the address, once the write has passed its checks: a computer's own changes and a write refused register none.
    if (request.path.IsEmpty()) {
        return ProcessRequest<ClsClientSet>(
            set, request, body, response, text, [&peer](unsigned long added) { return TakeClient(peer, added); });
    }
    long long id = 0;
    bool const check = request.method == "GET" || request.method == "PUT";
    if (!check || !ReadItemId(request.path, id))
        return ProcessRequest<ClsClientSet>(set, request, body, response, text);
    // A computer's versions are its account's to write: the program sends them with its session. Another
    // account's computer is answered as one the server does not hold, so the ids tell nobody whose is whose.
    if (request.method == "PUT") {
        long long const idUser = ClsSession::GetCurrentSession()->idUser;
        bool own = false;
        if (idUser == 0)
            Fail(response, text, 401, "Unauthorized");
        else if (!ClsSession::IsClientOfUser(id, idUser, own))
            Fail(response, text, 500, "Internal Server Error");
        else if (!own)
            Fail(response, text, 404, "Not Found");
        if (!own)
            return true;
    }
    // A row numbered past what ids can hold, stored before the server chose every number, is no computer the server
    // holds: the computer registers again rather than saving into another's range.
    bool held = false;
    if (ClsDatabase::IsClientNumber(id) && !ClsClient::IsStored(id, held)) {
        Fail(response, text, 500, "Internal Server Error");
        return true;
    }
    if (!held) {
        if (request.method == "GET")
            Fail(response, text, 401, "Unauthorized");
        else
            Fail(response, text, 404, "Not Found");
        return true;
    }
    ClsPointer<ClsClient> stored(new ClsClient);
    if (!ClsRecordTable<ClsClient>::LoadRow(id, *stored)) {
        Fail(response, text, 500, "Internal Server Error");
        return true;
    }
    if (request.method == "PUT") {
        ChangeItem(stored, id, false, body, response, text);
        return true;
    }
    // A rebuilt or restored database may have given the id to another computer since this one registered: a
    // check naming another identity than the row's is answered as one of a computer the server does not hold.
    ClsString identity;
    (void)request.getHeader("identity", identity);
    if (!AdoptOwnIdentity(*stored, identity)) {
        Fail(response, text, 500, "Internal Server Error");
        return true;
    }
    if (identity != stored->identity) {
        Fail(response, text, 401, "Unauthorized");
        return true;
    }
    return ProcessRequest<ClsClientSet>(set, request, body, response, text);
}

bool ProcessRequest(ClsResetSet& set, ClsHttpRequest const& request, ClsString const& body, ClsString const& peer,
    ClsHttpResponse& response, ClsString& text)
{
    // A reset is asked for and completed one at a time, by POST: a collection's PUT or PATCH of resets would pass the
    // count of requests and the throttle of tokens below.
    if (request.method != "POST" && request.path.IsEmpty() && RecordsWritten(request, body) > 0) {
        Fail(response, text, 405, "Method Not Allowed");
        return true;
    }
    ClsJson json;
    if (request.method != "POST" || !request.path.IsEmpty() || !ParseBody(body, json))
        return ProcessRequest<ClsResetSet>(set, request, body, response, text);
    ClsString email;
    ClsString value;
    RetrieveJsonString(email, json.GetObject("email"));
    RetrieveJsonString(value, json.GetObject("value"));
    // Asking for a mail is never refused for failures, anyone's: the mail reaches the owner alone, one in a few
    // minutes (ClsReset); an address's requests are counted, whatever mailboxes they name. A token is a guess of the
    // sender's, counted against its address alone, so that nobody's guesses keep the owner from completing with the
    // token mailed to her.
    bool const completing = value.HasContent();
    if (completing && !ClsSignInThrottle::AdmitAddress(peer, response, text))
        return true;
    if (!completing && !TakeResetRequest(peer)) {
        Fail(response, text, 429, "Too Many Requests");
        return true;
    }
    ProcessRequest<ClsResetSet>(set, request, body, response, text);
    if (!completing)
        return true;
    if (response.status == 400 && (response.reason == "Unknown email" || response.reason == "Incorrect details"))
        ClsSignInThrottle::FailedAddress(peer);
    else if (response.status == 200)
        ClsSignInThrottle::Reset(ClsSignInThrottle::AccountOf(email), peer);
    return true;
}
