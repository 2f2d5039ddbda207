// The keyed back-off on the fake clock: what the server's throttles rely on besides the waits their own tests
// see, namely that a quiet key starts again from nothing, that a stream of new keys holds a bounded number, and
// that what a notice's wait held back is told to the next one.
#include "core/system/keyedBackoff.h"
#include "tests/support/core/fakeClock.h"

#include <gtest/gtest.h>
#include <string>

namespace {

constexpr ClsKeyedBackoff::Policy s_policy { 1, 60000, 1000, 4000, 3 };

TEST(KeyedBackoffTest, AKeyQuietForTheWindowStartsAgainFromNothing)
{
    FakeClock clock;
    ClsKeyedBackoff backoff(s_policy);
    backoff.Count("anna");
    EXPECT_EQ(backoff.Wait("anna"), 0u);
    backoff.Count("anna");
    EXPECT_EQ(backoff.Wait("anna"), 1000u);
    clock.Advance(1000);
    backoff.Count("anna");
    EXPECT_EQ(backoff.Wait("anna"), 2000u);
    clock.Advance(60000);
    backoff.Count("anna");
    EXPECT_EQ(backoff.Wait("anna"), 0u) << "the one free event again";
}

TEST(KeyedBackoffTest, NewKeysBeyondTheLimitPushOutTheStalest)
{
    FakeClock clock;
    ClsKeyedBackoff backoff(s_policy);
    for (char const* key : { "a", "b", "c" }) {
        backoff.Count(key);
        backoff.Count(key);
        clock.Advance(10);
    }
    // Every key is still waiting, so none is stale: the one counted first goes.
    backoff.Count("d");
    EXPECT_EQ(backoff.Wait("a"), 0u);
    EXPECT_GT(backoff.Wait("b"), 0u);
    EXPECT_GT(backoff.Wait("c"), 0u);
}

// What Admit holds back does not lengthen the wait, and the next event let go ahead is told how many it held, even
// after the key has been quiet long enough to start anew.
TEST(KeyedBackoffTest, AdmitCountsWhatItHoldsBackForTheNextThatGoes)
{
    FakeClock clock;
    ClsKeyedBackoff backoff({ 0, 600000, 600000, 600000, 3 });
    unsigned long long held = 99;
    ASSERT_TRUE(backoff.Admit("anna", held));
    EXPECT_EQ(held, 0u);
    for (int i = 0; i < 5; i++) {
        clock.Advance(1000);
        EXPECT_FALSE(backoff.Admit("anna", held));
    }
    EXPECT_TRUE(backoff.Admit("ben", held)) << "another key goes meanwhile";
    EXPECT_EQ(backoff.Wait("anna"), 595000u);
    clock.Advance(595000);
    ASSERT_TRUE(backoff.Admit("anna", held));
    EXPECT_EQ(held, 5u);
    EXPECT_FALSE(backoff.Admit("anna", held));
    EXPECT_FALSE(backoff.Admit("anna", held));
    clock.Advance(3600000);
    ASSERT_TRUE(backoff.Admit("anna", held));
    EXPECT_EQ(held, 2u);
    clock.Advance(600000);
    ASSERT_TRUE(backoff.Admit("anna", held));
    EXPECT_EQ(held, 0u);
}

} // namespace
