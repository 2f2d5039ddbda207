/*
 * Tests ClsString, a byte string that tells apart having no buffer from having an empty one,
 * together with the UTF-8, hashing and buffer-growth functions that come with it. Bytes reads
 * exactly Length bytes, so embedded NULs and bytes that are not valid UTF-8 are compared as they
 * are. The tests cover djb2 hashing and ordering over signed bytes, case-insensitive comparison
 * and search, and finding, counting, slicing, splitting, replacing and trimming. They also check
 * reading its own buffer while appending or formatting, encoding and decoding code points, maximal
 * ill-formed parts, edit distance, and growth in powers of two. Slicing past the end is reported
 * through AssertionsDuring.
 */
#include "core/base/string2.h"
#include "core/base/list.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/localeScope.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The length is passed along, so the std::string keeps any NUL inside the text instead of stopping
// at it.
std::string Bytes(ClsString const& s)
{
    return std::string(static_cast<char const*>(s), s.Length());
}

// Code points that AddCodePoint refuses add nothing, so they give an empty string.
std::string Utf8(unsigned long cp)
{
    ClsString s;
    s.AddCodePoint(cp);
    return Bytes(s);
}

// A default-built string has no buffer, while EmptyBuffer has a zero-length one. The two compare
// equal but sort differently.
ClsString NoBuffer()
{
    return ClsString();
}

ClsString EmptyBuffer()
{
    return ClsString("", 0);
}

TEST(StringTest, NullEmptyTextAndNoBufferAreAllEmpty)
{
    ClsString fromNull(static_cast<char const*>(nullptr));
    ClsString fromEmpty("");
    for (ClsString const* s : { &fromNull, &fromEmpty }) {
        EXPECT_TRUE(s->IsEmpty());
        EXPECT_FALSE(s->HasContent());
        EXPECT_EQ(s->Length(), 0u);
        EXPECT_STREQ(*s, "");
        EXPECT_TRUE(*s == "");
        EXPECT_TRUE(*s == static_cast<char const*>(nullptr));
        // A string with no buffer sorts before everything, so neither empty string is less than
        // it.
        EXPECT_FALSE(*s < NoBuffer()); // made without a buffer, so nothing sorts before it
    }
    EXPECT_TRUE(fromNull == fromEmpty);
    EXPECT_TRUE(EmptyBuffer() == fromNull);
    // The no-buffer string sorts first even though both strings are equal under ==.
    EXPECT_TRUE(NoBuffer() < EmptyBuffer());
    EXPECT_TRUE(EmptyBuffer() > NoBuffer());
}

TEST(StringTest, CopiesExactBytesIncludingNul)
{
    ClsString s("a\0b", 3);
    EXPECT_EQ(s.Length(), 3u);
    ClsString copy(s);
    EXPECT_EQ(Bytes(copy), std::string("a\0b", 3));
    // The copy still has its three bytes, so it is not equal to "a" even though both begin with
    // "a" and a NUL.
    EXPECT_FALSE(copy == ClsString("a"));
    // A null pointer given with a length of 5 still gives an empty string, and nothing is read.
    EXPECT_EQ(Bytes(ClsString(static_cast<char const*>(nullptr), 5)), "");
}

TEST(StringTest, HashIsDjb2OverSignedBytes)
{
    struct Case {
        ClsString text;
        uint64_t hash;
    };
    // djb2 starts at 5381 and computes h * 33 + byte for each byte, with the byte taken as signed.
    // "a" gives 5381 * 33 + 97 = 177670, and 0xC3 as signed is -61, giving 177573 - 61 = 177512.
    std::vector<Case> const cases = {
        { NoBuffer(), 5381 },
        { EmptyBuffer(), 5381 },
        { "a", 177670 },
        { "\xC3", 177512 },
        { "ab", 177670ull * 33 + 98 },
    };
    for (Case const& c : cases)
        EXPECT_EQ(HashKey(c.text), c.hash) << Bytes(c.text);
}

TEST(StringTest, OrderComparesSignedBytes)
{
    // 0xC3 as a signed byte is -61, which is below 'a' at 97, so the accented text sorts first.
    EXPECT_TRUE(ClsString("\xC3\xA9") < ClsString("a"));
    EXPECT_TRUE(ClsString("a") > ClsString("a\xC3\xA9")); // the terminator 0 is above the signed byte C3
    EXPECT_TRUE(ClsString("ab") < ClsString("b"));
    EXPECT_FALSE(ClsString("b") < ClsString("b"));
    EXPECT_FALSE(NoBuffer() < NoBuffer());
}

TEST(StringTest, CompareIgnoringCaseLowersOnlyTheString)
{
    ClsString header("Content-Length");
    // Only the string being compared is lowered: "Content-Length" lowered matches, but "abc" does
    // not match the text "ABC".
    EXPECT_EQ(header.Compare("content-length", true), 0);
    EXPECT_NE(header.Compare("content-length", false), 0);
    EXPECT_NE(ClsString("abc").Compare("ABC", true), 0);
    // A ClsString argument is lowered as well, and the two-byte letters Ä and ä count as the same
    // letter, so the two strings are equal.
    EXPECT_EQ(ClsString("ÄBC").Compare(ClsString("äbC"), true), 0);
    EXPECT_LT(ClsString("abc").Compare(ClsString("abd")), 0);
    EXPECT_EQ(NoBuffer().Compare(EmptyBuffer(), true), 0);
    EXPECT_GT(ClsString("a").Compare(NoBuffer()), 0);
}

TEST(StringTest, ChangeDropsTheLowerCaseCopy)
{
    ClsString s("ABC");
    // Each check below follows a change (+=, =, Trim with Append), so a lowered result left over
    // from the earlier text would make it fail.
    EXPECT_EQ(s.Compare("abc", true), 0);
    s += "D";
    EXPECT_EQ(s.Compare("abcd", true), 0);
    EXPECT_EQ(s.Find("cd", true), 2u);
    s = "XY";
    EXPECT_EQ(s.Lower(), "xy");
    s.Trim(false);
    s.Append("Z");
    EXPECT_EQ(s.Find("xyz", true), 0u);
}

TEST(StringTest, FindAndCount)
{
    ClsString s("a,b,,c");
    EXPECT_EQ(s.Find(","), 1u);
    EXPECT_EQ(s.Find(ClsString(",,")), 3u);
    // The commas in "a,b,,c" sit at 1, 3 and 4. A search from a given start can match exactly at
    // that start, and from 5 none is left.
    EXPECT_EQ(s.Find(2, ","), 3u);
    EXPECT_EQ(s.Find(4, ","), 4u);
    EXPECT_EQ(s.Find(5, ","), ClsString::NotFound);
    EXPECT_EQ(s.Find(6, ""), ClsString::NotFound); // start at the length
    EXPECT_EQ(s.Find("x"), ClsString::NotFound);
    // Searching for a string with no buffer finds it at 0, but a string with no buffer contains
    // nothing, not even "".
    EXPECT_EQ(s.Find(NoBuffer()), 0u);
    EXPECT_EQ(NoBuffer().Find(""), ClsString::NotFound);
    EXPECT_EQ(ClsString("Hello World").Find(ClsString("WORLD"), true), 6u);
    EXPECT_EQ(ClsString("Hello World").Find("WORLD", true), ClsString::NotFound); // needle used as given

    struct Case {
        ClsString text;
        char const* separator;
        size_t count;
    };
    std::vector<Case> const counts = {
        { "a,b", ",", 2 },
        { "ab", ",", 1 },
        { NoBuffer(), ",", 0 },
        { EmptyBuffer(), ",", 1 },
        { "a,,b", ",", 3 },
        { "aaaa", "aa", 3 },
        { "a\n\nb\n\n", "\n\n", 3 },
    };
    // Count gives the number of pieces, which is one more than the separators found, and 0 when
    // there is no buffer. In "aaaa", "aa" matches at 0 and 2 without overlap, so there are 3
    // pieces.
    for (Case const& c : counts)
        EXPECT_EQ(c.text.Count(c.separator), c.count) << Bytes(c.text);
}

TEST(StringTest, SlicesStayInsideTheText)
{
    ClsString abc("abc");
    struct Case {
        ClsString result;
        char const* expected;
    };
    // Left and Mid cut at the end of the text, but Right with more than the length gives "" rather
    // than the whole text.
    std::vector<Case> const cases = {
        { abc.Left(2), "ab" },
        { abc.Left(10), "abc" },
        { abc.Left(0), "" },
        { NoBuffer().Left(2), "" },
        { abc.Right(2), "bc" },
        { abc.Right(3), "abc" },
        { abc.Right(10), "" },
        { NoBuffer().Right(0), "" },
        { abc.Mid(1), "bc" },
        { abc.Mid(3), "" },
        { abc.Mid(9), "" },
        { abc.Mid(1, 1), "b" },
        { abc.Mid(0, 3), "abc" },
        { abc.Mid(2, 0), "" },
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(Bytes(cases[i].result), cases[i].expected) << "case " << i;
    // Past the end: reported, then cut to what exists.
    struct PastTheEnd {
        unsigned long start;
        unsigned long count;
        char const* expected;
    } const pastTheEnd[] = { { 2, 5, "c" }, { 5, 1, "" }, { 1, ULONG_MAX, "bc" } };
    for (PastTheEnd const& c : pastTheEnd) {
        ClsString slice;
        // Each slice past the end produces exactly one report naming the broken bound, and the
        // result is cut to the bytes that exist.
        EXPECT_EQ(AssertionsDuring([&] { slice = abc.Mid(c.start, c.count); }),
            std::vector<std::string> { "count >= 0 && (start + count) <= Length() @ core/base/string2.cpp" })
            << c.start;
        EXPECT_EQ(Bytes(slice), c.expected) << c.start;
    }
    // Slicing never changes the string it reads from.
    EXPECT_EQ(abc, "abc");
    EXPECT_EQ(ClsString("ÄÖ").Lower(), "äö");
    EXPECT_EQ(ClsString("äö").Upper(), "ÄÖ");
    EXPECT_EQ(Bytes(ClsString("a") + ClsString("b") + "c"), "abc");
    EXPECT_EQ(Bytes("x" + ClsString("y")), "xy");
}

TEST(StringTest, AppendHandlesItsOwnText)
{
    ClsString s("abc");
    // The argument is the string's own buffer, so Append must read it before the buffer grows or
    // moves.
    s.Append(s);
    EXPECT_EQ(Bytes(s), "abcabc");
    for (int i = 0; i < 5; ++i)
        s += s; // each round crosses a power of two and moves the buffer
    EXPECT_EQ(s.Length(), 6u * 32);
    // 192 bytes of repeated "abcabc" end with that same six-byte group at 186.
    EXPECT_EQ(s.Mid(186), "abcabc");

    ClsString t("0123456789abcdef");
    // These calls pass pointers into the string's own buffer, so each must read its source before
    // it overwrites or frees that buffer.
    t.Append(static_cast<char const*>(t) + 10);
    EXPECT_EQ(Bytes(t), "0123456789abcdefabcdef");
    t = static_cast<char const*>(t) + 16;
    EXPECT_EQ(Bytes(t), "abcdef");
    t.Copy(static_cast<char const*>(t) + 3);
    EXPECT_EQ(Bytes(t), "def");

    ClsString empty;
    empty.Append("");
    empty.Append(NoBuffer());
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(StringTest, FormatUsesTheShortBufferOrFormatsAgain)
{
    // The lengths include 254 to 256, either side of the limit on the short buffer, and much
    // longer texts that have to be formatted again.
    for (size_t length : { 0, 1, 254, 255, 256, 300, 5000 }) {
        std::string text(length, 'x');
        ClsString s;
        ASSERT_TRUE(s.Format("%s", text.c_str()));
        EXPECT_EQ(s.Length(), length);
        EXPECT_EQ(Bytes(s), text);
    }
    ClsString number;
    ASSERT_TRUE(number.Format("%d-%s", 42, "x"));
    EXPECT_EQ(number, "42-x");
}

TEST(StringTest, FormatMayReadItsOwnText)
{
    for (size_t length : { 3, 254, 255, 300 }) {
        std::string text(length, 'y');
        ClsString s(text.c_str());
        // Both arguments point into s itself, so the old text must be read before Format replaces
        // it.
        ASSERT_TRUE(s.Format("%s!%s", static_cast<char const*>(s), static_cast<char const*>(s)));
        EXPECT_EQ(Bytes(s), text + "!" + text);
    }
}

// Data forms: the same text under the operator's locale.
TEST(StringTest, NumbersFormatAsText)
{
    // The German locale writes a decimal comma, so "1.500000" in both locales shows the conversion
    // does not follow the locale.
    InCAndGermanLocales([] {
        EXPECT_EQ(ClsString(-5LL), "-5");
        EXPECT_EQ(ClsString(18446744073709551615ULL), "18446744073709551615");
        EXPECT_EQ(ClsString(1.5f), "1.500000");
        EXPECT_EQ(ClsString(-2.25), "-2.250000");
    });
}

TEST(StringTest, ScanReadsFields)
{
    int number = 0;
    char word[4] = {};
    // Scan returns the number of fields it converted; here the width 3 fits word with its
    // terminating NUL.
    EXPECT_EQ(ClsString("12 abc").Scan("%d %3s", &number, word), 2);
    EXPECT_EQ(number, 12);
    EXPECT_STREQ(word, "abc");
    // A string with no buffer converts no field.
    EXPECT_LT(NoBuffer().Scan("%d", &number), 1);
}

TEST(StringTest, OwnershipMovesWithAttachDetachAndMove)
{
    ClsString s;
    // Attach takes ownership of text from strdup, and Detach hands it back, so it is released with
    // free.
    s.Attach(strdup("attached"));
    EXPECT_EQ(s, "attached");
    char* text = s.Detach();
    EXPECT_STREQ(text, "attached");
    EXPECT_TRUE(s.IsEmpty());
    free(text);

    ClsString a("first");
    ClsString b(std::move(a));
    // Moving out of a string leaves the source empty.
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(b, "first");
    ClsString c("second");
    c = std::move(b);
    EXPECT_EQ(c, "first");

    ClsString filled;
    char* room = filled.Alloc(10);
    ASSERT_NE(room, nullptr);
    // Length follows the NUL written into the Alloc room: it is 0 before strcpy and 4 after it.
    EXPECT_EQ(filled.Length(), 0u);
    strcpy(room, "four");
    EXPECT_EQ(filled.Length(), 4u);
    filled += "!";
    EXPECT_EQ(filled, "four!");
}

TEST(StringTest, ReplaceSwapsEveryOccurrence)
{
    struct Case {
        char const *text, *from, *to, *expected;
    };
    // Matches are replaced left to right without overlap, so "aaa" with "aa" gives "ba". Replacing
    // with "" can empty the whole string.
    std::vector<Case> const cases = {
        { "a,b,,c", ",", ";;", "a;;b;;;;c" },
        { "aaa", "aa", "b", "ba" },
        { "abc", "x", "y", "abc" },
        { "abcabc", "abc", "", "" },
        { "<br>", "<br>", "\n", "\n" },
    };
    for (Case const& c : cases) {
        ClsString s(c.text);
        s.Replace(c.from, c.to);
        EXPECT_EQ(Bytes(s), c.expected) << c.text;
    }
    // str_replace returns null when nothing matches and when the text to find is empty.
    EXPECT_EQ(str_replace("abc", "x", "y"), nullptr);
    EXPECT_EQ(str_replace("abc", "", "y"), nullptr);
    ClsString none;
    none.Replace("a", "b");
    EXPECT_TRUE(none.IsEmpty());
}

TEST(StringTest, SplitKeepsEmptyPiecesAndAppends)
{
    std::string const wide(300, 'w');
    struct Case {
        ClsString text;
        char const* separator;
        std::vector<std::string> pieces;
    };
    // Empty pieces are kept at each end and between separators, and no buffer gives no pieces at
    // all. In the "\n\n" case the third newline of the run stays at the front of "v3".
    std::vector<Case> const cases = {
        { "a,b", ",", { "a", "b" } },
        { "a,,b", ",", { "a", "", "b" } },
        { "a,", ",", { "a", "" } },
        { ",", ",", { "", "" } },
        { "abc", ",", { "abc" } },
        { EmptyBuffer(), ",", { "" } },
        { NoBuffer(), ",", {} },
        { "v1\n\nv2\n\n\nv3", "\n\n", { "v1", "v2", "\nv3" } },
        { (wide + "," + wide).c_str(), ",", { wide, wide } },
    };
    for (Case const& c : cases) {
        ClsList<ClsString> out;
        // Split appends after what the list already holds, so "before" must stay first.
        out.AddTail("before");
        EXPECT_TRUE(c.text.Split(c.separator, out)) << Bytes(c.text);
        std::vector<std::string> pieces;
        for (ClsString const& piece : out)
            pieces.push_back(Bytes(piece));
        ASSERT_FALSE(pieces.empty());
        EXPECT_EQ(pieces.front(), "before");
        pieces.erase(pieces.begin());
        EXPECT_EQ(pieces, c.pieces) << Bytes(c.text);
        // Count always agrees with the number of pieces Split gives.
        EXPECT_EQ(c.text.Count(c.separator), c.pieces.size()) << Bytes(c.text);
    }
}

TEST(StringTest, TrimDropsOuterSpacesAndTabs)
{
    struct Case {
        char const* text;
        bool eachLine;
        char const* expected;
    };
    // Only spaces and tabs are removed, so a trailing "\n" stays. With eachLine, each line is
    // trimmed around its line break. Bytes that are not valid UTF-8 are kept as they are.
    std::vector<Case> const cases = {
        { "  a \t b  ", false, "a \t b" },
        { "\t x \n", false, "x \n" },
        { "  a  \r\n  b  ", true, "a\r\nb" },
        { "a \n\n  b\t\n", true, "a\n\nb\n" },
        { " \t ", false, "" },
        { "\xFF \xC0\x80 é \xED\xA0\x80 ", false, "\xFF \xC0\x80 é \xED\xA0\x80" },
        { " \xF8 x", true, "\xF8 x" },
    };
    for (Case const& c : cases) {
        ClsString s(c.text);
        s.Trim(c.eachLine);
        EXPECT_EQ(Bytes(s), c.expected) << c.text;
        EXPECT_EQ(s.Length(), strlen(c.expected));
    }
    std::string padded = "  " + std::string(300, 'z') + "  ";
    ClsString s(padded.c_str());
    s.Trim(false);
    EXPECT_EQ(Bytes(s), std::string(300, 'z'));
}

TEST(StringTest, CodePointsEncodeEveryScalarValue)
{
    struct Case {
        unsigned long cp;
        std::string bytes;
    };
    // Zero, the surrogates D800 to DFFF and anything above 10FFFF are refused and add no bytes.
    std::vector<Case> const cases = {
        { 0x41, "A" },
        { 0xE9, "\xC3\xA9" },
        { 0x20AC, "\xE2\x82\xAC" },
        { 0x1F600, "\xF0\x9F\x98\x80" },
        { 0x1F3B5, "\xF0\x9F\x8E\xB5" },
        { 0x20000, "\xF0\xA0\x80\x80" },
        { 0x10FFFF, "\xF4\x8F\xBF\xBF" },
        { 0x110000, "" },
        { 0xD800, "" },
        { 0xDFFF, "" },
        { 0, "" },
    };
    for (Case const& c : cases)
        EXPECT_EQ(Utf8(c.cp), c.bytes) << std::hex << c.cp;

    char buffer[8];
    // Every value from 1 to 10FFFF except the surrogates must encode, and must decode to the same
    // value with the read pointer ending where the encoder stopped.
    for (unsigned long cp = 1; cp <= 0x10FFFF; ++cp) {
        char* end = buffer;
        bool encoded = fromCodePoint(cp, end);
        ASSERT_EQ(encoded, cp < 0xD800 || cp > 0xDFFF) << std::hex << cp;
        if (!encoded)
            continue;
        *end = 0;
        char const* read = buffer;
        unsigned long decoded = 0;
        ASSERT_TRUE(toCodePoint(read, decoded)) << std::hex << cp;
        ASSERT_EQ(decoded, cp);
        ASSERT_EQ(read, end);
    }
}

TEST(StringTest, DecoderRefusesMalformedSequences)
{
    for (char const* text : { "", "\x80", "\xBF", "\xC0\x80", "\xC1\xBF", "\xE0\x9F\xBF", "\xED\xA0\x80",
             "\xED\xBF\xBF", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "\xFF", "\xC3", "\xE2\x82",
             "\xF0\x9F\x98", "\xC3x" }) {
        // On any refused input, the decoder leaves the pointer where it was and sets the code
        // point to 0.
        char const* p = text;
        unsigned long cp = 99;
        EXPECT_FALSE(toCodePoint(p, cp)) << text;
        EXPECT_EQ(p, text);
        EXPECT_EQ(cp, 0u);
    }
}

TEST(StringTest, AnIllFormedSequenceIsAsLongAsItCouldHaveGoneOn)
{
    // The example of the Unicode standard (3.9, table 3-8): its replacement has one U+FFFD per part marked false.
    std::string const text = "a\xF1\x80\x80\xE1\x80\xC2"
                             "b\x80"
                             "c\x80\xBF"
                             "d\xF0\x9F\x8E\xB5\xED\xA0\x80\xE0\x9F";
    std::vector<std::pair<unsigned, bool>> parts;
    // Each step moves forward by the part's length, so every byte falls in exactly one part and
    // the loop stops at the terminator.
    for (char const* p = text.c_str(); *p;) {
        ClsUtf8Sequence const sequence = utf8SequenceAt(p);
        parts.emplace_back(sequence.length, sequence.wellFormed);
        p += sequence.length;
    }
    std::vector<std::pair<unsigned, bool>> const expected = { { 1, true }, { 3, false }, { 2, false }, { 1, false },
        { 1, true }, { 1, false }, { 1, true }, { 1, false }, { 1, false }, { 1, true }, { 4, true }, { 1, false },
        { 1, false }, { 1, false }, { 1, false }, { 1, false } };
    EXPECT_EQ(parts, expected);
}

TEST(StringTest, Utf8TextIsEveryByteInAWellFormedSequence)
{
    struct {
        std::string bytes;
        bool utf8;
        size_t codePoints;
    } const cases[] = {
        { "", true, 0 },
        { "Fa\xC3\xA7"
          "ade \xF0\x9F\x8E\xB5",
            true, 8 },
        { std::string("a\0b", 3), true, 3 },
        { "\xC3", false, 1 },
        { "ok\xE2\x82", false, 3 },
        { std::string("\xE2\x82\0", 3), false, 2 },
        { "\xED\xA0\x80", false, 1 },
        { "\xC0\xAF", false, 1 },
        { "\xFF", false, 1 },
    };
    // CodePoints counts each ill-formed part as one, so "ok" followed by two bytes of a cut-off
    // three-byte sequence counts 3. An embedded NUL counts as a code point, and IsUtf8 is true
    // only when no ill-formed part exists.
    for (auto const& c : cases) {
        ClsString const text(c.bytes.data(), static_cast<unsigned long>(c.bytes.size()));
        EXPECT_EQ(text.IsUtf8(), c.utf8) << c.bytes;
        EXPECT_EQ(text.CodePoints(), c.codePoints) << c.bytes;
    }
    EXPECT_TRUE(NoBuffer().IsUtf8());
}

TEST(StringTest, CodePointWalkReadsDamagedBytesOneByOne)
{
    ClsString s("a\xFF\xC3\xA9\xE2\x82");
    std::vector<unsigned long> walked;
    unsigned long pos = 0;
    // NextCodePoint gives each ill-formed byte as its own value: 0xFF, and the cut-off E2 82 as
    // two separate values.
    while (pos < s.Length())
        walked.push_back(s.NextCodePoint(pos));
    EXPECT_EQ(walked, (std::vector<unsigned long> { 'a', 0xFF, 0xE9, 0xE2, 0x82 }));
    EXPECT_EQ(s.NextCodePoint(pos), 0u); // the terminator
    // Reading the terminator moves pos one past the length, and after that nothing more is read.
    EXPECT_EQ(pos, s.Length() + 1);
    EXPECT_EQ(s.NextCodePoint(pos), 0u); // beyond it nothing is read
    EXPECT_EQ(s.CodePointAt(2), 0xE9u);
    EXPECT_EQ(NoBuffer().CodePointAt(0), 0u);
}

TEST(StringTest, SimilarityFollowsEditDistance)
{
    EXPECT_EQ(levenshteinDistance("kitten", "sitting"), 3u);
    EXPECT_EQ(levenshteinDistance("", "abc"), 3u);
    EXPECT_EQ(levenshteinDistance("é", "e"), 2u); // bytes, not code points
    EXPECT_DOUBLE_EQ(ClsString().Similarity(ClsString("")), 1.0);
    // Similarity is 1 minus the distance over the length: "abc" and "abd" differ by 1 in 3, giving
    // 2/3. Two empty strings give 1, and "abc" against no buffer gives 0.
    EXPECT_DOUBLE_EQ(ClsString("abc").Similarity(ClsString("abd")), 1.0 - 1.0 / 3);
    EXPECT_DOUBLE_EQ(ClsString("abc").Similarity(NoBuffer()), 0.0);
}

TEST(StringTest, GrowthCrossesPowersOfTwoOnly)
{
    struct Case {
        size_t n, power;
    };
    // 0 maps to 0, and 2^32 + 1 needs a 64-bit result of 2^33.
    for (Case c : std::vector<Case> {
             { 0, 0 }, { 1, 1 }, { 2, 2 }, { 5, 8 }, { 8, 8 }, { 9, 16 }, { (1ull << 32) + 1, 1ull << 33 } })
        EXPECT_EQ(nextPowerOf2(c.n), c.power) << c.n;

    void* p = reallocPower2(nullptr, 0, 5, 4);
    ASSERT_NE(p, nullptr);
    // Growing from 5 to 8 elements stays within the capacity of 8, so the block is not moved.
    EXPECT_EQ(reallocPower2(p, 5, 8, 4), p);
    // 9 elements go past 8, so the capacity becomes 16 elements of 4 bytes, and index 15 can be
    // written.
    p = reallocPower2(p, 8, 9, 4);
    static_cast<uint32_t*>(p)[15] = 1; // room for 16
    EXPECT_EQ(reallocPower2_from_outside(p, 64, 16, 4), p);
    free(p);
}

} // namespace
