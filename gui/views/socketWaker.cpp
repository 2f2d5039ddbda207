/*
 * Runs a waiter thread that polls the sockets' parked descriptors together with an eventfd.
 * Refresh on the loop thread copies the current descriptors under m_lock and writes the eventfd.
 * When a socket becomes ready, OnWork posts one message to the loop and then blocks until the next
 * Refresh. Stop sets m_stopping and writes the eventfd so that a blocked poll returns.
 */
#include "gui/views/socketWaker.h"

#include "core/base/trace.h"
#include "core/net/socket.h"
#include "core/system/messageloop.h"
#include "core/system/scopedLock.h"

#include <cerrno>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

ClsSocketWaker::ClsSocketWaker()
    : m_wake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (m_wake < 0)
        Trace("eventfd() failed; error = %d\n", errno);
}

ClsSocketWaker::~ClsSocketWaker()
{
    Stop();
    if (m_wake >= 0)
        close(m_wake);
}

bool ClsSocketWaker::Start(ClsMessageLoop* loop, ClsMessageTarget* target, int id)
{
    if (IsRunning())
        return true;
    // Without an eventfd the waiter could never be woken, so it is not started.
    if (m_wake < 0)
        return false;
    m_loop = loop;
    m_target = target;
    m_id = id;
    m_stopping = false;
    // The loop runs OnWork once per signal; OnWork itself waits until Stop.
    return ClsThread::Start(0) && Signal();
}

bool ClsSocketWaker::Stop()
{
    m_stopping = true;
    Wake();
    return ClsThread::Stop();
}

void ClsSocketWaker::Refresh()
{
    if (!IsRunning())
        return;
    size_t count = ClsSocket::ParkedDescriptors(m_collected.data(), m_collected.size());
    // When the count exceeds the buffer, the buffer grows to that size and the descriptors are
    // collected again.
    if (count > m_collected.size()) {
        m_collected.resize(count);
        count = ClsSocket::ParkedDescriptors(m_collected.data(), m_collected.size());
    }
    {
        ClsScopedLock lock(m_lock);
        m_handed.assign(m_collected.begin(), m_collected.begin() + static_cast<long>(count));
    }
    Wake();
}

void ClsSocketWaker::Wake()
{
    uint64_t const one = 1;
    if (m_wake >= 0 && write(m_wake, &one, sizeof one) < 0 && errno != EAGAIN)
        Trace("eventfd write failed; error = %d\n", errno);
}

void ClsSocketWaker::WaitForHandOver()
{
    pollfd wake { m_wake, POLLIN, 0 };
    // Retries only on interruption; a stop set in the meantime ends the wait.
    while (!m_stopping && poll(&wake, 1, -1) < 0 && errno == EINTR) { }
    uint64_t count = 0;
    // Reading an eventfd resets its counter, so several writes cost a single wake-up.
    if (read(m_wake, &count, sizeof count) < 0 && errno != EAGAIN)
        Trace("eventfd read failed; error = %d\n", errno);
}

void ClsSocketWaker::OnWork()
{
    std::vector<pollfd> set;
    while (!m_stopping) {
        {
            ClsScopedLock lock(m_lock);
            set = m_handed;
        }
        // The eventfd goes last, so set.back() is its entry.
        set.push_back({ m_wake, POLLIN, 0 });
        int ready = poll(set.data(), set.size(), -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            // Rather than spin on the failure, wait for the loop's next poll; its timer still ticks.
            Trace("poll() failed; error = %d\n", errno);
            WaitForHandOver();
            continue;
        }
        // A wake-up means new descriptors or Stop, so the loop starts over with a fresh copy
        // instead of posting.
        if (set.back().revents != 0) {
            WaitForHandOver();
            continue;
        }
        if (!m_stopping && !m_loop->AddMessage(m_target, m_id, nullptr, false, 0))
            Trace("socket wake-up not posted\n");
        // Without this wait, the next poll would return at once for the same descriptor and post
        // again.
        WaitForHandOver();
    }
}
