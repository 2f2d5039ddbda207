// The fake clock of ClsTime::GetMilliseconds for tests of anything timed: animations, fades, time-outs. A test
// holds a FakeClock (or derives its fixture from FakeClockTest) and moves time with Advance; the monotonic
// clock is back when it ends. Socket tests that must keep their time-outs apart hold ManualSocketClock too.
#pragma once

#include "core/system/time2.h"

#include <gtest/gtest.h>

class FakeClock {
public:
    // A start far from 0, as a real monotonic reading is.
    static constexpr unsigned long long kStart = 1000000;

    explicit FakeClock(unsigned long long start = kStart) { ClsTime::SetFakeMilliseconds(start); }
    ~FakeClock() { ClsTime::UseMonotonicClock(); }
    FakeClock(FakeClock const&) = delete;
    FakeClock& operator=(FakeClock const&) = delete;

    void Advance(unsigned long long ms) { ClsTime::AdvanceFakeMilliseconds(ms); }
    unsigned long long Now() const { return ClsTime::GetMilliseconds(); }
};

class FakeClockTest : public testing::Test {
protected:
    FakeClock m_clock;
};
