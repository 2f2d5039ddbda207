// ClsHttpPrinter writes the header block of an HTTP request or response as text, up to and including the
// blank line. The HTTP socket uses it; bodies never pass through it.
#pragma once

#include "core/base/string2.h"
#include "core/net/httpMessage.h"

// Every field that goes out as it is (method, scheme, host, port, version, reason, parameter names, header
// names, values and attributes, cookies among them) is refused when it holds a CR, LF or NUL, so that no
// caller's text can end a line and smuggle in headers or a second message. The path and the parameter
// values are percent-encoded and need no check.
class ClsHttpPrinter {
public:
    ClsHttpPrinter() = default;
    ~ClsHttpPrinter();
    ClsHttpPrinter(ClsHttpPrinter const&) = delete;
    ClsHttpPrinter& operator=(ClsHttpPrinter const&) = delete;

    // The text of the message; false, with the text empty, when a field is refused or memory runs out.
    bool PrintRequest(ClsHttpRequest const& request, ClsString& text);
    bool PrintResponse(ClsHttpResponse const& response, ClsString& text);

    // Appends to the buffer; false when a field is refused (the buffer then holds part of the message), for a
    // null message, or when memory runs out.
    bool PrintRequest(ClsHttpRequest const* request);
    bool PrintResponse(ClsHttpResponse const* response);
    bool Output(char const* piece);

private:
    bool OutputField(ClsString const& field);
    bool OutputHeaders(ClsHttpData const& message);
    bool Take(bool printed, ClsString& text);
    void Reset();

    char* m_buffer = nullptr; // malloc'd; holds the text and its terminator
    unsigned long long m_used = 0;
    unsigned long long m_capacity = 0;
};
