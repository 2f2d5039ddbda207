// ClsRingBuffer, a locked byte ring with two-phase access (prepare, then commit) between one producer thread
// and one consumer thread; the audio double-buffer unit fills it on its own thread and its render callback
// empties it.
#pragma once

#include "core/system/mutex.h"

// Every operation takes the ring's lock. Between a prepare and its commit the caller owns the bytes it was
// given without the lock: the producer writes at most what WritePrepare offered and commits it with
// WriteDone; the consumer does the same with ReadPrepare and ReadDone. Offers never wrap: a caller that
// wants more prepares again after committing.
class ClsRingBuffer {
public:
    ClsRingBuffer() = default;
    virtual ~ClsRingBuffer();
    ClsRingBuffer(ClsRingBuffer const&) = delete;
    ClsRingBuffer& operator=(ClsRingBuffer const&) = delete;

    unsigned long GetSize();
    // Reallocates to n bytes, keeping the positions within it. False when no block could be had (the old
    // one is kept unless n is 0).
    bool SetSize(unsigned long n);

    // The bytes that may be written at at, without wrapping, at most max.
    unsigned long WritePrepare(unsigned long max, unsigned char*& at);
    void WriteDone(unsigned long n);
    unsigned long WriteAvailable();
    // The bytes that may be read at at, without wrapping, at most max.
    unsigned long ReadPrepare(unsigned long max, unsigned char*& at);
    void ReadDone(unsigned long n);
    unsigned long ReadAvailable();

private:
    void CheckInvariant();

    unsigned char* m_storage = nullptr; // malloc'd
    unsigned long long m_size = 0;
    ClsMutex m_mutex;
    unsigned long long m_write = 0;
    unsigned long long m_read = 0;
    // Equal positions mean exactly one of these.
    bool m_empty = true;
    bool m_full = false;
};
