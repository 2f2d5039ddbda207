// Records every statement the process's database runs, as SQLite reports it when the statement starts, so
// tests can pin which statements an operation ran (or that it ran none).
#pragma once

#include "core/storage/database.h"

#include <sqlite3.h>
#include <string>
#include <vector>

class StatementLog {
public:
    StatementLog() { sqlite3_trace_v2(Connection(), SQLITE_TRACE_STMT, &StatementLog::OnTrace, this); }
    ~StatementLog() { sqlite3_trace_v2(Connection(), 0, nullptr, nullptr); }
    StatementLog(StatementLog const&) = delete;
    StatementLog& operator=(StatementLog const&) = delete;

    std::vector<std::string> const& Statements() const { return m_statements; }
    // The same statements with the values bound to them written in, as the signed-in user a scope names.
    std::vector<std::string> const& Expanded() const { return m_expanded; }
    void Clear()
    {
        m_statements.clear();
        m_expanded.clear();
    }
    // How many statements began with the text, as "INSERT" or "DELETE FROM Currencies".
    size_t Count(std::string const& start) const
    {
        size_t count = 0;
        for (std::string const& statement : m_statements)
            count += statement.rfind(start, 0) == 0 ? 1 : 0;
        return count;
    }

private:
    static sqlite3* Connection() { return ClsDatabase::GetSingleton()->GetConnection(); }
    static int OnTrace(unsigned, void* context, void* statement, void*)
    {
        auto* log = static_cast<StatementLog*>(context);
        auto* prepared = static_cast<sqlite3_stmt*>(statement);
        log->m_statements.emplace_back(sqlite3_sql(prepared));
        char* expanded = sqlite3_expanded_sql(prepared);
        log->m_expanded.emplace_back(expanded ? expanded : "");
        sqlite3_free(expanded);
        return 0;
    }

    std::vector<std::string> m_statements;
    std::vector<std::string> m_expanded;
};
