// ClsRecordset, one prepared statement on the connection of a ClsDatabase: every SELECT, INSERT, UPDATE and
// DELETE of the data layer. Its binders and readers decide how each kind of field is stored in "client.db":
// texts as TEXT, ids as 64-bit INTEGER with NULL for "none", booleans as 0 or 1, dates as their text forms.
#pragma once

#include "core/base/string2.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

class ClsDatabase;
class ClsDate;
class ClsDateInterval;
class ClsDateTime;
class ClsJson;
class ClsTime;

class ClsRecordset {
public:
    // On the connection of ClsDatabase::GetSingleton().
    ClsRecordset();
    // On that database's connection as it is now; the database must outlive the recordset.
    explicit ClsRecordset(ClsDatabase* database);
    ~ClsRecordset();
    ClsRecordset(ClsRecordset const&) = delete;
    ClsRecordset& operator=(ClsRecordset const&) = delete;

    // True when there is no statement. The statement is gone afterwards even when SQLite reports the error
    // of its last run (false).
    bool Close();
    // Finalises the previous statement first; false when that reports an error or the text does not prepare.
    // Values the text names (":currentUser") are bound from ClsDatabase::GetNamedValue; one without a value
    // fails the prepare.
    [[nodiscard]] bool Prepare(ClsString const& sql);
    // Prepare for SQL the program did not write: while it is compiled only reading is authorised, since some
    // statements (PRAGMA settings, ATTACH) take effect already then. False when the text asks for more. Its
    // names are its own: nothing is bound by name.
    [[nodiscard]] bool PrepareReading(ClsString const& sql);
    // Prepare through the database's statement cache, for fixed texts run again and again: the statement is
    // handed back to the cache where Prepare's would be finalised.
    [[nodiscard]] bool PrepareCached(ClsString const& sql);
    // Whether a statement is prepared. After a walk over the rows with finalize, true means an error, not
    // the last row, ended it.
    bool IsOpen() const { return m_pStatement != nullptr; }
    // True for SQLite's OK, ROW and DONE; traces the connection's error and gives false for anything else.
    bool HandleReturn(int rc) const;
    // One step: true for a row or for done. When done, finalize drops the statement, otherwise it is reset
    // so it can be bound and run again.
    [[nodiscard]] bool Execute(bool finalize);
    // One step: true when a row is there to read. At the end false, finalising or resetting as Execute does.
    bool GetNextRow(bool finalize);

    int GetColumns();
    // Whether the prepared statement leaves the database file as it is (sqlite3_stmt_readonly): queries,
    // but also BEGIN, ATTACH and PRAGMA settings, which change the connection instead.
    bool IsReadOnly() const;
    // The columns each row of the prepared statement has, known before the first step; 0 for a statement
    // that yields no rows.
    int GetResultColumns() const;
    bool GetColumnName(int column, ClsString& name);
    bool isColumnNull(int column);
    int GetLastErrorCode() const;
    ClsString GetLastError() const;

    // Parameters count from 0: index 0 binds the first "?", whatever values the text names before it. Texts are
    // copied, so temporaries may be bound.
    [[nodiscard]] bool Bind(int index, ClsString const& text);
    [[nodiscard]] bool Bind(int index, char const* text);
    [[nodiscard]] bool Bind(int index, long const& value);
    [[nodiscard]] bool Bind(int index, int const& value);
    [[nodiscard]] bool Bind(int index, unsigned char const& value);
    // An id. With nullIfZero an id of 0 is NULL (an optional reference); a temporary (negative) id is
    // replaced by the real id that its row has been given meanwhile.
    [[nodiscard]] bool Bind(int index, long long const& id, bool nullIfZero);
    [[nodiscard]] bool Bind(int index, double const& value);
    [[nodiscard]] bool Bind(int index, bool const& value);
    // NULL.
    [[nodiscard]] bool Bind(int index);

    // Columns count from 0. Each reader returns whether it stored a value; a column of a type it does not
    // take is traced and leaves the target unchanged.
    // Any type, as SQLite's text of it; NULL is the empty text.
    bool GetColumn(int column, ClsString& text);
    bool GetColumn(int column, long& value);
    bool GetColumn(int column, int& value);
    // The low 8 bits.
    bool GetColumn(int column, unsigned char& value);
    // With nullAsZero a NULL reads as the id 0; without, NULL is refused.
    bool GetColumn(int column, long long& id, bool nullAsZero);
    // REAL only: an INTEGER is refused.
    bool GetColumn(int column, double& value);
    bool GetColumn(int column, bool& value);
    // INTEGER: the day number; TEXT: "2024-05-01"; NULL: the null date.
    bool GetColumn(int column, ClsDate& date);
    // INTEGER: seconds since midnight; TEXT: "13:05:09"; NULL: midnight.
    bool GetColumn(int column, ClsTime& time);
    // REAL: the day number with its fraction; INTEGER: whole days; TEXT: "2024-05-01 13:05:09", a date
    // alone or a day number; NULL: the null date-time.
    bool GetColumn(int column, ClsDateTime& dateTime);
    // TEXT only: "0001-06-00".
    bool GetColumn(int column, ClsDateInterval& interval);
    // With parse, TEXT is read as JSON text (an error is traced and refused) and NULL is a JSON null. Without,
    // NULL, INTEGER, REAL and TEXT become a JSON null, integer, real or string. Other types are refused.
    bool GetColumn(int column, ClsJson& json, bool parse);

private:
    enum class StepResult { row, done, failed };

    // The one sqlite3_step behind Execute and GetNextRow. Done: the statement was finalised or reset as
    // Finish does, and a failure in that counts as failed. Failed: no statement, or SQLite's error, traced.
    StepResult Step(bool finalize);
    [[nodiscard]] bool PrepareText(ClsString const& sql, bool bindNames);
    // Binds the values the statement names; false, with the error traced, for a name without a value.
    [[nodiscard]] bool BindNamedValues();
    // SQLite's index of the caller's index-th "?", counting from 0.
    int ParameterIndex(int index) const;
    sqlite3_value* Cell(int column) const;
    bool Refuse() const;
    template <typename T, typename Read> bool ReadCell(sqlite3_value* cell, int type, T& value, Read read) const;
    template <typename T> bool GetCalendarColumn(int column, T& value);
    bool Finish(bool finalize);

    ClsDatabase* m_pDatabase = nullptr; // held, not owned: resolves temporary ids
    sqlite3* m_pConnection = nullptr;
    sqlite3_stmt* m_pStatement = nullptr;
    bool m_bTranslateTempIds = true;
    bool m_bNamesValues = false; // the statement names values, which positional indexes pass over
    ClsString m_strCachedSql; // the cache's key while m_pStatement came from the cache
};
