// ClsStatementDeadline bounds how long SQL statements may keep the connection's thread: a statement still
// running a set time after its first step (or after the start of the piece of work it belongs to), or once the
// stop flag is raised, is interrupted and fails with SQLITE_INTERRUPT. The server arms it on its one connection,
// so that no request holds the only thread for long, however many statements it runs, and a stop signal is not
// kept waiting by a query. It runs inside SQLite's calls, on the connection's thread.
#pragma once

#include <csignal>

struct sqlite3;

class ClsStatementDeadline {
public:
    // Armed on the connection until destroyed; the connection must outlive it. stop (null: none) is read while a
    // statement runs, so a signal handler may set it.
    ClsStatementDeadline(sqlite3* connection, unsigned long long milliseconds, volatile sig_atomic_t const* stop);
    ~ClsStatementDeadline();
    ClsStatementDeadline(ClsStatementDeadline const&) = delete;
    ClsStatementDeadline& operator=(ClsStatementDeadline const&) = delete;

    // Whether a statement was interrupted since the last call; the answer clears it.
    bool TakeInterrupted();
    // The statements from Begin until End share one limit, counted from Begin: a piece of work of many statements
    // (a read of the server) is held to the limit as a whole. Outside, each statement has the limit to itself.
    void Begin();
    void End();

    // Test seam: the clock, in milliseconds (null: the coarse monotonic clock).
    static void SetClock(unsigned long long (*clock)());

private:
    static int OnStatement(unsigned mask, void* self, void* statement, void* text);
    static int OnProgress(void* self);

    sqlite3* m_connection; // held, not owned
    unsigned long long m_limit;
    volatile sig_atomic_t const* m_stop; // not owned
    unsigned long long m_started = 0; // when the latest statement took its first step, or Begin was called
    bool m_shared = false; // between Begin and End
    bool m_interrupted = false;
};
