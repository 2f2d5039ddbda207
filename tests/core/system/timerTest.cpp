#include "core/system/timer.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/blocker.h"
#include "tests/support/core/patience.h"
#include "tests/support/core/tickWitness.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Counts its ticks and remembers what came with them; optionally stops a timer on its first tick, as a
// field that reports once after typing stops does.
class TickCounter : public TickWitness {
public:
    bool OnMessage(int id, void* data) override
    {
        ids.push_back(id);
        data_.push_back(data);
        threads.push_back(pthread_self());
        if (pStopOnTick)
            pStopOnTick->Stop();
        return TickWitness::OnMessage(id, data);
    }
    std::vector<int> ids;
    std::vector<void*> data_;
    std::vector<pthread_t> threads;
    ClsTimer* pStopOnTick = nullptr;
};

// Counts the periods its thread has run, so that a test waits for periods of the timer rather than for time.
class CountingTimer : public ClsTimer {
public:
    // Before ~ClsTimer: the thread calls this class's OnWork.
    ~CountingTimer() override { Stop(); }

    bool WaitForPeriods(int count) { return WaitForCount(periods, count, period); }
    std::atomic<int> periods { 0 };
    ClsEvent period;

protected:
    void OnWork() override
    {
        ClsTimer::OnWork();
        ++periods;
        period.Signal(1);
    }
};

class WhereAmI : public ClsMessageTarget {
public:
    bool OnMessage(int, void*) override
    {
        thread = pthread_self();
        return true;
    }
    pthread_t thread {};
};

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_loop.Start(0)); }
    // A failed assertion must not leave the loop blocked for the destructor to wait on.
    void TearDown() override { UnblockLoop(); }
    // Every message posted before it has been handled when it returns.
    void Drain() { m_loop.WaitMessage(nullptr, 0, nullptr, false); }
    void BlockLoop()
    {
        m_loop.AddMessage(&m_blocker, 0, nullptr, false, 0);
        m_blocker.entered.Wait();
    }
    void UnblockLoop() { m_blocker.gate.Signal(1); }

    ClsMessageLoop m_loop;
    Blocker m_blocker;
};

TEST_F(TimerTest, TicksReachTargetOnLoopThreadWithItsIdAndData)
{
    TickCounter counter;
    WhereAmI where;
    m_loop.WaitMessage(&where, 0, nullptr, false);
    int marker = 0;
    ClsTimer timer;
    EXPECT_FALSE(timer.IsRunning());
    ASSERT_TRUE(timer.Start(&m_loop, &counter, 7, &marker, 10));
    EXPECT_TRUE(timer.IsRunning());
    ASSERT_TRUE(counter.WaitForTicks(3));
    timer.Stop();
    EXPECT_FALSE(timer.IsRunning());
    Drain();
    for (size_t i = 0; i < counter.ids.size(); ++i) {
        EXPECT_EQ(counter.ids[i], 7);
        EXPECT_EQ(counter.data_[i], &marker);
        EXPECT_TRUE(pthread_equal(counter.threads[i], where.thread));
    }
}

TEST_F(TimerTest, BlockedLoopGetsOneTickNotABurst)
{
    TickCounter counter;
    BlockLoop();
    CountingTimer timer;
    ASSERT_TRUE(timer.Start(&m_loop, &counter, 1, nullptr, 10));
    // The first period queues a tick; the four after it find it still waiting in the blocked loop.
    ASSERT_TRUE(timer.WaitForPeriods(5));
    // Stopped while its tick waits: that tick still arrives, and nothing after it.
    timer.Stop();
    UnblockLoop();
    Drain();
    EXPECT_EQ(counter.ticks, 1);
}

TEST_F(TimerTest, StartOnRunningTimerRedirectsTicksAndStopEndsThem)
{
    TickCounter first, second;
    ClsTimer timer;
    ASSERT_TRUE(timer.Start(&m_loop, &first, 1, nullptr, 10));
    ASSERT_TRUE(first.WaitForTicks(1));
    ASSERT_TRUE(timer.Start(&m_loop, &second, 2, nullptr, 10));
    ASSERT_TRUE(second.WaitForTicks(2));
    timer.Stop();
    Drain();
    int firstTicks = first.ticks, secondTicks = second.ticks;
    EXPECT_EQ(second.ids, std::vector<int>(secondTicks, 2));
    // Its thread has ended and the loop holds nothing more of it: no tick can follow.
    EXPECT_FALSE(timer.IsRunning());
    Drain();
    EXPECT_EQ(first.ticks, firstTicks);
    EXPECT_EQ(second.ticks, secondTicks);

    ASSERT_TRUE(timer.Start(&m_loop, &second, 2, nullptr, 10));
    EXPECT_TRUE(second.WaitForTicks(secondTicks + 1)) << "a stopped timer starts again";
    // No tick may still be on its way to the counters when they go.
    timer.Stop();
    Drain();
}

TEST_F(TimerTest, TargetMayStopItsTimerFromTheTick)
{
    TickCounter counter;
    ClsTimer timer;
    counter.pStopOnTick = &timer;
    ASSERT_TRUE(timer.Start(&m_loop, &counter, 0, nullptr, 10));
    ASSERT_TRUE(counter.WaitForTicks(1));
    Drain();
    EXPECT_FALSE(timer.IsRunning());
    // The timer may have queued one more tick before the first one stopped it; nothing comes after that.
    int ticks = counter.ticks;
    EXPECT_LE(ticks, 2);
    Drain();
    EXPECT_EQ(counter.ticks, ticks);
}

TEST_F(TimerTest, FireCallsTargetAtOnceOnTheCallingThread)
{
    TickCounter counter;
    ClsTimer timer;
    timer.Fire(); // no target yet: nothing
    ASSERT_TRUE(timer.Start(&m_loop, &counter, 5, nullptr, 1000000));
    timer.Fire();
    EXPECT_EQ(counter.ticks, 1);
    EXPECT_EQ(counter.ids, (std::vector<int> { 5 }));
    EXPECT_TRUE(pthread_equal(counter.threads[0], pthread_self()));
    timer.Stop();
    timer.Fire();
    EXPECT_EQ(counter.ticks, 2) << "a stopped timer still fires";
}

TEST_F(TimerTest, DestroyedTimerDropsItsQueuedTick)
{
    TickCounter counter;
    BlockLoop();
    auto pTimer = std::make_unique<CountingTimer>();
    ASSERT_TRUE(pTimer->Start(&m_loop, &counter, 0, nullptr, 10));
    // Its first period queued the tick the blocked loop holds.
    ASSERT_TRUE(pTimer->WaitForPeriods(1));
    pTimer.reset();
    UnblockLoop();
    Drain();
    EXPECT_EQ(counter.ticks, 0);
}

TEST(TimerLogTest, TimerWithoutLoopReportsEveryInterval)
{
    TickCounter counter;
    ClsTimer timer;
    std::vector<std::string> reports = AssertionsDuring([&] {
        ASSERT_TRUE(timer.Start(nullptr, &counter, 0, nullptr, 10));
        Clock::time_point start = Clock::now();
        while (AssertionsSoFar() < 2 && Clock::now() - start < kPatience)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        timer.Stop();
    });
    EXPECT_GE(reports.size(), 2u);
    for (std::string const& report : reports)
        EXPECT_EQ(report, "FALSE @ core/system/timer.cpp");
    EXPECT_EQ(counter.ticks, 0);
}

}
