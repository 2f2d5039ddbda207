/*
 * Builds the header block of an HTTP request or response as one malloc'd C string that grows in
 * place. The reference overloads clear the buffer, run the pointer overloads, then Take either
 * hands the buffer to the caller's ClsString or frees it. Every piece goes through Output, which
 * keeps the text NUL-terminated. Raw fields first pass OutputField, which refuses line breaks and
 * NULs, while the request path and parameter values are encoded instead.
 */
#include "core/net/httpPrinter.h"

#include "core/base/trace.h"
#include "core/formats/codecs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Smallest first allocation and smallest growth step, so a run of short pieces does not call
// realloc for each one.
constexpr unsigned long long s_growth = 65535;

bool IsSafeField(ClsString const& field)
{
    // Length() bounds the scan, so a NUL inside the string is caught and not taken for its end.
    char const* text = field;
    for (size_t i = 0, n = field.Length(); i < n; i++) {
        if (text[i] == '\r' || text[i] == '\n' || text[i] == '\0')
            return false;
    }
    return true;
}

} // namespace

ClsHttpPrinter::~ClsHttpPrinter()
{
    free(m_buffer);
}

void ClsHttpPrinter::Reset()
{
    free(m_buffer);
    m_buffer = nullptr;
    m_used = 0;
    m_capacity = 0;
}

bool ClsHttpPrinter::PrintRequest(ClsHttpRequest const& request, ClsString& text)
{
    Reset();
    return Take(PrintRequest(&request), text);
}

bool ClsHttpPrinter::PrintResponse(ClsHttpResponse const& response, ClsString& text)
{
    Reset();
    return Take(PrintResponse(&response), text);
}

bool ClsHttpPrinter::Take(bool printed, ClsString& text)
{
    // Attach takes the buffer as it is. Nulling m_buffer stops the Reset below from freeing text
    // the caller now owns.
    if (printed && m_buffer) {
        text.Attach(m_buffer);
        m_buffer = nullptr;
    } else {
        // On failure the part printed so far is dropped and the caller gets empty text.
        text.Free();
    }
    Reset();
    return printed;
}

bool ClsHttpPrinter::Output(char const* piece)
{
    unsigned long long length = strlen(piece);
    // The piece needs one byte more than its length, for the terminator that memcpy copies along.
    if (!m_buffer || m_used + length + 1 > m_capacity) {
        unsigned long long capacity;
        // Growth is at least s_growth past the old capacity, or the exact need if that is larger.
        // With 65535 held, 65530 used and a 10-byte piece, 65541 is needed and 131070 is chosen.
        if (!m_buffer)
            capacity = length + 1 > s_growth ? length + 1 : s_growth;
        else
            capacity = m_used + length + 1 > m_capacity + s_growth ? m_used + length + 1 : m_capacity + s_growth;
        auto* grown = static_cast<char*>(realloc(m_buffer, capacity));
        // realloc keeps the old block on failure, so the text printed so far is still owned here.
        if (!grown)
            return false;
        m_buffer = grown;
        m_capacity = capacity;
    }
    memcpy(m_buffer + m_used, piece, length + 1);
    // m_used leaves out the terminator, so the next piece overwrites it.
    m_used += length;
    return true;
}

bool ClsHttpPrinter::OutputField(ClsString const& field)
{
    return IsSafeField(field) && Output(field);
}

bool ClsHttpPrinter::PrintRequest(ClsHttpRequest const* request)
{
    if (!request) {
        Assert("FALSE", __FILE__, __LINE__);
        return false;
    }
    bool ok = OutputField(request->method) && Output(" ");
    if (ok && (request->scheme.HasContent() || request->port.HasContent())) {
        if (request->scheme.HasContent())
            ok = OutputField(request->scheme) && Output("://");
        ok = ok && OutputField(request->host);
        if (ok && request->port.HasContent())
            ok = Output(":") && OutputField(request->port);
    }
    ok = ok && Output(encodeURL(request->path));
    bool first = true;
    for (auto const& parameter : request->parameters) {
        if (!ok)
            break;
        ok = Output(first ? "?" : "&") && OutputField(parameter.name) && Output("=")
            && Output(encodeURIComponent(parameter.value));
        first = false;
    }
    ok = ok && Output(" ") && OutputField(request->version) && Output("\r\n");
    ClsString host;
    // A Host line is built from host and port only when getHeader finds no Host among the
    // request's own headers, which are printed next.
    if (ok && request->host.HasContent() && !request->getHeader("Host", host)) {
        ok = Output("Host: ") && OutputField(request->host);
        if (ok && request->port.HasContent())
            ok = Output(":") && OutputField(request->port);
        ok = ok && Output("\r\n");
    }
    return ok && OutputHeaders(*request) && Output("\r\n");
}

bool ClsHttpPrinter::PrintResponse(ClsHttpResponse const* response)
{
    if (!response) {
        Assert("FALSE", __FILE__, __LINE__);
        return false;
    }
    char status[16];
    snprintf(status, sizeof status, "%d", response->status);
    return OutputField(response->version) && Output(" ") && Output(status) && Output(" ")
        && OutputField(response->reason) && Output("\r\n") && OutputHeaders(*response) && Output("\r\n");
}

// A header with a value prints it; one without prints its attributes, name=value (an unnamed one as its
// value alone), joined by "; ".
bool ClsHttpPrinter::OutputHeaders(ClsHttpData const& message)
{
    for (auto const& header : message.headers) {
        if (!OutputField(header.name) || !Output(": "))
            return false;
        if (header.value.HasContent()) {
            if (!OutputField(header.value))
                return false;
        } else {
            bool first = true;
            for (auto const& attribute : header.attributes) {
                if (!first && !Output("; "))
                    return false;
                first = false;
                if (attribute.name.HasContent() && !(OutputField(attribute.name) && Output("=")))
                    return false;
                if (!OutputField(attribute.value))
                    return false;
            }
        }
        if (!Output("\r\n"))
            return false;
    }
    return true;
}
