/*
 * Checks that ClsJsonParser turns JSON text into a ClsJson tree by parsing and then reprinting
 * with ClsJsonPrinter, so each expectation is the compact text of what was read. The tables cover
 * what the parser accepts beyond strict JSON, how a number becomes an integer or a real, and how
 * strings and escapes are read. They also cover which inputs fail and which line the error names,
 * and how a parse merges into a target that already holds data. Every test builds its own parser,
 * except where reusing one after a failure is the point.
 */
#include "core/formats/jsonParser.h"
#include "core/formats/json.h"
#include "core/formats/jsonPrinter.h"
#include "core/system/date.h"
#include "core/system/datetime.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// Builds the std::string from the pointer and Length(), so comparisons see the whole text rather
// than stopping at a zero byte.
std::string JsonText(ClsString const& text)
{
    return std::string(text, text.Length());
}

// Prints compactly, the false argument, which is the form every expected text in this file is
// written in.
std::string Reprinted(ClsJson const& value)
{
    ClsJsonPrinter printer;
    ClsString output;
    printer.Print(value, output, false);
    return JsonText(output);
}

// One row of the table: the text to parse, the type the root must get, and its compact reprint.
struct ParseCase {
    char const* name;
    char const* text;
    ClsJson::Type type;
    char const* printed;
};

// An integer stays jsonInteger while it fits in 64 bits and becomes a real past that, so
// -9223372036854775809 reprints as -9223372036854775808, the nearest double. An exponent on a
// number without a point keeps it an integer and truncates: 15e-1 gives 1 and 5e-1 gives 0. A real
// past the largest double reprints as null, and one below the smallest keeps its sign, so
// -1.0e-400 reprints as -0.
TEST(JsonParserTest, ReadsValues)
{
    // An empty object or array reads as null. A trailing comma is allowed in an object but, as the
    // failure table shows, not in an array. Reading stops after the first value, so trailing text
    // is ignored, even letters glued to a word. Inside single quotes a backslash is kept with the
    // character after it, so the reprint doubles it. A repeated name merges into the first: a
    // scalar replaces it, objects merge member by member, a shorter array overwrites only its own
    // indexes, and an empty container, read as null, leaves the earlier value.
    ParseCase const cases[] = {
        { "empty text", "", ClsJson::jsonNull, "null" },
        { "empty object", "{}", ClsJson::jsonNull, "null" },
        { "empty array", " [ ] ", ClsJson::jsonNull, "null" },
        { "empty member", "{\"a\":{}}", ClsJson::jsonObject, "{\"a\":null}" },
        { "trailing comma in object", "{\"a\":1,}", ClsJson::jsonObject, "{\"a\":1}" },
        { "white space everywhere", " \t\r\n[ 1 ,\n[ ] , { } , \"x\" ]  ", ClsJson::jsonArray, "[1,null,null,\"x\"]" },
        { "text after the value", "12 x", ClsJson::jsonInteger, "12" },
        { "word after the value", "truex", ClsJson::jsonBoolean, "true" },
        { "false", "false", ClsJson::jsonBoolean, "false" },
        { "null", "null", ClsJson::jsonNull, "null" },
        { "byte order mark", "\xFE\xFF{\"a\":true}", ClsJson::jsonObject, "{\"a\":true}" },
        { "single quotes", "{'a':'it\\'s \\n'}", ClsJson::jsonObject, "{\"a\":\"it\\\\'s \\\\n\"}" },
        { "escaped name", "{\"a\\\"b\":1}", ClsJson::jsonObject, "{\"a\\\"b\":1}" },
        { "repeated name", "{\"a\":1,\"a\":2,\"b\":{}}", ClsJson::jsonObject, "{\"a\":2,\"b\":null}" },
        { "repeated object name", "{\"a\":{\"x\":1},\"a\":{\"y\":2}}", ClsJson::jsonObject,
            "{\"a\":{\"x\":1,\"y\":2}}" },
        { "repeated array name", "{\"a\":[1,2,3],\"a\":[9]}", ClsJson::jsonObject, "{\"a\":[9,2,3]}" },
        { "repeated name, other type", "{\"a\":[1],\"a\":'x',\"b\":1,\"b\":{}}", ClsJson::jsonObject,
            "{\"a\":\"x\",\"b\":1}" },
        { "escapes", "\"\\n\\r\\t\\b\\f\\\"\\/\\\\\"", ClsJson::jsonString, "\"\\n\\r\\t\\b\\f\\\"\\/\\\\\"" },
        { "unknown escape dropped", "\"a\\qb\"", ClsJson::jsonString, "\"ab\"" },
        { "control character kept", "\"a\tb\"", ClsJson::jsonString, "\"a\\tb\"" },
        { "two backslashes before the quote", "\"ab\\\\\"", ClsJson::jsonString, "\"ab\\\\\"" },
        { "code point", "\"a\\u00e9b\"", ClsJson::jsonString,
            "\"a\xc3\xa9"
            "b\"" },
        { "surrogate pair", "\"\\uD83D\\uDE00!\"", ClsJson::jsonString, "\"\xf0\x9f\x98\x80!\"" },
        { "lone high half", "\"x\\uD83Dy\"", ClsJson::jsonString, "\"xy\"" },
        { "high half before a letter escape", "\"\\uD83D\\u0041\"", ClsJson::jsonString, "\"A\"" },
        { "lone low half", "\"x\\uDE00y\"", ClsJson::jsonString, "\"xy\"" },
        { "short code point at the end", "\"\\u0041\\u00\"", ClsJson::jsonString, "\"A\"" },
        { "no hexadecimal digits", "\"\\uzzzzA\"", ClsJson::jsonString, "\"A\"" },
        // Read as they are; the printer writes each ill-formed sequence as U+FFFD.
        { "not valid UTF-8", "\"\x80\xff\xed\xa0\x80\"", ClsJson::jsonString,
            "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"" },
        { "integer", "-42", ClsJson::jsonInteger, "-42" },
        { "leading zeros", "007", ClsJson::jsonInteger, "7" },
        { "many leading zeros", "-00000000000000000000009223372036854775808", ClsJson::jsonInteger,
            "-9223372036854775808" },
        { "twenty digits", "10000000000000000000", ClsJson::jsonReal, "10000000000000000000" },
        { "minus zero", "-0", ClsJson::jsonInteger, "0" },
        { "real", "1.5e2", ClsJson::jsonReal, "150" },
        { "upper-case exponent", "-2.5E+3", ClsJson::jsonReal, "-2500" },
        { "integer with exponent", "1e3", ClsJson::jsonInteger, "1000" },
        { "integer with negative exponent", "15e-1", ClsJson::jsonInteger, "1" },
        { "exponent below one", "5e-1", ClsJson::jsonInteger, "0" },
        { "largest integer", "9223372036854775807", ClsJson::jsonInteger, "9223372036854775807" },
        { "smallest integer", "-9223372036854775808", ClsJson::jsonInteger, "-9223372036854775808" },
        { "integer past 64 bits", "9223372036854775808", ClsJson::jsonReal, "9223372036854775808" },
        { "negative integer past 64 bits", "-9223372036854775809", ClsJson::jsonReal, "-9223372036854775808" },
        { "many digits", "123456789012345678901234567890", ClsJson::jsonReal, "123456789012345677877719597056" },
        { "exponent past 64 bits", "1e+20", ClsJson::jsonReal, "100000000000000000000" },
        { "past the largest double", "1e400", ClsJson::jsonReal, "null" },
        { "below the smallest double", "-1.0e-400", ClsJson::jsonReal, "-0" },
        { "integer form below one", "-1e-400", ClsJson::jsonInteger, "0" },
        { "endless exponent", "1e99999999999999999999999", ClsJson::jsonReal, "null" },
        { "fraction digits past 18", "0.0000000000000000009", ClsJson::jsonReal, "0" },
    };
    // Each row gets a fresh parser and target, so nothing merges from one row into the next.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ClsJsonParser parser;
        ClsJson value;
        // Seeded with text so the check below proves that a successful parse clears the error
        // rather than leaving it alone.
        ClsString error = "left over";
        EXPECT_TRUE(parser.Parse(c.text, value, error));
        EXPECT_TRUE(error.IsEmpty()) << JsonText(error);
        EXPECT_EQ(value.GetType(), c.type);
        EXPECT_EQ(Reprinted(value), c.printed);
    }
}

// Only the first 18 fraction digits count. In the first text the 99999 after the eighteenth digit
// is dropped rather than rounding it up. In the second, the 1 in the nineteenth place is lost,
// leaving exactly 1000.
TEST(JsonParserTest, FractionDigitsPast18AreIgnored)
{
    ClsJsonParser parser;
    ClsJson value;
    ClsString error;
    ASSERT_TRUE(parser.Parse("0.12345678901234567899999", value, error));
    EXPECT_EQ(value.GetReal(), 0.123456789012345678);
    ASSERT_TRUE(parser.Parse("1.0000000000000000001e3", value, error));
    EXPECT_EQ(value.GetReal(), 1000.0);
}

// Reals with few digits are scaled by a power of ten instead of converted in full: on both sides of where that
// stops (fifteen digits, powers up to 1e22), each must give the double the C library reads.
TEST(JsonParserTest, RealsReadAsTheLibraryReadsThem)
{
    char const* const texts[] = { "0.1", "123.45", "-0.0", "0.000", "2.5e-3", "7e22", "7e23", "1.5e-21", "1.5e-22",
        "999999999999999.0", "99999999999999.9", "9999999999999999.5", "0.30000000000000004", "4.35", "1.0e-7",
        "-1234567890.12345e-17", "8.98846567431158e307", "2.2250738585072014e-308" };
    for (char const* text : texts) {
        SCOPED_TRACE(text);
        ClsJsonParser parser;
        ClsJson value;
        ClsString error;
        ASSERT_TRUE(parser.Parse(text, value, error));
        // strtod is the reference for each text, so any shortcut the parser takes must land on the
        // same double.
        double const expected = std::strtod(text, nullptr);
        // Checked apart from the value because -0.0 == 0.0 is true; only the sign bit shows
        // whether "-0.0" was read as +0.
        EXPECT_EQ(std::signbit(value.GetReal()), std::signbit(expected));
        EXPECT_EQ(value.GetReal(), expected);
    }
}

// One failure row: the input and the line number the error message must name.
struct ErrorCase {
    char const* name;
    char const* text;
    int line;
};

TEST(JsonParserTest, ReportsFailuresWithTheirLine)
{
    ErrorCase const cases[] = {
        { "trailing comma in array", "[1,]", 1 },
        { "missing value after a line feed", "{\"a\":1,\n\"b\":}", 2 },
        { "lines counted in white space", "[\n1,\n\n]", 4 },
        { "lines counted in strings", "{\n\"a\":'x\ny", 3 },
        { "UTF-8 byte order mark", "\xEF\xBB\xBF{}", 1 },
        { "plus sign", "+5", 1 },
        { "no integer part", ".5", 1 },
        { "no fraction digits", "5.", 1 },
        { "no exponent digits", "1e", 1 },
        { "exponent sign alone", "1e+", 1 },
        { "minus alone", "-", 1 },
        { "half a word", "tru", 1 },
        { "upper-case word", "Null", 1 },
        { "unknown character", "x", 1 },
        { "unterminated string", "\"abc", 1 },
        { "missing colon", "{\"a\" 1}", 1 },
        { "unquoted name", "{a:1}", 1 },
        { "unclosed object", "{\"a\":1", 1 },
        { "two commas", "{\"a\":1,,}", 1 },
        { "missing comma", "[1 2]", 1 },
        { "unclosed array", "[1,2", 1 },
        { "white space only", "  ", 1 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ClsJsonParser parser;
        ClsJson value;
        ClsString error;
        EXPECT_FALSE(parser.Parse(c.text, value, error));
        // Parse returns false and the message has a fixed form; only the line number varies.
        EXPECT_EQ(JsonText(error), "Error: invalid Json (line " + std::to_string(c.line) + ")");
    }
}

// Parse writes into the target it is given instead of clearing it first.
TEST(JsonParserTest, FillsAnExistingTargetInPlace)
{
    ClsJsonParser parser;
    ClsString error;

    ClsJson object;
    object.AddObject("keep", 1);
    object.AddObject("a", 0);
    // "keep" is not in the text and survives, "a" takes the parsed 2, and "b" is added.
    ASSERT_TRUE(parser.Parse("{\"a\":2,\"b\":3}", object, error));
    EXPECT_EQ(Reprinted(object), "{\"keep\":1,\"a\":2,\"b\":3}");

    ClsJson array;
    array[2ul] = 3;
    // The one-element array overwrites index 0 only; index 1, left null when the earlier
    // assignment grew the array, and index 2 stay.
    ASSERT_TRUE(parser.Parse("[9]", array, error));
    EXPECT_EQ(Reprinted(array), "[9,null,3]");

    ClsJson text("kept");
    // An empty object reads as null, which leaves the string as it was, while empty text does set
    // the target to null.
    ASSERT_TRUE(parser.Parse("{}", text, error));
    EXPECT_EQ(Reprinted(text), "\"kept\"");
    ASSERT_TRUE(parser.Parse("", text, error));
    EXPECT_EQ(text.GetType(), ClsJson::jsonNull);

    // What was read before a failure stays, the element being read as null.
    ClsJson partial;
    // The failure comes at x, the third element, after 1 and "two" were stored.
    EXPECT_FALSE(parser.Parse("[1,\"two\",x]", partial, error));
    EXPECT_EQ(Reprinted(partial), "[1,\"two\",null]");
    ClsJson unterminated;
    // The string "two is unterminated, so that element is null, while 1 and the enclosing member
    // stay.
    EXPECT_FALSE(parser.Parse("{\"a\":[1,\"two", unterminated, error));
    EXPECT_EQ(Reprinted(unterminated), "{\"a\":[1,null]}");
    // The same parser reads on after a failure.
    ClsJson next;
    // The same error string that held the failure message must come back empty on success.
    EXPECT_TRUE(parser.Parse("[1]", next, error));
    EXPECT_TRUE(error.IsEmpty());
}

TEST(JsonParserTest, StartsAtTheGivenOffset)
{
    ClsJsonParser parser;
    ClsJson value;
    ClsString error;
    ClsString text = "body: {\"a\":1}";
    // Offset 6 skips the six characters "body: ", so reading starts at the opening brace.
    ASSERT_TRUE(parser.Parse(text, value, error, 6));
    EXPECT_EQ(Reprinted(value), "{\"a\":1}");
    ClsJson beyond;
    EXPECT_FALSE(parser.Parse(text, beyond, error, 100));
    EXPECT_EQ(JsonText(error), "Error: invalid Json (line 1)");
}

// Wraps "1" in depth copies of open and close: Nested(2, "[", "]") gives "[[1]]".
std::string Nested(int depth, char const* open, char const* close)
{
    std::string text;
    for (int i = 0; i < depth; i++)
        text += open;
    text += "1";
    for (int i = 0; i < depth; i++)
        text += close;
    return text;
}

TEST(JsonParserTest, RefusesNestingDeeperThan512Levels)
{
    struct {
        char const* open;
        char const* close;
        int levels; // each repetition of the form
    } const forms[] = { { "[", "]", 1 }, { "{\"a\":", "}", 1 }, { "[{\"a\":", "}]", 2 } };
    for (auto const& form : forms) {
        SCOPED_TRACE(form.open);
        // Dividing 512 by levels makes each form reach exactly 512 levels: the third form adds an
        // array and an object per repetition, so it repeats 256 times.
        std::string deepest = Nested(512 / form.levels, form.open, form.close);
        ClsJsonParser parser;
        ClsString error;
        ClsJson accepted;
        EXPECT_TRUE(parser.Parse(deepest.c_str(), accepted, error));
        // Everything that walks the tree recurses as deep.
        ClsJson copy(accepted);
        EXPECT_TRUE(copy == accepted);
        // The reprint matches the input byte for byte, since every form is already compact.
        EXPECT_EQ(Reprinted(accepted), deepest);

        ClsJson refused;
        // One more repetition gives 513 levels, or 514 for the third form, and must be refused.
        EXPECT_FALSE(parser.Parse(Nested(512 / form.levels + 1, form.open, form.close).c_str(), refused, error));
        EXPECT_EQ(JsonText(error), "Error: invalid Json (line 1)");
    }
    ClsJsonParser parser;
    ClsJson value;
    ClsString error;
    std::string flood(1000000, '[');
    EXPECT_FALSE(parser.Parse(flood.c_str(), value, error));
    EXPECT_EQ(JsonText(error), "Error: invalid Json (line 1)");
}

struct ReadBackCase {
    char const* name;
    double value;
    ClsJson::Type type;
};

// A real printed by ClsJsonPrinter must read back as the same double. Whole values print without a
// point, so they come back as integers when they fit in 64 bits: 5e18 does, while 9.3e18 is above
// 2^63-1, about 9.22e18, and comes back as a real.
TEST(JsonParserTest, PrintedRealsReadBack)
{
    ReadBackCase const cases[] = {
        { "fraction", 123.456, ClsJson::jsonReal },
        { "tenth", 0.1, ClsJson::jsonReal },
        { "negative", -2.5, ClsJson::jsonReal },
        { "whole", 2.0, ClsJson::jsonInteger },
        { "below 2^63", 5e18, ClsJson::jsonInteger },
        { "between 2^63 and 1e19", 9.3e18, ClsJson::jsonReal },
        { "1e19", 1e19, ClsJson::jsonReal },
        { "1e49", 1e49, ClsJson::jsonReal },
        { "largest", DBL_MAX, ClsJson::jsonReal },
        { "most negative", -DBL_MAX, ClsJson::jsonReal },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ClsJsonParser parser;
        ClsJson value;
        ClsString error;
        // GetReal converts an integer too, so values of either type are compared as doubles.
        ASSERT_TRUE(parser.Parse(Reprinted(ClsJson(c.value)).c_str(), value, error));
        EXPECT_EQ(value.GetType(), c.type);
        EXPECT_EQ(value.GetReal(), c.value);
    }
}

// A record as the server sends it: every kind of field, nulls for absent references and dates, text with
// escapes and characters from outside ASCII, and child records in an array.
TEST(JsonParserTest, RecordRoundTrip)
{
    ClsJson service;
    // An id above 32 bits, so it only survives if the parser keeps all 64.
    service.AddObject("id", CreateJsonId(0x1000000A7LL));
    // CreateJsonId(0) and the null date write null; the tree must still compare equal after the
    // round trip, and the nulls must read back as 0 and a null date.
    service.AddObject("idUser", CreateJsonId(0));
    service.AddObject(
        "name", CreateJsonString("Sunday \"Morning\"\n\tWorship / Anbetung \xc3\xa4\xc3\xb6\xc3\xbc \xf0\x9f\x8e\xb5"));
    service.AddObject("date", CreateJsonDate(ClsDate(2024, 5, 5)));
    service.AddObject("deleted", CreateJsonDate(ClsDate()));
    service.AddObject("modified", CreateJsonDateTime(ClsDateTime(2024, 5, 1, 13, 5, 9)));
    service.AddObject("length", CreateJsonReal(3725.25));
    service.AddObject("pause", CreateJsonReal(-0.5));
    service.AddObject("published", CreateJsonBoolean(true));
    service.AddObject("archived", CreateJsonBoolean(false));
    service.AddObject("position", CreateJsonInteger(-3));
    // The non-const lookup creates the missing member "items", and indexing it by number below
    // makes it an array.
    ClsJson& items = service["items"];
    for (unsigned long i = 0; i < 3; i++) {
        ClsJson& item = items[i];
        // Shifting by 32 puts each id past 32 bits: item 0 gets 4294967296.
        item.AddObject("id", CreateJsonId(static_cast<long long>(i + 1) << 32));
        item.AddObject("idSong", CreateJsonId(i == 1 ? 0 : 77));
        // The third item has empty text; the others carry CR LF and a backslash, which the printer
        // must escape.
        item.AddObject("text", CreateJsonString(i == 2 ? "" : "Line 1\r\nLine 2 \\ end"));
        item.AddObject("key", CreateJsonString("C#m"));
    }

    std::string printed = Reprinted(service);
    ClsJsonParser parser;
    ClsJson read;
    ClsString error;
    ASSERT_TRUE(parser.Parse(printed.c_str(), read, error)) << JsonText(error);
    // Equality compares the whole tree, so any field lost or changed by printing or reading fails
    // here; the printed text is shown on failure.
    EXPECT_TRUE(read == service) << printed;

    long long id = 0;
    RetrieveJsonId(id, read.GetObject("idUser"));
    EXPECT_EQ(id, 0);
    ClsDate date;
    RetrieveJsonDate(date, read.GetObject("date"));
    EXPECT_EQ(JsonText(date.GetString()), "2024-05-05");
    RetrieveJsonDate(date, read.GetObject("deleted"));
    EXPECT_TRUE(date.IsNull());
    ClsString name;
    RetrieveJsonString(name, read.GetObject("name"));
    // The name read back must match the original string byte for byte, including its escapes and
    // multi-byte characters.
    EXPECT_EQ(JsonText(name), JsonText(service["name"].GetString(false)));
    EXPECT_EQ(read.GetObject("items").GetCount(), 3u);
}

} // namespace
