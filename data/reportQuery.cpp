/*
 * Runs stored report SQL only once PrepareReportQuery has accepted it as a read-only query that
 * yields rows; ReportQueryValue goes through that gate to read one value.
 */
#include "data/reportQuery.h"

#include "core/base/trace.h"

#include <sqlite3.h>

namespace {

constexpr char const* s_notReadOnly = "Report query is not a read-only query";

} // namespace

bool PrepareReportQuery(ClsRecordset& rows, ClsString const& sql, ClsString& error)
{
    // SQLITE_AUTH at compile time means the statement was refused for doing more than reading, so
    // it gets the same message as a statement that compiles but would write.
    if (!rows.PrepareReading(sql))
        error = rows.GetLastErrorCode() == SQLITE_AUTH ? s_notReadOnly : "Report query does not prepare";
    else if (!rows.IsOpen())
        error = "Report query is empty";
    else if (!rows.IsReadOnly() || rows.GetResultColumns() == 0)
        error = s_notReadOnly;
    else
        return true;
    rows.Close();
    Trace("Error: %s: %s\n", static_cast<char const*>(error), static_cast<char const*>(sql));
    return false;
}

bool ReportQueryValue(ClsString const& sql, ClsString& value)
{
    ClsRecordset rows;
    ClsString error;
    if (!PrepareReportQuery(rows, sql, error) || !rows.GetNextRow(true))
        return false;
    return rows.GetColumn(0, value);
}
