#include "core/storage/statementDeadline.h"

#include "core/system/time2.h"

#include <sqlite3.h>

namespace {

// Virtual machine steps between two looks at the clock. One step may be long (a LIKE over a large text runs
// inside one), so the look comes every few steps, about once per row a scan visits; it costs a small share of
// the steps' own work.
constexpr int s_stepsPerCheck = 8;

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

// Called as a statement starts running (and as each trigger starts, which only moves the start later by the time
// the trigger's statement already took).
int ClsStatementDeadline::OnStatement(unsigned, void* self, void*, void*)
{
    static_cast<ClsStatementDeadline*>(self)->m_started = ClsTime::GetMilliseconds();
    return 0;
}

int ClsStatementDeadline::OnProgress(void* self)
{
    auto* deadline = static_cast<ClsStatementDeadline*>(self);
    bool const stopping = deadline->m_stop && *deadline->m_stop;
    if (!stopping && ClsTime::GetMilliseconds() - deadline->m_started < deadline->m_limit)
        return 0;
    deadline->m_interrupted = true;
    return 1;
}
