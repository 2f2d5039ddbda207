// Stored report SQL: report texts and the query values of report lines are maintained outside the program,
// so they run only as read-only queries. Report items resolve their values here, and the server's report
// handler runs its reports through the same gate.
#pragma once

#include "core/base/string2.h"
#include "core/storage/recordset.h"

// Prepares the stored SQL into rows when it is a read-only query: it compiles with nothing but reading
// authorised, SQLite finds that it changes nothing in the database, and it yields rows. Otherwise false,
// rows without a statement, and the reason in error and traced.
[[nodiscard]] bool PrepareReportQuery(ClsRecordset& rows, ClsString const& sql, ClsString& error);

// The text of the first column of the query's first row; false, with value untouched, when the query is
// refused, fails or yields no row.
bool ReportQueryValue(ClsString const& sql, ClsString& value);
