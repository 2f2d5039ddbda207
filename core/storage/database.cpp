#include "core/storage/database.h"

#include "core/base/trace.h"
#include "core/formats/codecs.h"
#include "core/security/crypto.h"
#include "core/storage/recordset.h"
#include "core/system/newFile.h"
#include "core/system/time2.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>

ClsDatabase* ClsDatabase::s_pSingleton = nullptr;
ClsString ClsDatabase::s_key;
ClsDatabase::NamedValue ClsDatabase::s_namedValues = nullptr;

namespace {

// The schema and the records write encrypt(?) and decrypt(column) around personal fields, so the functions
// must exist on every connection; without a key they are the identity and the stored text is the plain text.
// What both functions give without the cipher: NULL for anything but text and, without a key, the text itself.
// True when that is the result.
bool ResultWithoutCipher(sqlite3_context* context, sqlite3_value* argument)
{
    if (sqlite3_value_type(argument) != SQLITE_TEXT) {
        sqlite3_result_null(context);
        return true;
    }
    if (!enabledAES()) {
        sqlite3_result_value(context, argument);
        return true;
    }
    return false;
}

void EncryptFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (ResultWithoutCipher(context, argv[0]))
        return;
    unsigned long length = 0;
    unsigned char* cipher = encryptAES(reinterpret_cast<char const*>(sqlite3_value_text(argv[0])), length);
    if (!cipher) {
        sqlite3_result_error(context, "Encryption failed", -1);
        return;
    }
    int encodedLength = 0;
    char* encoded = base64(cipher, static_cast<int>(length), &encodedLength);
    if (!encoded) {
        sqlite3_result_error_nomem(context);
        return;
    }
    sqlite3_result_text(context, encoded, encodedLength, free);
}

void DecryptFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (ResultWithoutCipher(context, argv[0]))
        return;
    int size = 0;
    unsigned char* bytes
        = unbase64(reinterpret_cast<char const*>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]), &size);
    char* plain = bytes ? decryptAES(bytes, static_cast<unsigned long>(size)) : nullptr;
    if (plain)
        sqlite3_result_text(context, plain, -1, SQLITE_TRANSIENT);
    else
        sqlite3_result_error(context, "Decryption failed", -1);
    free(bytes);
}

// Registered for any number of arguments so that a wrong count reaches this function and gets its own
// message; it also takes the place of SQLite's built-in pow, which some builds lack.
void PowFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    static char const wrongCount[] = "Invalid number of parameters";
    static char const wrongType[] = "Invalid parameters";
    if (argc != 2) {
        sqlite3_result_error(context, wrongCount, sizeof(wrongCount) - 1);
        return;
    }
    for (int i = 0; i < 2; i++) {
        int type = sqlite3_value_type(argv[i]);
        if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
            sqlite3_result_error(context, wrongType, sizeof(wrongType) - 1);
            return;
        }
    }
    sqlite3_result_double(context, pow(sqlite3_value_double(argv[0]), sqlite3_value_double(argv[1])));
}

// Names SQLite never turns into a file of the given name.
bool IsFilePath(ClsString const& path)
{
    return path.HasContent() && !(path == ":memory:");
}

// client.db and its copies hold the session token, so a file made here is the user's alone. SQLite gives its
// journals the mode of the database file. A file that cannot be made is reported by the open that follows,
// with SQLite's own code.
void CreateDatabaseFile(ClsString const& path)
{
    if (IsFilePath(path))
        (void)CreatePrivateFile(path);
}

} // namespace

ClsDatabase* ClsDatabase::GetSingleton()
{
    if (!s_pSingleton)
        s_pSingleton = new ClsDatabase;
    return s_pSingleton;
}

void ClsDatabase::SetSingleton(ClsDatabase* database)
{
    s_pSingleton = database;
}

void ClsDatabase::FreeSingleton()
{
    delete s_pSingleton;
    s_pSingleton = nullptr;
}

ClsDatabase::~ClsDatabase()
{
    // Record classes keep their cells after this instance has gone; a 0 sends their next id through the
    // table lookup and the MAX query of whichever instance they use then.
    ForgetLastIds();
    if (m_pBackup)
        FinishBackup();
    Disconnect();
}

bool ClsDatabase::Connect(ClsString const& path, int busyTimeoutMs)
{
    if (m_pConnection && !Disconnect())
        return false;
    CreateDatabaseFile(path);
    if (!HandleReturn(sqlite3_open(path, &m_pConnection)))
        return false;
    if (!HandleReturn(sqlite3_busy_timeout(m_pConnection, busyTimeoutMs)))
        return false;
    if (!RegisterFunctions())
        return false;
    // The check runs before foreign keys are switched on, so a file with dangling references still opens.
    ReportForeignKeyViolations();
    if (!ExecuteSQL("PRAGMA foreign_keys = ON"))
        return false;
    return ExecuteSQL("PRAGMA legacy_alter_table = ON");
}

bool ClsDatabase::RegisterFunctions()
{
    int const flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    return HandleReturn(
               sqlite3_create_function(m_pConnection, "encrypt", 1, flags, nullptr, EncryptFunction, nullptr, nullptr))
        && HandleReturn(
            sqlite3_create_function(m_pConnection, "decrypt", 1, flags, nullptr, DecryptFunction, nullptr, nullptr))
        && HandleReturn(
            sqlite3_create_function(m_pConnection, "pow", -1, flags, nullptr, PowFunction, nullptr, nullptr));
}

void ClsDatabase::ReportForeignKeyViolations()
{
    ClsRecordset check(this);
    if (!check.Prepare("PRAGMA foreign_key_check"))
        return;
    while (check.GetNextRow(true)) {
        ClsString table;
        ClsString parent;
        long long row = 0;
        long long key = 0;
        check.GetColumn(0, table);
        check.GetColumn(1, row, true);
        check.GetColumn(2, parent);
        check.GetColumn(3, key, true);
        Trace("Foreign key failure: table:%s row:%lld to table:%s key:%lld\n", static_cast<char const*>(table), row,
            static_cast<char const*>(parent), key);
    }
}

bool ClsDatabase::Disconnect()
{
    if (!m_pConnection)
        return true;
    FinalizeStatements();
    if (!HandleReturn(sqlite3_close(m_pConnection)))
        return false;
    m_pConnection = nullptr;
    return true;
}

sqlite3_stmt* ClsDatabase::TakeStatement(ClsString const& sql)
{
    if (!m_pConnection)
        return nullptr;
    if (sqlite3_stmt** kept = m_statements.Lookup(sql)) {
        sqlite3_stmt* statement = *kept;
        m_statements.RemoveKey(sql);
        return statement;
    }
    sqlite3_stmt* statement = nullptr;
    if (!HandleReturn(sqlite3_prepare_v2(m_pConnection, sql, static_cast<int>(sql.Length()), &statement, nullptr)))
        return nullptr;
    return statement;
}

void ClsDatabase::ReturnStatement(ClsString const& sql, sqlite3_stmt* statement)
{
    if (!statement)
        return;
    // A statement of an earlier connection, or a second one of a text already kept, is not kept.
    if (sqlite3_db_handle(statement) != m_pConnection || m_statements.Lookup(sql)) {
        sqlite3_finalize(statement);
        return;
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (m_statements.GetCount() >= s_nKeptStatements)
        FinalizeStatements();
    m_statements.SetAt(sql, statement);
}

void ClsDatabase::FinalizeStatements()
{
    m_statements.ForEach([](ClsString const&, sqlite3_stmt* statement) {
        sqlite3_finalize(statement);
        return true;
    });
    m_statements.RemoveAll();
}

bool ClsDatabase::ExecuteSQL(ClsString const& sql)
{
    if (!m_pConnection)
        return false;
    if (!HandleReturn(sqlite3_prepare_v2(m_pConnection, sql, static_cast<int>(sql.Length()), &m_pStatement, nullptr)))
        return false;
    // Text of nothing but white space and comments prepares to no statement: there is nothing to run.
    if (!m_pStatement)
        return true;
    bool stepped = HandleReturn(sqlite3_step(m_pStatement));
    // The statement is gone after finalize whatever it returns; a failed step has been reported already.
    sqlite3_finalize(m_pStatement);
    m_pStatement = nullptr;
    return stepped;
}

bool ClsDatabase::SetJournalMode(char const* mode)
{
    ClsRecordset pragma(this);
    ClsString reported;
    ClsString sql;
    sql.Format("PRAGMA journal_mode = %s", mode);
    if (!pragma.Prepare(sql) || !pragma.GetNextRow(true) || !pragma.GetColumn(0, reported))
        return false;
    return reported.Compare(mode, true) == 0;
}

bool ClsDatabase::ExecuteKept(char const* sql)
{
    ClsRecordset statement(this);
    return statement.PrepareCached(sql) && statement.Execute(true);
}

bool ClsDatabase::HandleReturn(int rc)
{
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return true;
    Trace("Database error: %d '%s'\n", sqlite3_errcode(m_pConnection), sqlite3_errmsg(m_pConnection));
    return false;
}

int ClsDatabase::GetLastErrorCode() const
{
    return sqlite3_errcode(m_pConnection);
}

ClsString ClsDatabase::GetLastError() const
{
    return ClsString(sqlite3_errmsg(m_pConnection));
}

long long ClsDatabase::GetLastInsertId()
{
    return m_pConnection ? sqlite3_last_insert_rowid(m_pConnection) : 0;
}

bool ClsDatabase::BeginTransaction()
{
    if (m_nTransactions == 0 && !ExecuteKept("BEGIN TRANSACTION;"))
        return false;
    m_nTransactions++;
    return true;
}

bool ClsDatabase::Commit()
{
    if (m_nTransactions < 1) {
        Assert("false", __FILE__, __LINE__);
        return false;
    }
    if (--m_nTransactions > 0)
        return true;
    if (m_bCommit)
        return ExecuteKept("COMMIT;");
    m_bCommit = true;
    return ExecuteKept("ROLLBACK;");
}

bool ClsDatabase::Rollback()
{
    // Callers roll back after a BEGIN that failed; marking the flag then would turn the next, unrelated
    // transaction's commit into a silent rollback.
    if (m_nTransactions < 1) {
        Assert("false", __FILE__, __LINE__);
        return false;
    }
    m_bCommit = false;
    if (--m_nTransactions > 0)
        return true;
    m_bCommit = true;
    return ExecuteKept("ROLLBACK;");
}

void ClsDatabase::SetClientId(long clientId)
{
    m_nClientId = clientId;
    ForgetLastIds();
}

void ClsDatabase::ForgetLastIds()
{
    m_lastIds.ForEach([](ClsString const&, ClsPointer<long long>& cell) {
        *cell = 0;
        return true;
    });
}

long ClsDatabase::GetClientIdFromId(long long id)
{
    return static_cast<long>(static_cast<unsigned long long>(id) >> 32);
}

bool ClsDatabase::GenerateId(char const* table, long long& id, ClsPointer<long long>& lastId)
{
    if (id > 0) {
        if (GetClientIdFromId(id) != m_nClientId)
            return true;
        if (m_nClientId == 0)
            return false;
        Trace("Warning: another client is using this client id\n");
        return true;
    }
    long long const tempId = id;
    id = 0;
    // A cell at 0 is about to be looked up in the database anyway, so it also goes through the map: a cache
    // left from an earlier instance or client then joins the table's one cell instead of counting beside it.
    if (!lastId || !m_bUseLastIdPointers || *lastId == 0) {
        ClsString name(table);
        if (ClsPointer<long long>* cell = m_lastIds.Lookup(name)) {
            lastId = *cell;
        } else {
            lastId = ClsPointer<long long>(new long long(0));
            m_lastIds.SetAt(name, lastId);
        }
    }
    long long& last = *lastId;
    if (last == 0) {
        // Unsigned, so that the largest client numbers wrap instead of overflowing; the range's last id, not the
        // next range's first, so that the highest client's range ends on the largest id rather than past it.
        unsigned long long low = static_cast<unsigned long long>(m_nClientId) << 32;
        unsigned long long end = low + 0xFFFFFFFFULL;
        ClsString sql;
        sql.Format("SELECT MAX(id) FROM %s WHERE id >= %lld AND id <= %lld", table, static_cast<long long>(low),
            static_cast<long long>(end));
        ClsRecordset recordset(this);
        if (!recordset.Prepare(sql)) {
            Assert("false", __FILE__, __LINE__);
            return false;
        }
        long long max = 0;
        if (recordset.GetNextRow(true) && recordset.GetColumn(0, max, true) && max != 0)
            last = max;
        else
            last = static_cast<long long>(low);
    }
    id = ++last;
    if (tempId < 0)
        m_tempIds.SetAt(tempId, id);
    return true;
}

long long ClsDatabase::GetTempId()
{
    return --m_nLastTempId;
}

long long ClsDatabase::GetIdFromTempId(long long tempId) const
{
    if (long long const* id = m_tempIds.Lookup(tempId))
        return *id;
    Assert("false", __FILE__, __LINE__);
    return 0;
}

bool ClsDatabase::ResetTempIds()
{
    m_tempIds.RemoveAll();
    m_nLastTempId = 0;
    return true;
}

void ClsDatabase::SetKey(ClsString const& key)
{
    s_key = key;
    initAES(key.HasContent() ? static_cast<char const*>(key) : nullptr);
}

bool ClsDatabase::Backup(ClsString const& path, int& rc, ClsString& error)
{
    unsigned long long start = ClsTime::GetMilliseconds();
    ClsString message;
    if (!m_pConnection) {
        rc = SQLITE_MISUSE;
        message = "No database connection";
    } else {
        CreateDatabaseFile(path);
        sqlite3* destination = nullptr;
        rc = sqlite3_open(path, &destination);
        if (rc == SQLITE_OK) {
            if (sqlite3_backup* backup = sqlite3_backup_init(destination, "main", m_pConnection, "main")) {
                sqlite3_backup_step(backup, -1);
                sqlite3_backup_finish(backup);
            }
            rc = sqlite3_errcode(destination);
        }
        message = sqlite3_errmsg(destination);
        sqlite3_close(destination);
    }
    Trace("Database backup time: %llu ms\n", ClsTime::GetMilliseconds() - start);
    if (rc != SQLITE_OK) {
        error = message;
        Trace("Database backup failure: %ld \"%s\"\n", static_cast<long>(rc), static_cast<char const*>(message));
        return false;
    }
    error = "";
    return true;
}

bool ClsDatabase::BackupStart(ClsString const& path)
{
    if (m_pBackup) {
        Trace("Database error: a backup is already running\n");
        return false;
    }
    if (!m_pConnection)
        return HandleReturn(SQLITE_MISUSE);
    CreateDatabaseFile(path);
    int rc = sqlite3_open(path, &m_pBackupConnection);
    if (rc != SQLITE_OK) {
        HandleReturn(rc);
        sqlite3_close(m_pBackupConnection);
        m_pBackupConnection = nullptr;
        return false;
    }
    m_pBackup = sqlite3_backup_init(m_pBackupConnection, "main", m_pConnection, "main");
    if (m_pBackup) {
        Trace("Database backup started\n");
        return true;
    }
    HandleReturn(sqlite3_errcode(m_pBackupConnection));
    HandleReturn(sqlite3_close(m_pBackupConnection));
    m_pBackupConnection = nullptr;
    return false;
}

bool ClsDatabase::BackupStep(int pages, bool& finished)
{
    if (!m_pBackup) {
        Trace("Database error: No backup started\n");
        finished = true;
        return false;
    }
    unsigned long long start = ClsTime::GetMilliseconds();
    int rc = sqlite3_backup_step(m_pBackup, pages);
    if (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        finished = false;
        int total = sqlite3_backup_pagecount(m_pBackup);
        int remaining = sqlite3_backup_remaining(m_pBackup);
        double percentage = total > 0 ? (total - remaining) * 100.0 / total : 0.0;
        Trace("Database backup %.0lf%% in %llu ms\n", percentage, ClsTime::GetMilliseconds() - start);
        return true;
    }
    FinishBackup();
    finished = true;
    Trace("Database backup finsihed\n");
    return rc == SQLITE_DONE;
}

bool ClsDatabase::FinishBackup()
{
    bool finished = HandleReturn(sqlite3_backup_finish(m_pBackup));
    bool closed = HandleReturn(sqlite3_close(m_pBackupConnection));
    m_pBackup = nullptr;
    m_pBackupConnection = nullptr;
    return finished && closed;
}
