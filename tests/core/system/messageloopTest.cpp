/*
 * Tests ClsMessageLoop, which delivers queued messages to targets on its own thread. The tests
 * cover the order of back and front messages, messages posted by a handler, WaitMessage blocking
 * until the handler returns, messages dropped for destroyed or freed targets, waiters released
 * when the loop is destroyed, AddMessage timing out on the queue lock, and the assertions reported
 * for misuse. ProbeLoop exposes the protected queue and its lock so a test can wait until another
 * thread's message is queued before acting. Recorder logs each id and the thread that delivered
 * it, and AssertionsDuring collects the assertion reports raised inside a block.
 */
#include "core/system/messageloop.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/blocker.h"
#include "tests/support/core/patience.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Exposes the length of the queue, so a test knows another thread's message is in before it acts.
class ProbeLoop : public ClsMessageLoop {
public:
    // Stops the loop thread whenever a ProbeLoop is destroyed, including when a test returns
    // early.
    ~ProbeLoop() override { Stop(); }

    size_t Queued()
    {
        // The count is read under m_lock; the queue-lock test shows that AddMessage waits for this
        // same lock.
        m_lock.Lock();
        size_t count = m_queue.GetCount();
        m_lock.Unlock();
        return count;
    }
    bool WaitUntilQueued(size_t count)
    {
        // Polls every millisecond and gives up after kPatience, so a message that never arrives
        // fails the test instead of hanging it.
        Clock::time_point start = Clock::now();
        while (Queued() < count) {
            if (Clock::now() - start > kPatience)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Lets a test hold the queue lock from outside to make AddMessage wait.
    ClsMutex& QueueLock() { return m_lock; }
};

// Records the ids it receives, in order, on the loop thread. Read it only after a WaitMessage, which orders
// the reading after every earlier delivery.
class Recorder : public ClsMessageTarget {
public:
    bool OnMessage(int id, void*) override
    {
        ids.push_back(id);
        // The thread is recorded so a test can check that delivery happens on the loop thread, not
        // the sender's.
        threads.push_back(pthread_self());
        return true;
    }
    std::vector<int> ids;
    std::vector<pthread_t> threads;
};

TEST(MessageLoopTest, DeliversInQueueOrderWithFrontMessagesOvertaking)
{
    ProbeLoop loop;
    Recorder recorder;
    // Queued before the loop runs, and delivered once it does.
    loop.AddMessage(&recorder, 1, nullptr, false, 0);
    loop.AddMessage(&recorder, 2, nullptr, false, 0);
    loop.AddMessage(&recorder, 3, nullptr, true, 0);
    loop.AddMessage(&recorder, 4, nullptr, true, 0);
    ASSERT_TRUE(loop.Start(0));
    // 5 goes to the back, and WaitMessage returns only after its handler has run, so every earlier
    // delivery is finished when the ids are read.
    loop.WaitMessage(&recorder, 5, nullptr, false);
    EXPECT_EQ(recorder.ids, (std::vector<int> { 4, 3, 1, 2, 5 }));
    for (pthread_t thread : recorder.threads)
        EXPECT_FALSE(pthread_equal(thread, pthread_self()));
}

// Posts from inside its handler: those messages come after the handler returns.
class Reposter : public ClsMessageTarget {
public:
    explicit Reposter(ClsMessageLoop& loop)
        : m_loop(loop)
    {
    }
    bool OnMessage(int id, void*) override
    {
        if (id == 1) {
            // Posted to the front while 1 is still being handled, and 10 is recorded before 1, so
            // "10, 1, 2" shows that 2 waited for the handler to return and then went ahead of the
            // already queued 3.
            m_loop.AddMessage(this, 2, nullptr, true, 0);
            events.push_back(10);
        }
        events.push_back(id);
        return true;
    }
    std::vector<int> events;

private:
    ClsMessageLoop& m_loop;
};

TEST(MessageLoopTest, MessagePostedByHandlerIsDeliveredAfterItReturns)
{
    ProbeLoop loop;
    Reposter target(loop);
    loop.AddMessage(&target, 1, nullptr, false, 0);
    loop.AddMessage(&target, 3, nullptr, false, 0);
    ASSERT_TRUE(loop.Start(0));
    loop.WaitMessage(&target, 4, nullptr, false);
    EXPECT_EQ(target.events, (std::vector<int> { 10, 1, 2, 3, 4 }));
}

class SlowHandler : public ClsMessageTarget {
public:
    bool OnMessage(int, void* data) override
    {
        // Sleeps before writing 42, so a WaitMessage that returned early would leave the caller's
        // 0 in place.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        *static_cast<int*>(data) = 42;
        return true;
    }
};

TEST(MessageLoopTest, WaitMessageReturnsAfterHandlerHasReturned)
{
    ProbeLoop loop;
    SlowHandler handler;
    ASSERT_TRUE(loop.Start(0));
    int answer = 0;
    EXPECT_TRUE(loop.WaitMessage(&handler, 7, &answer, false));
    EXPECT_EQ(answer, 42);

    // Senders on many threads at once each get their own answer.
    std::vector<int> answers(4, 0);
    std::vector<std::thread> senders;
    for (int& slot : answers)
        senders.emplace_back([&loop, &handler, &slot] { loop.WaitMessage(&handler, 7, &slot, false); });
    for (std::thread& sender : senders)
        sender.join();
    EXPECT_EQ(answers, (std::vector<int>(4, 42)));
}

TEST(MessageLoopTest, DestroyedTargetGetsNoQueuedMessageAndItsWaiterIsReleased)
{
    ProbeLoop loop;
    Blocker blocker;
    Recorder witness;
    ASSERT_TRUE(loop.Start(0));
    // The loop thread stays inside the blocker until the gate opens, so the messages below pile up
    // undelivered.
    loop.AddMessage(&blocker, 0, nullptr, false, 0);
    blocker.entered.Wait();

    auto pTarget = std::make_unique<Recorder>();
    loop.AddMessage(pTarget.get(), 1, nullptr, false, 0);
    loop.AddMessage(pTarget.get(), 2, nullptr, false, 0);
    std::atomic<bool> released { false };
    std::thread sender([&] {
        loop.WaitMessage(pTarget.get(), 3, nullptr, false);
        released = true;
    });
    // Three queued: 1, 2 and the sender's 3. The target is only destroyed once all three are in.
    ASSERT_TRUE(loop.WaitUntilQueued(3));
    pTarget.reset();
    EXPECT_FALSE(released);

    blocker.gate.Signal(1);
    sender.join();
    // The sender is released without its message being delivered to the destroyed target.
    EXPECT_TRUE(released);
    loop.WaitMessage(&witness, 9, nullptr, false);
    // The witness gets only its own 9, showing the loop still runs after dropping the destroyed
    // target's messages.
    EXPECT_EQ(witness.ids, (std::vector<int> { 9 }));
}

TEST(MessageLoopTest, FreedTargetLosesQueuedMessagesAndBindsAgainOnNextPost)
{
    ProbeLoop loop;
    Recorder target;
    loop.AddMessage(&target, 1, nullptr, false, 0);
    // Free drops the already queued 1; the post of 2 after it binds the target to the loop again.
    target.Free();
    loop.AddMessage(&target, 2, nullptr, false, 0);
    ASSERT_TRUE(loop.Start(0));
    loop.WaitMessage(&target, 3, nullptr, false);
    EXPECT_EQ(target.ids, (std::vector<int> { 2, 3 }));
}

TEST(MessageLoopTest, DestroyingLoopReleasesWaitingSenders)
{
    auto pLoop = std::make_unique<ProbeLoop>();
    Recorder target;
    // The loop is never started, so 1 and both waits stay queued.
    pLoop->AddMessage(&target, 1, nullptr, false, 0);
    std::vector<std::thread> senders;
    for (int i = 0; i < 2; ++i)
        senders.emplace_back([&, i] { EXPECT_TRUE(pLoop->WaitMessage(&target, 2 + i, nullptr, i == 0)); });
    ASSERT_TRUE(pLoop->WaitUntilQueued(3));
    // The target must not outlive its loop: let it go first.
    target.Free();
    pLoop.reset();
    for (std::thread& sender : senders)
        sender.join();
    EXPECT_TRUE(target.ids.empty()) << "queued messages are dropped, not delivered";
}

TEST(MessageLoopTest, AddMessageGivesUpWhenQueueLockIsNotHadInTime)
{
    ProbeLoop loop;
    Recorder target;
    ASSERT_TRUE(loop.Start(0));
    ClsEvent held, release;
    std::thread holder([&] {
        loop.QueueLock().Lock();
        held.Signal(1);
        release.Wait();
        loop.QueueLock().Unlock();
    });
    held.Wait();
    // The lock is held for longer than the 30 ms timeout, so AddMessage returns false and drops
    // message 1.
    EXPECT_FALSE(loop.AddMessage(&target, 1, nullptr, false, 30));
    release.Signal(1);
    holder.join();
    EXPECT_TRUE(loop.AddMessage(&target, 2, nullptr, false, 30));
    loop.WaitMessage(&target, 3, nullptr, false);
    EXPECT_EQ(target.ids, (std::vector<int> { 2, 3 })) << "the message that missed the lock was dropped";
}

TEST(MessageLoopLogTest, TargetBoundToAnotherLoopIsReportedAndQueuedAnyway)
{
    ProbeLoop first, second;
    Recorder target;
    ASSERT_TRUE(first.Start(0));
    ASSERT_TRUE(second.Start(0));
    // One delivery at a time, so the record is never written by both loop threads at once.
    EXPECT_EQ(AssertionsDuring([&] {
        // The first delivery binds the target to the first loop; WaitMessage with no target works
        // as a barrier until earlier deliveries are done.
        first.AddMessage(&target, 1, nullptr, false, 0);
        first.WaitMessage(nullptr, 0, nullptr, false);
    }),
        std::vector<std::string> {});
    EXPECT_EQ(AssertionsDuring([&] {
        // Posting through the second loop raises the reported assertion, but 2 is still delivered,
        // on the second loop's thread.
        second.AddMessage(&target, 2, nullptr, false, 0);
        second.WaitMessage(nullptr, 0, nullptr, false);
    }),
        std::vector<std::string> { "pTarget->m_pMessageLoop == this @ core/system/messageloop.cpp" });
    EXPECT_EQ(target.ids, (std::vector<int> { 1, 2 }));
    EXPECT_FALSE(pthread_equal(target.threads[0], target.threads[1]));
    // The target is unbound before it is destroyed, following the rule that a target must not
    // outlive its loop.
    target.Free();
}

TEST(MessageLoopLogTest, WaitMessageOnTheLoopThreadIsRefusedInsteadOfHanging)
{
    class SelfWaiter : public ClsMessageTarget {
    public:
        explicit SelfWaiter(ClsMessageLoop& loop)
            : m_loop(loop)
        {
        }
        bool OnMessage(int id, void*) override
        {
            if (id == 1)
                result = m_loop.WaitMessage(this, 2, nullptr, false) ? 1 : 0;
            return true;
        }
        int result = -1;

    private:
        ClsMessageLoop& m_loop;
    };
    ProbeLoop loop;
    SelfWaiter target(loop);
    ASSERT_TRUE(loop.Start(0));
    std::vector<std::string> reports = AssertionsDuring([&] { loop.WaitMessage(&target, 1, nullptr, false); });
    EXPECT_EQ(target.result, 0);
    EXPECT_EQ(reports, std::vector<std::string> { "!IsCurrentThread() @ core/system/messageloop.cpp" });
}

}
