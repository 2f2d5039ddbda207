/*
 * Implements ClsRecordset over the SQLite C interface: statements are prepared plainly, under a
 * read-only authorizer, or taken from the database's statement cache, and the values a text names
 * are bound on preparing. m_strCachedSql decides whether Close hands the statement back to the
 * cache or finalises it. m_bNamesValues, set while binding names, decides how ParameterIndex maps
 * the caller's positional indexes. A run goes prepare, Bind, then Execute or GetNextRow steps with
 * GetColumn reads between them. At done the statement is finalised or reset, per the caller's
 * finalize.
 */
#include "core/storage/recordset.h"

#include "core/base/trace.h"
#include "core/formats/json.h"
#include "core/formats/jsonParser.h"
#include "core/storage/database.h"
#include "core/system/date.h"
#include "core/system/dateinterval.h"
#include "core/system/datetime.h"
#include "core/system/time2.h"

#include <type_traits>

#include <sqlite3.h>
#include <utility>

ClsRecordset::ClsRecordset()
    : ClsRecordset(ClsDatabase::GetSingleton())
{
}

// The connection is taken once, here; a null database leaves it null, and every prepare then
// fails.
ClsRecordset::ClsRecordset(ClsDatabase* database)
    : m_pDatabase(database)
    , m_pConnection(database ? database->GetConnection() : nullptr)
{
}

ClsRecordset::~ClsRecordset()
{
    // A cached statement goes back to the cache, any other is finalised; the error of its last run
    // is only traced.
    Close();
}

bool ClsRecordset::Close()
{
    if (!m_pStatement)
        return true;
    // A cached statement is reset before it goes back, so the next taker finds it ready to bind
    // and run. The fields are cleared before HandleReturn, so an error still leaves no statement.
    if (m_strCachedSql.HasContent()) {
        // As sqlite3_finalize would, sqlite3_reset answers with the error of the statement's last run.
        int rc = sqlite3_reset(m_pStatement);
        m_pDatabase->ReturnStatement(m_strCachedSql, m_pStatement);
        m_pStatement = nullptr;
        m_strCachedSql.Free();
        return HandleReturn(rc);
    }
    // sqlite3_finalize frees the statement whatever it returns; what it returns is the error of the last run.
    int rc = sqlite3_finalize(m_pStatement);
    m_pStatement = nullptr;
    return HandleReturn(rc);
}

bool ClsRecordset::Prepare(ClsString const& sql)
{
    return PrepareText(sql, true);
}

bool ClsRecordset::PrepareText(ClsString const& sql, bool bindNames)
{
    if (!m_pConnection)
        return false;
    // A failure reported for the previous statement's last run stops the new prepare.
    if (!Close())
        return false;
    // On an error SQLite leaves m_pStatement null, so no half-prepared statement stays.
    if (!HandleReturn(sqlite3_prepare_v2(m_pConnection, sql, static_cast<int>(sql.Length()), &m_pStatement, nullptr)))
        return false;
    if (!bindNames)
        return true;
    if (BindNamedValues())
        return true;
    // A name without a value closes the statement rather than leave it half bound.
    Close();
    return false;
}

namespace {

// ":name", "@name" and "$name"; a plain "?" has no name, and "?7" is a position.
bool IsNamedParameter(char const* name)
{
    return name && (name[0] == ':' || name[0] == '@' || name[0] == '$');
}

} // namespace

bool ClsRecordset::BindNamedValues()
{
    // Cleared for each statement, so the names of a previous one never shift this one's positional
    // indexes.
    m_bNamesValues = false;
    int const count = m_pStatement ? sqlite3_bind_parameter_count(m_pStatement) : 0;
    for (int i = 1; i <= count; i++) {
        char const* name = sqlite3_bind_parameter_name(m_pStatement, i);
        if (!IsNamedParameter(name))
            continue;
        m_bNamesValues = true;
        long long value = 0;
        // Every named value is bound as a 64-bit integer.
        if (!ClsDatabase::GetNamedValue(name, value)) {
            Trace("Recordset error: no value for %s\n", name);
            return false;
        }
        if (!HandleReturn(sqlite3_bind_int64(m_pStatement, i, value)))
            return false;
    }
    return true;
}

int ClsRecordset::ParameterIndex(int index) const
{
    // Without names the caller's 0 is SQLite's 1.
    if (!m_bNamesValues)
        return index + 1;
    int const count = sqlite3_bind_parameter_count(m_pStatement);
    int positional = -1;
    // For "a = :currentUser AND b = ?", the name takes SQLite's index 1 and the "?" index 2; the
    // caller's index 0 reaches positional 0 at i = 2 and returns 2.
    for (int i = 1; i <= count; i++) {
        if (!IsNamedParameter(sqlite3_bind_parameter_name(m_pStatement, i)) && ++positional == index)
            return i;
    }
    // Out of range: SQLite refuses the bind.
    return count + 1;
}

namespace {

int AuthorizeReading(void*, int action, char const*, char const*, char const*, char const*)
{
    // Only reading, functions and recursive queries compile; any other action is denied, which
    // makes the prepare fail.
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

} // namespace

bool ClsRecordset::PrepareReading(ClsString const& sql)
{
    if (!m_pConnection)
        return false;
    // The authorizer is set just around the compile and removed even when it fails, so later
    // statements on the connection are unrestricted.
    sqlite3_set_authorizer(m_pConnection, AuthorizeReading, nullptr);
    bool const prepared = PrepareText(sql, false);
    sqlite3_set_authorizer(m_pConnection, nullptr, nullptr);
    return prepared;
}

bool ClsRecordset::PrepareCached(ClsString const& sql)
{
    // The cache belongs to the database's current connection; when the connection captured at
    // construction is no longer it, the cache is not used and the prepare fails.
    if (!m_pConnection || !m_pDatabase || m_pDatabase->GetConnection() != m_pConnection)
        return false;
    if (!Close())
        return false;
    m_pStatement = m_pDatabase->TakeStatement(sql);
    if (!m_pStatement)
        return false;
    // Kept as the key under which Close hands the statement back.
    m_strCachedSql = sql;
    if (BindNamedValues())
        return true;
    Close();
    return false;
}

bool ClsRecordset::HandleReturn(int rc) const
{
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return true;
    // Traces the connection's error code and message, not rc itself.
    Trace("Recordset error: %d '%s'\n", sqlite3_errcode(m_pConnection), sqlite3_errmsg(m_pConnection));
    return false;
}

bool ClsRecordset::Finish(bool finalize)
{
    if (finalize)
        return Close();
    // A reset keeps the bindings, so the statement can run again with the same values or new ones
    // bound.
    return HandleReturn(sqlite3_reset(m_pStatement));
}

ClsRecordset::StepResult ClsRecordset::Step(bool finalize)
{
    if (!m_pStatement)
        return StepResult::failed;
    int const rc = sqlite3_step(m_pStatement);
    if (rc == SQLITE_ROW)
        return StepResult::row;
    // Reaching done is success only if finalising or resetting also succeeds.
    if (rc == SQLITE_DONE)
        return Finish(finalize) ? StepResult::done : StepResult::failed;
    // An error leaves the statement open; after a walk with finalize, IsOpen thus tells an error
    // from the end.
    HandleReturn(rc);
    return StepResult::failed;
}

bool ClsRecordset::Execute(bool finalize)
{
    return Step(finalize) != StepResult::failed;
}

bool ClsRecordset::GetNextRow(bool finalize)
{
    return Step(finalize) == StepResult::row;
}

int ClsRecordset::GetColumns()
{
    // Zero unless the last step produced a row.
    return m_pStatement ? sqlite3_data_count(m_pStatement) : 0;
}

bool ClsRecordset::IsReadOnly() const
{
    return m_pStatement && sqlite3_stmt_readonly(m_pStatement) != 0;
}

int ClsRecordset::GetResultColumns() const
{
    return m_pStatement ? sqlite3_column_count(m_pStatement) : 0;
}

bool ClsRecordset::GetColumnName(int column, ClsString& name)
{
    char const* text = m_pStatement ? sqlite3_column_name(m_pStatement, column) : nullptr;
    if (!text)
        return false;
    name = text;
    return true;
}

bool ClsRecordset::isColumnNull(int column)
{
    return sqlite3_column_type(m_pStatement, column) == SQLITE_NULL;
}

int ClsRecordset::GetLastErrorCode() const
{
    return sqlite3_errcode(m_pConnection);
}

ClsString ClsRecordset::GetLastError() const
{
    return ClsString(sqlite3_errmsg(m_pConnection));
}

// ---- binding ----

bool ClsRecordset::Bind(int index, ClsString const& text)
{
    // A string without a buffer still yields "", so it binds an empty TEXT rather than NULL.
    return HandleReturn(sqlite3_bind_text(
        m_pStatement, ParameterIndex(index), text, static_cast<int>(text.Length()), SQLITE_TRANSIENT));
}

bool ClsRecordset::Bind(int index, char const* text)
{
    // Length -1: SQLite reads up to the terminating NUL.
    return HandleReturn(sqlite3_bind_text(m_pStatement, ParameterIndex(index), text, -1, SQLITE_TRANSIENT));
}

bool ClsRecordset::Bind(int index, long const& value)
{
    return HandleReturn(sqlite3_bind_int64(m_pStatement, ParameterIndex(index), value));
}

bool ClsRecordset::Bind(int index, int const& value)
{
    return HandleReturn(sqlite3_bind_int(m_pStatement, ParameterIndex(index), value));
}

bool ClsRecordset::Bind(int index, unsigned char const& value)
{
    return HandleReturn(sqlite3_bind_int(m_pStatement, ParameterIndex(index), value));
}

bool ClsRecordset::Bind(int index, long long const& id, bool nullIfZero)
{
    // Only with nullIfZero is 0 stored as NULL; otherwise 0 binds as the integer 0.
    if (id == 0 && nullIfZero)
        return Bind(index);
    long long value = id;
    // Negative ids are resolved through the database only while translation is on and a database
    // is present.
    if (value < 0 && m_bTranslateTempIds && m_pDatabase)
        value = m_pDatabase->GetIdFromTempId(value);
    return HandleReturn(sqlite3_bind_int64(m_pStatement, ParameterIndex(index), value));
}

bool ClsRecordset::Bind(int index, double const& value)
{
    return HandleReturn(sqlite3_bind_double(m_pStatement, ParameterIndex(index), value));
}

bool ClsRecordset::Bind(int index, bool const& value)
{
    return HandleReturn(sqlite3_bind_int(m_pStatement, ParameterIndex(index), value ? 1 : 0));
}

bool ClsRecordset::Bind(int index)
{
    return HandleReturn(sqlite3_bind_null(m_pStatement, ParameterIndex(index)));
}

// ---- reading ----

sqlite3_value* ClsRecordset::Cell(int column) const
{
    // One call, and so one lock of the connection, per column instead of one for the type and one for the
    // value. The value is read on the recordset's own thread before the next step, as the connection's
    // one-thread use requires anyway.
    return sqlite3_column_value(m_pStatement, column);
}

bool ClsRecordset::Refuse() const
{
    // The trace carries the connection's last error, not the mismatch: readers are told apart by the call.
    HandleReturn(SQLITE_ERROR);
    // Always false, so readers can return it directly.
    return false;
}

bool ClsRecordset::GetColumn(int column, ClsString& text)
{
    // sqlite3_value_text converts INTEGER and REAL to text; only NULL yields no bytes.
    sqlite3_value* cell = Cell(column);
    char const* bytes = reinterpret_cast<char const*>(sqlite3_value_text(cell));
    if (!bytes) {
        text = "";
        return true;
    }
    // The length is read after the text conversion, so it counts the text form, and embedded NULs
    // are kept.
    text = ClsString(bytes, static_cast<unsigned long>(sqlite3_value_bytes(cell)));
    return true;
}

// The cell's value when it holds that storage class; any other type is refused and leaves value unchanged.
template <typename T, typename Read>
bool ClsRecordset::ReadCell(sqlite3_value* cell, int type, T& value, Read read) const
{
    // Strict on storage class: a TEXT "5" is refused by the integer readers, not converted.
    if (sqlite3_value_type(cell) != type)
        return Refuse();
    value = read(cell);
    return true;
}

bool ClsRecordset::GetColumn(int column, long& value)
{
    return ReadCell(Cell(column), SQLITE_INTEGER, value, sqlite3_value_int64);
}

bool ClsRecordset::GetColumn(int column, int& value)
{
    return ReadCell(Cell(column), SQLITE_INTEGER, value, sqlite3_value_int);
}

bool ClsRecordset::GetColumn(int column, unsigned char& value)
{
    return ReadCell(Cell(column), SQLITE_INTEGER, value,
        [](sqlite3_value* cell) { return static_cast<unsigned char>(sqlite3_value_int(cell) & 0xff); });
}

bool ClsRecordset::GetColumn(int column, long long& id, bool nullAsZero)
{
    sqlite3_value* cell = Cell(column);
    // Checked before ReadCell, which would refuse NULL.
    if (nullAsZero && sqlite3_value_type(cell) == SQLITE_NULL) {
        id = 0;
        return true;
    }
    return ReadCell(cell, SQLITE_INTEGER, id, sqlite3_value_int64);
}

bool ClsRecordset::GetColumn(int column, double& value)
{
    return ReadCell(Cell(column), SQLITE_FLOAT, value, sqlite3_value_double);
}

bool ClsRecordset::GetColumn(int column, bool& value)
{
    // Read as 64 bits, so every nonzero integer is true.
    return ReadCell(
        Cell(column), SQLITE_INTEGER, value, [](sqlite3_value* cell) { return sqlite3_value_int64(cell) != 0; });
}

// Dates, times and date-times are stored as their serial number or as their text, and NULL empties them; only a
// date-time's serial has a fraction.
template <typename T> bool ClsRecordset::GetCalendarColumn(int column, T& value)
{
    sqlite3_value* cell = Cell(column);
    switch (sqlite3_value_type(cell)) {
    case SQLITE_FLOAT:
        // A REAL serial is taken only by ClsDateTime; a date or time stored as REAL is refused.
        if constexpr (std::is_same_v<T, ClsDateTime>) {
            value.SetInternal(sqlite3_value_double(cell));
            return true;
        }
        return Refuse();
    case SQLITE_INTEGER:
        value.SetInternal(sqlite3_value_int(cell));
        return true;
    case SQLITE_TEXT: {
        ClsString text;
        // Success is whatever SetString makes of the text.
        GetColumn(column, text);
        return value.SetString(text);
    }
    case SQLITE_NULL:
        // NULL resets the value and counts as read.
        value.Reset();
        return true;
    // BLOBs are refused.
    default:
        return Refuse();
    }
}

bool ClsRecordset::GetColumn(int column, ClsDate& date)
{
    return GetCalendarColumn(column, date);
}

bool ClsRecordset::GetColumn(int column, ClsTime& time)
{
    return GetCalendarColumn(column, time);
}

bool ClsRecordset::GetColumn(int column, ClsDateTime& dateTime)
{
    return GetCalendarColumn(column, dateTime);
}

bool ClsRecordset::GetColumn(int column, ClsDateInterval& interval)
{
    sqlite3_value* cell = Cell(column);
    // NULL is refused here too.
    if (sqlite3_value_type(cell) != SQLITE_TEXT)
        return Refuse();
    ClsString text;
    GetColumn(column, text);
    return interval.SetString(text);
}

bool ClsRecordset::GetColumn(int column, ClsJson& json, bool parse)
{
    sqlite3_value* cell = Cell(column);
    int type = sqlite3_value_type(cell);
    // NULL is a JSON null with or without parse.
    if (type == SQLITE_NULL) {
        json.SetNull();
        return true;
    }
    if (parse) {
        if (type != SQLITE_TEXT)
            return Refuse();
        ClsString text;
        GetColumn(column, text);
        // Parsed aside, so that a column that does not read leaves the caller's value as it was.
        ClsJson parsed;
        ClsString error;
        if (!ClsJsonParser().Parse(text, parsed, error)) {
            Trace("%s\n", static_cast<char const*>(error));
            // The parser's error is traced; json keeps its former value.
            return false;
        }
        json = std::move(parsed);
        return true;
    }
    switch (type) {
    case SQLITE_INTEGER:
        json = ClsJson(static_cast<long long>(sqlite3_value_int64(cell)));
        return true;
    case SQLITE_FLOAT:
        json = ClsJson(sqlite3_value_double(cell));
        return true;
    case SQLITE_TEXT: {
        ClsString text;
        GetColumn(column, text);
        // The text becomes a JSON string as it stands, not parsed.
        json = ClsJson(std::move(text));
        return true;
    }
    default:
        // BLOBs are refused.
        return Refuse();
    }
}
