#include "core/system/messageloop.h"

#include "core/base/trace.h"

ClsMessageTarget::ClsMessageTarget()
    : m_pMessageLoop(nullptr)
{
}

ClsMessageTarget::ClsMessageTarget(ClsMessageTarget const&)
    : m_pMessageLoop(nullptr)
{
}

ClsMessageTarget::~ClsMessageTarget()
{
    Free();
}

void ClsMessageTarget::Free()
{
    ClsMessageLoop* pLoop = m_pMessageLoop.exchange(nullptr);
    if (pLoop)
        pLoop->RemoveTarget(this);
}

ClsMessageLoop::ClsMessageLoop() = default;

ClsMessageLoop::~ClsMessageLoop()
{
    Stop();
    m_lock.Lock();
    while (!m_queue.IsEmpty()) {
        ClsLoopMessage message = m_queue.RemoveHead();
        if (message.pDone)
            message.pDone->Signal(1);
    }
    m_lock.Unlock();
}

bool ClsMessageLoop::AddMessage(ClsMessageTarget* pTarget, int id, void* data, bool atFront, int timeoutMs)
{
    if (pTarget) {
        ClsMessageLoop* pBound = nullptr;
        if (!pTarget->m_pMessageLoop.compare_exchange_strong(pBound, this) && pBound != this)
            Assert("pTarget->m_pMessageLoop == this", __FILE__, __LINE__);
    }
    if (!m_lock.LockTimed(timeoutMs))
        return false;
    Queue({ pTarget, id, data, nullptr }, atFront);
    m_lock.Unlock();
    return true;
}

bool ClsMessageLoop::WaitMessage(ClsMessageTarget* pTarget, int id, void* data, bool atFront)
{
    if (IsCurrentThread()) {
        Assert("!IsCurrentThread()", __FILE__, __LINE__);
        return false;
    }
    ClsEvent done;
    m_lock.Lock();
    Queue({ pTarget, id, data, &done }, atFront);
    m_lock.Unlock();
    done.Wait();
    return true;
}

bool ClsMessageLoop::RemoveTarget(ClsMessageTarget* pTarget)
{
    m_lock.Lock();
    for (ClsLoopMessage& message : m_queue) {
        if (message.pTarget == pTarget)
            message.pTarget = nullptr;
    }
    m_lock.Unlock();
    return true;
}

void ClsMessageLoop::OnStartLoop()
{
    m_lock.Lock();
    bool queued = !m_queue.IsEmpty();
    m_lock.Unlock();
    if (queued)
        Signal();
}

void ClsMessageLoop::OnWork()
{
    m_lock.Lock();
    // A wake-up may find the queue empty: an earlier pass can take a message before its sender's own
    // wake-up arrives.
    if (m_queue.IsEmpty()) {
        m_lock.Unlock();
        return;
    }
    ClsLoopMessage message = m_queue.RemoveHead();
    bool more = !m_queue.IsEmpty();
    m_lock.Unlock();
    // Wake-ups are latched, not counted: this is what keeps the queue draining, one message per pass.
    if (more)
        Signal();
    if (message.pTarget)
        message.pTarget->OnMessage(message.id, message.pData);
    if (message.pDone)
        message.pDone->Signal(1);
}

void ClsMessageLoop::Queue(ClsLoopMessage const& message, bool atFront)
{
    if (atFront)
        m_queue.AddHead(message);
    else
        m_queue.AddTail(message);
    // Woken under the lock: once a waiting sender's message is in, the destructor (which takes the lock to
    // release such senders) may free the loop, so the sender must be done with it before letting go.
    Signal();
}
