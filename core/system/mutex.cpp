/*
 * Wraps one pthread mutex made recursive at construction; LockTimed turns its milliseconds into a
 * deadline on the monotonic clock, so changing the wall clock neither shortens nor stretches the
 * wait.
 */
#include "core/system/mutex.h"

#include "core/system/deadline.h"

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

ClsMutex::ClsMutex()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_mutex, &attributes);
    // The type was read into the mutex by init, so the attributes may be destroyed now.
    pthread_mutexattr_destroy(&attributes);
}

ClsMutex::~ClsMutex()
{
    pthread_mutex_destroy(&m_mutex);
}

void ClsMutex::Lock()
{
    pthread_mutex_lock(&m_mutex);
}

void ClsMutex::Unlock()
{
    pthread_mutex_unlock(&m_mutex);
}

bool ClsMutex::LockTimed(int ms)
{
    if (ms == 0) {
        Lock();
        return true;
    }
    timespec deadline = MonotonicDeadline(ms);
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer does not know pthread_mutex_clocklock; told by hand, it still sees the mutex's order.
    __tsan_mutex_pre_lock(&m_mutex, __tsan_mutex_try_lock);
    int result = pthread_mutex_clocklock(&m_mutex, CLOCK_MONOTONIC, &deadline);
    __tsan_mutex_post_lock(&m_mutex, __tsan_mutex_try_lock | (result == 0 ? 0 : __tsan_mutex_try_lock_failed), 0);
#else
    int result = pthread_mutex_clocklock(&m_mutex, CLOCK_MONOTONIC, &deadline);
#endif
    // Any nonzero result, the timeout included, means the mutex was not taken and the caller must
    // not Unlock.
    return result == 0;
}
