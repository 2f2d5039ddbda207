// ClsScopedLock holds a ClsMutex for the life of a scope, so that every way out of it unlocks. Used by the
// ring buffer and the socket layer.
#pragma once

#include "core/system/mutex.h"

class ClsScopedLock {
public:
    explicit ClsScopedLock(ClsMutex& mutex)
        : m_mutex(mutex)
    {
        m_mutex.Lock();
    }
    ~ClsScopedLock() { m_mutex.Unlock(); }
    ClsScopedLock(ClsScopedLock const&) = delete;
    ClsScopedLock& operator=(ClsScopedLock const&) = delete;

private:
    ClsMutex& m_mutex; // not owned
};
