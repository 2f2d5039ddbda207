// The message loop: a thread that owns a queue of messages and hands each to its target's OnMessage, one at
// a time and in queue order, on the loop's own thread. The application runs all its logic on one such loop;
// the platform shell posts events into it and every ClsTimer posts its ticks there.
#pragma once

#include "core/base/list.h"
#include "core/system/event.h"
#include "core/system/mutex.h"
#include "core/system/thread.h"

#include <atomic>

class ClsMessageLoop;

// The base of every receiver of loop messages. A target is bound to the loop of its first AddMessage for its
// lifetime, and must not outlive that loop.
class ClsMessageTarget {
public:
    ClsMessageTarget();
    // A copy is a receiver of its own: it starts unbound, and assignment keeps each side's binding.
    ClsMessageTarget(ClsMessageTarget const&);
    ClsMessageTarget& operator=(ClsMessageTarget const&) { return *this; }
    // Drops the messages still queued for this target, so none reaches a destroyed object. A message the
    // loop has already taken for delivery is not covered: destroy a target with messages in flight on its
    // loop's thread, or after the loop has stopped.
    virtual ~ClsMessageTarget();

    // Called on the loop's thread for each message or timer tick delivered to this target. What data points
    // to belongs to the handler, as the sender and the handler agree. The loop ignores the result.
    virtual bool OnMessage(int id, void* data) = 0;
    // Drops the messages still queued for this target and unbinds it.
    void Free();

private:
    friend class ClsMessageLoop;
    std::atomic<ClsMessageLoop*> m_pMessageLoop;
};

struct ClsLoopMessage {
    ClsMessageTarget* pTarget; // null once the target went away before delivery
    int id;
    void* pData;
    ClsEvent* pDone; // the waiting sender's event; null for AddMessage
};

// Start it with Start(0). AddMessage and WaitMessage may be called from any thread; messages posted while
// the loop does not run wait for it.
class ClsMessageLoop : public ClsThread {
public:
    ClsMessageLoop();
    // Stops the thread; drops the messages still queued, undelivered (their data is not released), and lets
    // their waiting senders go.
    ~ClsMessageLoop() override;

    // Queues the message first (atFront) or last and wakes the loop. timeoutMs 0 waits for the queue lock as
    // long as needed; otherwise false when the lock is not had in time, and the message is dropped.
    bool AddMessage(ClsMessageTarget* pTarget, int id, void* data, bool atFront, int timeoutMs);
    // Queues the message and blocks until the loop has handled it (or dropped it because its target went
    // away, or the loop was destroyed). Never from the loop's own thread: it would wait for itself.
    bool WaitMessage(ClsMessageTarget* pTarget, int id, void* data, bool atFront);
    // Queued messages for the target stay in the queue, so that their waiting senders are still released,
    // but reach nobody.
    bool RemoveTarget(ClsMessageTarget* pTarget);
    // Whether the caller runs on the loop's thread.
    using ClsThread::IsCurrentThread;

protected:
    // Messages queued before the loop ran are delivered once it runs; a subclass calls this first.
    void OnStartLoop() override;
    // Delivers one message per wake-up and wakes itself again while more are queued.
    void OnWork() override;

    ClsMutex m_lock; // guards m_queue
    ClsList<ClsLoopMessage> m_queue;

private:
    // With the queue lock held: puts the message in and wakes the loop.
    void Queue(ClsLoopMessage const& message, bool atFront);
};
