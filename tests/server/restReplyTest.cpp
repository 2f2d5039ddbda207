// The reply pieces: a reason made from an error text stays on one line, item ids read as the number they start
// with, and JSON bodies are told apart by their text.
#include "server/restReply.h"

#include <gtest/gtest.h>

namespace {

TEST(RestReplyTest, AReasonStaysOnOneLineAndTheBodyKeepsTheWholeText)
{
    ClsHttpResponse response;
    ClsString text;
    // The newline in the error text becomes a space in the reason, while the body text keeps the
    // newline as given.
    Fail(response, text, 400, "Maximum number of sessions reached.\nPlease logout of another client to continue.");
    EXPECT_EQ(response.status, 400);
    EXPECT_STREQ(response.reason, "Maximum number of sessions reached. Please logout of another client to continue.");
    EXPECT_STREQ(text, "Maximum number of sessions reached.\nPlease logout of another client to continue.");

    // With an empty text, the reason and the body both fall back to the status's standard phrase,
    // here "Unauthorized" for 401.
    Fail(response, text, 401, ClsString());
    EXPECT_STREQ(response.reason, "Unauthorized");
    EXPECT_STREQ(text, "Unauthorized");
    // CR and LF each become one space, so "\r\n" turns into two spaces and the reason stays on one
    // line.
    SetStatus(response, 200, "a\r\nSet-Cookie: x=1");
    EXPECT_STREQ(response.reason, "a  Set-Cookie: x=1");
}

TEST(RestReplyTest, AnItemIdIsTheNumberThePathStartsWith)
{
    // Each case gives the path, whether ReadItemId reports a number, and the id expected
    // afterwards.
    struct {
        char const* path;
        bool read;
        long long id;
    } const cases[] = {
        { "12", true, 12 },
        { "12abc", true, 12 },
        { "-3", true, -3 },
        { "abc", false, 0 },
        { "", false, 0 },
        { "99999999999999999999", false, 0 },
    };
    for (auto const& c : cases) {
        // Starting at 0 lets the refused cases, including the twenty-digit path too large for a
        // long long, expect 0.
        long long id = 0;
        EXPECT_EQ(ReadItemId(c.path, id), c.read) << c.path;
        EXPECT_EQ(id, c.id) << c.path;
    }
}

TEST(RestReplyTest, TheBodyTextTellsArraysAndObjectsApart)
{
    // Whitespace around the brackets is skipped before the text is judged.
    EXPECT_TRUE(IsArrayText(" [] "));
    EXPECT_FALSE(IsArrayText("{}"));
    EXPECT_FALSE(IsArrayText("null"));
    EXPECT_FALSE(IsArrayText(""));
    EXPECT_TRUE(IsObjectText("\n{}"));
    // An empty body counts as an object, though not as an array.
    EXPECT_TRUE(IsObjectText(""));
    EXPECT_FALSE(IsObjectText("[]"));
    EXPECT_FALSE(IsObjectText("5"));
}

} // namespace
