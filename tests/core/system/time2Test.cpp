/*
 * Tests ClsTime, a time of day given in seconds, through its conversions, arithmetic, text parsing
 * and shared millisecond clock. The conversion cases check that hours run past 24 instead of
 * wrapping. Parsing is judged both by its result and by the assertion report a refused text
 * raises, gathered by AssertionsDuring. The clock tests check that GetMilliseconds never goes
 * back, that a FakeClock fixes it for every thread until advanced, and that advancing with no fake
 * clock leaves real time in charge.
 */
#include "core/system/time2.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/fakeClock.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// Goes through the char const* conversion so that EXPECT_EQ compares text, not pointers.
std::string Text(ClsTime const& time)
{
    return static_cast<char const*>(time.GetString());
}

TEST(TimeTest, SecondsAndFieldsAgreeWithoutWrappingAtMidnight)
{
    struct {
        int seconds;
        char const* text;
    } const cases[] = {
        { 0, "00:00:00" },
        { 47109, "13:05:09" },
        { 86399, "23:59:59" },
        { 86400, "24:00:00" },
        { 90000, "25:00:00" },
    };
    for (auto const& c : cases) {
        ClsTime time(c.seconds);
        EXPECT_EQ(Text(time), c.text) << c.seconds;
        unsigned short h, m, s;
        time.GetHMS(h, m, s);
        // The fields must rebuild the same count, for example 47109 = 13*3600 + 5*60 + 9, and
        // 90000 comes back as 25, 0, 0.
        EXPECT_EQ(ClsTime(h, m, s).GetInternal(), c.seconds);
    }
    EXPECT_EQ(ClsTime(13, 5, 9).GetInternal(), 47109);
    // 23:00 is 82800 seconds; adding 7200 gives 90000, shown as 25:00:00.
    EXPECT_EQ(Text(ClsTime(23, 0, 0) + 7200), "25:00:00");
    ClsTime late(23, 59, 0);
    late += 120;
    // 86340 + 120 = 86460 seconds, which reads 24:01:00.
    EXPECT_EQ(Text(late), "24:01:00");
    // The difference is in seconds: 47109 - 43200 = 3909.
    EXPECT_EQ(ClsTime(13, 5, 9) - ClsTime(12, 0, 0), 3909);
    EXPECT_TRUE(ClsTime(12, 0, 0) < ClsTime(12, 0, 1));
    EXPECT_TRUE(ClsTime(43200) == ClsTime(12, 0, 0));
    EXPECT_TRUE(ClsTime() == ClsTime(0, 0, 0));
}

TEST(TimeTest, TextFormsAreReadAndBadTextIsRefused)
{
    struct {
        char const* text;
        bool read;
        char const* result;
    } const cases[] = {
        { "13:05:09", true, "13:05:09" },
        { "13:05:09Z", true, "13:05:09" }, // the JSON form
        { "7:5:9", true, "07:05:09" },
        { "", true, "00:00:00" },
        { "13:05", false, "00:00:00" },
        { "noon", false, "00:00:00" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting at 01:00:00 shows that every refused text still resets the time to 00:00:00.
        ClsTime time(3600);
        // A refused text must raise exactly one report, from time2.cpp; an accepted one raises
        // none.
        std::vector<std::string> reports = AssertionsDuring([&] { EXPECT_EQ(time.SetString(c.text), c.read); });
        EXPECT_EQ(Text(time), c.result);
        EXPECT_EQ(reports,
            c.read ? std::vector<std::string> {} : std::vector<std::string> { "false @ core/system/time2.cpp" });
    }
}

TEST(TimeTest, MillisecondsNeverGoBackAndFollowElapsedTime)
{
    unsigned long long start = ClsTime::GetMilliseconds();
    unsigned long long previous = start;
    for (int i = 0; i < 100000; ++i) {
        unsigned long long now = ClsTime::GetMilliseconds();
        // An ASSERT stops at the first backward step rather than flooding the output.
        ASSERT_GE(now, previous);
        previous = now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Each reading is cut to whole milliseconds, so the difference may fall short by one.
    EXPECT_GE(ClsTime::GetMilliseconds() - start, 19u);
}

TEST(TimeTest, AFakeClockHoldsStillForEveryThreadUntilAdvancedAndThenGivesBackTheRealOne)
{
    {
        FakeClock clock(5000);
        EXPECT_EQ(ClsTime::GetMilliseconds(), 5000u);
        clock.Advance(250);
        unsigned long long seenElsewhere = 0;
        // The reading from another thread shows that the fake time is shared, not held per thread.
        std::thread([&] { seenElsewhere = ClsTime::GetMilliseconds(); }).join();
        EXPECT_EQ(seenElsewhere, 5250u);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(ClsTime::GetMilliseconds(), 5250u);
    }
    // Advancing without a fake time leaves the real clock in charge: the readings differ by no more than the time
    // that passed between them, however long a busy machine took.
    auto const before = std::chrono::steady_clock::now();
    unsigned long long const real = ClsTime::GetMilliseconds();
    // The FakeClock is gone, so this must not add a million milliseconds to later readings.
    ClsTime::AdvanceFakeMilliseconds(1000000);
    unsigned long long const after = ClsTime::GetMilliseconds();
    auto const passed
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);
    EXPECT_LE(after - real, static_cast<unsigned long long>(passed.count()) + 1);
}

TEST(TimeTest, FormatPrintsTheTimeOfDay)
{
    EXPECT_STREQ(ClsTime(13, 5, 9).Format("%H:%M:%S"), "13:05:09");
    EXPECT_STREQ(ClsTime().Format("%H:%M:%S"), "00:00:00");
}

TEST(TimeTest, CurrentTimesAreTimesOfDay)
{
    for (ClsTime now : { ClsTime::GetSystemTime(), ClsTime::GetLocalTime() }) {
        EXPECT_GE(now.GetInternal(), 0);
        EXPECT_LT(now.GetInternal(), 86400);
    }
}

} // namespace
