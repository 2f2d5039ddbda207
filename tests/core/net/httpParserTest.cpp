/*
 * Checks ClsHttpParser against fixed texts. Request lines split into method, scheme, host, port,
 * path, decoded parameters, fragment and version, and status lines into version, status and
 * reason. Headers split into name, value and attributes, where attributes are cut at ';' and ','.
 * Each case uses a fresh parser and target, parses, and compares text flattened by the helpers
 * below, so one string shows a whole header or parameter list. Failure cases check both the false
 * return and the exact error text. One test shows that a parse appends to its target and keeps
 * what it added before it failed.
 */
#include "core/net/httpParser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Copies the characters a ClsString converts to, so gtest compares and prints contents rather than
// pointers.
std::string HttpText(ClsString const& s)
{
    return static_cast<char const*>(s);
}

// Flattens a parameter list to name=value pairs joined by '&', so x=1 and y=A print as "x=1&y=A";
// an empty list gives "", which matches the cases with no parameters.
std::string PairsText(ClsList<ClsHttpParameter> const& list)
{
    std::string text;
    for (ClsHttpParameter const& p : list) {
        if (!text.empty())
            text += "&";
        text += HttpText(p.name);
        text += "=";
        text += HttpText(p.value);
    }
    return text;
}

// "Name: value <attribute><name=value>" per header, joined by " | ".
std::string Headers(ClsHttpData const& message)
{
    std::string text;
    for (ClsHttpHeader const& header : message.headers) {
        if (!text.empty())
            text += " | ";
        // The value is always followed by a space, even with no attributes: an empty value gives
        // "Empty:  ", and with the next header joined on, "Empty:   | ".
        text += HttpText(header.name) + ": " + HttpText(header.value) + " ";
        for (ClsHttpParameter const& attribute : header.attributes) {
            text += "<";
            // An attribute with an empty name prints its value alone, so "text/html;
            // charset=utf-8" shows as <text/html><charset=utf-8>.
            text += attribute.name.IsEmpty() ? HttpText(attribute.value)
                                             : HttpText(attribute.name) + "=" + HttpText(attribute.value);
            text += ">";
        }
    }
    return text;
}

TEST(HttpParserTest, RequestLinesGiveTheirParts)
{
    // One row per request line, with empty strings for parts the line lacks. The rows cover an
    // origin path whose escapes are decoded in path and values, the host:port form of CONNECT,
    // absolute URLs with and without a port, and blanks and a trailing CRLF that are ignored. They
    // also cover the "*" target, which leaves the path empty. A '+' in a value stays a '+', as
    // "r=a+b" shows.
    struct {
        char const* text;
        char const* method;
        char const* scheme;
        char const* host;
        char const* port;
        char const* path;
        char const* parameters;
        char const* fragment;
        char const* version;
    } const cases[] = {
        { "GET /a%20b?x=1&y=%41 HTTP/1.1", "GET", "", "", "", "/a b", "x=1&y=A", "", "HTTP/1.1" },
        { "CONNECT host:443 HTTP/1.1", "CONNECT", "", "host", "443", "", "", "", "HTTP/1.1" },
        { "GET http://host/x HTTP/1.1", "GET", "http", "host", "", "/x", "", "", "HTTP/1.1" },
        { "GET http://host:8080/p?q=%2F&r=a+b#top HTTP/1.0", "GET", "http", "host", "8080", "/p", "q=/&r=a+b", "top",
            "HTTP/1.0" },
        { "  POST  /form/ HTTP/1.1\r\n", "POST", "", "", "", "/form/", "", "", "HTTP/1.1" },
        { "OPTIONS * HTTP/1.1", "OPTIONS", "", "", "", "", "", "", "HTTP/1.1" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        ClsHttpParser parser;
        ClsHttpRequest request;
        // Starts non-empty so the check below proves that a successful parse clears the error and
        // does not just leave it alone.
        ClsString error("stale");
        ASSERT_TRUE(parser.ParseRequest(c.text, request, error)) << HttpText(error);
        EXPECT_TRUE(error.IsEmpty());
        EXPECT_EQ(HttpText(request.method), c.method);
        EXPECT_EQ(HttpText(request.scheme), c.scheme);
        EXPECT_EQ(HttpText(request.host), c.host);
        EXPECT_EQ(HttpText(request.port), c.port);
        EXPECT_EQ(HttpText(request.path), c.path);
        EXPECT_EQ(PairsText(request.parameters), c.parameters);
        EXPECT_EQ(HttpText(request.fragment), c.fragment);
        EXPECT_EQ(HttpText(request.version), c.version);
    }
}

TEST(HttpParserTest, HeadersKeepTheirValueAndSplitIntoAttributes)
{
    ClsHttpParser parser;
    ClsHttpRequest request;
    ClsString error;
    ASSERT_TRUE(parser.ParseRequest("GET / HTTP/1.1\r\nHost: example.org:8080\r\n"
                                    "Content-Type: text/html; charset=utf-8\r\n"
                                    "Cookie: a=1; b=2\r\n"
                                    "Accept:\t\"x, y\",z\r\n"
                                    "Empty:\r\n"
                                    "X-Odd:  =v;;w",
        request, error))
        << HttpText(error);
    // Leading blanks before a value are dropped, and attributes lose the blanks around them while
    // empty pieces are skipped. So "  =v;;w" keeps "=v;;w" as its value and gives <v><w>, because
    // "=v" has an empty name and prints by its value alone. "Empty:" yields an empty value and no
    // attributes.
    EXPECT_EQ(Headers(request),
        "Host: example.org:8080 <example.org:8080> | "
        "Content-Type: text/html; charset=utf-8 <text/html><charset=utf-8> | "
        "Cookie: a=1; b=2 <a=1><b=2> | "
        "Accept: \"x, y\",z <\"x><y\"><z> | "
        "Empty:   | "
        "X-Odd: =v;;w <v><w>");
    ClsString cookie;
    // The cookie "b" is found in "a=1; b=2" and comes back as its value alone.
    EXPECT_TRUE(request.getCookie("b", cookie));
    EXPECT_EQ(HttpText(cookie), "2");
}

TEST(HttpParserTest, TheEarliestSeparatorEndsEachToken)
{
    // Each row puts a separator of another level inside a token. "/a:b" keeps its colon in the
    // path, and in "x=a:b#c=d" the '#' ends the query, so the parameter is x=a:b. A '#' inside a
    // header value stays part of it. A value made only of separators keeps its text but gives no
    // attribute, since every piece is empty.
    struct {
        char const* text;
        char const* path;
        char const* parameters;
        char const* headers;
    } const cases[] = {
        { "GET /a:b?x=1 HTTP/1.1", "/a:b", "x=1", "" },
        { "GET /p?x=a:b#c=d HTTP/1.1", "/p", "x=a:b", "" },
        { "GET /p?x=1&y=2 HTTP/1.1\r\nH: v#w", "/p", "x=1&y=2", "H: v#w <v#w>" },
        { "GET / HTTP/1.1\r\nX: a;b=c", "/", "", "X: a;b=c <a><b=c>" },
        { "GET / HTTP/1.1\r\nX: a=b,c", "/", "", "X: a=b,c <a=b><c>" },
        // A separator on a later line does not end a token of this one.
        { "GET / HTTP/1.1\r\nX: v\r\nY: a=b;c", "/", "", "X: v <v> | Y: a=b;c <a=b><c>" },
        { "GET / HTTP/1.1\r\nX: ;;;,,=", "/", "", "X: ;;;,,= " },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        ClsHttpParser parser;
        ClsHttpRequest request;
        ClsString error;
        ASSERT_TRUE(parser.ParseRequest(c.text, request, error)) << HttpText(error);
        EXPECT_EQ(HttpText(request.path), c.path);
        EXPECT_EQ(PairsText(request.parameters), c.parameters);
        EXPECT_EQ(Headers(request), c.headers);
    }
}

// Blocks of the largest size a connection reads, made of what once cost a scan to the end per token. How long
// they take is the benchmark's business (bench/httpParserBench.cpp); here they must give the right result.
TEST(HttpParserTest, HostileHeaderBlocksParseToTheirPlainMeaning)
{
    ClsHttpParser parser;
    ClsHttpResponse response;
    ClsString error;
    // The header value is a million semicolons. It keeps every byte, and because every piece
    // between them is empty, no attribute is made.
    std::string semicolons = "HTTP/1.1 200 OK\r\nX: " + std::string(1000000, ';');
    ASSERT_TRUE(parser.ParseResponse(semicolons.c_str(), response, error)) << HttpText(error);
    ASSERT_EQ(response.headers.GetCount(), 1u);
    EXPECT_EQ(response.headers.GetHead()->data.value.Length(), 1000000u);
    EXPECT_TRUE(response.headers.GetHead()->data.attributes.IsEmpty());

    // 200000 short header lines; the count and the last line show that none is lost or merged into
    // another.
    std::string lines = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 200000; i++)
        lines += "a:b\r\n";
    ClsHttpResponse many;
    ASSERT_TRUE(parser.ParseResponse(lines.c_str(), many, error)) << HttpText(error);
    ASSERT_EQ(many.headers.GetCount(), 200000u);
    ClsHttpHeader const& last = many.headers.GetTail()->data;
    EXPECT_EQ(HttpText(last.name) + ":" + HttpText(last.value), "a:b");
}

TEST(HttpParserTest, StatusLinesGiveVersionStatusAndReason)
{
    // Each row is a status line, optionally with headers. The reason is empty when the line ends
    // after the code, with or without a space. A Content-Length of 1073741824 is accepted, while
    // one more fails in the error cases.
    struct {
        char const* text;
        char const* version;
        int status;
        char const* reason;
        char const* headers;
    } const cases[] = {
        { "HTTP/1.1 404 Not Found", "HTTP/1.1", 404, "Not Found", "" },
        { "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: keep-alive", "HTTP/1.1", 200, "OK",
            "Content-Length: 5 <5> | Connection: keep-alive <keep-alive>" },
        { "HTTP/1.0 200 \r\nServer: x", "HTTP/1.0", 200, "", "Server: x <x>" },
        // No space before the end of the line: the header that follows stays a header.
        { "HTTP/1.1 204\r\nServer: x", "HTTP/1.1", 204, "", "Server: x <x>" },
        { "HTTP/1.1 100 Continue", "HTTP/1.1", 100, "Continue", "" },
        { "HTTP/1.1 200 OK\r\nContent-Length: 1073741824", "HTTP/1.1", 200, "OK",
            "Content-Length: 1073741824 <1073741824>" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        ClsHttpParser parser;
        ClsHttpResponse response;
        ClsString error;
        ASSERT_TRUE(parser.ParseResponse(c.text, response, error)) << HttpText(error);
        EXPECT_EQ(HttpText(response.version), c.version);
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(HttpText(response.reason), c.reason);
        EXPECT_EQ(Headers(response), c.headers);
    }
}

TEST(HttpParserTest, BadTextFailsWithItsReason)
{
    enum Kind { Request, Response, Parameters };
    // Each row pairs bad text with the error it must set. The rows are a missing space, a status
    // code longer than three digits or beyond int range, and a Content-Length of 1073741825 or
    // more in a response or 2147483648 in a request. Also a header line with no ':', a request
    // line that stops early, and a query or parameter name without '='. Out-of-range numbers are
    // echoed in the message as written.
    struct {
        Kind kind;
        char const* text;
        char const* error;
    } const cases[] = {
        { Response, "HTTP/1.1 abc OK", "" },
        { Response, "HTTP/1.1", "Error on line 1, Could not find ' '" },
        { Response, "HTTP/1.1 2000 OK", "Error on line 1, Invalid status code '2000'" },
        { Response, "HTTP/1.1 99999999999 OK", "Error on line 1, Invalid status code '99999999999'" },
        { Response, "HTTP/1.1 200 OK\r\nContent-Length: 1073741825",
            "Error on line 1, Content-Length too large '1073741825'" },
        { Response, "HTTP/1.1 200 OK\r\ncontent-length: 99999999999999999999999",
            "Error on line 1, Content-Length too large '99999999999999999999999'" },
        { Request, "GET / HTTP/1.1\r\nNoColonHere", "Error on line 1, Could not find ':'" },
        { Request, "GET", "Error on line 1, Could not find ' '" },
        { Request, "GET /", "Error on line 1, Could not find expected token" },
        { Request, "GET http://", "Error on line 1, Could not find expected token" },
        { Request, "GET /?flag", "Error on line 1, Could not find '='" },
        { Request, "POST /upload HTTP/1.1\r\nContent-Length: 2147483648",
            "Error on line 1, Content-Length too large '2147483648'" },
        { Parameters, "name", "Error on line 1, Could not find '='" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        ClsHttpParser parser;
        // Starts as "stale" so each case shows that the error is overwritten with its own text.
        ClsString error("stale");
        bool parsed;
        if (c.kind == Request) {
            ClsHttpRequest request;
            parsed = parser.ParseRequest(c.text, request, error);
        } else if (c.kind == Response) {
            ClsHttpResponse response;
            parsed = parser.ParseResponse(c.text, response, error);
        } else {
            ClsList<ClsHttpParameter> list;
            parsed = parser.ParseParameters(c.text, list, error);
        }
        EXPECT_FALSE(parsed);
        EXPECT_EQ(HttpText(error), c.error);
    }
}

TEST(HttpParserTest, ParsesAddToTheTargetAndKeepWhatCameBeforeAFailure)
{
    ClsHttpParser parser;
    ClsHttpResponse response;
    ClsString error;
    // Added before any parse and without attributes, so it prints as "Kept: yes " with one
    // trailing space.
    response.addHeader("Kept", "yes");
    // The third line has no ':' so the parse fails, yet "A: 1", read before it, stays in the
    // response.
    EXPECT_FALSE(parser.ParseResponse("HTTP/1.1 200 OK\r\nA: 1\r\nbroken", response, error));
    EXPECT_EQ(Headers(response), "Kept: yes  | A: 1 <1>");
    // The same parser starts afresh: the earlier error does not stick to a new parse.
    EXPECT_TRUE(parser.ParseResponse("HTTP/1.1 201 Created\r\nB: 2", response, error));
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(Headers(response), "Kept: yes  | A: 1 <1> | B: 2 <2>");
    // Empty text parses successfully and changes nothing: the status from the last parse stays
    // 201.
    EXPECT_TRUE(parser.ParseResponse("", response, error));
    EXPECT_EQ(response.status, 201);
}

TEST(HttpParserTest, ParameterTextsDecodeTheirValues)
{
    struct {
        char const* text;
        char const* pairs;
    } const cases[] = {
        { "a=1&b=%41%42", "a=1&b=AB" },
        { "  token=x%2By&empty=", "token=x+y&empty=" },
        { "a%20b=c", "a%20b=c" }, // names are not decoded
        { "", "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        ClsHttpParser parser;
        ClsList<ClsHttpParameter> list;
        ClsString error;
        ASSERT_TRUE(parser.ParseParameters(c.text, list, error)) << HttpText(error);
        EXPECT_EQ(PairsText(list), c.pairs);
    }
}

} // namespace
