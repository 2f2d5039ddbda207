#include "core/net/httpParser.h"

#include "core/formats/codecs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <utility>

namespace {

// The largest body a message may announce; a bigger Content-Length is refused before anything is allocated.
constexpr long long s_maxContentLength = 1LL << 30;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

ClsHttpParser::ClsHttpParser()
{
    m_errorText[0] = '\0';
}

bool ClsHttpParser::Begin(ClsString const& text, ClsString& error)
{
    m_error = false;
    m_errorText[0] = '\0';
    error.Free();
    if (text.IsEmpty())
        return false;
    m_text = text;
    m_length = strlen(m_text);
    m_position = 0;
    m_token = Token();
    m_line = 1;
    return true;
}

bool ClsHttpParser::Finish(ClsString& error)
{
    m_text = nullptr;
    m_length = 0;
    m_pRequest = nullptr;
    m_pResponse = nullptr;
    m_pParameters = nullptr;
    if (!m_error)
        return true;
    error = m_errorText;
    return false;
}

bool ClsHttpParser::ParseRequest(ClsString text, ClsHttpRequest& request, ClsString& error)
{
    if (!Begin(text, error))
        return true;
    m_pRequest = &request;
    ParseMethod();
    ParseURI();
    ParseVersion(request.version, true);
    ParseHeaders(request);
    CheckContentLength(request);
    return Finish(error);
}

bool ClsHttpParser::ParseResponse(ClsString text, ClsHttpResponse& response, ClsString& error)
{
    if (!Begin(text, error))
        return true;
    m_pResponse = &response;
    ParseVersion(response.version, false);
    ParseStatusCode();
    ParseReasonPhrase();
    ParseHeaders(response);
    CheckContentLength(response);
    return Finish(error);
}

bool ClsHttpParser::ParseParameters(ClsString text, ClsList<ClsHttpParameter>& list, ClsString& error)
{
    if (!Begin(text, error))
        return true;
    m_pParameters = &list;
    ParseWhitespace();
    while (DiscardUntil("=", false)) {
        ClsString name = GetToken(m_token);
        Discard("=");
        DiscardUntil("&", true);
        list.AddTail(ClsHttpParameter { name, decodeURIComponent(GetToken(m_token)) });
        if (m_error || !NextEqual("&"))
            break;
        Discard("&");
    }
    if (!m_error) {
        ParseWhitespace();
        if (!AtEnd())
            ValidationError("Unexpected character(s) at end-of-file", m_text + m_position);
    }
    return Finish(error);
}

bool ClsHttpParser::ParseMethod()
{
    if (m_error)
        return false;
    ParseWhitespace();
    if (!DiscardUntil(" ", false))
        return false;
    m_pRequest->method = GetToken(m_token);
    return true;
}

bool ClsHttpParser::ParseURI()
{
    if (m_error)
        return false;
    ClsHttpRequest& request = *m_pRequest;
    ParseWhitespace();
    if (!DiscardUntil2(false, { "://", ":", "/", "?", "#", " " }))
        return false;
    if (NextEqual("://")) {
        request.scheme = GetToken(m_token);
        Discard("://");
        if (!DiscardUntil2(false, { ":", "/", "?", "#", " " }))
            return false;
    }
    if (NextEqual(":")) {
        request.host = GetToken(m_token);
        Discard(":");
        if (!DiscardUntil2(false, { "/", "?", "#", " " }))
            return false;
        request.port = GetToken(m_token);
    } else if (request.scheme.HasContent()) {
        request.host = GetToken(m_token);
    }
    if (NextEqual("/")) {
        if (!DiscardUntil2(false, { "?", "#", " " }))
            return false;
        request.path = decodeURIComponent(GetToken(m_token));
    }
    if (NextEqual("?")) {
        Discard("?");
        if (!ParseQuery())
            return false;
    }
    if (NextEqual("#")) {
        Discard("#");
        if (!DiscardUntil(" ", false))
            return false;
        request.fragment = GetToken(m_token);
    }
    return Discard(" ");
}

bool ClsHttpParser::ParseQuery()
{
    for (;;) {
        if (!DiscardUntil("=", false))
            return false;
        ClsString name = GetToken(m_token);
        Discard("=");
        if (!DiscardUntil2(false, { "&", "#", " " }))
            return false;
        m_pRequest->parameters.AddTail(ClsHttpParameter { name, decodeURIComponent(GetToken(m_token)) });
        if (!NextEqual("&"))
            return true;
        Discard("&");
    }
}

bool ClsHttpParser::ParseVersion(ClsString& version, bool toLineEnd)
{
    if (m_error)
        return false;
    ParseWhitespace();
    if (toLineEnd) {
        DiscardUntil("\r\n", true);
        version = GetToken(m_token);
        if (NextEqual("\r\n"))
            Discard("\r\n");
        return !m_error;
    }
    if (!DiscardUntil(" ", false))
        return false;
    version = GetToken(m_token);
    return Discard(" ");
}

bool ClsHttpParser::ParseStatusCode()
{
    if (m_error)
        return false;
    ParseWhitespace();
    if (AtEnd() || !IsDigit(m_text[m_position])) {
        m_error = true;
        return false;
    }
    Token digits { m_position, m_position };
    while (!AtEnd() && IsDigit(m_text[m_position]))
        m_position++;
    digits.end = m_position;
    ClsString status = GetToken(digits);
    // Status codes have three digits; a longer run is no status (and would overflow an int).
    if (digits.end - digits.start > 3) {
        ValidationError("Invalid status code", status);
        return false;
    }
    m_pResponse->status = atoi(status);
    // The space before the reason. A line that has none goes straight on to its end, which must stay for
    // the reason to find.
    if (!AtEnd() && (m_text[m_position] == ' ' || m_text[m_position] == '\t'))
        m_position++;
    return true;
}

bool ClsHttpParser::ParseReasonPhrase()
{
    if (m_error)
        return false;
    ParseWhitespace();
    DiscardUntil("\r\n", true);
    m_pResponse->reason = GetToken(m_token);
    if (NextEqual("\r\n"))
        Discard("\r\n");
    return !m_error;
}

// Each header is parsed where it is kept, rather than copied there whole; one that fails goes again.
bool ClsHttpParser::ParseHeaders(ClsHttpData& message)
{
    while (!m_error && !AtEnd()) {
        if (!message.headers.AddTail(ClsHttpHeader()))
            return false;
        if (!ParseHeader(message.headers.GetTail()->data)) {
            message.headers.RemoveTail();
            return false;
        }
    }
    return !m_error;
}

bool ClsHttpParser::ParseHeader(ClsHttpHeader& header)
{
    return ParseHeaderName(header) && ParseHeaderValue(header) && ParseHeaderValues(header);
}

bool ClsHttpParser::ParseHeaderName(ClsHttpHeader& header)
{
    if (m_error)
        return false;
    ParseWhitespace();
    if (!DiscardUntil(":", false))
        return false;
    header.name = GetToken(m_token);
    return Discard(":");
}

// The whole rest of the line is the value; the cursor goes back to its start for the attributes.
bool ClsHttpParser::ParseHeaderValue(ClsHttpHeader& header)
{
    if (m_error)
        return false;
    ParseWhitespace();
    unsigned long long start = m_position;
    DiscardUntil("\r\n", true);
    header.value = GetToken(m_token);
    m_position = start;
    return true;
}

// "text/html; charset=utf-8" gives an unnamed attribute "text/html" and charset = "utf-8". Quotes mean
// nothing special.
bool ClsHttpParser::ParseHeaderValues(ClsHttpHeader& header)
{
    ClsString name;
    while (!m_error) {
        ParseWhitespace();
        DiscardUntil2(true, { "=", ",", ";", "\r\n" });
        ClsString token = GetToken(m_token);
        if (NextEqual("=")) {
            name = token;
            Discard("=");
            continue;
        }
        // Filled in place: a copy of each attribute would double what a header of many of them costs.
        if (token.HasContent() && header.attributes.AddTail(ClsHttpParameter())) {
            ClsHttpParameter& attribute = header.attributes.GetTail()->data;
            attribute.name = name;
            attribute.value = std::move(token);
        }
        if (NextEqual(";") || NextEqual(",")) {
            name.Free();
            m_position++;
            continue;
        }
        if (NextEqual("\r\n"))
            Discard("\r\n");
        break;
    }
    return !m_error;
}

bool ClsHttpParser::CheckContentLength(ClsHttpData const& message)
{
    if (m_error)
        return false;
    for (auto const& header : message.headers) {
        if (strcasecmp(header.name, "content-length") != 0)
            continue;
        // strtoll saturates, so an absurdly long number is caught as well.
        long long length = strtoll(header.value, nullptr, 10);
        if (length > s_maxContentLength) {
            ValidationError("Content-Length too large", header.value);
            return false;
        }
    }
    return true;
}

bool ClsHttpParser::DiscardUntil(char const* text, bool toEnd)
{
    if (m_error)
        return false;
    if (TakeUntil(FindEarliest({ text }), toEnd))
        return true;
    ValidationError("Could not find", text);
    return false;
}

// The token runs from the cursor to found, or to the end with toEnd, and the cursor moves there.
bool ClsHttpParser::TakeUntil(char const* found, bool toEnd)
{
    if (!found && !toEnd)
        return false;
    unsigned long long at = found ? static_cast<unsigned long long>(found - m_text) : m_length;
    m_token = { m_position, at };
    m_position = at;
    return true;
}

// One forward scan that stops at the first place where any of the texts starts: searching for each text over
// the whole rest would cost a scan to the end for every text that comes late or never, once per token. The scan
// is a plain loop, not strstr, which the sanitizers make measure the whole rest first.
char const* ClsHttpParser::FindEarliest(std::initializer_list<char const*> texts) const
{
    char const* end = m_text + m_length;
    for (char const* at = m_text + m_position; at < end; at++) {
        for (char const* text : texts) {
            if (*at == text[0] && Equal(static_cast<unsigned long long>(at - m_text), text))
                return at;
        }
    }
    return nullptr;
}

bool ClsHttpParser::DiscardUntil2(bool toEnd, std::initializer_list<char const*> texts)
{
    if (m_error)
        return false;
    if (TakeUntil(FindEarliest(texts), toEnd))
        return true;
    char message[sizeof m_errorText];
    snprintf(message, sizeof message, "Error on line %d, %s", m_line, "Could not find expected token");
    GeneralError(message);
    return false;
}

bool ClsHttpParser::Discard(char const* text)
{
    if (m_error)
        return false;
    unsigned long long length = strlen(text);
    if (m_position + length > m_length) {
        GeneralError("End of statement reached");
        return false;
    }
    m_position += length;
    return true;
}

ClsString ClsHttpParser::GetToken(Token const& token) const
{
    if (token.end == token.start)
        return ClsString();
    return ClsString(m_text + token.start, static_cast<unsigned long>(token.end - token.start));
}

void ClsHttpParser::ParseWhitespace()
{
    while (!AtEnd() && (m_text[m_position] == ' ' || m_text[m_position] == '\t'))
        m_position++;
}

bool ClsHttpParser::NextEqual(char const* text) const
{
    return Equal(m_position, text);
}

bool ClsHttpParser::Equal(unsigned long long position, char const* text) const
{
    unsigned long long length = strlen(text);
    return position + length <= m_length && strncmp(m_text + position, text, length) == 0;
}

void ClsHttpParser::ValidationError(char const* what, char const* detail)
{
    char message[sizeof m_errorText];
    snprintf(message, sizeof message, "Error on line %d, %s '%s'", m_line, what, detail);
    GeneralError(message);
}

void ClsHttpParser::GeneralError(char const* text)
{
    snprintf(m_errorText, sizeof m_errorText, "%s", text);
    m_error = true;
}
