// ClsHttpParser reads the header block of an HTTP message (everything before the blank line) into a
// ClsHttpRequest or ClsHttpResponse, and a parameter text of name=value pairs joined by "&". The HTTP socket
// uses it; bodies never pass through it.
#pragma once

#include "core/base/list.h"
#include "core/base/string2.h"
#include "core/net/httpMessage.h"

#include <initializer_list>

// A cursor over the text with a sticky error: once a step fails, every later step does nothing and the parse
// returns false with the message. Parsed items are added to what the target already holds, and those parsed
// before a failure stay there.
class ClsHttpParser {
public:
    ClsHttpParser();

    // An empty text is accepted with nothing parsed. On failure the error holds the reason, or is empty when
    // the failing step gave none.
    bool ParseRequest(ClsString text, ClsHttpRequest& request, ClsString& error);
    bool ParseResponse(ClsString text, ClsHttpResponse& response, ClsString& error);
    bool ParseParameters(ClsString text, ClsList<ClsHttpParameter>& list, ClsString& error);

private:
    // A range of the text, start included, end excluded.
    struct Token {
        unsigned long long start = 0;
        unsigned long long end = 0;
    };

    bool Begin(ClsString const& text, ClsString& error);
    bool Finish(ClsString& error);

    bool ParseMethod();
    bool ParseURI();
    bool ParseQuery();
    bool ParseVersion(ClsString& version, bool toLineEnd);
    bool ParseStatusCode();
    bool ParseReasonPhrase();
    bool ParseHeaders(ClsHttpData& message);
    bool ParseHeader(ClsHttpHeader& header);
    bool ParseHeaderName(ClsHttpHeader& header);
    bool ParseHeaderValue(ClsHttpHeader& header);
    bool ParseHeaderValues(ClsHttpHeader& header);
    bool CheckContentLength(ClsHttpData const& message);

    bool DiscardUntil(char const* text, bool toEnd);
    // Up to the earliest place where one of the texts starts.
    bool DiscardUntil2(bool toEnd, std::initializer_list<char const*> texts);
    char const* FindEarliest(std::initializer_list<char const*> texts) const;
    bool Discard(char const* text);
    bool TakeUntil(char const* found, bool toEnd);
    ClsString GetToken(Token const& token) const;
    void ParseWhitespace();
    bool NextEqual(char const* text) const;
    bool Equal(unsigned long long position, char const* text) const;
    bool AtEnd() const { return m_position >= m_length; }

    void ValidationError(char const* what, char const* detail);
    void GeneralError(char const* text);

    char const* m_text = nullptr; // borrowed for one parse
    unsigned long long m_length = 0;
    unsigned long long m_position = 0;
    Token m_token;
    ClsHttpRequest* m_pRequest = nullptr; // borrowed for one parse
    ClsHttpResponse* m_pResponse = nullptr; // borrowed for one parse
    ClsList<ClsHttpParameter>* m_pParameters = nullptr; // borrowed for one parse
    bool m_error = false;
    char m_errorText[1024];
    int m_line = 1;
};
