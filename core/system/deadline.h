// The absolute time a timed wait of an event or a mutex gives up at, on the monotonic clock: a change of the
// wall clock (by the user or by time synchronisation) then neither stretches nor cuts a wait.
#pragma once

#include <ctime>

// Now plus ms milliseconds; a negative ms counts as 0, a deadline that has already passed.
inline timespec MonotonicDeadline(int ms)
{
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    if (ms < 0)
        ms = 0;
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return deadline;
}
