#include "core/system/thread.h"

#include "core/base/trace.h"
#include "core/system/crashDump.h"
#include "core/system/scopedLock.h"

#include <sys/resource.h>
#include <unistd.h>

namespace {

// The ClsThread whose loop runs on the calling thread, null on any other thread.
thread_local ClsThread const* s_pCurrent = nullptr;

}

ClsThread::ClsThread()
    : m_thread()
    , m_bJoinable(false)
    , m_bRunning(false)
    , m_timeout(0)
{
}

ClsThread::~ClsThread()
{
    Stop();
}

bool ClsThread::Start(int timeoutMs)
{
    ClsScopedLock control(m_control);
    m_timeout = timeoutMs;
    if (m_bRunning)
        return true;
    // A loop that ended by itself left its thread to be collected.
    if (m_bJoinable)
        Join();
    m_started.Reset();
    m_event.Reset();
    m_stopped.Reset();
    m_bRunning = true;
    m_bJoinable = true;
    int result = pthread_create(&m_thread, nullptr, threadProc, this);
    if (result != 0) {
        m_bRunning = false;
        m_bJoinable = false;
        Trace("Error: Could not create thread (%d)\n", result);
        return false;
    }
    if (m_started.Wait() == 1)
        return true;
    Join();
    return false;
}

bool ClsThread::Stop()
{
    if (IsCurrentThread()) {
        // It would wait for itself for ever.
        Assert("!IsCurrentThread()", __FILE__, __LINE__);
        return false;
    }
    ClsScopedLock control(m_control);
    if (m_bJoinable) {
        m_event.Signal(1);
        m_stopped.Wait();
        Join();
    }
    return true;
}

bool ClsThread::Signal()
{
    if (m_bRunning)
        m_event.Signal(2);
    return true;
}

bool ClsThread::IsRunning() const
{
    return m_bRunning;
}

bool ClsThread::SetPriority(ePriority priority)
{
    // Linux has no quality-of-service classes; the nice value of the thread orders it instead.
    int niceValue;
    switch (priority) {
    case ePriorityBackground:
        niceValue = 5;
        break;
    case ePriorityDefault:
        niceValue = 0;
        break;
    case ePriorityInteractive:
        niceValue = -5;
        break;
    default:
        return false;
    }
    return setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), niceValue) == 0;
}

bool ClsThread::IsCurrentThread() const
{
    return s_pCurrent == this;
}

void* ClsThread::threadProc(void* arg)
{
    if (!arg)
        return nullptr;
    ClsThread* pThread = static_cast<ClsThread*>(arg);
    s_pCurrent = pThread;
    try {
        pThread->Loop();
    } catch (...) {
        writeCrashDump();
        // The owner may be waiting in Start or in Stop; neither may wait for ever.
        pThread->m_bRunning = false;
        pThread->m_started.Signal(2);
        pThread->m_stopped.Signal(1);
    }
    s_pCurrent = nullptr;
    return nullptr;
}

void ClsThread::Loop()
{
    OnStartLoop();
    m_started.Signal(1);
    for (;;) {
        // Read before every wait, so that Start on a running thread changes the period.
        int timeout = m_timeout;
        if (timeout <= 0) {
            int signal = m_event.Wait();
            if (signal == 1)
                break;
            if (signal == 2)
                OnWork();
        } else {
            if (m_event.WaitTime(timeout) != 0)
                break;
            OnWork();
        }
    }
    m_bRunning = false;
    OnEndLoop();
    m_stopped.Signal(1);
}

void ClsThread::Join()
{
    pthread_join(m_thread, nullptr);
    m_bJoinable = false;
    m_bRunning = false;
}
