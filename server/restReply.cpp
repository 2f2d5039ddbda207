#include "server/restReply.h"

#include "core/formats/jsonParser.h"
#include "core/formats/jsonPrinter.h"
#include "data/service.h"
#include "data/settings.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

char const* StandardReason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    default:
        return "Internal Server Error";
    }
}

// The first byte of the text that is not white space.
char FirstByte(ClsString const& text)
{
    for (char const* c = text; *c; c++) {
        if (!isspace(static_cast<unsigned char>(*c)))
            return *c;
    }
    return '\0';
}

} // namespace

ClsString OneLine(ClsString const& text)
{
    std::string line(static_cast<char const*>(text), text.Length());
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    }
    return ClsString(line.data(), line.size());
}

void SetStatus(ClsHttpResponse& response, int status, ClsString const& reason)
{
    response.status = status;
    response.reason = reason.IsEmpty() ? ClsString(StandardReason(status)) : OneLine(reason);
}

void Fail(ClsHttpResponse& response, ClsString& text, int status, ClsString const& reason)
{
    SetStatus(response, status, reason);
    text = reason.HasContent() ? reason : response.reason;
}

ClsString CompactJson(ClsJson const& json)
{
    ClsString text;
    ClsJsonPrinter().Print(json, text, false);
    return text;
}

void ReplyJsonText(ClsHttpResponse& response, ClsString& text, ClsString const& json)
{
    text = json;
    SetStatus(response, 200, "OK");
    response.setHeader("Content-Type", "application/json");
}

void ReplyJson(ClsHttpResponse& response, ClsString& text, ClsJson const& json)
{
    ReplyJsonText(response, text, CompactJson(json));
}

bool IsWrite(ClsHttpRequest const& request)
{
    return request.method == "POST" || request.method == "PUT" || request.method == "PATCH";
}

unsigned long RecordsWritten(ClsHttpRequest const& request, ClsString const& body)
{
    if (!IsWrite(request))
        return 0;
    if (request.method == "POST" || request.path.HasContent())
        return 1;
    ClsJson json;
    // A body that is no array is refused by the handler; it is counted as one write all the same.
    if (!IsArrayText(body) || !ParseBody(body, json))
        return 1;
    return json.GetCount();
}

// A full account's GET of its services must be answered whole.
static_assert(defaultListRows >= ClsService::s_nMostServices);

unsigned long ListRows()
{
    return static_cast<unsigned long>(PositiveSetting("list_rows", defaultListRows));
}

// And in bytes, as a load counts them (ClsRecordTable::RowBytes): each service with a name of 200 characters of 4
// bytes each, and each item.
static_assert((static_cast<unsigned long long>(defaultListMb) << 20)
    >= ClsService::s_nMostServices * (sizeof(ClsService) + 4 * ClsService::s_nLongestName)
        + ClsService::s_nMostItems * sizeof(ClsServiceItem));

unsigned long long ListBytes()
{
    return MegabytesSetting("list_mb", defaultListMb);
}

bool ReadItemId(ClsString const& path, long long& id)
{
    char const* start = path;
    char* end = nullptr;
    errno = 0;
    long long const read = strtoll(start, &end, 10);
    if (end == start || errno != 0)
        return false;
    id = read;
    return true;
}

namespace {

// Every number a column can hold: a real that no 64-bit integer reaches, or an infinite one, would be stored
// saturated or as a value no JSON can write back. The parser's depth limit bounds the recursion.
bool NumbersFit(ClsJson const& json)
{
    switch (json.GetType()) {
    case ClsJson::jsonReal: {
        double const value = json.GetReal();
        return std::isfinite(value) && value >= -9223372036854775808.0 && value < 9223372036854775808.0;
    }
    case ClsJson::jsonArray:
        for (unsigned long i = 0; i < json.GetCount(); i++) {
            if (!NumbersFit(json[i]))
                return false;
        }
        return true;
    case ClsJson::jsonObject:
        return json.GetMap().ForEach([](ClsString const&, ClsJson const& member) { return NumbersFit(member); });
    default:
        return true;
    }
}

} // namespace

bool ParseBody(ClsString const& body, ClsJson& json)
{
    ClsString error;
    return ClsJsonParser().Parse(body, json, error) && NumbersFit(json);
}

bool IsArrayText(ClsString const& body)
{
    return FirstByte(body) == '[';
}

bool IsObjectText(ClsString const& body)
{
    char const first = FirstByte(body);
    return first == '{' || first == '\0';
}

void MarkUncached(ClsHttpRequest const& request, ClsHttpResponse& response)
{
    bool const method = request.method == "GET" || request.method == "POST" || request.method == "PATCH";
    if (method && (response.status == 200 || response.status == 404))
        response.setHeader("Cache-Control", "no-cache");
}
