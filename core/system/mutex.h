// The recursive mutex of the framework, with a lock that gives up after a time. The message loop guards its
// queue with one, the timer its pending tick, and any class shared between threads its state.
#pragma once

#include <pthread.h>

class ClsMutex {
public:
    ClsMutex();
    ~ClsMutex();
    ClsMutex(ClsMutex const&) = delete;
    ClsMutex& operator=(ClsMutex const&) = delete;

    // The owning thread may lock again; each lock needs its own Unlock on the same thread.
    void Lock();
    void Unlock();
    // 0 waits as long as needed, like Lock. Otherwise gives up after ms milliseconds and returns false;
    // callers decide what a missed lock means (the loop drops the message, the timer skips a tick).
    bool LockTimed(int ms);

private:
    pthread_mutex_t m_mutex;
};
