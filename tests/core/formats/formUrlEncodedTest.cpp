/*
 * Tests ClsFormUrlEncoded, a list of name and value pairs that is parsed from and written to
 * form-encoded text. PairsOf copies the pairs in iteration order, so both the order and the
 * duplicates are checked.
 */
#include "core/formats/formUrlEncoded.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs PairsOf(ClsFormUrlEncoded const& form)
{
    Pairs pairs;
    for (ClsHttpParameter const& p : form)
        pairs.emplace_back(static_cast<char const*>(p.name), static_cast<char const*>(p.value));
    return pairs;
}

TEST(FormUrlEncodedTest, ParsesPiecesAndSkipsNamelessOnes)
{
    struct {
        char const* text;
        Pairs pairs;
    } const cases[] = {
        { "a=1&&=2&b", { { "a", "1" }, { "b", "" } } },
        { "a=b=c", { { "a", "b=c" } } },
        { "name=John+Smith&note=%C3%A9+%2B1%0D%0A", { { "name", "John Smith" }, { "note", "é +1\r\n" } } },
        { "%3D=%26", { { "=", "&" } } },
        { "", {} },
        { "&", {} },
    };
    for (auto const& c : cases) {
        ClsFormUrlEncoded form;
        // The stale pair never appears in the results, so FromString replaces earlier contents.
        form.Add("stale", "pair");
        // Pieces with no name are skipped, a piece without '=' gets an empty value, and only the
        // first '=' splits name from value.
        EXPECT_TRUE(form.FromString(c.text));
        EXPECT_EQ(PairsOf(form), c.pairs) << c.text;
    }
}

TEST(FormUrlEncodedTest, TextRoundTripsEveryPair)
{
    ClsFormUrlEncoded form;
    EXPECT_STREQ(form.ToString(), "");
    form.Add("song title", "Be Thou My Vision");
    form.Add("lyrics", "line one\r\nline two & more=");
    form.Add("song title", "repeat");
    ClsString text = form.ToString();
    // Pairs keep insertion order and duplicates. Spaces become '+', and CR LF becomes "%0D%0A".
    EXPECT_STREQ(text, "song+title=Be+Thou+My+Vision&lyrics=line+one%0D%0Aline+two+%26+more%3D&song+title=repeat");

    ClsFormUrlEncoded back;
    back.FromString(text);
    EXPECT_EQ(PairsOf(back), PairsOf(form));
    ClsString value;
    // Get finds the first pair with that exact name, and matching is case-sensitive.
    EXPECT_TRUE(back.Get("song title", value));
    EXPECT_STREQ(value, "Be Thou My Vision");
    EXPECT_FALSE(back.Get("Song title", value));
    EXPECT_TRUE(back.Clear());
    EXPECT_TRUE(PairsOf(back).empty());
}

} // namespace
