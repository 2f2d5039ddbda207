// ClsSocketWaker: a thread that waits in poll() on the descriptors of the sockets' parked steps and posts a
// message to the loop that polls the sockets as soon as one is ready, so a transfer moves on at once rather
// than on the loop's next timer tick. The sockets stay the loop thread's alone: the loop hands the waiter
// its descriptor set after each poll, and after each post the waiter waits for that hand-over, since a
// ready descriptor stays ready until the loop has run its step.
#pragma once

#include "core/system/mutex.h"
#include "core/system/thread.h"

#include <atomic>
#include <poll.h>
#include <vector>

class ClsMessageLoop;
class ClsMessageTarget;

class ClsSocketWaker : private ClsThread {
public:
    ClsSocketWaker();
    ~ClsSocketWaker() override;

    // Starts the waiter, which posts id to target on loop; true at once when it runs already.
    [[nodiscard]] bool Start(ClsMessageLoop* loop, ClsMessageTarget* target, int id);
    // Ends the waiter and waits for it; no message is posted after it returns.
    bool Stop();
    // On the thread that polls the sockets, after each poll: the parked descriptors to wait on next. Nothing
    // when the waiter does not run.
    void Refresh();
    using ClsThread::IsRunning;

private:
    void OnWork() override;
    // Blocks until Refresh or Stop wakes the waiter, and consumes the wake-up.
    void WaitForHandOver();
    void Wake();

    int m_wake = -1; // an eventfd: Refresh and Stop write it, the waiter polls it with the sockets
    std::atomic<bool> m_stopping { false };
    ClsMessageLoop* m_loop = nullptr;
    ClsMessageTarget* m_target = nullptr;
    int m_id = 0;
    ClsMutex m_lock; // guards m_handed
    std::vector<pollfd> m_handed;
    std::vector<pollfd> m_collected; // Refresh's own buffer, kept to save allocations
};
