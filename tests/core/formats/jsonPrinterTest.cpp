/*
 * Checks that ClsJsonPrinter writes a ClsJson tree as JSON text, compact or indented, and that
 * strings print exactly as JsonEscape escapes them, inside quotes. Reals print whole or with at
 * most six decimals, values with no JSON form become null, and object members come out in the
 * order of the underlying map, not the order they were added.
 */
#include "core/formats/jsonPrinter.h"
#include "core/formats/json.h"
#include "tests/support/core/localeScope.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// Copies Length() bytes, so a zero byte in the output would not cut the comparison short.
std::string PrintedText(ClsString const& text)
{
    return std::string(text, text.Length());
}

std::string Print(ClsJson const& value, bool pretty = false)
{
    ClsJsonPrinter printer;
    // Seeded so that a result without "left over" shows Print replaces the output rather than
    // appending to it.
    ClsString output = "left over";
    EXPECT_TRUE(printer.Print(value, output, pretty));
    return PrintedText(output);
}

struct PrintCase {
    char const* name;
    ClsJson value;
    char const* text;
};

TEST(JsonPrinterTest, PrintsScalars)
{
    // Reals are rounded to six decimals with trailing zeros trimmed, so 2.0000004 prints as 2 and
    // 1e-9 as 0, while negative zero keeps its minus. NaN and both infinities print as null. A
    // large whole real prints every digit of the double, as the 1e49 row shows.
    PrintCase const cases[] = {
        { "integer", ClsJson(-7), "-7" },
        { "smallest integer", ClsJson(std::numeric_limits<long long>::min()), "-9223372036854775808" },
        { "whole real", ClsJson(3.0), "3" },
        { "real", ClsJson(3.25), "3.25" },
        { "negative real", ClsJson(-0.25), "-0.25" },
        { "zero", ClsJson(0.0), "0" },
        { "negative zero", ClsJson(-0.0), "-0" },
        { "below six decimals", ClsJson(1e-9), "0" },
        { "rounded at six decimals", ClsJson(2.0000004), "2" },
        { "ten", ClsJson(10.0), "10" },
        { "1e49 whole", ClsJson(1e49), "9999999999999999464902769475481793196872414789632" },
        { "NaN", ClsJson(std::numeric_limits<double>::quiet_NaN()), "null" },
        { "infinity", ClsJson(std::numeric_limits<double>::infinity()), "null" },
        { "minus infinity", ClsJson(-std::numeric_limits<double>::infinity()), "null" },
        { "true", ClsJson(true), "true" },
        { "false", ClsJson(false), "false" },
        { "null", ClsJson(), "null" },
        { "string", ClsJson("Amazing Grace"), "\"Amazing Grace\"" },
        { "empty string", ClsJson(""), "\"\"" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Print(c.value), c.text);
    }
}

TEST(JsonPrinterTest, LargestRealPrintsWhole)
{
    std::string text = Print(ClsJson(DBL_MAX));
    // DBL_MAX is about 1.8e308, so its whole part has 309 digits; the negative adds a minus for
    // 310.
    EXPECT_EQ(text.size(), 309u);
    EXPECT_EQ(text.substr(0, 6), "179769");
    EXPECT_EQ(Print(ClsJson(-DBL_MAX)).size(), 310u);
}

struct EscapeCase {
    char const* name;
    char const* text;
    char const* escaped;
};

TEST(JsonPrinterTest, EscapesStrings)
{
    EscapeCase const cases[] = {
        { "line feed, tab, slash, code point 1", "a\nb\tc/d\x01", "a\\nb\\tc\\/d\\u0001" },
        { "quote and backslash", "say \"\\\"", "say \\\"\\\\\\\"" },
        { "other control characters", "\b\f\r\x1f\x7f", "\\b\\f\\r\\u001F\x7f" },
        { "UTF-8",
            "Fa\xc3\xa7"
            "ade \xe2\x99\xab \xf0\x9f\x8e\xb5",
            "Fa\xc3\xa7"
            "ade \xe2\x99\xab \xf0\x9f\x8e\xb5" },
        // Each ill-formed sequence, as long as it could still have gone on, becomes one U+FFFD.
        { "lead byte before a quote", "\xc3\"", "\xEF\xBF\xBD\\\"" },
        { "stray and high bytes, an encoded surrogate",
            "\x80"
            "A\xf8\xff\xed\xa0\x80z",
            "\xEF\xBF\xBD"
            "A\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz" },
        { "sequences cut short",
            "a\xF1\x80\x80\xE1\x80\xC2"
            "b\x80"
            "c\x80\xBF"
            "d",
            "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
            "b\xEF\xBF\xBD"
            "c\xEF\xBF\xBD\xEF\xBF\xBD"
            "d" },
        { "an overlong form and a sequence cut by the end", "\xC0\xAF/\xF0\x9F\x98",
            "\xEF\xBF\xBD\xEF\xBF\xBD\\/\xEF\xBF\xBD" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PrintedText(JsonEscape(c.text)), c.escaped);
        // Printing a string value must give JsonEscape's text with only the quotes added.
        EXPECT_EQ(Print(ClsJson(c.text)), std::string("\"") + c.escaped + "\"");
    }
    // An empty ClsString escapes to empty text.
    EXPECT_EQ(PrintedText(JsonEscape(ClsString())), "");
}

TEST(JsonPrinterTest, ObjectsListMembersInMapOrder)
{
    ClsJson play;
    play.AddObject("id", CreateJsonId(0x100000001LL));
    play.AddObject("idUser", CreateJsonId(0));
    play.AddObject("idSong", CreateJsonId(42));
    play.AddObject("datetime", "2024-05-01T13:05:09Z");
    play.AddObject("length", CreateJsonReal(215.5));
    play.AddObject("externalScreen", CreateJsonBoolean(true));
    play.AddObject("subscribed", CreateJsonBoolean(false));
    play.AddObject("uploaded", ClsJson());
    // This expectation depends on the map's hashing, so a change to the hash or to the bucket
    // count changes it.
    EXPECT_EQ(Print(play),
        "{\"externalScreen\":true,\"idSong\":42,\"idUser\":null,"
        "\"datetime\":\"2024-05-01T13:05:09Z\",\"id\":4294967297,\"uploaded\":null,"
        "\"subscribed\":false,\"length\":215.5}");

    // Past eight members the map doubles, and the order follows its new buckets.
    ClsJson song;
    char const* const names[] = { "id", "idUser", "name", "artist", "key", "tempo", "ccli", "lyrics", "duration",
        "price", "updated", "deleted" };
    for (char const* name : names)
        song.AddObject(name, 1);
    EXPECT_EQ(Print(song),
        "{\"ccli\":1,\"idUser\":1,\"id\":1,\"name\":1,\"price\":1,\"tempo\":1,\"lyrics\":1,"
        "\"duration\":1,\"deleted\":1,\"updated\":1,\"artist\":1,\"key\":1}");
}

TEST(JsonPrinterTest, EscapesMemberNames)
{
    ClsJson object;
    object.AddObject("a\"b\\", 1);
    // Member names go through the same escaping as string values.
    EXPECT_EQ(Print(object), "{\"a\\\"b\\\\\":1}");
}

TEST(JsonPrinterTest, PrintsArraysAndEmptyContainers)
{
    ClsJson array;
    array[0ul] = 1;
    array[1ul] = "two";
    array[2ul][0ul] = 3.5;
    // Indexing alone, without assignment, still adds a null element at index 3.
    array[3ul];
    EXPECT_EQ(Print(array), "[1,\"two\",[3.5],null]");

    ClsJson object;
    // GetMap on a null value makes it an empty object, printed "{}".
    object.GetMap();
    EXPECT_EQ(Print(object), "{}");
    EXPECT_EQ(Print(object, true), "{\n}");
    // SetCount(0) makes an empty array, which prints as "[]" even in the pretty form.
    object["list"].SetCount(0);
    EXPECT_EQ(Print(object), "{\"list\":[]}");
    EXPECT_EQ(Print(object, true), "{\n  \"list\":[]\n}");
}

TEST(JsonPrinterTest, PrettyFormIndentsTwoSpacesALevel)
{
    ClsJson value;
    value.AddObject("a", 1);
    value["b"][0ul] = 1;
    value["b"][1ul] = 2;
    // Object members start on their own indented lines and the closing brace gets its own line,
    // while an array's closing bracket follows its last element.
    EXPECT_EQ(Print(value, true), "{\n  \"a\":1,\n  \"b\":[\n    1,\n    2]\n}");

    // The flag is per call: the same printer prints compactly again.
    ClsJsonPrinter printer;
    ClsString output;
    printer.Print(value, output, true);
    // The second call replaces the pretty output; nothing from the first call remains.
    printer.Print(value, output, false);
    EXPECT_EQ(PrintedText(output), "{\"a\":1,\"b\":[1,2]}");
}

// The program follows the user's locale; a decimal comma would split a real into two JSON tokens.
TEST(JsonPrinterTest, RealsKeepTheDecimalPointUnderAnyLocale)
{
    LocaleScope german(s_germanLocale, LC_NUMERIC);
    // Skipped, not failed, where the system lacks the German locale.
    if (!german.IsSet())
        GTEST_SKIP() << s_germanLocaleMissing;
    std::string printed = Print(ClsJson(1.5));
    // Besides the printer, GetString and reading a real from text are checked under the same
    // locale.
    std::string text = PrintedText(ClsJson(1.5).GetString(false));
    double read = ClsJson("2.5").GetReal();
    EXPECT_EQ(printed, "1.5");
    EXPECT_EQ(text, "1.500000");
    EXPECT_EQ(read, 2.5);
}

} // namespace
