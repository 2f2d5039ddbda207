// The list of open sockets and the poll that resumes their parked steps: ClsSocket::Poll, run by the
// application's timer on the loop thread, and the parking of a step that cannot finish at once.
#include "core/net/socket.h"

#include "core/base/trace.h"
#include "core/system/mutex.h"
#include "core/system/scopedLock.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <poll.h>

ClsList<ClsSocket*> ClsSocket::s_Sockets;

namespace {

// Poll's descriptor set; it only grows, so a poll allocates nothing once the set is big enough.
pollfd* s_pollSet = nullptr;
size_t s_pollCapacity = 0;
bool s_polling = false;
std::atomic<void (*)()> s_parkHook { nullptr };

// As select would: an error or hang-up makes the descriptor both readable and writable, so the step runs
// and meets the failure.
constexpr short s_failed = POLLERR | POLLHUP | POLLNVAL;

bool IsGone(ClsListNode<ClsSocket*> const* node)
{
    return !node->data || node->data->GetDescriptor() < 0;
}

short PollEvents(bool write, bool read)
{
    return static_cast<short>((write ? POLLOUT : 0) | (read ? POLLIN : 0));
}

} // namespace

// The socket list, the TLS count and the contexts are shared by every socket. Asynchronous sockets live on
// the polling thread, but a blocking socket may be opened and closed on another; the lock keeps those calls
// apart from a running Poll. It is recursive, so slots called inside Poll may open and close sockets.
ClsMutex& ClsSocket::SharedStateLock()
{
    static ClsMutex lock;
    return lock;
}

void ClsSocket::Join()
{
    ClsScopedLock shared(SharedStateLock());
    m_pollIndex = -1;
    s_Sockets.AddTail(this);
}

// Only Poll unlinks entries, so a walk under way never loses the node it stands on.
void ClsSocket::Forget()
{
    ClsScopedLock shared(SharedStateLock());
    for (auto* node = s_Sockets.GetHead(); node; node = node->next) {
        if (node->data == this) {
            node->data = nullptr;
            return;
        }
    }
    Assert("false", __FILE__, __LINE__);
}

void ClsSocket::Park(Step step, bool read)
{
    if (read)
        m_readStep = step;
    else
        m_writeStep = step;
    if (auto hook = s_parkHook.load())
        hook();
}

void ClsSocket::SetParkHook(void (*hook)())
{
    s_parkHook = hook;
}

size_t ClsSocket::ParkedDescriptors(pollfd* set, size_t capacity)
{
    ClsScopedLock shared(SharedStateLock());
    size_t count = 0;
    for (auto* node = s_Sockets.GetHead(); node; node = node->next) {
        ClsSocket const* socket = node->data;
        if (!socket || socket->m_descriptor < 0 || !(socket->m_writeStep || socket->m_readStep))
            continue;
        if (count < capacity) {
            set[count].fd = socket->m_descriptor;
            set[count].events = PollEvents(socket->m_writeStep != nullptr, socket->m_readStep != nullptr);
            set[count].revents = 0;
        }
        count++;
    }
    return count;
}

// An operation that cannot finish now. A blocking socket has waited inside the call already, as long as its
// SO_RCVTIMEO/SO_SNDTIMEO allows, so its step ends as timed out; an asynchronous one parks the step for Poll
// and reports -1 (not finished) where the slot expects it.
bool ClsSocket::Wait(Step step, bool read, void (ClsSocket::*report)(int))
{
    if (!m_asynchronous)
        return (this->*step)(true);
    Park(step, read);
    if (report)
        (this->*report)(-1);
    return true;
}

bool ClsSocket::IsTimedOut(unsigned long long now) const
{
    return m_startTime != 0 && m_timeout != 0 && now > m_startTime + m_timeout;
}

bool ClsSocket::Poll(int milliseconds)
{
    ClsScopedLock shared(SharedStateLock());
    // A slot that polled again would unlink entries under the walk that called it.
    if (s_polling)
        return true;
    size_t count = 0;
    if (!CollectParked(count))
        return false;
    if (count == 0)
        return true;
    if (poll(s_pollSet, count, milliseconds) < 0) {
        // A signal that ends the wait (the server's stop) is no failure to report; the caller still hears false.
        if (errno != 0 && errno != EINTR)
            Trace("poll() failed; error = %d\n", errno);
        return false;
    }
    s_polling = true;
    ResumeReady(Now());
    s_polling = false;
    return true;
}

// Enters every socket with a parked step into the descriptor set, unlinking the entries of closed sockets;
// count is how many were entered. False when the set cannot grow.
bool ClsSocket::CollectParked(size_t& count)
{
    for (auto* node = s_Sockets.GetHead(); node;) {
        auto* next = node->next;
        ClsSocket* socket = node->data;
        if (!socket) {
            s_Sockets.Remove(node);
            node = next;
            continue;
        }
        socket->m_pollIndex = -1;
        if (socket->m_descriptor >= 0 && (socket->m_writeStep || socket->m_readStep)) {
            if (count == s_pollCapacity) {
                size_t capacity = s_pollCapacity ? 2 * s_pollCapacity : 16;
                auto* grown = static_cast<pollfd*>(realloc(s_pollSet, capacity * sizeof(pollfd)));
                if (!grown)
                    return false;
                s_pollSet = grown;
                s_pollCapacity = capacity;
            }
            pollfd& entry = s_pollSet[count];
            entry.fd = socket->m_descriptor;
            entry.events = PollEvents(socket->m_writeStep != nullptr, socket->m_readStep != nullptr);
            entry.revents = 0;
            socket->m_pollIndex = static_cast<long>(count++);
        }
        node = next;
    }
    return true;
}

// Walks the list from its head, reading each next link only after a socket's steps ran, so sockets that
// slots open meanwhile are visited in the same pass and those they close are unlinked.
void ClsSocket::ResumeReady(unsigned long long now)
{
    for (auto* node = s_Sockets.GetHead(); node;) {
        if (IsGone(node)) {
            auto* next = node->next;
            s_Sockets.Remove(node);
            node = next;
            continue;
        }
        ClsSocket* socket = node->data;
        short ready = 0;
        if (socket->m_pollIndex >= 0 && s_pollSet[socket->m_pollIndex].fd == socket->m_descriptor)
            ready = s_pollSet[socket->m_pollIndex].revents;
        socket->m_pollIndex = -1;
        socket->Resume(socket->m_writeStep, ready & (POLLOUT | s_failed), now);
        // The write step sets the start time to now, so the read step cannot time out in the same pass.
        if (!IsGone(node))
            socket->Resume(socket->m_readStep, ready & (POLLIN | s_failed), now);
        auto* next = node->next;
        if (IsGone(node))
            s_Sockets.Remove(node);
        node = next;
    }
}

// Runs the parked step when its descriptor is ready or its time-out has passed. The step is taken out
// first: one that cannot finish parks itself anew, and the start time set here makes the time-out apply
// to each wait, not to the whole operation.
void ClsSocket::Resume(Step& parked, bool ready, unsigned long long now)
{
    bool timedOut = IsTimedOut(now);
    if (!parked || !(ready || timedOut))
        return;
    Step step = parked;
    parked = nullptr;
    m_startTime = now;
    (this->*step)(timedOut);
}
