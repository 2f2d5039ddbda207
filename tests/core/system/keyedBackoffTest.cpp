// The keyed back-off on the fake clock: what the server's throttles rely on besides the waits their own tests
// see, namely that a quiet key starts again from nothing, that a stream of new keys holds a bounded number without
// ending any key's wait, and that what a notice's wait held back is told to the next one.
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

// Beyond the limit a new key pushes out the stalest key that is not waiting; a waiting key is never pushed out, so
// a table full of them keeps no new key (nor lets a notice of one go ahead) until the first wait ends.
TEST(KeyedBackoffTest, NewKeysBeyondTheLimitPushOutTheStalestThatIsNotWaiting)
{
    FakeClock clock;
    ClsKeyedBackoff backoff(s_policy);
    backoff.Count("quiet");
    clock.Advance(10);
    for (char const* key : { "a", "b" }) {
        backoff.Count(key);
        backoff.Count(key);
        clock.Advance(10);
    }
    EXPECT_TRUE(backoff.Count("c"));
    backoff.Count("c");
    EXPECT_FALSE(backoff.Count("quiet")) << "pushed out, and no room for it again";

    for (int i = 0; i < 100; i++)
        EXPECT_FALSE(backoff.Count("new" + std::to_string(i))) << i;
    unsigned long long held = 0;
    EXPECT_FALSE(backoff.Admit("notice", held));
    for (char const* key : { "a", "b", "c" })
        EXPECT_GT(backoff.Wait(key), 0u) << key;
    clock.Advance(backoff.Wait("a"));
    EXPECT_TRUE(backoff.Count("new"));
    EXPECT_EQ(backoff.Wait("a"), 0u) << "its wait over, the stalest goes";
    EXPECT_GT(backoff.Wait("b"), 0u);
    EXPECT_GT(backoff.Wait("c"), 0u);
    backoff.Forget("b");
    EXPECT_TRUE(backoff.Admit("notice", held)) << "a forgotten key leaves room at once";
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
