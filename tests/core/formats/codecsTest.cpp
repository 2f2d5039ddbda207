/*
 * Tests the text codecs: base64 encoding and decoding against RFC 4648 vectors, and percent
 * encoding for URI components, URLs and form bodies. It also covers the matching decoders and HTML
 * escaping. Several encoders return malloc'ed strings, which Take copies and frees. Decoding tests
 * pass buffers without a terminator so the decoder can rely only on the length it is given.
 */
#include "core/formats/codecs.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

struct Base64Case {
    std::string bytes;
    std::string text;
};

// RFC 4648 section 10, plus bytes that reach "+", "/" and a NUL inside the data.
Base64Case const s_base64Cases[] = {
    { "", "" },
    { "f", "Zg==" },
    { "fo", "Zm8=" },
    { "foo", "Zm9v" },
    { "foob", "Zm9vYg==" },
    { "fooba", "Zm9vYmE=" },
    { "foobar", "Zm9vYmFy" },
    { std::string("\xfb\xff\x00\x3e", 4), "+/8APg==" },
};

std::string Take(char* text)
{
    // A null result becomes "(null)", so the comparison fails visibly instead of crashing.
    std::string result(text == nullptr ? "(null)" : text);
    free(text);
    return result;
}

TEST(CodecsTest, Base64EncodesPublishedVectors)
{
    for (auto const& c : s_base64Cases) {
        int length = -1;
        char* text = base64(c.bytes.data(), static_cast<int>(c.bytes.size()), &length);
        // The reported length counts only the text characters, not a terminator.
        EXPECT_EQ(length, static_cast<int>(c.text.size()));
        EXPECT_EQ(Take(text), c.text);
        EXPECT_EQ(Take(base64_encode(
                      reinterpret_cast<unsigned char const*>(c.bytes.data()), static_cast<int>(c.bytes.size()))),
            c.text);
    }
    EXPECT_STREQ(base64(ClsString("abc")), "YWJj");
}

TEST(CodecsTest, Unbase64DecodesPublishedVectors)
{
    for (auto const& c : s_base64Cases) {
        // Only the empty vector is skipped here. Its decoding to null is checked with the
        // malformed lengths.
        if (c.text.size() < 2)
            continue;
        // An exact-size copy without terminator: the decoder must stay inside the length it is given.
        auto text = std::make_unique<char[]>(c.text.size());
        memcpy(text.get(), c.text.data(), c.text.size());
        int length = -1;
        unsigned char* bytes = unbase64(text.get(), static_cast<int>(c.text.size()), &length);
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), length), c.bytes) << c.text;
        free(bytes);
    }
}

TEST(CodecsTest, Unbase64HandlesMalformedLengths)
{
    // Decoding tolerates missing padding: "Zm9vYg" still gives "foob", and a lone trailing
    // character is dropped, so "Zm9vY" gives "foo". Only texts under two characters yield null.
    struct {
        std::string text;
        bool isNull;
        std::string bytes;
    } const cases[] = {
        { "Y", true, "" }, // too short
        { "", true, "" },
        { "==", false, "" }, // would be a negative length
        { "Zm9vYg", false, "foob" }, // missing padding
        { "Zm9vY", false, "foo" },
    };
    for (auto const& c : cases) {
        auto text = std::make_unique<char[]>(c.text.size());
        memcpy(text.get(), c.text.data(), c.text.size());
        int length = -1;
        unsigned char* bytes = unbase64(text.get(), static_cast<int>(c.text.size()), &length);
        EXPECT_EQ(bytes == nullptr, c.isNull) << c.text;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), bytes ? length : 0), c.bytes) << c.text;
        if (bytes == nullptr) {
            // A null result also sets the length to 0.
            EXPECT_EQ(length, 0);
        }
        free(bytes);
    }
}

TEST(CodecsTest, Base64RoundTripsEveryByteValue)
{
    unsigned char all[256];
    for (int i = 0; i < 256; i++)
        all[i] = static_cast<unsigned char>(i);
    // 254, 255 and 256 leave remainders 2, 0 and 1 after division by 3, covering one, zero and two
    // padding characters.
    for (int length : { 254, 255, 256 }) {
        int textLength = 0;
        char* text = base64(all, length, &textLength);
        int byteLength = 0;
        unsigned char* bytes = unbase64(text, textLength, &byteLength);
        ASSERT_EQ(byteLength, length);
        EXPECT_EQ(memcmp(bytes, all, length), 0);
        free(text);
        free(bytes);
    }
}

TEST(CodecsTest, UrlEncodeKeepsUnreservedAndChosenBytes)
{
    // Letters, digits and "-._~" are never escaped, and the keep string lists further bytes to
    // leave as they are. Each UTF-8 byte is escaped on its own, with upper-case hex.
    struct {
        char const* text;
        char const* keep;
        char const* expected;
    } const cases[] = {
        { "a b/c", "/", "a%20b/c" },
        { "a b/c", "", "a%20b%2Fc" },
        { "AZaz09-._~", "", "AZaz09-._~" },
        { "é+&=%", "&", "%C3%A9%2B&%3D%25" },
        { "", "", "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(Take(url_encode(c.text, c.keep)), c.expected) << c.text;
    // Only the low four bits of the value are used: 0xAB gives 'B'.
    EXPECT_EQ(to_hex(static_cast<char>(0xAB)), 'B');
    EXPECT_EQ(to_hex(10), 'A');
}

struct EncodingCase {
    char const* text;
    char const* uriComponent;
    char const* url;
    char const* form;
};

TEST(CodecsTest, PercentEncodingsOfUrlsAndForms)
{
    // A URI component escapes '/', a URL keeps it, and a form writes a space as '+'. Forms also
    // turn a lone "\n" into "%0D%0A" without doubling an existing "\r\n".
    EncodingCase const cases[] = {
        { "a b/é", "a%20b%2F%C3%A9", "a%20b/%C3%A9", "a+b%2F%C3%A9" },
        { "/songs/Amazing Grace.mp3", "%2Fsongs%2FAmazing%20Grace.mp3", "/songs/Amazing%20Grace.mp3",
            "%2Fsongs%2FAmazing+Grace.mp3" },
        { "x+y=z&w", "x%2By%3Dz%26w", "x%2By%3Dz%26w", "x%2By%3Dz%26w" },
        { "line1\r\nline2", "line1%0D%0Aline2", "line1%0D%0Aline2", "line1%0D%0Aline2" },
        { "a\nb\rc", "a%0Ab%0Dc", "a%0Ab%0Dc", "a%0D%0Ab%0Dc" },
        { "\r\r\n", "%0D%0D%0A", "%0D%0D%0A", "%0D%0D%0A" },
        { "", "", "", "" },
    };
    for (auto const& c : cases) {
        EXPECT_STREQ(encodeURIComponent(c.text), c.uriComponent) << c.text;
        EXPECT_STREQ(encodeURL(c.text), c.url) << c.text;
        EXPECT_STREQ(FormUrlEncode(c.text), c.form) << c.text;
    }
}

TEST(CodecsTest, PercentDecodingLeavesMalformedEscapes)
{
    // Lower-case hex decodes too, and a '%' not followed by two hex digits is copied as is. So
    // "%%41" keeps the first '%' and turns "%41" into 'A'. '+' becomes a space only in form
    // decoding.
    struct {
        char const* text;
        char const* uriComponent;
        char const* form;
    } const cases[] = {
        { "a%20b%2f%C3%A9", "a b/é", "a b/é" },
        { "100%", "100%", "100%" },
        { "%zz", "%zz", "%zz" },
        { "%4", "%4", "%4" },
        { "%%41", "%A", "%A" },
        { "a+b%2B", "a+b+", "a b+" },
        { "line1%0D%0Aline2", "line1\r\nline2", "line1\r\nline2" },
        { "", "", "" },
    };
    for (auto const& c : cases) {
        EXPECT_STREQ(decodeURIComponent(c.text), c.uriComponent) << c.text;
        EXPECT_STREQ(FormUrlDecode(c.text), c.form) << c.text;
    }
}

TEST(CodecsTest, HtmlEscapeTurnsMarkupCharactersIntoEntities)
{
    // The five markup characters become entities, text that already holds entities is escaped
    // again, and non-ASCII bytes pass through unchanged.
    struct {
        char const* text;
        char const* escaped;
    } const cases[] = {
        { "<b>\"Tom\" & 'Jerry'</b>", "&lt;b&gt;&quot;Tom&quot; &amp; &#39;Jerry&#39;&lt;/b&gt;" },
        { "a+b@example.org", "a+b@example.org" },
        { "&amp;", "&amp;amp;" },
        { "é", "é" },
        { "", "" },
    };
    for (auto const& c : cases)
        EXPECT_STREQ(HtmlEscape(c.text), c.escaped) << c.text;
}

} // namespace
