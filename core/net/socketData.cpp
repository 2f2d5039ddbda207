#include "core/net/socketData.h"

#include "core/base/trace.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned long long s_firstBlock = 65536;
// A delimited read is a header block or a protocol line, mostly well under a kilobyte. Freeing a 64 KB block
// for each of them made the allocator hand memory back to the system and take it again on every request.
constexpr unsigned long long s_firstLineBlock = 4096;
// A result that ends the transfer as a failure; the socket's own negative results other than -1 do too.
constexpr long long s_transferFailed = -2;

} // namespace

ClsSocketData::Alive::Alive(ClsSocketData& socket)
    : m_socket(&socket)
    , m_outer(socket.m_pAlive)
{
    socket.m_pAlive = this;
}

ClsSocketData::Alive::~Alive()
{
    if (m_alive)
        m_socket->m_pAlive = m_outer;
}

ClsSocketData::ClsSocketData() = default;

ClsSocketData::~ClsSocketData()
{
    for (Alive* guard = m_pAlive; guard; guard = guard->m_outer)
        guard->m_alive = false;
    Reset(eSend);
    Reset(eReceive);
    free(m_leftover);
}

void ClsSocketData::Reset(eDirection d)
{
    if (m_owned[d])
        free(m_buffer[d]);
    m_buffer[d] = nullptr;
    m_owned[d] = false;
    m_size[d] = 0;
    m_done[d] = 0;
    m_state[d] = eIdle;
    m_result[d] = 0;
    m_running[d] = false;
}

bool ClsSocketData::SendData(unsigned char* data, unsigned long length)
{
    if (m_state[eSend] != eIdle)
        return false;
    return BeginTransfer(eSend, data, false, length);
}

bool ClsSocketData::SendText(ClsString const& text)
{
    return SendData(reinterpret_cast<unsigned char*>(const_cast<char*>(static_cast<char const*>(text))),
        static_cast<unsigned long>(text.Length()));
}

bool ClsSocketData::ReceiveData(unsigned char* buffer, unsigned long length)
{
    if (m_state[eReceive] != eIdle)
        return false;
    m_untilClose = false;
    m_delimiter = nullptr;
    m_delimiterLength = 0;
    return BeginTransfer(eReceive, buffer, false, length);
}

bool ClsSocketData::ReceiveDataUntilDelimiter(unsigned char* delimiter, unsigned long length, unsigned long limit)
{
    if (m_state[eReceive] != eIdle || !delimiter || length == 0)
        return false;
    m_untilClose = false;
    m_delimiter = delimiter;
    m_delimiterLength = length;
    m_limit = limit;
    return BeginReceive();
}

bool ClsSocketData::ReceiveDataUntilClose(unsigned long limit)
{
    if (m_state[eReceive] != eIdle)
        return false;
    m_untilClose = true;
    m_delimiter = nullptr;
    m_delimiterLength = 0;
    m_limit = limit;
    return BeginReceive();
}

// The growing modes start with a block of their own.
bool ClsSocketData::BeginReceive()
{
    unsigned long long const first = m_delimiter ? s_firstLineBlock : s_firstBlock;
    unsigned long long size = m_limit < first ? m_limit : first;
    auto* buffer = static_cast<unsigned char*>(malloc(size ? size : 1));
    if (!buffer)
        return false;
    return BeginTransfer(eReceive, buffer, true, size);
}

bool ClsSocketData::BeginTransfer(eDirection d, unsigned char* buffer, bool owned, unsigned long long size)
{
    m_buffer[d] = buffer;
    m_owned[d] = owned;
    m_size[d] = size;
    m_done[d] = 0;
    m_state[d] = eStart;
    if (d == eReceive)
        m_receiveTimedOut = false;
    return Cycle(d);
}

void ClsSocketData::OnSend(int result)
{
    // -1 means parked, or timed out when no send step waits any more: that ends the transfer.
    m_result[eSend] = result == -1 && !IsParked(&ClsSocketData::Send2) ? s_transferFailed : result;
    Cycle(eSend);
}

void ClsSocketData::OnReceive(int result)
{
    m_result[eReceive] = result;
    Cycle(eReceive);
}

void ClsSocketData::OnClose(int)
{
    unsigned char* data = nullptr;
    unsigned long long length = 0;
    bool deliver = m_untilClose && m_state[eReceive] != eIdle && (m_done[eReceive] > 0 || m_buffer[eReceive]);
    if (deliver) {
        data = m_buffer[eReceive];
        length = m_done[eReceive];
        m_buffer[eReceive] = nullptr;
        m_owned[eReceive] = false;
        m_done[eReceive] = 0;
    }
    Reset(eSend);
    Reset(eReceive);
    free(m_leftover);
    m_leftover = nullptr;
    m_leftoverStart = 0;
    m_leftoverLength = 0;
    m_delimiter = nullptr;
    m_delimiterLength = 0;
    m_untilClose = false;
    // Last, so that the receiver finds the socket at rest and may start anew or delete it.
    if (deliver)
        OnReceivedData(true, length, data);
}

bool ClsSocketData::Cycle(eDirection d)
{
    // A notification that arrives while the loop runs is picked up by the loop.
    if (m_running[d])
        return true;
    m_running[d] = true;
    Alive alive(*this);
    bool ok = true;
    for (;;) {
        switch (m_state[d]) {
        case eIdle:
            m_running[d] = false;
            return ok;
        case eStart:
            if (!Start(d))
                return ok;
            m_running[d] = true;
            break;
        case eWait: {
            long long result = m_result[d];
            if (result == -1) {
                m_running[d] = false;
                return ok;
            }
            if (result < 0) {
                m_state[d] = eFinished;
                ok = false;
                // The socket's own word for a receive whose wait passed (OnReceive's -2).
                if (d == eReceive)
                    m_receiveTimedOut = result == -2;
            } else if (result == 0) {
                m_state[d] = eFinished;
                if (!(d == eReceive && m_untilClose))
                    ok = false;
            } else if (d == eSend) {
                m_done[d] += static_cast<unsigned long long>(result);
                m_state[d] = m_done[d] >= m_size[d] ? eFinished : eStart;
            } else {
                Received(static_cast<unsigned long long>(result), ok);
            }
            break;
        }
        case eFinished: {
            m_state[d] = eIdle;
            if (m_done[d] == 0 && !m_buffer[d] && ok)
                break;
            unsigned long length = m_done[d];
            unsigned char* data = m_buffer[d];
            m_done[d] = 0;
            m_buffer[d] = nullptr;
            m_owned[d] = false;
            if (d == eSend)
                OnSentData(ok, length, data);
            else
                OnReceivedData(ok, length, data);
            if (!alive)
                return ok;
            m_running[d] = true;
            // A transfer the slot started is judged on its own.
            ok = true;
            break;
        }
        default:
            Assert("false", __FILE__, __LINE__);
            m_running[d] = false;
            return false;
        }
    }
}

// One socket operation, or bytes from the leftover. False when the socket did not survive it.
bool ClsSocketData::Start(eDirection d)
{
    unsigned long long room = m_size[d] - m_done[d];
    if (room == 0) {
        m_state[d] = eFinished;
        return true;
    }
    m_state[d] = eWait;
    if (d == eReceive && m_leftoverLength > 0) {
        m_result[d] = static_cast<long long>(TakeLeftover(room));
        return true;
    }
    // Until the socket reports, the operation counts as parked.
    m_result[d] = -1;
    int chunk = room > INT_MAX ? INT_MAX : static_cast<int>(room);
    Alive alive(*this);
    // How the step went arrives through OnSend or OnReceive, which move the transfer on or end it.
    if (d == eSend)
        (void)Send(m_buffer[d] + m_done[d], chunk, s_transferTimeout);
    else
        Receive(m_buffer[d] + m_done[d], chunk, s_transferTimeout);
    return static_cast<bool>(alive);
}

void ClsSocketData::Received(unsigned long long count, bool& ok)
{
    unsigned char* buffer = m_buffer[eReceive];
    unsigned long long& done = m_done[eReceive];
    done += count;
    if (m_delimiter) {
        // Only the new bytes, and as many before them as the delimiter has less one, can complete a match.
        unsigned long long from = done - count;
        from = from >= m_delimiterLength - 1 ? from - (m_delimiterLength - 1) : 0;
        unsigned long start = 0;
        unsigned long end = 0;
        if (FindDelimiter(buffer + from, done - from, m_delimiter, m_delimiterLength, start, end)) {
            start += from;
            end += from;
            if (end < done && !Keep(buffer + end, done - end))
                ok = false;
            done = start;
            m_size[eReceive] = start;
            m_state[eReceive] = eFinished;
            return;
        }
    } else if (!m_untilClose) {
        m_state[eReceive] = done >= m_size[eReceive] ? eFinished : eStart;
        return;
    }
    m_state[eReceive] = Grow(ok) ? eStart : eFinished;
}

// Makes room once the block is full, up to the limit. False (ok cleared) when it cannot.
bool ClsSocketData::Grow(bool& ok)
{
    unsigned long long& size = m_size[eReceive];
    if (m_done[eReceive] < size)
        return true;
    if (size >= m_limit) {
        ok = false;
        return false;
    }
    // Doubling keeps the copies of a growing block linear in what arrives.
    unsigned long long grown = m_limit - size < size ? m_limit : size * 2;
    if (!MayGrow(grown - size)) {
        ok = false;
        return false;
    }
    auto* buffer = static_cast<unsigned char*>(realloc(m_buffer[eReceive], grown));
    if (!buffer) {
        ok = false;
        return false;
    }
    m_buffer[eReceive] = buffer;
    size = grown;
    return true;
}

// Keeps bytes that came behind a delimiter. They came from the socket, which is read only once the leftover is
// used up, so none is held.
bool ClsSocketData::Keep(unsigned char const* bytes, unsigned long count)
{
    auto* kept = static_cast<unsigned char*>(malloc(count));
    if (!kept)
        return false;
    memcpy(kept, bytes, count);
    free(m_leftover);
    m_leftover = kept;
    m_leftoverStart = 0;
    m_leftoverLength = count;
    return true;
}

// Moves up to room leftover bytes into the receive buffer. A delimiter receive takes them only up to its
// delimiter, so the rest stays where it is for the receives after it: copying every byte of a large leftover in
// and back for each short line would cost its whole length per line.
unsigned long long ClsSocketData::TakeLeftover(unsigned long long room)
{
    unsigned char* buffer = m_buffer[eReceive] + m_done[eReceive];
    unsigned char const* kept = m_leftover + m_leftoverStart;
    unsigned long long count = m_leftoverLength < room ? m_leftoverLength : room;
    if (m_delimiter)
        count = DelimiterEnd(kept, count);
    memcpy(buffer, kept, count);
    m_leftoverStart += count;
    m_leftoverLength -= count;
    if (m_leftoverLength == 0) {
        free(m_leftover);
        m_leftover = nullptr;
        m_leftoverStart = 0;
    }
    return count;
}

// How many of the count bytes at kept go up to the end of the delimiter, which may have begun in the bytes
// already received; count when it does not end among them.
unsigned long long ClsSocketData::DelimiterEnd(unsigned char const* kept, unsigned long long count) const
{
    unsigned char const* received = m_buffer[eReceive];
    unsigned long long done = m_done[eReceive];
    for (unsigned long long begun = m_delimiterLength - 1; begun > 0; begun--) {
        unsigned long long rest = m_delimiterLength - begun;
        if (begun <= done && rest <= count && memcmp(received + done - begun, m_delimiter, begun) == 0
            && memcmp(kept, m_delimiter + begun, rest) == 0)
            return rest;
    }
    unsigned long start = 0;
    unsigned long end = 0;
    if (FindDelimiter(const_cast<unsigned char*>(kept), static_cast<unsigned long>(count), m_delimiter,
            static_cast<unsigned long>(m_delimiterLength), start, end))
        return end;
    return count;
}

bool ClsSocketData::FindDelimiter(unsigned char* data, unsigned long length, unsigned char* delimiter,
    unsigned long delimiterLength, unsigned long& start, unsigned long& end)
{
    if (!data || !delimiter || length == 0 || delimiterLength == 0 || delimiterLength > length)
        return false;
    // Every position is tried as a start, so "\r\r\n\r\n" is found to hold "\r\n\r\n".
    void const* found = memmem(data, length, delimiter, delimiterLength);
    if (!found)
        return false;
    start = static_cast<unsigned long>(static_cast<unsigned char const*>(found) - data);
    end = start + delimiterLength;
    return true;
}
