// The keyed back-off on the fake clock: what the server's throttles rely on besides the waits their own tests
// see, namely that a quiet key starts again from nothing and that a stream of new keys holds a bounded number.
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

} // namespace
