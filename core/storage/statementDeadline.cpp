#include "core/storage/statementDeadline.h"

#include <sqlite3.h>
#include <time.h>

namespace {

// Virtual machine steps between two looks at the clock. SQLite looks only when a loop turns, about once per row,
// and one step may be long (a LIKE over a large text runs inside one), so the look comes every few rows; the
// coarse clock makes it a read of memory, a small share of the rows' own work.
constexpr int s_stepsPerCheck = 16;

unsigned long long (*s_clock)() = nullptr;

unsigned long long CoarseMilliseconds()
{
    if (s_clock)
        return s_clock();
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<unsigned long long>(now.tv_sec) * 1000ULL
        + static_cast<unsigned long long>(now.tv_nsec) / 1000000ULL;
}

} // namespace

ClsStatementDeadline::ClsStatementDeadline(
    sqlite3* connection, unsigned long long milliseconds, volatile sig_atomic_t const* stop)
    : m_connection(connection)
    , m_limit(milliseconds)
    , m_stop(stop)
{
    sqlite3_trace_v2(m_connection, SQLITE_TRACE_STMT, &OnStatement, this);
    sqlite3_progress_handler(m_connection, s_stepsPerCheck, &OnProgress, this);
}

ClsStatementDeadline::~ClsStatementDeadline()
{
    sqlite3_progress_handler(m_connection, 0, nullptr, nullptr);
    sqlite3_trace_v2(m_connection, 0, nullptr, nullptr);
}

bool ClsStatementDeadline::TakeInterrupted()
{
    bool const interrupted = m_interrupted;
    m_interrupted = false;
    return interrupted;
}

void ClsStatementDeadline::Begin()
{
    m_started = CoarseMilliseconds();
    m_shared = true;
}

void ClsStatementDeadline::End()
{
    m_shared = false;
}

void ClsStatementDeadline::SetClock(unsigned long long (*clock)())
{
    s_clock = clock;
}

// Called as a statement starts running (and as each trigger starts, which only moves the start later by the time
// the trigger's statement already took).
int ClsStatementDeadline::OnStatement(unsigned, void* self, void*, void*)
{
    auto* deadline = static_cast<ClsStatementDeadline*>(self);
    if (!deadline->m_shared)
        deadline->m_started = CoarseMilliseconds();
    return 0;
}

int ClsStatementDeadline::OnProgress(void* self)
{
    auto* deadline = static_cast<ClsStatementDeadline*>(self);
    bool const stopping = deadline->m_stop && *deadline->m_stop;
    if (!stopping && CoarseMilliseconds() - deadline->m_started < deadline->m_limit)
        return 0;
    deadline->m_interrupted = true;
    return 1;
}
