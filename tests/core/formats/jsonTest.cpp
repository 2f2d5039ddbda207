/*
 * Checks ClsJson itself: how each type reads as integer, real, boolean and text, and how lookups
 * create or only find members. It also covers copying, moving and comparison, and the Create and
 * Retrieve helpers. Create helpers write record fields into JSON values, using null for absent
 * ones, and Retrieve helpers read them back, resetting fields whose members are missing. Expected
 * texts use GetString(false), whose compact form prints reals with six decimals and members in map
 * order.
 */
#include "core/formats/json.h"
#include "core/system/date.h"
#include "core/system/dateinterval.h"
#include "core/system/datetime.h"
#include "core/system/time2.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// Each value is copied first because AddObject exchanges with its argument, as
// AddObjectExchangesWithTheMember shows, and the list's elements are const.
ClsJson Object(std::initializer_list<std::pair<char const*, ClsJson>> members)
{
    ClsJson object;
    for (auto const& [name, value] : members)
        object.AddObject(name, ClsJson(value));
    return object;
}

ClsJson Array(std::initializer_list<ClsJson> elements)
{
    ClsJson array;
    unsigned long index = 0;
    // Assigning index 0, 1, 2 and so on grows the array one element at a time; an empty list
    // leaves the value null.
    for (auto const& element : elements)
        array[index++] = element;
    return array;
}

std::string Text(ClsString const& text)
{
    return std::string(text, text.Length());
}

struct ConversionCase {
    char const* name;
    ClsJson value;
    long long integer;
    double real;
    bool boolean;
    char const* text;
};

TEST(JsonTest, ConvertsEveryTypeToEveryReading)
{
    double nan = std::numeric_limits<double>::quiet_NaN();
    double infinity = std::numeric_limits<double>::infinity();
    // Text reads as its leading number: " -2.5e1" gives -25 as a real but -2 as an integer, which
    // stops at the point. Only the exact text "true" is true. Readings that overflow clamp to the
    // long long limits, and NaN reads as integer 0. Reals truncate toward zero, so -2.7 gives -2,
    // and print with six decimals. Objects and arrays read as 0 and false.
    ConversionCase const cases[] = {
        { "number text", ClsJson("42abc"), 42, 42.0, false, "42abc" },
        { "real text", ClsJson(" -2.5e1"), -2, -25.0, false, " -2.5e1" },
        { "true text", ClsJson("true"), 0, 0.0, true, "true" },
        { "other case", ClsJson("True"), 0, 0.0, false, "True" },
        { "empty text", ClsJson(""), 0, 0.0, false, "" },
        { "huge digits", ClsJson("99999999999999999999"), std::numeric_limits<long long>::max(), 1e20, false,
            "99999999999999999999" },
        { "integer", ClsJson(-3), -3, -3.0, true, "-3" },
        { "zero", ClsJson(0LL), 0, 0.0, false, "0" },
        { "real", ClsJson(1.5), 1, 1.5, true, "1.500000" },
        { "negative real", ClsJson(-2.7), -2, -2.7, true, "-2.700000" },
        { "NaN", ClsJson(nan), 0, nan, true, "nan" },
        { "large real", ClsJson(1e300), std::numeric_limits<long long>::max(), 1e300, true, nullptr },
        { "minus infinity", ClsJson(-infinity), std::numeric_limits<long long>::min(), -infinity, true, "-inf" },
        { "true", ClsJson(true), 1, 1.0, true, "true" },
        { "false", ClsJson(false), 0, 0.0, false, "false" },
        { "null", ClsJson(), 0, 0.0, false, "null" },
        { "object", Object({ { "a", 1 } }), 0, 0.0, false, "{\"a\":1}" },
        { "array", Array({ 1, 2 }), 0, 0.0, false, "[1,2]" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.GetInteger(), c.integer);
        // NaN never equals itself, so it is checked with isnan.
        if (std::isnan(c.real)) {
            EXPECT_TRUE(std::isnan(c.value.GetReal()));
        } else {
            EXPECT_EQ(c.value.GetReal(), c.real);
        }
        EXPECT_EQ(c.value.GetBoolean(), c.boolean);
        // A null text skips the check, which leaves the six-decimal text of 1e300 unchecked.
        if (c.text) {
            EXPECT_EQ(Text(c.value.GetString(false)), c.text);
        }
    }
}

TEST(JsonTest, GetStringWritesObjectsAsCompactJsonWithSixDecimalReals)
{
    ClsJson value = Object({ { "a", 1 }, { "b", "say \"hi\"/bye" }, { "c", Array({ 1.5, ClsJson(), true }) },
        { "d", std::numeric_limits<double>::quiet_NaN() } });
    // Members come out in map order, the array's real keeps six decimals and the NaN member prints
    // as null.
    EXPECT_EQ(
        Text(value.GetString(false)), "{\"c\":[1.500000,null,true],\"d\":null,\"a\":1,\"b\":\"say \\\"hi\\\"\\/bye\"}");
    // With true the string is escaped for embedding; with false it comes back raw.
    EXPECT_EQ(Text(ClsJson("a\"b").GetString(true)), "a\\\"b");
    EXPECT_EQ(Text(ClsJson("a\"b").GetString(false)), "a\"b");
    ClsJson empty;
    empty.GetMap();
    EXPECT_EQ(Text(empty.GetString(false)), "{}");
    // SetCount(0) turns the same empty object into an empty array.
    empty.SetCount(0);
    EXPECT_EQ(Text(empty.GetString(false)), "[]");
}

TEST(JsonTest, ConstLookupsGiveTheSharedNullWithoutInserting)
{
    ClsJson const object = Object({ { "a", 1 } });
    ClsJson const array = Array({ 1 });
    ClsJson const text("abc");
    // The shared null is a single object, so each failed lookup below is checked by address.
    ClsJson const* shared = &ClsJson::NullValue();
    EXPECT_EQ(&object["missing"], shared);
    EXPECT_EQ(&object.GetObject("missing"), shared);
    // A lookup of the wrong kind also gives the shared null: a name on a string or array, an index
    // on an object, and an index past the end.
    EXPECT_EQ(&text["a"], shared);
    EXPECT_EQ(&array["a"], shared);
    EXPECT_EQ(&array[1ul], shared);
    EXPECT_EQ(&object[0ul], shared);
    EXPECT_EQ(object.GetObject("a").GetInteger(), 1);
    // The lookups of "missing" added no member.
    EXPECT_EQ(object.GetMap().GetCount(), 1u);
    EXPECT_EQ(shared->GetType(), ClsJson::jsonNull);
    EXPECT_EQ(Text(shared->GetString(false)), "null");
}

TEST(JsonTest, CreatingLookupsChangeTheType)
{
    ClsJson value("lost");
    // A non-const lookup by name turns the string into an object, dropping "lost".
    value["a"];
    EXPECT_EQ(value.GetType(), ClsJson::jsonObject);
    EXPECT_EQ(Text(value.GetString(false)), "{\"a\":null}");

    // Indexing past the end turns the object into an array and fills indexes 0 and 1 with null.
    value[2ul] = 7;
    EXPECT_EQ(value.GetType(), ClsJson::jsonArray);
    EXPECT_EQ(Text(value.GetString(false)), "[null,null,7]");

    value.SetCount(1);
    EXPECT_EQ(value.GetCount(), 1u);
    value.SetCount(0);
    // SetCount(0) leaves an empty array instead of resetting to null.
    EXPECT_EQ(value.GetType(), ClsJson::jsonArray);
    EXPECT_EQ(value.GetCount(), 0u);
    // GetCount counts only array elements, so an object reports 0.
    EXPECT_EQ(ClsJson(Object({ { "a", 1 } })).GetCount(), 0u);

    value.GetMap();
    EXPECT_EQ(value.GetType(), ClsJson::jsonObject);
    value.SetNull();
    EXPECT_EQ(value.GetType(), ClsJson::jsonNull);
    // A string made by ChangeType starts empty.
    value.ChangeType(ClsJson::jsonString);
    EXPECT_EQ(Text(value.GetString(false)), "");
}

TEST(JsonTest, AddObjectExchangesWithTheMember)
{
    ClsJson object;
    object.AddObject("k", 5);
    ClsJson replacement("new");
    object.AddObject("k", std::move(replacement));
    EXPECT_EQ(Text(object["k"].GetString(false)), "new");
    // The member and the argument swap values: the member gets "new", the replacement gets the old
    // 5, and no second member is added.
    EXPECT_EQ(replacement.GetInteger(), 5);
    EXPECT_EQ(object.GetMap().GetCount(), 1u);
}

TEST(JsonTest, CopiesAreDeepAndMovesLeaveNull)
{
    ClsJson original = Object({ { "list", Array({ 1, "two" }) } });
    ClsJson copy(original);
    copy["list"][0ul] = 9;
    // Changing the copy leaves the original's element untouched.
    EXPECT_EQ(original["list"][0ul].GetInteger(), 1);

    ClsJson moved(std::move(copy));
    // The moved-from value is left null.
    EXPECT_EQ(copy.GetType(), ClsJson::jsonNull);
    EXPECT_EQ(Text(moved.GetString(false)), "{\"list\":[9,\"two\"]}");

    // A value assigned a part of its own tree.
    moved = moved["list"];
    EXPECT_EQ(Text(moved.GetString(false)), "[9,\"two\"]");
    moved = moved[1ul];
    EXPECT_EQ(Text(moved.GetString(false)), "two");
    ClsJson& alias = moved;
    // Assigning a value to itself through a reference keeps it unchanged.
    moved = alias;
    EXPECT_EQ(Text(moved.GetString(false)), "two");
}

struct ComparisonCase {
    char const* name;
    ClsJson left;
    ClsJson right;
    bool equal;
};

TEST(JsonTest, ComparesByTypeAndContent)
{
    double nan = std::numeric_limits<double>::quiet_NaN();
    // Type is part of equality, so integer 1 and real 1.0 differ. NaN is unequal even to itself
    // and strings compare case-sensitively. Object members match by name in any order, while array
    // elements match by position.
    ComparisonCase const cases[] = {
        { "integer and real", ClsJson(1), ClsJson(1.0), false },
        { "integers", ClsJson(7), ClsJson(7LL), true },
        { "reals", ClsJson(0.5), ClsJson(0.5), true },
        { "NaN", ClsJson(nan), ClsJson(nan), false },
        { "strings", ClsJson("a"), ClsJson("A"), false },
        { "empty strings", ClsJson(""), ClsJson(ClsString()), true },
        { "booleans", ClsJson(true), ClsJson(false), false },
        { "nulls", ClsJson(), ClsJson(), true },
        { "member order", Object({ { "a", 1 }, { "i", 2 }, { "q", 3 } }),
            Object({ { "q", 3 }, { "a", 1 }, { "i", 2 } }), true },
        { "member value", Object({ { "a", 1 } }), Object({ { "a", 2 } }), false },
        { "member name", Object({ { "a", 1 } }), Object({ { "b", 1 } }), false },
        { "member count", Object({ { "a", 1 } }), Object({ { "a", 1 }, { "b", 1 } }), false },
        { "arrays", Array({ 1, "x" }), Array({ 1, "x" }), true },
        { "array order", Array({ 1, 2 }), Array({ 2, 1 }), false },
        { "array count", Array({ 1 }), Array({ 1, 1 }), false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.left == c.right, c.equal);
        // != must always give the opposite of ==.
        EXPECT_EQ(c.left != c.right, !c.equal);
    }
}

TEST(JsonTest, ComparisonLeavesTheMapFreeToGrow)
{
    // The walk starts at "c", where the two differ.
    ClsJson left
        = Object({ { "a", 1 }, { "b", 2 }, { "c", 3 }, { "d", 4 }, { "e", 5 }, { "f", 6 }, { "g", 7 }, { "h", 8 } });
    ClsJson right
        = Object({ { "a", 1 }, { "b", 2 }, { "c", 0 }, { "d", 4 }, { "e", 5 }, { "f", 6 }, { "g", 7 }, { "h", 8 } });
    EXPECT_FALSE(left == right);
    // The ninth member makes the map double; inserted while a walk were still open it would not.
    left.AddObject("i", 9);
    // All nine members must appear after the map grows, in the order its buckets now give.
    EXPECT_EQ(Text(left.GetString(false)), "{\"a\":1,\"b\":2,\"c\":3,\"d\":4,\"e\":5,\"f\":6,\"g\":7,\"h\":8,\"i\":9}");
}

TEST(JsonTest, IntegerLiteralsAreIntegers)
{
    // int and long arguments give integers, not reals or booleans.
    EXPECT_EQ(ClsJson(5).GetType(), ClsJson::jsonInteger);
    EXPECT_EQ(ClsJson(5L).GetType(), ClsJson::jsonInteger);
    EXPECT_EQ(ClsJson(5.0).GetType(), ClsJson::jsonReal);
    EXPECT_EQ(ClsJson(false).GetType(), ClsJson::jsonBoolean);
    EXPECT_EQ(ClsJson("5").GetType(), ClsJson::jsonString);
}

struct CreateCase {
    char const* name;
    ClsJson value;
    ClsJson::Type type;
    char const* text;
};

TEST(JsonTest, CreateWritesNullForAbsentIdsDatesAndIntervals)
{
    // Id 0, a null date or date-time, a zero interval, and the results of CreateJsonObject and
    // CreateJsonArray all write null. Integer 0, an empty string and midnight are written as
    // values. Dates and times become text; times and date-times end in Z, and intervals use four,
    // two and two digits for years, months and days.
    CreateCase const cases[] = {
        { "id 0", CreateJsonId(0), ClsJson::jsonNull, "null" },
        { "id", CreateJsonId(0x100000002LL), ClsJson::jsonInteger, "4294967298" },
        { "integer 0", CreateJsonInteger(0), ClsJson::jsonInteger, "0" },
        { "string", CreateJsonString("x"), ClsJson::jsonString, "x" },
        { "empty string", CreateJsonString(""), ClsJson::jsonString, "" },
        { "real", CreateJsonReal(0.0), ClsJson::jsonReal, "0.000000" },
        { "boolean", CreateJsonBoolean(false), ClsJson::jsonBoolean, "false" },
        { "object", CreateJsonObject(), ClsJson::jsonNull, "null" },
        { "array", CreateJsonArray(), ClsJson::jsonNull, "null" },
        { "null date", CreateJsonDate(ClsDate()), ClsJson::jsonNull, "null" },
        { "date", CreateJsonDate(ClsDate(2023, 7, 4)), ClsJson::jsonString, "2023-07-04" },
        { "midnight", CreateJsonTime(ClsTime()), ClsJson::jsonString, "00:00:00Z" },
        { "time", CreateJsonTime(ClsTime(9, 5, 0)), ClsJson::jsonString, "09:05:00Z" },
        { "null date-time", CreateJsonDateTime(ClsDateTime()), ClsJson::jsonNull, "null" },
        { "date-time", CreateJsonDateTime(ClsDateTime(2023, 7, 4, 9, 5, 0)), ClsJson::jsonString,
            "2023-07-04T09:05:00Z" },
        { "zero interval", CreateJsonDateInterval(ClsDateInterval()), ClsJson::jsonNull, "null" },
        { "interval", CreateJsonDateInterval(ClsDateInterval(1, 0, 0)), ClsJson::jsonString, "0001-00-00" },
        { "days", CreateJsonDateInterval(ClsDateInterval(0, 0, 14)), ClsJson::jsonString, "0000-00-14" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.GetType(), c.type);
        EXPECT_EQ(Text(c.value.GetString(false)), c.text);
    }
}

TEST(JsonTest, RetrieveResetsFieldsOfMissingMembers)
{
    ClsJson const object = Object({ { "present", 1 } });
    // The absent name gives the shared null, so each Retrieve call below reads a null member.
    ClsJson const& missing = object.GetObject("absent");

    ClsString text = "old";
    long integer = 5;
    long long id = 6;
    double real = 7.5;
    bool boolean = true;
    ClsDate date(2024, 5, 1);
    ClsTime time(13, 5, 9);
    ClsDateTime dateTime(2024, 5, 1, 13, 5, 9);
    ClsDateInterval interval(1, 2, 3);
    RetrieveJsonString(text, missing);
    RetrieveJsonInteger(integer, missing);
    RetrieveJsonId(id, missing);
    RetrieveJsonReal(real, missing);
    RetrieveJsonBoolean(boolean, missing);
    RetrieveJsonDate(date, missing);
    RetrieveJsonTime(time, missing);
    RetrieveJsonDateTime(dateTime, missing);
    RetrieveJsonDateInterval(interval, missing);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(integer, 0);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(real, 0.0);
    EXPECT_FALSE(boolean);
    EXPECT_TRUE(date.IsNull());
    // The time is checked by its text because it resets to midnight, not to a null state.
    EXPECT_EQ(Text(time.GetString()), "00:00:00");
    EXPECT_TRUE(dateTime.IsNull());
    EXPECT_TRUE(interval.IsNull());
}

TEST(JsonTest, RetrieveConvertsMembersOfOtherTypes)
{
    ClsString text;
    // A non-string member is read in its GetString(false) form, so a real gives six decimals.
    RetrieveJsonString(text, ClsJson(42));
    EXPECT_EQ(Text(text), "42");
    RetrieveJsonString(text, ClsJson(0.25));
    EXPECT_EQ(Text(text), "0.250000");
    RetrieveJsonString(text, ClsJson(true));
    EXPECT_EQ(Text(text), "true");

    long integer = 0;
    RetrieveJsonInteger(integer, ClsJson("12 apostles"));
    EXPECT_EQ(integer, 12);
    long long id = 0;
    // A whole real converts to the id exactly, even past 32 bits.
    RetrieveJsonId(id, ClsJson(4294967298.0));
    EXPECT_EQ(id, 4294967298LL);
    double real = 0;
    RetrieveJsonReal(real, ClsJson("2.5"));
    EXPECT_EQ(real, 2.5);
    bool boolean = true;
    // Booleans follow GetBoolean: any text other than "true" is false, and a nonzero integer such
    // as 2 is true.
    RetrieveJsonBoolean(boolean, ClsJson("yes"));
    EXPECT_FALSE(boolean);
    RetrieveJsonBoolean(boolean, ClsJson(2));
    EXPECT_TRUE(boolean);
}

TEST(JsonTest, RetrieveReadsTheWrittenDateForms)
{
    ClsDate date;
    RetrieveJsonDate(date, CreateJsonDate(ClsDate(2023, 7, 4)));
    EXPECT_EQ(Text(date.GetString()), "2023-07-04");
    // Empty text reads as a null date.
    RetrieveJsonDate(date, ClsJson(""));
    EXPECT_TRUE(date.IsNull());

    ClsTime time;
    RetrieveJsonTime(time, CreateJsonTime(ClsTime(9, 5, 7)));
    EXPECT_EQ(Text(time.GetString()), "09:05:07");

    ClsDateTime dateTime;
    RetrieveJsonDateTime(dateTime, CreateJsonDateTime(ClsDateTime(2023, 7, 4, 9, 5, 0)));
    EXPECT_EQ(Text(dateTime.GetString()), "2023-07-04 09:05:00");
    RetrieveJsonDateTime(dateTime, ClsJson(45000));
    EXPECT_EQ(Text(dateTime.GetString()), "2023-03-15 00:00:00");
    // A real, or text holding one, is also read as a date-time; its fraction sets the time of day,
    // so .5 gives noon.
    RetrieveJsonDateTime(dateTime, ClsJson(45413.5));
    EXPECT_EQ(Text(dateTime.GetString()), "2024-05-01 12:00:00");
    RetrieveJsonDateTime(dateTime, ClsJson("45413.5"));
    EXPECT_EQ(Text(dateTime.GetString()), "2024-05-01 12:00:00");

    ClsDateInterval interval;
    RetrieveJsonDateInterval(interval, CreateJsonDateInterval(ClsDateInterval(0, 6, 0)));
    EXPECT_EQ(Text(interval.GetString()), "0000-06-00");
}

// Anything that walks a tree recurses once per level; the deepest tree the parser accepts must be safe.
TEST(JsonTest, DeepTreesCopyCompareAndPrint)
{
    ClsJson root;
    ClsJson* level = &root;
    // Even steps index into an array and odd steps look up "x", so the 512 levels alternate 256
    // arrays and 256 objects.
    for (int i = 0; i < 512; i++)
        level = i % 2 ? &(*level)["x"] : &(*level)[0ul];
    *level = 1;
    ClsJson copy(root);
    EXPECT_TRUE(copy == root);
    std::string text = Text(root.GetString(false));
    // Each array adds "[" and "]", 2 bytes, and each object adds {"x": and }, 6 bytes, plus the
    // final 1: 512 + 1536 + 1 = 2049.
    EXPECT_EQ(text.size(), 256u * 2 + 256 * 6 + 1);
}

} // namespace
