#include "server/drivenClock.h"

#include "core/base/trace.h"
#include "core/storage/statementDeadline.h"
#include "core/system/time2.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<bool> s_moved { false };
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// The fake clock's advance is a lock-free compare-and-swap, safe in a handler.
void OnMoveSignal(int, siginfo_t* info, void*)
{
    if (info->si_value.sival_int > 0)
        ClsTime::AdvanceFakeMilliseconds(static_cast<unsigned long long>(info->si_value.sival_int));
    s_moved = true;
}

unsigned long long DrivenMilliseconds()
{
    return ClsTime::GetMilliseconds();
}

} // namespace

bool StartDrivenClock()
{
    char const* on = getenv("PSALMLANTERN_TEST_CLOCK");
    if (!on || !*on)
        return false;
    ClsTime::SetFakeMilliseconds(ClsTime::GetMilliseconds());
    ClsStatementDeadline::SetClock(DrivenMilliseconds);
    struct sigaction move { };
    move.sa_sigaction = OnMoveSignal;
    move.sa_flags = SA_SIGINFO;
    sigemptyset(&move.sa_mask);
    sigaction(SIGUSR1, &move, nullptr);
    // Set by mistake on a real server, it would silently freeze them all.
    Trace("Warning: %s\n", s_drivenClockWarning);
    return true;
}

bool TakeClockMoved()
{
    return s_moved.exchange(false);
}

void AcknowledgeClockMoved()
{
    printf("Clock moved\n");
    fflush(stdout);
}
