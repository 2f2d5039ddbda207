/*
 * Implements the ring over one realloc'd block with a read and a write position; since equal
 * positions are ambiguous, m_empty and m_full say which. Prepare calls offer the contiguous span
 * from a position to the other one or to the block's end, never wrapping; Done calls advance the
 * position, wrap it to 0 at the end and recompute the flags.
 */
#include "core/system/ringBuffer.h"

#include "core/base/trace.h"
#include "core/system/scopedLock.h"

#include <cstdlib>

ClsRingBuffer::~ClsRingBuffer()
{
    free(m_storage);
}

unsigned long ClsRingBuffer::GetSize()
{
    ClsScopedLock locked(m_mutex);
    return m_size;
}

bool ClsRingBuffer::SetSize(unsigned long n)
{
    ClsScopedLock locked(m_mutex);
    auto* storage = static_cast<unsigned char*>(realloc(m_storage, n));
    // With n 0 a null result is taken as the new block, so the ring ends with no storage and the
    // call returns false.
    if (!storage && n > 0)
        return false;
    m_storage = storage;
    m_size = n;
    if (m_read > n)
        m_read = n;
    if (m_write > n)
        m_write = n;
    return m_storage != nullptr;
}

unsigned long ClsRingBuffer::WritePrepare(unsigned long max, unsigned char*& at)
{
    ClsScopedLock locked(m_mutex);
    at = m_storage + m_write;
    unsigned long long result;
    // Size 8, read 2, write 6: the free span runs from 6 to the end, 2 bytes; bytes 0 and 1 are
    // offered after WriteDone wraps the write to 0.
    if (m_read > m_write)
        result = m_read - m_write;
    else if (m_read == m_write && !m_empty)
        result = 0;
    else
        result = m_size - m_write;
    if (result > max)
        result = max;
    if (m_write + result > m_size)
        Assert("m_write + result <= m_size", __FILE__, __LINE__);
    return result;
}

void ClsRingBuffer::WriteDone(unsigned long n)
{
    ClsScopedLock locked(m_mutex);
    // Committing nothing must not turn an empty ring, whose positions are equal, into a full one.
    if (n == 0)
        return;
    m_write += n;
    if (m_write == m_size)
        m_write = 0;
    // The write catching up with the read means the ring filled: size 8, read 3, write 1,
    // WriteDone(2) makes write 3 and sets m_full.
    m_full = m_write == m_read;
    m_empty = false;
    CheckInvariant();
}

unsigned long ClsRingBuffer::WriteAvailable()
{
    ClsScopedLock locked(m_mutex);
    if (m_empty)
        return m_size;
    if (m_full)
        return 0;
    // Added before subtracting, so that sizes other than powers of two wrap correctly.
    return (m_read + m_size - m_write) % m_size;
}

unsigned long ClsRingBuffer::ReadPrepare(unsigned long max, unsigned char*& at)
{
    ClsScopedLock locked(m_mutex);
    at = m_storage + m_read;
    unsigned long long result;
    // Size 8, read 6, write 2: the readable span is 6 to 7, 2 bytes; the 2 at the start come on
    // the next prepare after ReadDone wraps the read to 0.
    if (m_write > m_read)
        result = m_write - m_read;
    else if (m_read == m_write && !m_full)
        result = 0;
    else
        result = m_size - m_read;
    if (result > max)
        result = max;
    if (m_read + result > m_size)
        Assert("m_read + result <= m_size", __FILE__, __LINE__);
    return result;
}

void ClsRingBuffer::ReadDone(unsigned long n)
{
    ClsScopedLock locked(m_mutex);
    // Committing nothing must not turn a full ring into an empty one and lose its bytes.
    if (n == 0)
        return;
    m_read += n;
    if (m_read == m_size)
        m_read = 0;
    // The read reaching the write means every written byte has been consumed.
    m_empty = m_read == m_write;
    m_full = false;
    CheckInvariant();
}

unsigned long ClsRingBuffer::ReadAvailable()
{
    ClsScopedLock locked(m_mutex);
    if (m_full)
        return m_size;
    if (m_empty)
        return 0;
    return (m_write + m_size - m_read) % m_size;
}

void ClsRingBuffer::CheckInvariant()
{
    // Fails when the positions are equal with neither or both flags set, or differ with a flag
    // set.
    if (!((m_read != m_write) ^ (m_empty ^ m_full)))
        Assert("(m_read != m_write) ^ (m_empty ^ m_full)", __FILE__, __LINE__);
}
