// The pieces every REST handler of the server answers with: the status line, failures whose body is their reason,
// JSON bodies, the bounds of a list, the item id of a path and the request body read as JSON. The handlers of
// server/setHandler.h, server/resourceHandlers.h, server/catalogueHandlers.h and server/sessionHandler.h share them.
#pragma once

#include "core/base/string2.h"
#include "core/formats/json.h"
#include "core/net/httpMessage.h"

// The text with every control character (line ends, NUL) made a space: for a status line, or a line of the log.
ClsString OneLine(ClsString const& text);

// The status and its reason phrase. A reason made from an error text is kept on one line (a line end would
// end the status line early and let the text write headers of its own); an empty one takes the status's
// standard phrase.
void SetStatus(ClsHttpResponse& response, int status, ClsString const& reason);

// A failure: the status and reason, and the reason as the body (the whole text, line ends and all).
void Fail(ClsHttpResponse& response, ClsString& text, int status, ClsString const& reason);

// The JSON as compact text.
ClsString CompactJson(ClsJson const& json);
// 200 "OK" with the JSON text as the body and "Content-Type" "application/json".
void ReplyJsonText(ClsHttpResponse& response, ClsString& text, ClsString const& json);
// The same with the JSON written compactly.
void ReplyJson(ClsHttpResponse& response, ClsString& text, ClsJson const& json);

// 200 "OK" with the record's JSON; 500 when the record cannot write itself.
template <typename T> void ReplyRecord(T& record, ClsHttpResponse& response, ClsString& text)
{
    ClsJson json;
    if (!record.ToJson(json)) {
        Fail(response, text, 500, "Internal Server Error");
        return;
    }
    ReplyJson(response, text, json);
}

// Whether the request may write: POST, PUT or PATCH.
bool IsWrite(ClsHttpRequest const& request);
// The records a request may write, as the hourly counts take them (server/writeLimits.h): each element of a
// collection's PUT or PATCH, one for any other write, none for a read.
unsigned long RecordsWritten(ClsHttpRequest const& request, ClsString const& body);

// The records a list reply holds at most unless the setting "list_rows" says otherwise: the services one account
// may hold, the longest list the program asks for.
inline constexpr long defaultListRows = 10000;
// The records a list reply holds at most: a GET of a collection that matches more is refused, and so is a PUT or
// PATCH of one whose stored rows do, rather than cut (server/setHandler.h).
unsigned long ListRows();
// The MiB a list's load may read, its records' items included, unless the setting "list_mb" says otherwise: about
// twice what the services of a full account count, names at their bounds (server/restReply.cpp says so).
inline constexpr long defaultListMb = 32;
// The bytes a list's load may read, as ClsLoadBound counts them (core/storage/loadBound.h): a request whose list
// reads more is refused as one that matches too many records is, the load ending at the first row past.
unsigned long long ListBytes();

// The item part of a path as an id: the number it starts with ("12abc" is 12); false without one.
bool ReadItemId(ClsString const& path, long long& id);

// The body as JSON; an empty body is the null value. False when it is not JSON, or holds a number outside the
// range of every column (beyond a 64-bit integer, or infinite).
bool ParseBody(ClsString const& body, ClsJson& json);

// Whether the JSON text is an array. The reader leaves an empty array null, like an empty object, so the text
// itself tells them apart.
bool IsArrayText(ClsString const& body);
// Whether the JSON text is an object, or nothing at all.
bool IsObjectText(ClsString const& body);

// The response as the method and status leave it for caches: a GET, POST or PATCH answered 200 or 404
// must not be served again from a cache.
void MarkUncached(ClsHttpRequest const& request, ClsHttpResponse& response);
