// A timer: a thread of its own that posts a tick to a message loop every interval, so that the target's
// OnMessage runs on the loop's thread like every other message. The screens' periodic work and the
// application's socket polling run on timers.
#pragma once

#include "core/system/messageloop.h"
#include "core/system/mutex.h"
#include "core/system/thread.h"

#include <atomic>

// At most one tick waits in the loop's queue at a time: a loop slower than the interval sees fewer ticks,
// never a burst. Start, Stop and the destructor belong to the owning thread (the loop thread is fine).
class ClsTimer : public ClsThread, public ClsMessageTarget {
public:
    ClsTimer();
    // Stops the thread and drops a tick still queued.
    ~ClsTimer() override;

    // Ticks reach target->OnMessage(id, data) on the loop's thread every intervalMs milliseconds. On a
    // running timer the new values take over from the next tick on. Neither the loop nor the target is owned.
    [[nodiscard]] bool Start(ClsMessageLoop* pLoop, ClsMessageTarget* pTarget, int id, void* data, int intervalMs);
    // Stop (inherited) posts no further tick; a tick already queued is still delivered.

    // Delivers one tick at once on the calling thread, as when a first tick should not wait an interval;
    // nothing without a target.
    void Fire();
    // The queued tick, on the loop's thread: forwarded to the target.
    bool OnMessage(int id, void* data) override;

protected:
    void OnWork() override;

private:
    std::atomic<int> m_nInterval; // also the thread's timeout and the lock time-out of a tick
    ClsMutex m_lock; // guards the fields below
    ClsMessageLoop* m_pLoop;
    ClsMessageTarget* m_pTarget;
    int m_nId;
    void* m_pData;
    bool m_bPending; // a tick is queued and not yet delivered
};
