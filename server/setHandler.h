// The generic handler of a REST resource over a record set: the methods on the collection ("/<resource>/") and
// on one item ("/<resource>/<id>") mapped to the set's loads and synchronisation and to the record's permission
// checks, writes and JSON. Every resource of the server that is a record set answers through it; the resource
// handlers (server/resourceHandlers.h, server/catalogueHandlers.h, server/sessionHandler.h) take some methods
// over or adjust its reply.
//
// A handler gets the request with its path already reduced to the item part (empty for the collection), the
// body as text, and fills the response's status, reason and headers and the reply body. It runs on the server's
// one thread, with the session of the request current: the sets' loads and the records' permission checks
// read it. Every outcome is in the response; the handlers return true whatever it is.
//
// What a request may change it finds first through the set's own load, so a row the session may not see is
// "Not Found" to every method. A record a request changes is read onto a copy of its stored row: the members
// the body carries replace the stored ones, and what the record never reads from a request (what the server
// alone sets) keeps its stored value. A write is refused when a text is longer than its field takes
// (ClsRecordField::longest) or undone when it leaves the account holding more than the record allows (as
// ClsService::WithinBounds): 400 with what is too long or too many.
//
// A list, what a collection's GET answers and the stored rows a collection's PUT or PATCH works on, holds at most
// ListRows() records of at most ListBytes() with their items (server/restReply.h); a request that selects more is
// refused 400 saying so.
//
// A resource whose new records an hourly count holds (server/writeLimits.h) hands the handler what takes them: a
// collection's write asks it once it has passed every check, before anything is stored, with the records it adds, so
// that a write refused or one changing only stored records spends nothing.
#pragma once

#include "core/base/trace.h"
#include "core/formats/jsonPrinter.h"
#include "core/net/httpMessage.h"
#include "core/storage/dataObject.h"
#include "core/storage/loadBound.h"
#include "data/session.h"
#include "server/restReply.h"

#include <functional>

// Whether the hour has room for so many new records of the resource, then counted; false answers the write 429.
using ClsTakeAdded = std::function<bool(unsigned long added)>;

// The refusal of a record with a text longer than its field allows (ClsRecordField::longest); empty when all fit.
template <typename T> ClsString TooLongText(T const& record)
{
    ClsString refusal;
    if (ClsRecordField<T> const* field = ClsRecordTable<T>::TooLong(record))
        refusal.Format("%s is longer than %lu characters", field->key, field->longest);
    return refusal;
}

// Whether a new row's id is the server's to choose (none yet) or lies in the range of the caller's own computer.
// Ids are (client << 32) + n: a row stored in another computer's range would take the id that computer gives
// its next new row, and its sync would then fail.
inline bool IdIsCallers(long long id)
{
    if (id <= 0)
        return true;
    long long const client = ClsSession::GetCurrentSession()->idClient;
    return client != 0 && ClsDatabase::GetClientIdFromId(id) == client;
}

namespace setHandlerDetail {

constexpr char s_itemMethods[] = "GET, HEAD, PUT, PATCH, DELETE, OPTIONS, TRACE";
constexpr char s_collectionMethods[] = "GET, HEAD, POST, PUT, PATCH, OPTIONS, TRACE";

// Null when the record does not read the JSON. With keepItems, JSON that leaves out the owned items keeps the
// stored ones, as a partial change means to.
template <typename T> ClsPointer<T> ReadOnto(T const& stored, ClsJson const& json, bool keepItems)
{
    ClsOwnedItems<T> const& items = T::Description().items;
    bool const keep = keepItems && items.assign && !json.GetMap().Lookup(items.key);
    ClsPointer<T> record(new T(stored));
    if (!record->FromJson(json))
        return ClsPointer<T>();
    if (keep)
        items.assign(*record, stored);
    return record;
}

// IdIsCallers for the owned items a record's JSON carries: an item id that is not the caller's must be one of the
// owner's stored items, which a change sends back as it got them.
template <typename T> bool ItemIdsAreCallers(ClsJson const& json, long long ownerId)
{
    ClsOwnedItems<T> const& items = T::Description().items;
    if (!items.key || !items.itemTable || !items.ownerColumn)
        return true;
    ClsJson const& array = json.GetObject(items.key);
    ClsString sql;
    sql.Format("SELECT id FROM %s WHERE id = ? AND %s = ?", items.itemTable(), items.ownerColumn);
    for (unsigned long i = 0; i < array.GetCount(); i++) {
        long long const id = array[i].GetObject("id").GetInteger();
        if (IdIsCallers(id))
            continue;
        ClsRecordset rows;
        if (!rows.Prepare(sql) || !rows.Bind(0, id, false) || !rows.Bind(1, ownerId, false) || !rows.GetNextRow(true))
            return false;
    }
    return true;
}

// The set a collection PUT or PATCH received, each element read onto the stored record of its id when the
// stored set holds one. Elements without an id get distinct temporary ids, as ClsDataObjectSet::FromJson gives
// them. False when an element is neither an object nor null, does not read, or is new with an id that is not
// the caller's.
template <typename Set> bool ReadReceived(ClsJson const& array, Set const& stored, Set& received, bool keepItems)
{
    using T = typename Set::Record;
    unsigned long const count = array.GetCount();
    for (unsigned long i = 0; i < count; i++) {
        ClsJson const& element = array[i];
        if (element.GetType() != ClsJson::jsonObject && element.GetType() != ClsJson::jsonNull)
            return false;
        ClsPointer<T> record(new T);
        if (!record->FromJson(element))
            return false;
        if (ClsPointer<T> const* found = stored.Lookup(record->id)) {
            record = ReadOnto(**found, element, keepItems);
            if (!record)
                return false;
        } else if (!IdIsCallers(record->id)) {
            return false;
        }
        if (!ItemIdsAreCallers<T>(element, record->id))
            return false;
        if (record->id <= 0)
            record->id = ClsDatabase::GetSingleton()->GetTempId();
        received.SetAt(record->id, record);
    }
    return true;
}

// Whether takeAdded, where the resource has one, takes the records a write adds; otherwise false with the reply made.
inline bool TakeAdded(ClsTakeAdded const& takeAdded, unsigned long added, ClsHttpResponse& response, ClsString& text)
{
    if (!takeAdded || added == 0 || takeAdded(added))
        return true;
    Fail(response, text, 429, "Too Many Requests");
    return false;
}

// The records of received that the stored set does not hold: what a sync of them inserts.
template <typename Set> unsigned long Added(Set const& stored, Set const& received)
{
    unsigned long added = 0;
    received.ForEach([&stored, &added](long long id, ClsPointer<typename Set::Record> const&) {
        if (!stored.Lookup(id))
            added++;
        return true;
    });
    return added;
}

// The same for the first record of the set that has such a text.
template <typename Set> ClsString FirstTooLongText(Set const& set)
{
    ClsString refusal;
    set.ForEach([&refusal](long long, ClsPointer<typename Set::Record> const& record) {
        refusal = TooLongText(*record);
        return refusal.IsEmpty();
    });
    return refusal;
}

// Runs the write and, for a record that bounds what one account may hold of it (as ClsService::WithinBounds), the
// bounds inside the write's transaction, which a write past them undoes. False with refusal empty when the write
// itself failed, or with the bound's text when it went past.
template <typename T, typename Write> bool WriteWithinBounds(Write&& write, ClsString& refusal)
{
    if constexpr (requires { T::WithinBounds(refusal); })
        return ClsDatabase::GetSingleton()->InTransaction([&] { return write() && T::WithinBounds(refusal); });
    else
        return write();
}

// The reply to a write that WriteWithinBounds refused: 400 with the bound's text when it went past one, otherwise
// the write's own status and error.
inline void FailWrite(
    ClsHttpResponse& response, ClsString& text, ClsString const& refusal, int status, ClsString const& error)
{
    if (refusal.HasContent())
        return Fail(response, text, 400, refusal);
    Fail(response, text, status, error);
}

// Loads the rows the request's parameters select, with their items: at most ListRows() of them and ListBytes()
// in all, the load itself stopping one row past either (core/storage/loadBound.h), so that a list costs no more
// however many rows the table holds and however long they are. False with the refusal: the load's own error, or
// that more rows or bytes match than a list holds, which the client can only mend with a narrower filter (a cut
// list would read as every row there is).
template <typename Set> bool LoadListed(Set& set, ClsList<ClsHttpParameter> const& parameters, ClsString& refusal)
{
    unsigned long const most = ListRows();
    unsigned long long const mostBytes = ListBytes();
    ClsLoadBound<typename Set::Record> bound(most, mostBytes);
    if (!set.Load(parameters)) {
        refusal = set.GetError();
        return false;
    }
    if (!bound.Past())
        return true;
    set.RemoveAll();
    if (bound.PastRows())
        refusal.Format("More than %lu records match: narrow the request with its filter", most);
    else
        refusal.Format("More than %llu MiB of records match: narrow the request with its filter", mostBytes >> 20);
    return false;
}

// "[" + each record's JSON + "]" in the map's order; 500 and no body when a record cannot write itself. The
// records are written straight to the text: a tree of every member of a long list costs more than the load.
template <typename Set> void ReplySet(Set& set, ClsHttpResponse& response, ClsString& text)
{
    ClsJsonPrinter out;
    out.OpenArray();
    bool const written = set.ForEach(
        [&out](long long, ClsPointer<typename Set::Record> const& record) { return WriteRecordJson(*record, out); });
    if (!written) {
        Fail(response, text, 500, "Internal Server Error");
        text.Free();
        return;
    }
    out.CloseArray();
    ClsString array;
    out.Finish(array);
    ReplyJsonText(response, text, array);
}

} // namespace setHandlerDetail

// PUT and PATCH of one item, once the stored record is found: the body read onto it (PATCH keeping owned items the
// body leaves out), the id unchanged, both the stored and the changed record allowed to change, then stored.
template <typename T>
void ChangeItem(ClsPointer<T> const& stored, long long id, bool patch, ClsString const& body, ClsHttpResponse& response,
    ClsString& text)
{
    if (!stored->canUpdate())
        return Fail(response, text, 403, "Forbidden");
    ClsJson json;
    if (!ParseBody(body, json))
        return Fail(response, text, 400, "Bad Request");
    ClsPointer<T> record = setHandlerDetail::ReadOnto(*stored, json, patch);
    if (!record)
        return Fail(response, text, 500, "Internal Server Error");
    if (record->id != id || !setHandlerDetail::ItemIdsAreCallers<T>(json, id))
        return Fail(response, text, 400, "Bad Request");
    if (!record->canUpdate())
        return Fail(response, text, 403, "Forbidden");
    ClsString refusal = TooLongText(*record);
    if (refusal.HasContent())
        return Fail(response, text, 400, refusal);
    if (!setHandlerDetail::WriteWithinBounds<T>([&record] { return record->Update(); }, refusal))
        return setHandlerDetail::FailWrite(response, text, refusal, 401, record->GetError());
    ReplyRecord(*record, response, text);
}

template <typename Set>
void HandleItem(
    Set& set, ClsHttpRequest const& request, ClsString const& body, ClsHttpResponse& response, ClsString& text)
{
    using T = typename Set::Record;
    long long id = 0;
    if (!ReadItemId(request.path, id))
        return Fail(response, text, 400, "Bad Request");
    ClsString const& method = request.method;
    if (method == "OPTIONS") {
        SetStatus(response, 200, "OK");
        response.setHeader("Allow", setHandlerDetail::s_itemMethods);
        return;
    }
    if (method != "GET" && method != "PUT" && method != "PATCH" && method != "DELETE")
        return Fail(response, text, 405, "Method Not Allowed");
    ClsPointer<T> stored;
    if (!set.Load(id, stored))
        return Fail(response, text, 404, "Not Found");
    if (method == "GET")
        return ReplyRecord(*stored, response, text);
    if (method != "DELETE")
        return ChangeItem(stored, id, method == "PATCH", body, response, text);
    if (!stored->canDelete())
        return Fail(response, text, 403, "Forbidden");
    if (!stored->Delete())
        return Fail(response, text, 401, stored->GetError());
    SetStatus(response, 200, "OK");
}

// A PUT brings the stored rows the parameters select in line with the body's (inserts, updates, up to five
// deletions); a PATCH only inserts and updates. Either answers the rows as committed.
template <typename Set>
void SyncCollection(Set& set, ClsHttpRequest const& request, ClsString const& body, ClsHttpResponse& response,
    ClsString& text, ClsTakeAdded const& takeAdded)
{
    bool const patch = request.method == "PATCH";
    int const flags = patch ? syncInsert | syncUpdate : syncAll;
    ClsJson json;
    // Anything but an array would read as an empty set, and a PUT of it would delete the rows.
    if (!ParseBody(body, json) || !IsArrayText(body))
        return Fail(response, text, 400, "Bad Request");
    // Signed out, a write is a sign-up or one feedback: more elements would make one request open a thousand
    // accounts, each a customer at the payment service and a welcome mail.
    if (ClsSession::GetCurrentSession()->idUser == 0 && json.GetCount() > 1)
        return Fail(response, text, 400, "Bad Request");
    ClsString refusal;
    if (!setHandlerDetail::LoadListed(set, request.parameters, refusal))
        return Fail(response, text, 400, refusal);
    Set received;
    if (!setHandlerDetail::ReadReceived(json, set, received, patch))
        return Fail(response, text, 400, "Bad Request");
    if (!set.CanSync(received, flags))
        return Fail(response, text, 403, "Forbidden");
    refusal = setHandlerDetail::FirstTooLongText(received);
    if (refusal.HasContent())
        return Fail(response, text, 400, refusal);
    if (!setHandlerDetail::TakeAdded(takeAdded, setHandlerDetail::Added(set, received), response, text))
        return;
    if (!setHandlerDetail::WriteWithinBounds<typename Set::Record>([&] { return set.Sync(received, flags); }, refusal))
        return setHandlerDetail::FailWrite(response, text, refusal, 401, set.GetError());
    // Committed is answered as committed: a client that read a failure here would send the rows again.
    Set committed;
    if (setHandlerDetail::LoadListed(committed, request.parameters, refusal))
        return setHandlerDetail::ReplySet(committed, response, text);
    Trace("Error: Reloading the synchronised rows failed: %s\n", static_cast<char const*>(refusal));
    setHandlerDetail::ReplySet(received, response, text);
}

template <typename Set>
void HandleCollection(Set& set, ClsHttpRequest const& request, ClsString const& body, ClsHttpResponse& response,
    ClsString& text, ClsTakeAdded const& takeAdded)
{
    using T = typename Set::Record;
    ClsString const& method = request.method;
    if (method == "GET") {
        ClsString refusal;
        if (!setHandlerDetail::LoadListed(set, request.parameters, refusal))
            return Fail(response, text, 400, refusal);
        return setHandlerDetail::ReplySet(set, response, text);
    }
    if (method == "POST") {
        ClsJson json;
        if (!ParseBody(body, json) || !IsObjectText(body))
            return Fail(response, text, 400, "Bad Request");
        T record;
        (void)record.FromJson(json);
        if (!IdIsCallers(record.id) || !setHandlerDetail::ItemIdsAreCallers<T>(json, record.id))
            return Fail(response, text, 400, "Bad Request");
        if (!record.canInsert())
            return Fail(response, text, 403, "Forbidden");
        ClsString refusal = TooLongText(record);
        if (refusal.HasContent())
            return Fail(response, text, 400, refusal);
        if (!setHandlerDetail::TakeAdded(takeAdded, 1, response, text))
            return;
        if (!setHandlerDetail::WriteWithinBounds<T>([&record] { return record.Insert(); }, refusal))
            return setHandlerDetail::FailWrite(response, text, refusal, 400, record.GetError());
        return ReplyRecord(record, response, text);
    }
    if (method == "PUT" || method == "PATCH")
        return SyncCollection(set, request, body, response, text, takeAdded);
    if (method == "DELETE")
        return Fail(response, text, 403, "Forbidden");
    if (method == "OPTIONS") {
        SetStatus(response, 200, "OK");
        response.setHeader("Allow", setHandlerDetail::s_collectionMethods);
        return;
    }
    Fail(response, text, 400, "Bad Request");
}

// The generic handler: item or collection by the path, then the cache header.
template <typename Set>
bool ProcessRequest(Set& set, ClsHttpRequest const& request, ClsString const& body, ClsHttpResponse& response,
    ClsString& text, ClsTakeAdded const& takeAdded = ClsTakeAdded())
{
    if (request.path.IsEmpty())
        HandleCollection(set, request, body, response, text, takeAdded);
    else
        HandleItem(set, request, body, response, text);
    MarkUncached(request, response);
    return true;
}
