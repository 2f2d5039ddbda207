#include "core/system/timer.h"

#include "core/base/trace.h"

ClsTimer::ClsTimer()
    : m_nInterval(0)
    , m_pLoop(nullptr)
    , m_pTarget(nullptr)
    , m_nId(0)
    , m_pData(nullptr)
    , m_bPending(false)
{
}

ClsTimer::~ClsTimer()
{
    // Both before the lock goes: the thread and a queued tick still use it.
    Stop();
    Free();
}

bool ClsTimer::Start(ClsMessageLoop* pLoop, ClsMessageTarget* pTarget, int id, void* data, int intervalMs)
{
    m_lock.Lock();
    m_pLoop = pLoop;
    m_pTarget = pTarget;
    m_nId = id;
    m_pData = data;
    m_lock.Unlock();
    m_nInterval = intervalMs;
    return ClsThread::Start(intervalMs);
}

void ClsTimer::Fire()
{
    m_lock.Lock();
    ClsMessageTarget* pTarget = m_pTarget;
    int id = m_nId;
    void* data = m_pData;
    m_lock.Unlock();
    if (pTarget)
        pTarget->OnMessage(id, data);
}

bool ClsTimer::OnMessage(int, void*)
{
    m_lock.Lock();
    m_bPending = false;
    ClsMessageTarget* pTarget = m_pTarget;
    int id = m_nId;
    void* data = m_pData;
    m_lock.Unlock();
    // Outside the lock: the target may restart or stop this timer.
    if (pTarget)
        return pTarget->OnMessage(id, data);
    return true;
}

void ClsTimer::OnWork()
{
    int interval = m_nInterval;
    // Missing the lock within an interval only skips this tick.
    if (!m_lock.LockTimed(interval))
        return;
    if (!m_bPending) {
        if (!m_pLoop)
            Assert("FALSE", __FILE__, __LINE__);
        else if (m_pLoop->AddMessage(this, 0, nullptr, false, interval))
            m_bPending = true;
    }
    m_lock.Unlock();
}
