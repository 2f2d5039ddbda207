/*
 * Tests ClsVariant, a value that holds null, an integer, a double, a boolean, text, a date-time,
 * an error, an array or a map, and can be read as any of those kinds. Small helpers build arrays,
 * maps, errors and date-times. Table-driven tests then check conversions, range clamping, locale
 * independence, comparisons and map keying. Further tests cover views, missing items, removal
 * during a walk, deep copies, and assignments whose source lies inside the target's own tree.
 * Several expectations depend on the exact visiting order and bucket counts of the map.
 */
#include "core/formats/variant.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/localeScope.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

ClsVariant VariantArray(std::initializer_list<ClsVariant> elements)
{
    // Adding makes an array; emptying it then keeps the type, so an empty list gives an empty array.
    ClsVariant array;
    // AddArray on a null variant turns it into a one-element array, and RemoveAll then drops that
    // placeholder. This leaves an empty variantArray for the loop to fill, where a default variant
    // would have stayed null.
    array.AddArray(ClsVariant());
    array.GetArray().RemoveAll();
    for (ClsVariant const& element : elements)
        array.AddArray(element);
    return array;
}

ClsVariant Error(char const* text)
{
    ClsVariant error;
    error.SetError(text);
    return error;
}

ClsVariant DateTime(short year, unsigned short month, unsigned short day, unsigned short hour = 0,
    unsigned short minute = 0, unsigned short second = 0)
{
    return ClsVariant(ClsDateTime(year, month, day, hour, minute, second));
}

ClsVariant TextMap(std::initializer_list<std::pair<char const*, ClsVariant>> entries)
{
    // Entries are added in list order, and the visiting-order checks below rely on that order,
    // since the newest entry comes first.
    ClsVariant map;
    for (auto const& entry : entries)
        map.AddMap(entry.first, entry.second);
    return map;
}

// Keys in the map's visiting order, as text.
std::vector<std::string> Keys(ClsVariant const& map)
{
    std::vector<std::string> keys;
    // Each key is read back through GetString, so integer keys appear as their decimal text.
    map.GetMap().ForEach([&keys](ClsVariant const& key, ClsVariant const&) {
        keys.push_back(static_cast<char const*>(key.GetString()));
        return true;
    });
    return keys;
}

std::string Text(ClsVariant const& value)
{
    // The cast turns the ClsString into a std::string, so EXPECT_EQ compares contents rather than
    // pointers.
    return static_cast<char const*>(value.GetString());
}

} // namespace

TEST(VariantTest, ReadsEveryTypeAsEveryOther)
{
    struct Case {
        char const* name;
        ClsVariant value;
        long integer;
        double real;
        bool boolean;
        char const* text;
    };
    // Each row reads one value four ways. Doubles truncate toward zero, so -2.9 gives -2, and they
    // print with six decimals. Texts read as a number only as far as a number leads them, so "
    // 42px" gives 42 and "2.5e1x" gives 25.0 as a double but 2 as an integer. As booleans, texts
    // are true here except the empty text and No.
    std::vector<Case> const cases = {
        { "null", ClsVariant(), 0, 0.0, false, "" },
        { "integer", ClsVariant(-5), -5, -5.0, true, "-5" },
        { "zero", ClsVariant(0), 0, 0.0, false, "0" },
        { "double toward zero", ClsVariant(-2.9), -2, -2.9, true, "-2.900000" },
        { "double six decimals", ClsVariant(2.0), 2, 2.0, true, "2.000000" },
        { "true", ClsVariant(true), 1, 1.0, true, "TRUE" },
        { "false", ClsVariant(false), 0, 0.0, false, "FALSE" },
        { "number then text", ClsVariant(" 42px"), 42, 42.0, true, " 42px" },
        { "text then number", ClsVariant("x1"), 0, 0.0, true, "x1" },
        { "real text", ClsVariant("2.5e1x"), 2, 25.0, true, "2.5e1x" },
        { "YES", ClsVariant("YES"), 0, 0.0, true, "YES" },
        { "No", ClsVariant("No"), 0, 0.0, false, "No" },
        { "text zero", ClsVariant("0"), 0, 0.0, true, "0" },
        { "empty text", ClsVariant(""), 0, 0.0, false, "" },
        { "midnight", DateTime(2023, 7, 4), 45111, 45111.0, true, "04/07/2023" },
        { "with time", DateTime(2023, 7, 4, 9, 5, 0), 45111, 45111.0 + (9 * 3600 + 5 * 60) / 86400.0, true,
            "04/07/2023 09:05:00" },
        { "null date-time", ClsVariant(ClsDateTime()), 0, 0.0, false, "" },
        { "integer array sums", VariantArray({ 1, 2, 3 }), 6, 6.0, true, "1,2,3" },
        { "double array sums", VariantArray({ 0.5, 0.25 }), 0, 0.75, true, "0.500000,0.250000" },
        { "mixed array", VariantArray({ 1, "a" }), 1, 1.0, true, "1,a" },
        { "array of falsehoods", VariantArray({ 0, false, "no" }), 0, 0.0, false, "0,FALSE,no" },
        { "empty array", VariantArray({}), 0, 0.0, false, "" },
        { "map", TextMap({ { "k", 1 } }), 0, 0.0, false, "k:1" },
        { "error", Error("oops"), 0, 0.0, false, "oops" },
    };
    // Date-times read as a day number plus the time as a fraction, so 9:05 adds 32700/86400.
    // Arrays sum their elements: 0.5 and 0.25 give 0.75 as a double and 0 as an integer. Arrays
    // join their texts with commas, and a map or an error reads as zero and false.
    for (Case const& c : cases) {
        EXPECT_EQ(c.value.GetInteger(), c.integer) << c.name;
        EXPECT_DOUBLE_EQ(c.value.GetDouble(), c.real) << c.name;
        EXPECT_EQ(c.value.GetBool(), c.boolean) << c.name;
        EXPECT_EQ(Text(c.value), c.text) << c.name;
    }
}

// Numbers in property lists come from the content host: no reading of them may be undefined.
TEST(VariantTest, ReadsNumbersOutOfRangeWithoutOverflow)
{
    struct Case {
        char const* name;
        ClsVariant value;
        long integer;
    };
    // Doubles beyond 32 bits clamp to INT32_MAX or INT32_MIN, infinity gives INT32_MAX and NaN
    // gives 0. Texts beyond 64 bits clamp to LONG_MAX or LONG_MIN, while an array sum is expected
    // to wrap, so LONG_MAX plus 1 gives LONG_MIN.
    std::vector<Case> const cases = {
        { "double above 32 bits", ClsVariant(1e12), INT32_MAX },
        { "double below 32 bits", ClsVariant(-1e12), INT32_MIN },
        { "not a number", ClsVariant(std::nan("")), 0 },
        { "infinity", ClsVariant(INFINITY), INT32_MAX },
        { "text above 64 bits", ClsVariant("99999999999999999999"), LONG_MAX },
        { "text below 64 bits", ClsVariant("-99999999999999999999"), LONG_MIN },
        { "sum wraps", VariantArray({ LONG_MAX, 1 }), LONG_MIN },
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.value.GetInteger(), c.integer) << c.name;
}

// The program runs in the operator's locale, but settings are stored and property lists arrive with a
// decimal point.
TEST(VariantTest, NumbersAsTextIgnoreTheDecimalComma)
{
    // The test runs under a locale whose decimal separator is a comma, and it is skipped where
    // that locale cannot be set; writing and reading must both still use a point.
    LocaleScope german(s_germanLocale);
    if (!german.IsSet())
        GTEST_SKIP() << s_germanLocaleMissing;
    std::string written = Text(ClsVariant(2.5));
    double read = ClsVariant("1.25").GetDouble();
    EXPECT_EQ(written, "2.500000");
    EXPECT_EQ(read, 1.25);
}

TEST(VariantTest, ReadsDateTimes)
{
    struct Case {
        char const* name;
        ClsVariant value;
        ClsDateTime expected;
    };
    // Texts are read in the ISO form as far as they go, and fractions of a second and the zone
    // letter are dropped; a text with no number gives the null date-time. An integer counts days,
    // and a double's fraction is the time of day, 0.5 being 12:00. An array gives its latest
    // element, while booleans and maps give null.
    std::vector<Case> const cases = {
        { "full form", ClsVariant("2023-07-04T09:05:06.120Z"), ClsDateTime(2023, 7, 4, 9, 5, 6) },
        { "date alone", ClsVariant("2023-07-04"), ClsDateTime(2023, 7, 4, 0, 0, 0) },
        { "cut after the hour", ClsVariant("2023-07-04T09"), ClsDateTime(2023, 7, 4, 9, 0, 0) },
        { "no number", ClsVariant("garbage"), ClsDateTime() },
        { "integer is days", ClsVariant(45111), ClsDateTime(2023, 7, 4, 0, 0, 0) },
        { "double has the time", ClsVariant(45111.5), ClsDateTime(2023, 7, 4, 12, 0, 0) },
        { "boolean", ClsVariant(true), ClsDateTime() },
        { "latest element", VariantArray({ DateTime(2023, 7, 4), DateTime(2024, 1, 1, 8, 0, 0), DateTime(2022, 1, 1) }),
            ClsDateTime(2024, 1, 1, 8, 0, 0) },
        { "map", TextMap({ { "k", DateTime(2023, 7, 4) } }), ClsDateTime() },
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.value.GetDateTime(), c.expected) << c.name;
}

TEST(VariantTest, SetterChangesOnlyTypeAndItsOwnField)
{
    ClsVariant value("kept");
    value.SetInteger(7);
    EXPECT_EQ(value.GetType(), ClsVariant::variantInteger);
    EXPECT_EQ(Text(value), "7");
    // The text of the last conversion stays behind for a null to read.
    value.SetNull();
    EXPECT_EQ(Text(value), "7");
    EXPECT_EQ(value.GetInteger(), 0);

    value.SetError("failed");
    EXPECT_EQ(std::string(value.GetError()), "failed");
    // After SetBool the variant is no longer an error, and GetError reads empty text.
    value.SetBool(true);
    EXPECT_EQ(std::string(value.GetError()), "");

    // SetDate stores a date as a date-time at midnight; a null date makes the whole variant null
    // rather than a null date-time.
    value.SetDate(ClsDate(2023, 7, 4));
    EXPECT_EQ(value.GetType(), ClsVariant::variantDateTime);
    EXPECT_EQ(value.GetDateTime(), ClsDateTime(2023, 7, 4, 0, 0, 0));
    value.SetDate(ClsDate());
    EXPECT_EQ(value.GetType(), ClsVariant::variantNull);
}

TEST(VariantTest, ViewsOfOtherTypesLeaveTheTypeAlone)
{
    ClsVariant integer(12);
    // Calling GetArray twice still leaves one element, so each call builds the view afresh rather
    // than adding to it. That element is a plain integer, so its own array view again holds a
    // single element.
    integer.GetArray();
    ClsArray<ClsVariant> const& elements = integer.GetArray();
    ASSERT_EQ(elements.GetCount(), 1u);
    EXPECT_EQ(elements[0].GetInteger(), 12);
    EXPECT_EQ(elements[0].GetArray().GetCount(), 1u);
    EXPECT_EQ(integer.GetType(), ClsVariant::variantInteger);

    ClsVariant text("abc");
    // A scalar's map view has one entry, keyed by the boolean true and mapped to the value itself;
    // GetMapItem(true) reaches the same entry.
    ClsMap<ClsVariant, ClsVariant> const& entries = text.GetMap();
    ASSERT_EQ(entries.GetCount(), 1u);
    entries.ForEach([](ClsVariant const& key, ClsVariant const& value) {
        EXPECT_EQ(key.GetType(), ClsVariant::variantBool);
        EXPECT_TRUE(key.GetBool());
        EXPECT_EQ(Text(value), "abc");
        return true;
    });
    EXPECT_EQ(text.GetType(), ClsVariant::variantString);
    EXPECT_EQ(Text(text.GetMapItem(true)), "abc");

    ClsVariant null;
    // A null variant views as an empty array and an empty map, not as one-element ones.
    EXPECT_EQ(null.GetArray().GetCount(), 0u);
    EXPECT_EQ(null.GetMap().GetCount(), 0u);

    // Writes through a view are lost at the next view call.
    integer.GetArrayItem(3) = ClsVariant("lost");
    EXPECT_EQ(integer.GetArray().GetCount(), 1u);
}

TEST(VariantTest, ItemsPastTheEndAndMissingKeysAreNull)
{
    // On a const variant, an index past the end reads null without growing the array.
    ClsVariant const array = VariantArray({ 1, 2 });
    EXPECT_EQ(array.GetArrayItem(1).GetInteger(), 2);
    EXPECT_EQ(array.GetArrayItem(5).GetType(), ClsVariant::variantNull);

    ClsVariant growing = VariantArray({ 1 });
    // Through a non-const variant, writing at index 3 of a one-element array grows it to four
    // elements, with nulls at indexes 1 and 2.
    growing.GetArrayItem(3) = ClsVariant("d");
    ASSERT_EQ(growing.GetArray().GetCount(), 4u);
    EXPECT_EQ(growing.GetArrayItem(2).GetType(), ClsVariant::variantNull);
    EXPECT_EQ(Text(growing.GetArrayItem(3)), "d");

    ClsVariant map = TextMap({ { "a", 1 } });
    // A missing key yields null and the count stays 1, so a lookup alone adds no entry.
    EXPECT_EQ(map.GetMapItem("b").GetType(), ClsVariant::variantNull);
    EXPECT_EQ(map.GetMap().GetCount(), 1u);
    // A caller that writes into the shared miss must not change what the next miss reads.
    map.GetMapItem("b") = ClsVariant(5);
    EXPECT_EQ(map.GetMapItem("c").GetType(), ClsVariant::variantNull);
    ClsVariant const& constMap = map;
    // Neither the const nor the non-const lookup of b sees the 5 written above.
    EXPECT_EQ(constMap.GetMapItem("b").GetType(), ClsVariant::variantNull);
    EXPECT_EQ(constMap.GetMapItem("a").GetInteger(), 1);
}

TEST(VariantTest, ComparesByTheLeftHandType)
{
    ClsVariant map = TextMap({ { "k", 1 } });
    struct Case {
        char const* name;
        ClsVariant left;
        ClsVariant right;
        bool equal, unequal, less, greater;
    };
    // Each operator reads the right side as the left side's type. So 12 equals "12", while "12.0"
    // compared as text is greater than "12". 2 equals 2.9 because 2.9 reads as the integer 2, and
    // true equals "yes". Arrays compare element by element only as far as the left array goes, so
    // a prefix or an empty array equals a longer one. For [5] against ["abc"], the text reads as 0
    // and the left is greater. Null against 0 is less, but 0 against null is equal.
    std::vector<Case> const cases = {
        { "integer against its text", 12, "12", true, false, false, false },
        { "text against its integer", "12", 12, true, false, false, false },
        { "text read from a number", "12.0", 12, false, true, false, true },
        { "integers", 1, 2, false, true, true, false },
        { "integer against real", 2, 2.9, true, false, false, false },
        { "not a number", std::nan(""), std::nan(""), false, true, false, false },
        { "booleans", false, true, false, true, true, false },
        { "boolean against text", true, "yes", true, false, false, false },
        { "case-sensitive text", "a", "B", false, true, false, true },
        { "date-times", DateTime(2023, 7, 4), DateTime(2023, 7, 4, 9, 0, 0), false, true, true, false },
        { "nulls", ClsVariant(), ClsVariant(), true, false, false, false },
        { "null against zero", ClsVariant(), 0, false, true, true, false },
        { "zero against null", 0, ClsVariant(), true, false, false, false },
        { "error against null", Error("e"), ClsVariant(), true, false, false, false },
        { "errors", Error("e"), Error("e"), false, true, true, false },
        { "prefix array", VariantArray({ 1, 2 }), VariantArray({ 1, 2, 3 }), true, false, false, false },
        { "empty array", VariantArray({}), VariantArray({ 5 }), true, false, false, false },
        { "arrays", VariantArray({ 1, 3 }), VariantArray({ 1, 2 }), false, true, false, true },
        { "array against scalar", VariantArray({ 1 }), 1, true, false, false, false },
        { "elements by their own left side", VariantArray({ 5 }), VariantArray({ "abc" }), false, true, false, true },
        { "map against itself", map, map, false, false, false, false },
        { "arrays of maps", VariantArray({ map }), VariantArray({ map }), false, false, false, false },
    };
    for (Case const& c : cases) {
        EXPECT_EQ(c.left == c.right, c.equal) << c.name;
        EXPECT_EQ(c.left != c.right, c.unequal) << c.name;
        EXPECT_EQ(c.left < c.right, c.less) << c.name;
        EXPECT_EQ(c.left > c.right, c.greater) << c.name;
    }
    EXPECT_FALSE(map == map);
}

TEST(VariantTest, MapKeysFollowTheIntegerReading)
{
    // Texts that read as 0 share bucket 0, where the newest entry comes first.
    ClsVariant map = TextMap({ { "alpha", 1 }, { "beta", 2 }, { "gamma", 3 } });
    EXPECT_EQ(Keys(map), (std::vector<std::string> { "gamma", "beta", "alpha" }));
    EXPECT_EQ(map.GetMap().Find("beta")->value.GetInteger(), 2);

    // Adding an existing key replaces its value instead of adding an entry, so the count stays 3.
    map.AddMap("beta", 20);
    EXPECT_EQ(map.GetMap().GetCount(), 3u);
    EXPECT_EQ(map.GetMapItem("beta").GetInteger(), 20);

    // The stored text key on the left reads the integer key as its text, so both name the same entry.
    ClsVariant numbers;
    numbers.AddMap("12", "text");
    EXPECT_EQ(Text(numbers.GetMapItem(12)), "text");
    numbers.AddMap(12, "integer");
    EXPECT_EQ(numbers.GetMap().GetCount(), 1u);
    EXPECT_EQ(Text(numbers.GetMapItem("12")), "integer");

    ClsVariant many;
    // One hundred integer keys make the map grow; the test expects 128 buckets afterwards and
    // every key still found with its value.
    for (long key = 0; key < 100; key++)
        many.AddMap(key, key * 10);
    EXPECT_EQ(many.GetMap().GetCount(), 100u);
    EXPECT_EQ(many.GetMap().GetBucketCount(), 128u);
    for (long key = 0; key < 100; key++)
        EXPECT_EQ(many.GetMapItem(key).GetInteger(), key * 10) << key;
}

TEST(VariantTest, AddingChangesTheKindFirst)
{
    ClsVariant value(5);
    // The view call before it does not keep AddArray from replacing the integer: adding to a
    // non-array discards the old value and starts an array holding only the new element, which is
    // why the text is 7 and not 5,7.
    value.GetArray();
    value.AddArray(7);
    EXPECT_EQ(value.GetType(), ClsVariant::variantArray);
    EXPECT_EQ(Text(value), "7");

    // Likewise AddMap turns the array into a map that holds only k, whose text joins key and value
    // with a colon.
    value.GetMap();
    value.AddMap("k", "v");
    EXPECT_EQ(value.GetType(), ClsVariant::variantMap);
    EXPECT_EQ(Text(value), "k:v");

    // The key-and-value constructor builds a one-entry map directly.
    ClsVariant single(ClsString("name"), ClsVariant(3));
    EXPECT_EQ(single.GetType(), ClsVariant::variantMap);
    EXPECT_EQ(Text(single), "name:3");
}

TEST(VariantTest, RemovesMapEntriesButNotDuringAWalk)
{
    ClsVariant map = TextMap({ { "a", 1 }, { "b", 2 } });
    // RemoveMap reports whether an entry went: true the first time, false once a is already gone.
    EXPECT_TRUE(map.RemoveMap("a"));
    EXPECT_FALSE(map.RemoveMap("a"));
    EXPECT_EQ(Keys(map), (std::vector<std::string> { "b" }));

    ClsVariant notMap(3);
    // On a non-map, RemoveMap fails and leaves the type as it was, unlike AddMap.
    EXPECT_FALSE(notMap.RemoveMap(true));
    EXPECT_EQ(notMap.GetType(), ClsVariant::variantInteger);

    bool removed = true;
    // During a ForEach walk RemoveMap refuses and raises one assertion from map.h, which
    // AssertionsDuring collects instead of stopping the test; b is still there afterwards.
    auto reports = AssertionsDuring([&] {
        map.GetMap().ForEach([&](ClsVariant const&, ClsVariant&) {
            removed = map.RemoveMap("b");
            return true;
        });
    });
    EXPECT_FALSE(removed);
    EXPECT_EQ(reports, (std::vector<std::string> { "false @ core/base/map.h" }));
    EXPECT_EQ(map.GetMapItem("b").GetInteger(), 2);
}

// Reading a map as text walks it; that walk must not leave the map unable to grow.
TEST(VariantTest, ComparingWithAMapLeavesItFreeToGrow)
{
    ClsVariant map;
    for (long key = 0; key < 8; key++)
        map.AddMap(key, key);
    // A text or an array on the left reads the map as text, and doing so walks it. After both
    // walks, adding a ninth key must raise no assertion and must take the map to 16 buckets.
    EXPECT_FALSE(ClsVariant("x") == map);
    EXPECT_FALSE(VariantArray({ 1 }) == map);
    std::vector<std::string> reports = AssertionsDuring([&] { map.AddMap(8, 8); });
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(map.GetMap().GetBucketCount(), 16u);
}

TEST(VariantTest, CopiesAreDeepAndMovesExchange)
{
    ClsVariant original = TextMap({ { "list", VariantArray({ 1, "two" }) } });
    // Copying a map copies its nested array too, so adding to the copy's list leaves the original
    // with two elements.
    ClsVariant copy = original;
    copy.GetMapItem("list").AddArray(3);
    EXPECT_EQ(Text(original), "list:1,two");
    EXPECT_EQ(Text(copy), "list:1,two,3");

    // Moving leaves the source empty, and its map view has no entries.
    ClsVariant moved = std::move(copy);
    EXPECT_EQ(Text(moved), "list:1,two,3");
    EXPECT_EQ(copy.GetMap().GetCount(), 0u);

    // Sources inside the target's own tree: the old tree is freed without taking the source with it.
    ClsVariant nested = VariantArray({ VariantArray({ 1, 2 }), 3 });
    nested = nested.GetArrayItem(0);
    EXPECT_EQ(Text(nested), "1,2");
    // After the first assignment nested is [1,2], so item 1 is 2 and the move leaves the integer
    // 2.
    nested = std::move(nested.GetArrayItem(1));
    EXPECT_EQ(nested.GetInteger(), 2);
    ClsVariant keyed = TextMap({ { "inner", TextMap({ { "x", 1 } }) } });
    keyed = std::move(keyed.GetMapItem("inner"));
    EXPECT_EQ(Text(keyed), "x:1");

    ClsVariant self = VariantArray({ 1 });
    // Appending the array to itself leaves text that reads 1,1, so the element is taken from what
    // the array held before the add.
    self.AddArray(self);
    EXPECT_EQ(Text(self), "1,1");
    ClsVariant scalar(4);
    // Item 0 of scalar is a view of the integer 4 itself. Adding it replaces the integer with an
    // array, and the text 4 shows the element was taken before the old value was discarded.
    scalar.AddArray(scalar.GetArrayItem(0));
    EXPECT_EQ(Text(scalar), "4");
}

TEST(VariantTest, ArraysOfVariantsSurviveGrowth)
{
    ClsVariant array;
    // Each element is a map whose n holds its index as text. Reading n back as an integer at every
    // 97th index checks that the elements stayed intact while the array grew to 1000.
    for (long i = 0; i < 1000; i++)
        array.AddArray(TextMap({ { "n", ClsVariant(ClsString(static_cast<long long>(i))) } }));
    ASSERT_EQ(array.GetArray().GetCount(), 1000u);
    for (long i = 0; i < 1000; i += 97)
        EXPECT_EQ(array.GetArrayItem(i).GetMapItem("n").GetInteger(), i);
}
