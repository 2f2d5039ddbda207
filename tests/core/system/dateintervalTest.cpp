/*
 * Tests ClsDateInterval's text form yyyy-mm-dd, with each field zero-padded and the null interval
 * as empty text, and checks that unreadable text fails with one assertion report and leaves the
 * null interval.
 */
#include "core/system/dateinterval.h"
#include "tests/support/core/assertions.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(DateIntervalTest, TextFormRoundTripsAndTheNullIntervalIsEmpty)
{
    struct {
        ClsDateInterval interval;
        char const* text;
    } const cases[] = {
        { ClsDateInterval(), "" },
        { ClsDateInterval(1, 6, 0), "0001-06-00" },
        { ClsDateInterval(0, 1, 0), "0000-01-00" },
        { ClsDateInterval(0, 0, 14), "0000-00-14" },
    };
    for (auto const& c : cases) {
        EXPECT_STREQ(c.interval.GetString(), c.text);
        EXPECT_EQ(c.interval.IsNull(), *c.text == 0);
        // Starting from 9, 9, 9 shows that SetString replaces every field; empty text reads back
        // as the null interval.
        ClsDateInterval read(9, 9, 9);
        EXPECT_TRUE(read.SetString(c.text)) << c.text;
        EXPECT_TRUE(read == c.interval) << c.text;
        EXPECT_FALSE(read != c.interval) << c.text;
    }
}

TEST(DateIntervalTest, BadTextIsRefusedAsTheNullInterval)
{
    for (char const* text : { "1 month", "0001-06", "P1M" }) {
        ClsDateInterval interval(1, 2, 3);
        std::vector<std::string> reports = AssertionsDuring([&] { EXPECT_FALSE(interval.SetString(text)) << text; });
        EXPECT_TRUE(interval.IsNull()) << text;
        EXPECT_EQ(reports, std::vector<std::string> { "false @ core/system/dateinterval.cpp" }) << text;
    }
    // Fields are compared by position, so one day is not one month.
    EXPECT_TRUE(ClsDateInterval(0, 0, 1) != ClsDateInterval(0, 1, 0));
}

} // namespace
