/*
 * Tests ClsDateTime, a date and a time of day that also converts to a double of serial days, with
 * the time as the fraction rounded to the nearest second. It checks the round trip for every
 * second of three days, text parsing under the C and German locales, and ordering. Formatting runs
 * under fixed time zones set through ZoneScope, whose destructor puts TZ back. Protocol formats
 * keep English names while Format follows the locale.
 */
#include "core/system/datetime.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/localeScope.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string Text(ClsDateTime const& value)
{
    return static_cast<char const*>(value.GetString());
}

// Sets the time zone for one test and puts the previous one back.
class ZoneScope {
public:
    // tzset makes the C library read TZ again. m_previous stays empty when TZ was unset, so the
    // destructor unsets it rather than setting an empty value.
    explicit ZoneScope(char const* zone)
    {
        if (char const* previous = getenv("TZ"))
            m_previous = previous;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope()
    {
        if (m_previous)
            setenv("TZ", m_previous->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // A copy would restore TZ a second time.
    ZoneScope(ZoneScope const&) = delete;
    ZoneScope& operator=(ZoneScope const&) = delete;

private:
    std::optional<std::string> m_previous;
};

TEST(DateTimeTest, DoubleFormKeepsEverySecondOfTheDay)
{
    for (ClsDate date : { ClsDate(1899, 12, 31), ClsDate(2024, 5, 1), ClsDate(9999, 12, 31) }) {
        // Every second of a day, on the first, a middle and the last supported date, must survive
        // the trip through the double.
        for (int second = 0; second < 86400; ++second) {
            ClsDateTime value(date, ClsTime(second));
            ClsDateTime back(value.GetInternal());
            if (back != value)
                FAIL() << Text(value) << " came back as " << Text(back);
        }
    }
}

// The fraction times 86400 rounds to the nearest second. 0.54525 gives 47109.6, so 47110, or
// 13:05:10; 0.999999 gives 86399.91, which rounds to 86400 and carries into the next day.
TEST(DateTimeTest, DoubleFormSplitsIntoDayAndRoundedSecond)
{
    struct {
        double value;
        char const* text;
    } const cases[] = {
        { 45413.5, "2024-05-01 12:00:00" },
        { 45413.0, "2024-05-01 00:00:00" },
        { 45413.54525, "2024-05-01 13:05:10" }, // 13:05:09.6 rounds up
        { 45413.999994, "2024-05-01 23:59:59" },
        { 45413.999999, "2024-05-02 00:00:00" }, // never 24:00:00
        { 0.5, "" }, // day 0 is the null date
        { std::nan(""), "" },
        { std::numeric_limits<double>::infinity(), "" },
        { 1e300, "" },
        { -1e300, "" },
    };
    for (auto const& c : cases) {
        // The value starts non-null so each case shows SetInternal replacing it; NaN, infinity and
        // out-of-range days give the null value.
        ClsDateTime value(2000, 1, 1, 1, 1, 1);
        value.SetInternal(c.value);
        EXPECT_EQ(Text(value), c.text) << c.value;
    }
    // Noon is half a day.
    EXPECT_DOUBLE_EQ(ClsDateTime(2024, 5, 1, 12, 0, 0).GetInternal(), 45413.5);
}

TEST(DateTimeTest, TextFormsAreReadAndBadTextIsRefused)
{
    struct {
        char const* text;
        bool read;
        char const* result;
    } const cases[] = {
        { "2024-05-01 13:05:09", true, "2024-05-01 13:05:09" },
        { "2024-05-01T13:05:09", true, "2024-05-01 13:05:09" },
        { "2024-05-01T13:05:09Z", true, "2024-05-01 13:05:09" },
        { "2024-05-01", true, "2024-05-01 00:00:00" },
        { "45413.5", true, "2024-05-01 12:00:00" },
        { "45413,5", true, "2024-05-01 00:00:00" }, // a day number has a decimal point, never a comma
        { "2024-05-01 13", true, "1905-07-16 00:00:00" }, // neither form: the leading number is a day number
        { "", true, "" },
        { "1e400", false, "" },
        { "yesterday", false, "" },
    };
    // Stored and received day numbers read the same under the operator's locale.
    InCAndGermanLocales([&] {
        // '45413,5' stops at the comma and keeps only the day. '2024-05-01 13' is read as day
        // 2024, which lands in 1905. '1e400' overflows a double and is refused.
        for (auto const& c : cases) {
            SCOPED_TRACE(c.text);
            ClsDateTime value(2000, 1, 1, 1, 1, 1);
            std::vector<std::string> reports = AssertionsDuring([&] { EXPECT_EQ(value.SetString(c.text), c.read); });
            EXPECT_EQ(Text(value), c.result);
            // A value that was read is null exactly when it prints as empty text.
            EXPECT_EQ(value.IsNull(), *c.result == 0);
            EXPECT_EQ(reports,
                c.read ? std::vector<std::string> {} : std::vector<std::string> { "false @ core/system/datetime.cpp" });
        }
    });
}

TEST(DateTimeTest, OrderIsByDateThenTime)
{
    ClsDateTime morning(2024, 5, 1, 9, 0, 0);
    ClsDateTime evening(2024, 5, 1, 21, 0, 0);
    ClsDateTime nextMorning(2024, 5, 2, 8, 0, 0);
    EXPECT_TRUE(morning < evening);
    EXPECT_TRUE(evening < nextMorning);
    EXPECT_TRUE(nextMorning >= evening);
    EXPECT_TRUE(morning != evening);
    EXPECT_TRUE(morning == ClsDateTime(ClsDate(2024, 5, 1), ClsTime(9, 0, 0)));
    EXPECT_TRUE(ClsDateTime().IsNull());
    // A null date makes the whole value null, even with a time.
    EXPECT_TRUE(ClsDateTime(ClsDate(), ClsTime(9, 0, 0)).IsNull());
}

// The daylight flag of the day the test runs must not leak into another season, and a time that the clock
// change skips prints as written.
TEST(DateTimeTest, FormatPrintsTheFieldsInEverySeason)
{
    ZoneScope zone("Europe/Berlin");
    struct {
        ClsDateTime value;
        char const* text;
    } const cases[] = {
        { ClsDateTime(2024, 1, 15, 10, 0, 0), "Mon 2024-01-15 10:00:00 +0100 CET" },
        { ClsDateTime(2024, 7, 15, 10, 0, 0), "Mon 2024-07-15 10:00:00 +0200 CEST" },
        { ClsDateTime(2024, 12, 31, 23, 59, 59), "Tue 2024-12-31 23:59:59 +0100 CET" },
    };
    for (auto const& c : cases)
        EXPECT_STREQ(c.value.Format("%a %Y-%m-%d %H:%M:%S %z %Z"), c.text);
    // 02:30 on 31 March does not exist in Berlin, and on 27 October it occurs twice; both print
    // their fields unchanged.
    EXPECT_STREQ(ClsDateTime(2024, 3, 31, 2, 30, 0).Format("%Y-%m-%d %H:%M"), "2024-03-31 02:30");
    EXPECT_STREQ(ClsDateTime(2024, 10, 27, 2, 30, 0).Format("%Y-%m-%d %H:%M"), "2024-10-27 02:30");
    EXPECT_STREQ(ClsDate(2024, 7, 15).Format("%a %d.%m.%Y"), "Mon 15.07.2024");
    EXPECT_STREQ(ClsDate(2024, 1, 15).Format("%a %d.%m.%Y"), "Mon 15.01.2024");
    EXPECT_STREQ(ClsTime(10, 0, 0).Format("%H:%M:%S"), "10:00:00");
}

TEST(DateTimeTest, FormatCarriesATimePastMidnightIntoTheDate)
{
    ZoneScope zone("UTC");
    // The time holds two days and an hour, carried from 2024-02-28 through 29 February to 1 March
    // 01:00.
    EXPECT_STREQ(
        ClsDateTime(ClsDate(2024, 2, 28), ClsTime(2 * 86400 + 3600)).Format("%Y-%m-%d %H:%M"), "2024-03-01 01:00");
    // A null value formats to empty text in both forms.
    EXPECT_STREQ(ClsDateTime().Format("%Y"), "");
    EXPECT_STREQ(ClsDateTime().InternetFormat(), "");
}

TEST(DateTimeTest, InternetFormatCarriesTheZoneOfThatDate)
{
    ZoneScope zone("Europe/Berlin");
    // The offset is that of the date printed: summer +0200 in May, winter +0100 in January.
    EXPECT_STREQ(ClsDateTime(2024, 5, 1, 13, 5, 9).InternetFormat(), "Wed, 01 May 2024 13:05:09 +0200");
    EXPECT_STREQ(ClsDateTime(2024, 1, 15, 8, 0, 0).InternetFormat(), "Mon, 15 Jan 2024 08:00:00 +0100");
}

// Peers parse mail, HTTP and cookie dates with English names, whatever the operator's locale; the
// operator's own texts follow that locale.
TEST(DateTimeTest, ProtocolDatesStayEnglishUnderAnotherLocale)
{
    ZoneScope zone("UTC");
    LocaleScope german(s_germanLocale);
    // Without the German locale on the system the comparison means nothing, so the test is
    // skipped.
    if (!german.IsSet())
        GTEST_SKIP() << s_germanLocaleMissing;
    ClsDateTime value(2024, 5, 1, 13, 5, 9);
    std::string internet = static_cast<char const*>(value.InternetFormat());
    std::string http = static_cast<char const*>(value.ProtocolFormat("%a, %d %b %Y %H:%M:%S GMT"));
    std::string local = static_cast<char const*>(value.Format("%a %d. %b"));
    std::string date = static_cast<char const*>(ClsDate(2024, 5, 1).Format("%A"));

    // The internet and HTTP forms keep English names under German, while Format and
    // ClsDate::Format use German ones.
    EXPECT_EQ(internet, "Wed, 01 May 2024 13:05:09 +0000");
    EXPECT_EQ(http, "Wed, 01 May 2024 13:05:09 GMT");
    EXPECT_EQ(local, "Mi 01. Mai");
    EXPECT_EQ(date, "Mittwoch");
}

TEST(DateTimeTest, NowInUtcAndInLocalTime)
{
    ZoneScope zone("Etc/GMT-3"); // three hours ahead of UTC, all year
    auto expected = std::chrono::system_clock::now();
    ClsDateTime system = ClsDateTime::GetSystemDateTime();
    ClsDateTime local = ClsDateTime::GetLocalDateTime();
    double sinceEpoch = std::chrono::duration<double>(expected.time_since_epoch()).count();
    double systemSinceEpoch = (system.GetInternal() - 25569.0) * 86400.0; // 1970-01-01 is day 25569
    // Five seconds of slack cover the time between the readings.
    EXPECT_NEAR(systemSinceEpoch, sinceEpoch, 5.0);
    // The two values must differ by three hours, 10800 seconds.
    EXPECT_NEAR((local.GetInternal() - system.GetInternal()) * 86400.0, 3 * 3600.0, 5.0);
}

} // namespace
