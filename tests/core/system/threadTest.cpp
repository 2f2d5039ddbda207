#include "core/system/thread.h"
#include "core/base/directories.h"
#include "core/system/crashDump.h"
#include "core/system/event.h"
#include "core/system/mutex.h"
#include "tests/support/core/patience.h"
#include "tests/support/core/tempFolder.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(BitsTest, MaskFunctionsTakeBitNumbersModulo32)
{
    struct Case {
        int mask;
        int found;
    } const finds[]
        = { { 0, -1 }, { 0x10, -1 }, { 0x6, 1 }, { 0x8, 3 }, { -1, 0 }, { static_cast<int>(0x80000000u), -1 } };
    for (Case const& c : finds)
        EXPECT_EQ(bitFind(c.mask), c.found) << std::hex << c.mask;

    int mask = 0;
    bitSet(mask, 33);
    EXPECT_EQ(mask, 0x2);
    bitSet(mask, 31);
    EXPECT_LT(mask, 0);
    EXPECT_TRUE(bitTest(mask, -1));
    bitClear(mask, 63);
    EXPECT_EQ(mask, 0x2);
    EXPECT_TRUE(bitTest(mask, 1));
    EXPECT_FALSE(bitTest(mask, 0));
}

TEST(EventTest, WaitReturnsLowestPendingSignalOncePerLatch)
{
    ClsEvent event;
    event.Signal(3);
    event.Signal(2);
    event.Signal(2);
    event.Signal(33); // signal 1, numbers wrap at 32
    EXPECT_EQ(event.Wait(), 1);
    EXPECT_EQ(event.Wait(), 2);
    EXPECT_EQ(event.Wait(), 3);
    EXPECT_EQ(event.WaitTime(1), 0);
}

TEST(EventTest, SignalsAboveFourAreLatchedButNotReturned)
{
    ClsEvent event;
    event.Signal(5);
    Clock::time_point start = Clock::now();
    EXPECT_EQ(event.Wait(), 0);
    // Signal 5 is still pending, so neither wait blocks.
    EXPECT_EQ(event.Wait(), 0);
    EXPECT_EQ(event.WaitTime(kPatienceMs), 0);
    EXPECT_LT(MillisecondsSince(start), kPatienceMs);
    event.Signal(4);
    EXPECT_EQ(event.Wait(), 4);
    event.Reset();
    EXPECT_EQ(event.WaitTime(1), 0);

    // Signal 32 (and 0, which wraps to it) is the one higher signal a wait clears.
    event.Signal(0);
    EXPECT_EQ(event.Wait(), 0);
    event.Signal(2);
    EXPECT_EQ(event.Wait(), 2);
}

TEST(EventTest, WaitTimeGivesZeroWhenNobodySignals)
{
    ClsEvent event;
    Clock::time_point start = Clock::now();
    EXPECT_EQ(event.WaitTime(200), 0);
    EXPECT_GE(MillisecondsSince(start), 200);
}

TEST(EventTest, SignalWakesWaiterOnAnotherThread)
{
    ClsEvent event;
    std::atomic<int> got { -1 };
    std::thread waiter([&] { got = event.Wait(); });
    event.Signal(3);
    waiter.join();
    EXPECT_EQ(got, 3);

    std::thread timedWaiter([&] { got = event.WaitTime(kPatienceMs); });
    event.Signal(4);
    timedWaiter.join();
    EXPECT_EQ(got, 4);
}

// The sender of a waited message destroys its event as soon as the wait returns; the signalling thread must
// be done with it by then.
TEST(EventTest, WaiterMayDestroyEventAsSoonAsItWakes)
{
    for (int round = 0; round < 500; ++round) {
        auto* pEvent = new ClsEvent;
        std::thread waiter([pEvent] {
            pEvent->Wait();
            delete pEvent;
        });
        pEvent->Signal(1);
        waiter.join();
    }
}

TEST(MutexTest, OwnerLocksAgainAndOthersWaitForTheLastUnlock)
{
    ClsMutex mutex;
    mutex.Lock();
    EXPECT_TRUE(mutex.LockTimed(50));
    EXPECT_TRUE(mutex.LockTimed(0));
    mutex.Unlock();
    mutex.Unlock();

    bool otherGot = true;
    std::thread other([&] { otherGot = mutex.LockTimed(50); });
    other.join();
    EXPECT_FALSE(otherGot) << "still locked once";

    mutex.Unlock();
    std::thread after([&] {
        otherGot = mutex.LockTimed(50);
        mutex.Unlock();
    });
    after.join();
    EXPECT_TRUE(otherGot);
}

TEST(MutexTest, TimedLockGivesUpOnlyAfterItsTime)
{
    ClsMutex mutex;
    ClsEvent held, release;
    std::thread holder([&] {
        mutex.Lock();
        held.Signal(1);
        release.Wait();
        mutex.Unlock();
    });
    held.Wait();
    Clock::time_point start = Clock::now();
    EXPECT_FALSE(mutex.LockTimed(50));
    EXPECT_GE(MillisecondsSince(start), 50);
    EXPECT_FALSE(mutex.LockTimed(-5));

    // A lock freed before the deadline is had; 0 waits as long as needed.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release.Signal(1);
    });
    EXPECT_TRUE(mutex.LockTimed(kPatienceMs));
    mutex.Unlock();
    releaser.join();
    holder.join();
}

TEST(MutexTest, ZeroTimeWaitsLikeLock)
{
    ClsMutex mutex;
    ClsEvent held, release;
    std::thread holder([&] {
        mutex.Lock();
        held.Signal(1);
        release.Wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        mutex.Unlock();
    });
    held.Wait();
    // Timed from before the release: the holder's 100 ms start after it, however late this thread runs on.
    Clock::time_point start = Clock::now();
    release.Signal(1);
    EXPECT_TRUE(mutex.LockTimed(0));
    EXPECT_GE(MillisecondsSince(start), 50);
    mutex.Unlock();
    holder.join();
}

// Counts its calls; OnWork can be held at a gate, and reports each call through an event.
class ProbeThread : public ClsThread {
public:
    ~ProbeThread() override { Stop(); }

    std::atomic<int> starts { 0 }, works { 0 }, ends { 0 };
    std::atomic<bool> holdWork { false };
    ClsEvent gate, worked;
    std::atomic<pthread_t> loopThread {};

    // Lets a held OnWork return; later calls run through.
    void ReleaseWork()
    {
        holdWork = false;
        gate.Signal(1);
    }

protected:
    void OnStartLoop() override
    {
        loopThread = pthread_self();
        ++starts;
    }
    void OnWork() override
    {
        ++works;
        worked.Signal(1);
        if (holdWork)
            gate.Wait();
    }
    void OnEndLoop() override { ++ends; }
};

bool WaitForWork(ProbeThread& thread, int count)
{
    Clock::time_point start = Clock::now();
    while (thread.works < count) {
        if (thread.worked.WaitTime(kPatienceMs) == 0 && MillisecondsSince(start) >= kPatienceMs)
            return false;
    }
    return true;
}

// Starts an untimed thread and leaves it held inside its first OnWork.
bool StartHeldInWork(ProbeThread& thread)
{
    thread.holdWork = true;
    if (!thread.Start(0))
        return false;
    thread.Signal();
    return WaitForWork(thread, 1);
}

TEST(ThreadTest, StartRunsLoopOnItsOwnThreadUntilStop)
{
    ProbeThread thread;
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(thread.Stop()) << "nothing to stop";

    ASSERT_TRUE(thread.Start(0));
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_EQ(thread.starts, 1) << "OnStartLoop runs before Start returns";
    EXPECT_FALSE(pthread_equal(thread.loopThread, pthread_self()));
    EXPECT_TRUE(thread.Start(0));
    EXPECT_EQ(thread.starts, 1) << "a running thread is not started again";

    EXPECT_TRUE(thread.Signal());
    ASSERT_TRUE(WaitForWork(thread, 1));
    EXPECT_TRUE(thread.Stop());
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.ends, 1) << "OnEndLoop runs before Stop returns";
    EXPECT_EQ(thread.works, 1);
    EXPECT_TRUE(thread.Signal()) << "a stopped thread ignores the request";

    ASSERT_TRUE(thread.Start(0));
    EXPECT_EQ(thread.starts, 2);
}

TEST(ThreadTest, WorkRequestsWhileBusyCollapseIntoOneWork)
{
    ProbeThread thread;
    ASSERT_TRUE(StartHeldInWork(thread));
    thread.Signal();
    thread.Signal();
    thread.ReleaseWork();
    ASSERT_TRUE(WaitForWork(thread, 2));
    // A third call could only come from counting the requests; give it the chance before stopping.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    thread.Stop();
    EXPECT_EQ(thread.works, 2);
}

TEST(ThreadTest, TimedThreadWorksEachPeriodAndEndsOnAnySignal)
{
    ProbeThread thread;
    ASSERT_TRUE(thread.Start(10));
    ASSERT_TRUE(WaitForWork(thread, 3)) << "work comes without any request";

    // A work request ends a timed loop; the thread then reports it no longer runs, and starts again.
    thread.Signal();
    Clock::time_point start = Clock::now();
    while (thread.IsRunning() && MillisecondsSince(start) < kPatienceMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.ends, 1);

    int before = thread.works;
    ASSERT_TRUE(thread.Start(10));
    EXPECT_EQ(thread.starts, 2);
    ASSERT_TRUE(WaitForWork(thread, before + 2));
    EXPECT_TRUE(thread.Stop());
    EXPECT_EQ(thread.ends, 2);
}

TEST(ThreadTest, StartOnRunningThreadChangesItsPeriod)
{
    ProbeThread thread;
    ASSERT_TRUE(StartHeldInWork(thread));
    // Held in OnWork, so the new period is what its next wait reads.
    ASSERT_TRUE(thread.Start(10));
    EXPECT_EQ(thread.starts, 1);
    thread.ReleaseWork();
    ASSERT_TRUE(WaitForWork(thread, 4)) << "work comes without any request";
    EXPECT_TRUE(thread.IsRunning());
    thread.Stop();
}

TEST(ThreadTest, PriorityFollowsNiceValuesOnTheCallingThread)
{
    std::thread worker([] {
        auto nice = [] { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); };
        int original = nice();
        EXPECT_FALSE(ClsThread::SetPriority(static_cast<ClsThread::ePriority>(2)));
        EXPECT_FALSE(ClsThread::SetPriority(static_cast<ClsThread::ePriority>(-2)));
        EXPECT_EQ(nice(), original) << "a refused value changes nothing";
        // Lowering the priority is always allowed; going back up may be refused to an ordinary user.
        if (original <= 5) {
            EXPECT_TRUE(ClsThread::SetPriority(ClsThread::ePriorityBackground));
            EXPECT_EQ(nice(), 5);
        }
        if (ClsThread::SetPriority(ClsThread::ePriorityDefault)) {
            EXPECT_EQ(nice(), 0);
        }
        if (ClsThread::SetPriority(ClsThread::ePriorityInteractive)) {
            EXPECT_EQ(nice(), -5);
        }
    });
    worker.join();
}

// Fails where it is told to, by an exception leaving the loop.
class FailingThread : public ClsThread {
public:
    ~FailingThread() override { Stop(); }

    std::atomic<bool> failStart { false };
    std::atomic<int> ends { 0 };

protected:
    void OnStartLoop() override
    {
        if (failStart)
            throw std::runtime_error("start");
    }
    void OnWork() override { throw std::runtime_error("work"); }
    void OnEndLoop() override { ++ends; }
};

// The dump goes to a support folder of the test's own; the process-wide value is put back afterwards.
class ThreadCrashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = g_directoryContent;
        g_directoryContent = m_folder.Path().c_str();
    }
    void TearDown() override { g_directoryContent = m_saved; }

    std::uintmax_t DumpSize()
    {
        std::error_code error;
        std::uintmax_t size = std::filesystem::file_size(m_folder.File(g_crashDumpFile), error);
        return error ? 0 : size;
    }

    TempFolder m_folder;
    ClsString m_saved;
};

TEST_F(ThreadCrashTest, ExceptionInWorkWritesCrashDumpAndStopStillReturns)
{
    FailingThread thread;
    ASSERT_TRUE(thread.Start(0));
    thread.Signal();
    Clock::time_point start = Clock::now();
    while (thread.IsRunning() && MillisecondsSince(start) < kPatienceMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(thread.Stop());
    EXPECT_GT(DumpSize(), 0u);
    EXPECT_EQ(thread.ends, 0) << "the rest of the loop does not run";

    // The dump does not make the thread unusable.
    ASSERT_TRUE(thread.Start(0));
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_TRUE(thread.Stop());
    EXPECT_EQ(thread.ends, 1);
}

TEST_F(ThreadCrashTest, ExceptionBeforeLoopBeginsMakesStartFail)
{
    FailingThread thread;
    thread.failStart = true;
    EXPECT_FALSE(thread.Start(0));
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_GT(DumpSize(), 0u);
    EXPECT_TRUE(thread.Stop());
}

}
