/*
 * Tests ClsDate, which stores a date as a serial day count; serial 0 falls on 30 December 1899 and
 * stands for the null date, which prints as empty text. Dates built from year, month and day roll
 * overflowing months and days forward, while IsValidDate refuses them, and reading the fields back
 * gives zeros below serial 1. Every serial up to 9999-12-31 is checked against std::chrono's
 * calendar. Interval and day arithmetic, comparisons, text parsing with its assertion report, the
 * system clock and Format are each held to worked examples.
 */
#include "core/system/date.h"
#include "tests/support/core/assertions.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace std::chrono;

// An independent calendar to hold ours against: serial 0 is 30 December 1899.
sys_days const s_serialZero = sys_days(year(1899) / December / 30);

// GetString gives the form yyyy-mm-dd, or empty text for the null date.
std::string Text(ClsDate const& date)
{
    return static_cast<char const*>(date.GetString());
}

// One date given by its fields, with the serial and text expected; serial 0 means the fields were
// refused and the date is null.
struct YmdCase {
    int year, month, day;
    int serial;
    char const* text;
};

TEST(DateTest, CalendarCheckValuesAndNullDates)
{
    // Serials count 1899-12-31 as 1, so 1900-01-01 is 2, the last day of February 1900 is 60 and 1
    // March is 61. Year 0, a negative year, month 0 or day 0 each give the null date.
    YmdCase const cases[] = {
        { 1899, 12, 30, 0, "" }, // day 0 is the null date itself
        { 1899, 12, 31, 1, "1899-12-31" },
        { 1900, 1, 1, 2, "1900-01-01" },
        { 1900, 2, 28, 60, "1900-02-28" },
        { 1900, 3, 1, 61, "1900-03-01" }, // 1900 has no 29 February
        { 2000, 1, 1, 36526, "2000-01-01" },
        { 2000, 2, 29, 36585, "2000-02-29" },
        { 2024, 3, 1, 45352, "2024-03-01" },
        { 2024, 5, 1, 45413, "2024-05-01" },
        { 9999, 12, 31, 2958465, "9999-12-31" },
        { 0, 1, 1, 0, "" },
        { -5, 1, 1, 0, "" },
        { 2024, 0, 1, 0, "" },
        { 2024, 1, 0, 0, "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        ClsDate date(c.year, c.month, c.day);
        EXPECT_EQ(date.GetInternal(), c.serial);
        EXPECT_EQ(date.IsNull(), c.serial == 0);
        EXPECT_EQ(Text(date), c.text);
    }
}

// SetYMD carries the excess: 2024-02-30 is one day past a 29-day February, so it becomes
// 2024-03-01. Month 13 of 2023 is January 2024, and month 25 is January 2025.
TEST(DateTest, OverflowingMonthsAndDaysRollForward)
{
    YmdCase const cases[] = {
        { 2024, 2, 30, 45352, "2024-03-01" },
        { 2023, 2, 29, 44986, "2023-03-01" },
        { 2023, 2, 30, 44987, "2023-03-02" },
        { 2100, 2, 29, 73110, "2100-03-01" },
        { 2023, 12, 32, 45292, "2024-01-01" },
        { 2023, 13, 1, 45292, "2024-01-01" },
        { 2023, 25, 1, 45658, "2025-01-01" },
        { 2023, 24, 31, 45657, "2024-12-31" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        ClsDate date;
        // The casts narrow to the short and unsigned short types that GetYMD fills below.
        date.SetYMD(
            static_cast<short>(c.year), static_cast<unsigned short>(c.month), static_cast<unsigned short>(c.day));
        EXPECT_EQ(date.GetInternal(), c.serial);
        EXPECT_EQ(Text(date), c.text);
    }
}

// Every day from 31 December 1899 to 31 December 9999, both ways, with the weekday.
TEST(DateTest, SerialsAgreeWithTheGregorianCalendar)
{
    // 2958465 is the serial of 9999-12-31 in the first table. FAIL stops the test at the first
    // wrong day instead of reporting millions of failures.
    for (int serial = 1; serial <= 2958465; ++serial) {
        year_month_day expected(s_serialZero + days(serial));
        ClsDate date(serial);
        short y;
        unsigned short m, d;
        date.GetYMD(y, m, d);
        if (y != static_cast<int>(expected.year()) || m != static_cast<unsigned>(expected.month())
            || d != static_cast<unsigned>(expected.day())) {
            FAIL() << "serial " << serial << " gave " << y << "-" << m << "-" << d;
        }
        // The fields must give the same serial back when a date is built from them again.
        if (ClsDate(y, m, d).GetInternal() != serial)
            FAIL() << "serial " << serial << " does not come back from its fields";
        // c_encoding counts Sunday as 0, so adding 1 gives the 1 for Sunday to 7 for Saturday that
        // GetDayOfWeek uses.
        if (date.GetDayOfWeek() != static_cast<int>(weekday(s_serialZero + days(serial)).c_encoding()) + 1)
            FAIL() << "serial " << serial << " has the wrong weekday " << date.GetDayOfWeek();
    }
}

TEST(DateTest, SerialsBelowOneReadAsZeroFields)
{
    for (int serial : { 0, -1, -693593 }) {
        // The fields start at 1 so the check can see GetYMD write zeros.
        short y = 1;
        unsigned short m = 1, d = 1;
        ClsDate(serial).GetYMD(y, m, d);
        EXPECT_EQ(y, 0) << serial;
        EXPECT_EQ(m, 0) << serial;
        EXPECT_EQ(d, 0) << serial;
    }
    // Year 1 still builds, as serial -693593, the lowest serial read above.
    EXPECT_EQ(ClsDate(1, 1, 1).GetInternal(), -693593);
}

TEST(DateTest, DayOfWeekAndBusinessDays)
{
    // 2024-05-06 is a Monday and 2024-05-10 a Friday, both business days; the weekend days are
    // not.
    struct {
        int day;
        int dayOfWeek;
        bool business;
    } const cases[] = {
        { 4, 7, false }, // Saturday 2024-05-04
        { 5, 1, false },
        { 6, 2, true },
        { 10, 6, true },
    };
    for (auto const& c : cases) {
        ClsDate date(2024, 5, c.day);
        EXPECT_EQ(date.GetDayOfWeek(), c.dayOfWeek) << c.day;
        EXPECT_EQ(date.IsBusinessDay(), c.business) << c.day;
    }
    // Serial 1, 1899-12-31, was a Sunday.
    EXPECT_EQ(ClsDate(1).GetDayOfWeek(), 1);
}

// Intervals add years and months to the fields first, then roll the day as SetYMD does. 2024-01-31
// plus one month is 31 February, two days past a 29-day month, so 2024-03-02; in 2023 it is three
// days past, so 2023-03-03.
TEST(DateTest, IntervalArithmeticRollsOverLikeTheFields)
{
    struct {
        ClsDate start;
        ClsDateInterval interval;
        bool subtract;
        char const* text;
    } const cases[] = {
        { ClsDate(2023, 11, 15), ClsDateInterval(0, 3, 0), false, "2024-02-15" },
        { ClsDate(2023, 11, 15), ClsDateInterval(0, 14, 0), false, "2025-01-15" },
        { ClsDate(2024, 1, 31), ClsDateInterval(0, 1, 0), false, "2024-03-02" }, // 30 February
        { ClsDate(2023, 1, 31), ClsDateInterval(0, 1, 0), false, "2023-03-03" },
        { ClsDate(2024, 2, 29), ClsDateInterval(1, 0, 0), false, "2025-03-01" },
        { ClsDate(2024, 12, 31), ClsDateInterval(0, 0, 1), false, "2025-01-01" },
        { ClsDate(2024, 5, 1), ClsDateInterval(1, 2, 3), false, "2025-07-04" },
        // Below month 1 or day 1 borrows instead of wrapping through the unsigned fields.
        { ClsDate(2024, 1, 15), ClsDateInterval(0, -1, 0), false, "2023-12-15" },
        { ClsDate(2024, 1, 15), ClsDateInterval(0, 1, 0), true, "2023-12-15" },
        { ClsDate(2024, 3, 1), ClsDateInterval(0, 0, 1), true, "2024-02-29" },
        { ClsDate(2024, 3, 31), ClsDateInterval(0, 1, 0), true, "2024-03-02" },
        { ClsDate(2024, 5, 1), ClsDateInterval(1, 6, 0), true, "2022-11-01" },
        { ClsDate(1, 6, 1), ClsDateInterval(1, 0, 0), true, "" },
        { ClsDate(), ClsDateInterval(0, 1, 0), false, "" },
    };
    // Year 1 minus a year would be year 0, which gives the null date, and a null start stays null.
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << Text(c.start) << (c.subtract ? " - " : " + ")
                                        << static_cast<char const*>(c.interval.GetString()));
        // The compound and the plain operators are held to the same result.
        ClsDate changed = c.start;
        if (c.subtract)
            changed -= c.interval;
        else
            changed += c.interval;
        EXPECT_EQ(Text(changed), c.text);
        EXPECT_EQ(Text(c.subtract ? c.start - c.interval : c.start + c.interval), c.text);
    }
}

TEST(DateTest, DayArithmeticAndComparisons)
{
    ClsDate date(2024, 2, 28);
    // Going back 59 days from 28 February: 28 days reach 31 January, and 31 more reach 31
    // December.
    EXPECT_EQ(Text(date + 1), "2024-02-29");
    EXPECT_EQ(Text(date + -59), "2023-12-31");
    date += 2;
    EXPECT_EQ(Text(date), "2024-03-01");
    // From 2024-03-01 the next 29 February is in 2028, so 365 days is exactly one year.
    date.AddDays(365);
    EXPECT_EQ(Text(date), "2025-03-01");
    // Subtracting two dates gives the signed number of days between them.
    EXPECT_EQ(date - ClsDate(2024, 3, 1), 365);

    // April has no 31st, so those fields roll to 1 May and compare equal.
    EXPECT_TRUE(ClsDate(2024, 5, 1) == ClsDate(2024, 4, 31));
    EXPECT_TRUE(ClsDate(2024, 5, 1) != ClsDate(2024, 5, 2));
    EXPECT_TRUE(ClsDate(2024, 5, 1) < ClsDate(2024, 5, 2));
    EXPECT_TRUE(ClsDate(2024, 5, 2) >= ClsDate(2024, 5, 2));
    // The null date has serial 0 and so orders below every real date.
    EXPECT_TRUE(ClsDate(1899, 12, 31) > ClsDate());
}

TEST(DateTest, IsValidDateRefusesOverflowingFields)
{
    struct {
        short year;
        unsigned short month, day;
        bool valid;
    } const cases[] = {
        { 2024, 2, 29, true },
        { 2023, 2, 29, false },
        { 1900, 2, 29, false },
        { 2000, 2, 29, true },
        { 2024, 4, 31, false },
        { 2024, 12, 31, true },
        { 2024, 13, 1, false },
        { 0, 1, 1, false },
        { 2024, 0, 1, false },
        { 2024, 1, 0, false },
    };
    // IsValidDate refuses what SetYMD would roll over: 29 February passes only in leap years, and
    // 1900 is not one while 2000 is.
    for (auto const& c : cases)
        EXPECT_EQ(ClsDate::IsValidDate(c.year, c.month, c.day), c.valid) << c.year << "-" << c.month << "-" << c.day;
}

TEST(DateTest, TextFormsAreReadAndBadTextIsRefused)
{
    struct {
        char const* text;
        bool read;
        char const* result;
    } const cases[] = {
        { "2024-05-01", true, "2024-05-01" },
        { "2024-5-1", true, "2024-05-01" },
        { "2024-02-30", true, "2024-03-01" },
        { "2024-00-10", true, "" }, // read, but not a date
        { "", true, "" },
        { "2024/05/01", false, "" },
        { "2024-05", false, "" },
        { "May 1st", false, "" },
    };
    // The date starts as 2000-01-01 to show that SetString overwrites it. Unreadable text leaves
    // the null date, and '2024-00-10' is read yet gives the null date, as month 0 does for the
    // constructor.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        ClsDate date(2000, 1, 1);
        std::vector<std::string> reports = AssertionsDuring([&] { EXPECT_EQ(date.SetString(c.text), c.read); });
        EXPECT_EQ(Text(date), c.result);
        // Each refused text raises exactly one failed assertion from the date code; a text that is
        // read raises none.
        EXPECT_EQ(reports,
            c.read ? std::vector<std::string> {} : std::vector<std::string> { "false @ core/system/date.cpp" });
    }
}

TEST(DateTest, TodayFollowsTheSystemClock)
{
    // Days from serial 0 to today in UTC, counted by std::chrono.
    int today = static_cast<int>((floor<days>(system_clock::now()) - s_serialZero).count());
    int system = ClsDate::GetSystemDate().GetInternal();
    EXPECT_LE(system - today, 1); // midnight may pass between the two readings
    EXPECT_GE(system - today, 0);
    // The local and UTC dates differ by at most one day in any zone.
    EXPECT_LE(std::abs(ClsDate::GetLocalDate() - ClsDate::GetSystemDate()), 1);
}

TEST(DateTest, FormatTakesTheWeekdayAndDayOfYearFromTheDate)
{
    // 1 May 2024 is day 31 + 29 + 31 + 30 + 1 = 122 of a leap year.
    EXPECT_STREQ(ClsDate(2024, 5, 1).Format("%Y-%m-%d %a %j"), "2024-05-01 Wed 122");
    EXPECT_STREQ(ClsDate(2023, 12, 31).Format("%A %j"), "Sunday 365");
    // The null date formats to empty text whatever the pattern.
    EXPECT_STREQ(ClsDate().Format("%Y"), "");
}

} // namespace
