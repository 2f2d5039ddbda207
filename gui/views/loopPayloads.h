// ClsLoopPayloads<T>: the payloads of messages a target posts to itself through a message loop, kept on the
// target's side. The loop queues a bare message id; the handler takes the oldest payload for it. A message the
// loop drops (the target's Free, a loop destroyed with messages still queued) would leak a heap block handed
// through its data pointer: a payload kept here goes with the target instead. The displays and the keyboard
// manager post their input this way.
#pragma once

#include "core/base/list.h"
#include "core/system/messageloop.h"
#include "core/system/scopedLock.h"

template <typename T> class ClsLoopPayloads {
public:
    // Any thread. Keeps the payload and queues the message last, both under one lock, so payloads and their
    // messages stay in the same order whichever threads post. False, keeping nothing, when the loop refuses.
    bool Post(ClsMessageLoop& loop, ClsMessageTarget* target, int id, T const& payload)
    {
        ClsScopedLock lock(m_lock);
        m_items.AddTail(payload);
        if (loop.AddMessage(target, id, nullptr, false, 0))
            return true;
        m_items.RemoveTail();
        return false;
    }
    // The handler's side, on the loop thread: the oldest payload. False when there is none, as for a message
    // the loop had already taken when Clear ran.
    bool Take(T& payload)
    {
        ClsScopedLock lock(m_lock);
        if (m_items.IsEmpty())
            return false;
        payload = m_items.RemoveHead();
        return true;
    }
    // With the target's queued messages dropped: forgets their payloads.
    void Clear()
    {
        ClsScopedLock lock(m_lock);
        m_items.RemoveAll();
    }

private:
    ClsMutex m_lock; // guards m_items
    ClsList<T> m_items; // oldest first
};
