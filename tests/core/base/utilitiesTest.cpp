/*
 * Table-driven tests of small utility helpers: path base names, splitting text into a
 * ClsList<ClsString>, fixed-width line breaking, rounding, modulo and hex digits. They also cover
 * saturating truncation of doubles and comparing floats by units in the last place. Each table
 * pairs an input with its expected result, and failures print the input.
 */
#include "core/base/utilities.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The list is walked from GetHead through the next pointers, so the pieces keep their order for
// comparison with a vector.
std::vector<std::string> Pieces(ClsList<ClsString> const& list)
{
    std::vector<std::string> pieces;
    for (auto* node = list.GetHead(); node; node = node->next)
        pieces.emplace_back(static_cast<char const*>(node->data));
    return pieces;
}

TEST(Utilities, BaseNameIsTheTextAfterTheLastSeparator)
{
    struct Case {
        char const* path;
        char const* expected;
    };
    // "/file.log" keeps its leading slash, either slash or backslash counts as a separator, and a
    // trailing separator leaves an empty name.
    Case const cases[] = {
        { "dir/sub/file.log", "file.log" },
        { "/file.log", "/file.log" },
        { "file", "file" },
        { "dir\\file.txt", "file.txt" },
        { "a/b\\c", "c" },
        { "dir/", "" },
        { "", "" },
    };
    for (Case const& c : cases)
        EXPECT_STREQ(baseName(c.path), c.expected) << c.path;
}

TEST(Utilities, SplitKeepsEmptyPiecesAndAlwaysGivesOne)
{
    struct Case {
        char const* text;
        char const* delimiter;
        std::vector<std::string> pieces;
    };
    Case const cases[] = {
        { "a,b,", ",", { "a", "b", "" } },
        { "a,,b", ",", { "a", "", "b" } },
        { "", ",", { "" } },
        { "abc", ",", { "abc" } },
        { "a::b", "::", { "a", "b" } },
    };
    for (Case const& c : cases) {
        ClsList<ClsString> list;
        // The expected pieces never include "left over", so split replaces the list's earlier
        // contents.
        list.AddTail(ClsString("left over"));
        split(ClsString(c.text), c.delimiter, list);
        EXPECT_EQ(Pieces(list), c.pieces) << c.text;
    }
    ClsList<ClsString> trimmed;
    // Spaces and tabs are trimmed from both ends of each piece, so the trailing " " becomes an
    // empty piece.
    splitAndTrim(ClsString(" a ,\tb\t, "), ",", trimmed);
    EXPECT_EQ(Pieces(trimmed), (std::vector<std::string> { "a", "b", "" }));
}

TEST(Utilities, SplitIntoLinesBreaksAfterEveryWidthPlusOneCharacters)
{
    struct Case {
        std::string text;
        unsigned long width;
        std::string expected;
    };
    // A break follows every width+1 characters: width 3 gives "abcd\nefgh\n". The text ends in a
    // newline when its length is a multiple of width+1.
    Case const cases[] = {
        { "abcdefgh", 3, "abcd\nefgh\n" },
        { "abcdefghi", 3, "abcd\nefgh\ni" },
        { "abc", 3, "abc" },
        { "", 3, "" },
        { std::string(162, 'x'), 80, std::string(81, 'x') + "\n" + std::string(81, 'x') + "\n" },
        { "abc", 1, "ab\nc" },
    };
    for (Case const& c : cases) {
        char* lines = split_into_lines(c.text.c_str(), c.width);
        ASSERT_NE(lines, nullptr);
        EXPECT_EQ(lines, c.expected) << c.text << " " << c.width;
        free(lines);
    }
    // Width 0 yields null rather than a string.
    EXPECT_EQ(split_into_lines("abc", 0), nullptr);
}

TEST(Utilities, RoundingModuloAndHexDigits)
{
    struct RoundCase {
        double v;
        int expected;
    };
    // Halves round away from zero (2.5 to 3, -2.5 to -3), and -0.4 rounds to 0.
    for (RoundCase c : { RoundCase { 2.5, 3 }, RoundCase { -2.5, -3 }, RoundCase { -0.4, 0 }, RoundCase { 0.4, 0 },
             RoundCase { 1.49, 1 }, RoundCase { -1.5, -2 } })
        EXPECT_EQ(Round(c.v), c.expected) << c.v;

    struct ModuloCase {
        int a, b, expected;
    };
    // The result always lies in 0..b-1 even for negative a: -1 gives 11 and -25 gives 11.
    for (ModuloCase c : { ModuloCase { -1, 12, 11 }, ModuloCase { 13, 12, 1 }, ModuloCase { -12, 12, 0 },
             ModuloCase { -25, 12, 11 }, ModuloCase { 5, 12, 5 } })
        EXPECT_EQ(Modulo(c.a, c.b), c.expected) << c.a << " % " << c.b;

    for (int v = 0; v < 16; v++)
        EXPECT_EQ(hexToInt(intToHex(v)), v);
    EXPECT_EQ(intToHex(10), 'A');
    EXPECT_EQ(intToHex(12), 'C');
    // Out of range values give '\0'. hexToInt returns 0 for a non-hex character, so only
    // HexDigitValue, which returns -1, can tell a bad digit from '0'.
    EXPECT_EQ(intToHex(16), '\0');
    EXPECT_EQ(intToHex(-1), '\0');
    EXPECT_EQ(hexToInt('f'), 15);
    EXPECT_EQ(hexToInt('G'), 0);
    EXPECT_EQ(hexToInt('%'), 0);
    EXPECT_EQ(HexDigitValue('b'), 11);
    EXPECT_EQ(HexDigitValue('G'), -1);
    EXPECT_EQ(HexDigitValue('\0'), -1);
}

TEST(Utilities, TruncationSaturatesWhereACastWouldBeUndefined)
{
    struct Case {
        double v;
        long long expected32;
        long long expected64;
    };
    // NaN gives 0, and values beyond the target type clamp to its minimum or maximum. For example,
    // 2^63 is one above the long long maximum and becomes LLONG_MAX.
    for (Case c : { Case { 2.9, 2, 2 }, Case { -2.9, -2, -2 }, Case { std::nan(""), 0, 0 },
             Case { 2147483647.5, INT32_MAX, 2147483647 }, Case { 2147483648.0, INT32_MAX, 2147483648 },
             Case { -2147483648.5, INT32_MIN, -2147483648 }, Case { 0x1p63, INT32_MAX, LLONG_MAX },
             Case { -0x1p63, INT32_MIN, LLONG_MIN }, Case { -HUGE_VAL, INT32_MIN, LLONG_MIN },
             Case { HUGE_VAL, INT32_MAX, LLONG_MAX } }) {
        EXPECT_EQ(TruncateSaturating<int32_t>(c.v), c.expected32) << c.v;
        EXPECT_EQ(TruncateSaturating<long long>(c.v), c.expected64) << c.v;
    }
}

TEST(Utilities, UlpComparisonFollowsTheOrderOfValues)
{
    EXPECT_TRUE(AlmostEqualUlpsFloat(0.0f, -0.0f, 0));
    EXPECT_TRUE(AlmostEqualUlpsDouble(0.0, -0.0, 0));
    // Negative zero maps to the same integer as positive zero. The mapping keeps value order
    // across the sign, so the gap in units is the difference of the mapped integers.
    EXPECT_EQ(FloatToInt32Bits(-0.0f), 0);
    EXPECT_LT(FloatToInt32Bits(-1.0f), FloatToInt32Bits(-0.5f));
    EXPECT_LT(FloatToInt32Bits(-0.5f), FloatToInt32Bits(0.5f));
    EXPECT_LT(DoubleToInt64Bits(-1.0), DoubleToInt64Bits(-0.5));
    EXPECT_LT(DoubleToInt64Bits(-0.5), DoubleToInt64Bits(0.0));

    float const next = std::nextafter(1.0f, 2.0f);
    EXPECT_FALSE(AlmostEqualUlpsFloat(1.0f, next, 0));
    EXPECT_TRUE(AlmostEqualUlpsFloat(1.0f, next, 1));
    // Each of -FLT_MIN and FLT_MIN lies 0x00800000 units from zero, so they are twice that apart.
    EXPECT_TRUE(AlmostEqualUlpsFloat(-FLT_MIN, FLT_MIN, 2 * 0x00800000));
    double const nextDouble = std::nextafter(1.0, 2.0);
    EXPECT_TRUE(AlmostEqualUlpsDouble(nextDouble, 1.0, 1));
    EXPECT_FALSE(AlmostEqualUlpsDouble(nextDouble, 1.0, 0));

    float const nan = std::nanf("");
    float const inf = INFINITY;
    // NaN never compares equal, even to itself or with the largest tolerance.
    EXPECT_FALSE(AlmostEqualUlpsFloat(nan, nan, INT_MAX));
    EXPECT_FALSE(AlmostEqualUlpsDouble(1.0, std::nan(""), LLONG_MAX));
    EXPECT_TRUE(AlmostEqualUlpsFloat(inf, inf, 0));
    // Infinity and FLT_MAX have adjacent bit patterns, yet no tolerance makes them equal.
    EXPECT_FALSE(AlmostEqualUlpsFloat(inf, FLT_MAX, INT_MAX));
    // Opposite extremes lie further apart than any count of units: no overflow makes them "equal".
    EXPECT_FALSE(AlmostEqualUlpsFloat(FLT_MAX, -FLT_MAX, INT_MAX));
    EXPECT_FALSE(AlmostEqualUlpsDouble(DBL_MAX, -DBL_MAX, LLONG_MAX));
}

} // namespace
