/*
 * Checks ClsHttpPrinter, which turns request and response objects into wire text, by comparing
 * printed text with exact strings and by parsing printed requests back with ClsHttpParser. Paths
 * and parameter values are percent-encoded by their UTF-8 bytes, and a Host header is added unless
 * the caller gave one. Cookies are printed as one Cookie header, and header attributes are joined
 * with "; ". A field printed without encoding that holds CR, LF or NUL makes printing fail and
 * leaves the output empty.
 */
#include "core/net/httpPrinter.h"

#include "core/net/httpParser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string WireText(ClsString const& s)
{
    return static_cast<char const*>(s);
}

// Prints with a fresh printer and expects success; cases that must fail call the printer
// themselves.
std::string Print(ClsHttpRequest const& request)
{
    ClsHttpPrinter printer;
    ClsString text;
    EXPECT_TRUE(printer.PrintRequest(request, text));
    return WireText(text);
}

// Builds a request with version HTTP/1.1; empty strings leave scheme, port or path out of the
// printed target.
ClsHttpRequest Request(char const* method, char const* scheme, char const* host, char const* port, char const* path)
{
    ClsHttpRequest request;
    request.method = method;
    request.scheme = scheme;
    request.host = host;
    request.port = port;
    request.path = path;
    request.version = "HTTP/1.1";
    return request;
}

TEST(HttpPrinterTest, RequestsPrintTheirTargetHostAndHeaders)
{
    ClsHttpRequest absolute = Request("GET", "http", "h", "", "/p q");
    absolute.addParameter("a", "b c");
    EXPECT_EQ(Print(absolute), "GET http://h/p%20q?a=b%20c HTTP/1.1\r\nHost: h\r\n\r\n");

    // é is the two UTF-8 bytes C3 A9, each encoded. In values ':', '&' and '=' are encoded, so
    // "a&b=c" cannot split into extra pairs, while '/' in the path and '-' in values stay as they
    // are.
    ClsHttpRequest origin = Request("GET", "", "example.org", "", "/feeds/é/x.json");
    origin.addParameter("since", "2024-01-01 10:00");
    origin.addParameter("q", "a&b=c");
    origin.setCookie("SESSIONID", "ABC");
    origin.setCookie("theme", "dark");
    EXPECT_EQ(Print(origin),
        "GET /feeds/%C3%A9/x.json?since=2024-01-01%2010%3A00&q=a%26b%3Dc HTTP/1.1\r\n"
        "Host: example.org\r\n"
        "Cookie: SESSIONID=ABC; theme=dark\r\n\r\n");

    ClsHttpRequest tunnel = Request("CONNECT", "", "host", "443", "");
    // CONNECT prints host:port as its target and in the Host header.
    EXPECT_EQ(Print(tunnel), "CONNECT host:443 HTTP/1.1\r\nHost: host:443\r\n\r\n");

    // A Host header of the caller's, in any case, stands instead of the one made from the host.
    ClsHttpRequest ownHost = Request("POST", "", "api.example.org", "", "/x");
    ownHost.addHeader("host", "other");
    ownHost.addHeader("Content-Length", "0");
    EXPECT_EQ(Print(ownHost), "POST /x HTTP/1.1\r\nhost: other\r\nContent-Length: 0\r\n\r\n");
}

TEST(HttpPrinterTest, ResponsesPrintStatusLineAndAttributeHeaders)
{
    ClsHttpResponse response;
    response.version = "HTTP/1.1";
    response.status = 404;
    response.reason = "Not Found";
    response.addHeader("Content-Length", "0");
    // The three-argument form gives the header a SESSIONID=XYZ attribute, and setHeader adds Path
    // to the same Set-Cookie. The nameless attribute then prints as "Secure" alone.
    response.addHeader("Set-Cookie", "SESSIONID", "XYZ");
    response.setHeader("Set-Cookie", "Path", "/");
    response.headers.GetTail()->data.attributes.AddTail(ClsHttpParameter { "", "Secure" });
    response.addHeader("Empty", "");
    ClsHttpPrinter printer;
    ClsString text;
    ASSERT_TRUE(printer.PrintResponse(response, text));
    EXPECT_EQ(WireText(text),
        "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nSet-Cookie: SESSIONID=XYZ; Path=/; Secure\r\n"
        "Empty: \r\n\r\n");
}

// Text from callers never ends a line: every field printed as it is refuses CR, LF and NUL.
TEST(HttpPrinterTest, LineBreaksAndNulsInFieldsAreRefused)
{
    // The length of 3 keeps the NUL between 'a' and 'b'.
    ClsString const nul("a\0b", 3);
    struct {
        char const* field;
        void (*spoil)(ClsHttpRequest&, ClsString const&);
    } const requestCases[] = {
        { "method", [](ClsHttpRequest& r, ClsString const& bad) { r.method = bad; } },
        { "scheme", [](ClsHttpRequest& r, ClsString const& bad) { r.scheme = bad; } },
        { "host", [](ClsHttpRequest& r, ClsString const& bad) { r.host = bad; } },
        { "port", [](ClsHttpRequest& r, ClsString const& bad) { r.port = bad; } },
        { "version", [](ClsHttpRequest& r, ClsString const& bad) { r.version = bad; } },
        { "parameter name", [](ClsHttpRequest& r, ClsString const& bad) { r.addParameter(bad, "v"); } },
        { "header name", [](ClsHttpRequest& r, ClsString const& bad) { r.addHeader(bad, "v"); } },
        { "header value", [](ClsHttpRequest& r, ClsString const& bad) { r.addHeader("X-Note", bad); } },
        { "cookie name", [](ClsHttpRequest& r, ClsString const& bad) { r.setCookie(bad, "v"); } },
        { "cookie value", [](ClsHttpRequest& r, ClsString const& bad) { r.setCookie("id", bad); } },
    };
    // Every field gets each of four bad texts: CRLF followed by a would-be header, a lone LF, a
    // lone CR and an embedded NUL.
    for (auto const& c : requestCases) {
        for (ClsString const& bad : { ClsString("x\r\nInjected: 1"), ClsString("x\ny"), ClsString("x\ry"), nul }) {
            SCOPED_TRACE(std::string(c.field) + " " + WireText(bad));
            ClsHttpRequest request = Request("GET", "http", "h", "8080", "/");
            c.spoil(request, bad);
            ClsHttpPrinter printer;
            // Starts non-empty so the check shows that a refused print clears the output.
            ClsString text("stale");
            EXPECT_FALSE(printer.PrintRequest(request, text));
            EXPECT_TRUE(text.IsEmpty());
        }
    }
    // The reason phrase is printed as it is, so CRLF or NUL in it makes the response refused too.
    for (ClsString const& bad : { ClsString("OK\r\nSet-Cookie: x=1"), nul }) {
        ClsHttpResponse response;
        response.version = "HTTP/1.1";
        response.status = 200;
        response.reason = bad;
        ClsHttpPrinter printer;
        ClsString text;
        EXPECT_FALSE(printer.PrintResponse(response, text));
        EXPECT_TRUE(text.IsEmpty());
    }
    // Encoded fields carry line breaks safely.
    ClsHttpRequest encoded = Request("GET", "", "h", "", "/a\r\nb");
    encoded.addParameter("text", "line one\r\nline two");
    // CR and LF in the path and in a value print as %0D%0A, so the request line stays whole.
    EXPECT_EQ(Print(encoded), "GET /a%0D%0Ab?text=line%20one%0D%0Aline%20two HTTP/1.1\r\nHost: h\r\n\r\n");
}

TEST(HttpPrinterTest, PrintedRequestsParseBackToTheSameMessage)
{
    // Spaces, parentheses and a non-ASCII letter in the path must survive encoding and decoding
    // unchanged.
    ClsHttpRequest request = Request("PUT", "", "example.org", "", "/songs/Amazing Grace (1779)/ü.mp3");
    request.addParameter("a", "1 & 2 = 3");
    // A literal '%' in a value must come back as '%' after the round trip.
    request.addParameter("b", "100%");
    request.addHeader("Content-Type", "application/json; charset=utf-8");
    // Far longer than the first block of the output buffer.
    request.addHeader("X-Long", std::string(200000, 'L').c_str());
    std::string text = Print(request);
    ASSERT_GT(text.size(), 200000u);
    ASSERT_EQ(text.substr(text.size() - 4), "\r\n\r\n");

    ClsHttpParser parser;
    ClsHttpRequest parsed;
    ClsString error;
    // The blank line that ends the head is cut off, so the parser gets header lines only, as in
    // the parser tests.
    ASSERT_TRUE(parser.ParseRequest(text.substr(0, text.size() - 4).c_str(), parsed, error)) << WireText(error);
    EXPECT_EQ(WireText(parsed.method), "PUT");
    EXPECT_EQ(WireText(parsed.path), "/songs/Amazing Grace (1779)/ü.mp3");
    ClsString value;
    ASSERT_TRUE(parsed.getParameter("a", value));
    EXPECT_EQ(WireText(value), "1 & 2 = 3");
    ASSERT_TRUE(parsed.getParameter("b", value));
    EXPECT_EQ(WireText(value), "100%");
    // Looked up in lower case, so the header is found whatever case it was added in.
    ASSERT_TRUE(parsed.getHeader("content-type", value));
    EXPECT_EQ(WireText(value), "application/json; charset=utf-8");
    ASSERT_TRUE(parsed.getHeader("X-Long", value));
    EXPECT_EQ(value.Length(), 200000u);
    // The Host header was made by the printer from the host and parses back as the plain host.
    ASSERT_TRUE(parsed.getHeader("Host", value));
    EXPECT_EQ(WireText(value), "example.org");
}

} // namespace
