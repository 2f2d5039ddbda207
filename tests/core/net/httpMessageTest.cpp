/*
 * Tests the HTTP request and response types: header lookup, removal and replacement, request and
 * response cookies, and query parameters. Headers hold either a plain value or a list of
 * attributes, and the tests read both through getHeader or directly from the header list. PairsOf
 * and HeaderNames turn those lists into standard containers so gtest can compare and print them.
 */
#include "core/net/httpMessage.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Copies each parameter into a std::string pair, keeping list order.
Pairs PairsOf(ClsList<ClsHttpParameter> const& list)
{
    Pairs pairs;
    for (ClsHttpParameter const& p : list)
        pairs.emplace_back(static_cast<char const*>(p.name), static_cast<char const*>(p.value));
    return pairs;
}

std::vector<std::string> HeaderNames(ClsHttpData const& data)
{
    std::vector<std::string> names;
    for (ClsHttpHeader const& header : data.headers)
        names.emplace_back(static_cast<char const*>(header.name));
    return names;
}

// One lookup case: an empty attribute means a plain value lookup, and value is what a successful
// lookup must write.
struct Lookup {
    char const* name;
    char const* attribute;
    bool found;
    char const* value;
};

// A response as a server would send it: a plain header, a cookie header of attributes, and a second
// header of the same name that holds the attribute the first one lacks.
TEST(HttpMessageTest, HeaderLookupsFollowTheirCaseRules)
{
    ClsHttpResponse response;
    response.addHeader("Content-Type", "text/html; charset=utf-8");
    response.addHeader("Cookie", "SESSIONID", "ABC");
    response.addHeader("Cookie", "theme", "dark");
    response.addHeader("X-Empty", "");

    Lookup const cases[] = {
        { "Content-Type", "", true, "text/html; charset=utf-8" },
        { "content-type", "", true, "text/html; charset=utf-8" }, // plain lookups ignore case
        { "Cookie", "", true, "" }, // a header of attributes has no plain value
        { "Cookie", "SESSIONID", true, "ABC" },
        { "Cookie", "theme", true, "dark" }, // found in the second header of that name
        { "cookie", "SESSIONID", false, "" }, // attribute lookups compare names exactly
        { "Cookie", "sessionid", false, "" },
        { "X-Empty", "", true, "" },
        { "Accept", "", false, "" },
    };
    for (auto const& c : cases) {
        // Starts from a marker so that a failed lookup can be shown to leave the output untouched.
        ClsString value = "untouched";
        EXPECT_EQ(response.getHeader(c.name, c.attribute, value), c.found) << c.name << " " << c.attribute;
        EXPECT_STREQ(value, c.found ? c.value : "untouched") << c.name << " " << c.attribute;
    }
}

TEST(HttpMessageTest, RemoveHeaderTakesTheFirstExactMatchOnly)
{
    ClsHttpRequest request;
    request.addHeader("Content-Type", "a");
    request.addHeader("Accept", "b");
    request.addHeader("Content-Type", "c");
    // Removal compares the name exactly, so the lowercase name removes nothing.
    EXPECT_FALSE(request.removeHeader("content-type"));
    // Only the first Content-Type goes, leaving the later one with value c behind Accept.
    EXPECT_TRUE(request.removeHeader("Content-Type"));
    EXPECT_EQ(HeaderNames(request), (std::vector<std::string> { "Accept", "Content-Type" }));
    ClsString value;
    EXPECT_TRUE(request.getHeader("Content-Type", value));
    EXPECT_STREQ(value, "c");
}

TEST(HttpMessageTest, SettingAValueOrAnAttributeReplacesTheOtherForm)
{
    ClsHttpRequest request;
    request.setHeader("Accept", "text/plain");
    // Setting an attribute clears the plain value, and setting a plain value later clears the
    // attributes; the count shows neither call adds a second header.
    request.setHeader("Accept", "q", "0.5");
    ClsString value = "x";
    EXPECT_TRUE(request.getHeader("Accept", value));
    EXPECT_STREQ(value, "");
    EXPECT_EQ(PairsOf(request.headers.GetHead()->data.attributes), (Pairs { { "q", "0.5" } }));

    request.setHeader("Accept", "application/json");
    EXPECT_TRUE(request.getHeader("Accept", value));
    EXPECT_STREQ(value, "application/json");
    EXPECT_TRUE(PairsOf(request.headers.GetHead()->data.attributes).empty());
    EXPECT_EQ(request.headers.GetCount(), 1u);
}

TEST(HttpMessageTest, RequestCookiesShareOneHeader)
{
    ClsHttpRequest request;
    request.setCookie("a", "1");
    request.setCookie("b", "2");
    // Setting a cookie again replaces its value in place, so a stays ahead of b.
    request.setCookie("a", "3");
    EXPECT_EQ(HeaderNames(request), (std::vector<std::string> { "Cookie" }));
    EXPECT_EQ(PairsOf(request.headers.GetHead()->data.attributes), (Pairs { { "a", "3" }, { "b", "2" } }));
    ClsString value;
    EXPECT_TRUE(request.getCookie("b", value));
    EXPECT_STREQ(value, "2");
    EXPECT_FALSE(request.getCookie("c", value));
}

TEST(HttpMessageTest, ResponseCookieCarriesItsAttributesInOrder)
{
    ClsHttpResponse response;
    ClsDateTime expires(2024, 5, 1, 13, 5, 9);
    response.setCookie("SESSIONID", "ABC", "example.org", expires);
    // Each call adds its own Set-Cookie header, even for the same cookie name; an empty domain
    // leaves out the Domain attribute.
    response.setCookie("SESSIONID", "DEF", "", expires);
    ASSERT_EQ(HeaderNames(response), (std::vector<std::string> { "Set-Cookie", "Set-Cookie" }));

    std::string date = static_cast<char const*>(expires.Format("%a, %d %b %Y %H:%M:%S %z"));
    // Only the prefix is compared, because the %z offset depends on the local time zone.
    EXPECT_EQ(date.rfind("Wed, 01 May 2024 13:05:09 ", 0), 0u) << date;
    EXPECT_EQ(PairsOf(response.headers.GetHead()->data.attributes),
        (Pairs { { "SESSIONID", "ABC" }, { "Domain", "example.org" }, { "Path", "/" }, { "Expires", date },
            { "SameSite", "None" }, { "", "Secure" }, { "", "HttpOnly" } }));
    EXPECT_EQ(PairsOf(response.headers.GetTail()->data.attributes),
        (Pairs { { "SESSIONID", "DEF" }, { "Path", "/" }, { "Expires", date }, { "SameSite", "None" }, { "", "Secure" },
            { "", "HttpOnly" } }));
}

TEST(HttpMessageTest, ACookieWithoutExpiryExpiresInThePast)
{
    ClsHttpResponse response;
    // A default ClsDateTime still yields an Expires attribute, with a fixed date in the past.
    response.setCookie("SESSIONID", "", "", ClsDateTime());
    ClsString expires;
    ASSERT_TRUE(response.getHeader("Set-Cookie", "Expires", expires));
    EXPECT_STREQ(expires, "Sat, 30 Dec 1899 00:00:00 +0000");
}

TEST(HttpMessageTest, ParametersKeepOrderAndPrintEncodedValues)
{
    ClsHttpRequest request;
    EXPECT_STREQ(request.printParameters(), "");
    request.addParameter("q", "Amazing Grace/é");
    request.addParameter("page", "2");
    request.addParameter("q", "second");
    request.addParameter("a b", "&");
    // Parameters are printed in insertion order after a question mark; values are percent-encoded,
    // including each UTF-8 byte, but names are not.
    EXPECT_STREQ(request.printParameters(), "?q=Amazing%20Grace%2F%C3%A9&page=2&q=second&a b=%26");
    ClsString value;
    // The first parameter of that name is returned, decoded; names are matched case-sensitively.
    EXPECT_TRUE(request.getParameter("q", value));
    EXPECT_STREQ(value, "Amazing Grace/é");
    EXPECT_FALSE(request.getParameter("Q", value));
}

} // namespace
