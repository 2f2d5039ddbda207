// ClsDatabase, the one SQLite connection of the process ("client.db"): the schema upgrade and every record run
// their SQL through it and through ClsRecordset. It also owns the SQL functions "encrypt", "decrypt" and
// "pow", transactions that nest by counting, and record ids: the client number from the server in the upper
// 32 bits, a serial per table below, so that clients never collide. Use it from one thread at a time.
#pragma once

#include "core/base/map.h"
#include "core/base/pointer.h"
#include "core/base/string2.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_backup;

class ClsDatabase {
public:
    // Created on the first call.
    static ClsDatabase* GetSingleton();
    static void SetSingleton(ClsDatabase* database);
    // Destroys the instance; the next GetSingleton makes a fresh, unconnected one.
    static void FreeSingleton();

    ClsDatabase() = default;
    ~ClsDatabase();
    ClsDatabase(ClsDatabase const&) = delete;
    ClsDatabase& operator=(ClsDatabase const&) = delete;

    // Opens (or creates, readable by the user alone) the file, sets the busy timeout, registers the SQL
    // functions, traces every foreign-key violation already in the file, then switches foreign keys and the
    // legacy ALTER TABLE behaviour on. False at the first step that fails; the connection stays open as far
    // as it got, for Disconnect to close. A connection already open is closed first.
    [[nodiscard]] bool Connect(ClsString const& path, int busyTimeoutMs);
    // True without a connection; false, with the connection kept, when SQLite refuses to close it.
    bool Disconnect();
    sqlite3* GetConnection() const { return m_pConnection; }

    // Runs the first statement of the text to its first step.
    [[nodiscard]] bool ExecuteSQL(ClsString const& sql);
    // Switches the file's journal ("wal", "delete", ...); true when SQLite reports the file in that mode after.
    [[nodiscard]] bool SetJournalMode(char const* mode);
    // Prepared statements kept by their SQL text, for the statements the records run again and again
    // (ClsRecordset::PrepareCached). TakeStatement hands out the kept one, or prepares one (null when the text
    // does not prepare); while it is out, another taker of the same text gets a statement of its own.
    // ReturnStatement resets it and clears its bindings for the next taker. Disconnect finalises the kept
    // statements first, as SQLite will not close a connection with statements open. Texts that carry a value
    // (a load by one id) would fill the cache without end, so past s_nKeptStatements it starts again empty.
    static constexpr unsigned long s_nKeptStatements = 256;
    sqlite3_stmt* TakeStatement(ClsString const& sql);
    void ReturnStatement(ClsString const& sql, sqlite3_stmt* statement);
    unsigned long GetKeptStatements() const { return static_cast<unsigned long>(m_statements.GetCount()); }

    // Values a statement names (":currentUser") rather than carries in its text, so that a load scoped to
    // whoever is signed in has one text for everyone and its prepared statement is kept. ClsRecordset binds
    // every such name as the statement is prepared or taken from the cache, asking the resolver for its value
    // then; a name the resolver does not know, or no resolver, fails the statement instead of binding NULL.
    // Process-wide, as the signed-in session it answers from is.
    using NamedValue = bool (*)(char const* name, long long& value);
    static void SetNamedValues(NamedValue resolver) { s_namedValues = resolver; }
    static bool GetNamedValue(char const* name, long long& value)
    {
        return s_namedValues && s_namedValues(name, value);
    }
    // True for SQLite's OK, ROW and DONE; traces the connection's error and gives false for anything else.
    bool HandleReturn(int rc);
    int GetLastErrorCode() const;
    ClsString GetLastError() const;
    long long GetLastInsertId();

    // Only the outermost BeginTransaction and Commit reach SQLite. A Rollback at any depth makes the
    // outermost Commit roll back instead; inner Commits and Rollbacks return true. Commit or Rollback with
    // no transaction open is reported, changes nothing and gives false.
    [[nodiscard]] bool BeginTransaction();
    [[nodiscard]] bool Commit();
    [[nodiscard]] bool Rollback();
    // Runs the steps in a transaction of their own, nested in a caller's: commit when they succeeded, else
    // roll back (which condemns the caller's transaction too). A failed begin opened nothing, so it gives
    // false without rolling back; a Rollback there would condemn the next, unrelated transaction instead.
    template <typename Steps> [[nodiscard]] bool InTransaction(Steps&& steps)
    {
        if (!BeginTransaction())
            return false;
        if (steps())
            return Commit();
        // The steps' failure is the answer; a rollback that fails as well is traced by the database.
        (void)Rollback();
        return false;
    }

    // A new client number: every table's id cell goes back to 0 (cells cached by record classes included),
    // so the next id of each table is looked up again in the new client's range.
    void SetClientId(long clientId);
    long GetClientId() const { return m_nClientId; }
    // The highest client number whose ids, (client << 32) + n, stay positive: past it they would wrap into the
    // range of another client. The server gives no higher one, and a computer takes none.
    static constexpr long kHighestClientId = 0x7FFFFFFF;
    // Whether a number can be a client's: 1 to kHighestClientId.
    static bool IsClientNumber(long long clientId) { return clientId > 0 && clientId <= kHighestClientId; }
    static long GetClientIdFromId(long long id);
    // The id unchanged: ids are compared and stored whole.
    static long long GetObjectIdFromId(long long id) { return id; }

    // Gives a row its id before its INSERT. An id > 0 is kept: true unless it lies in this client's range
    // while the client number is 0 (a warning is traced when it lies in the range of a numbered client).
    // An id <= 0 gets the next serial of the table in this client's range; a negative one is remembered as
    // the temporary id the new id replaces. lastId is the caller's own cache of the table's cell: once it
    // shares the cell, the table name is no longer looked up. The first id of a table costs one MAX query.
    [[nodiscard]] bool GenerateId(char const* table, long long& id, ClsPointer<long long>& lastId);
    void UseLastIdPointers(bool use) { m_bUseLastIdPointers = use; }
    // -1, -2, ...: stands for a row that has not got its real id yet.
    long long GetTempId();
    // The real id that replaced the temporary one; reported and 0 when there is none.
    long long GetIdFromTempId(long long tempId) const;
    // Whether an insert has replaced the temporary id with a real one yet.
    bool HasIdForTempId(long long tempId) const { return m_tempIds.Lookup(tempId) != nullptr; }
    bool ResetTempIds();

    // Keys the "encrypt" and "decrypt" SQL functions; until a key is set they pass text through unchanged.
    // An empty key removes it again.
    static void SetKey(ClsString const& key);

    // Copies the whole database into the file at path (created readable by the user alone) in one step.
    // rc receives SQLite's result; error the message when it is not 0.
    [[nodiscard]] bool Backup(ClsString const& path, int& rc, ClsString& error);
    // The same copy in steps of a number of pages (-1 for all), so a large file need not block the caller.
    // BackupStep sets finished when the copy has ended, successfully (true) or not (false).
    [[nodiscard]] bool BackupStart(ClsString const& path);
    [[nodiscard]] bool BackupStep(int pages, bool& finished);

private:
    bool RegisterFunctions();
    // Runs a text of the transactions' own through a kept statement: they run around every request.
    bool ExecuteKept(char const* sql);
    void ReportForeignKeyViolations();
    bool FinishBackup();
    void FinalizeStatements();
    // Sets every table's last-id cell, the copies record classes share included, back to 0.
    void ForgetLastIds();

    static ClsDatabase* s_pSingleton;
    static ClsString s_key;
    static NamedValue s_namedValues;

    sqlite3* m_pConnection = nullptr;
    sqlite3_stmt* m_pStatement = nullptr; // the statement of ExecuteSQL while it runs
    int m_nTransactions = 0;
    bool m_bCommit = true; // false once a Rollback happened inside the running outermost transaction
    long m_nClientId = 0;
    // Per table, the last id generated; record classes share these cells through their own caches.
    ClsMap<ClsString, ClsPointer<long long>> m_lastIds;
    ClsMap<long long, long long> m_tempIds; // temporary id to the real id that replaced it
    long long m_nLastTempId = 0;
    sqlite3* m_pBackupConnection = nullptr;
    sqlite3_backup* m_pBackup = nullptr;
    bool m_bUseLastIdPointers = true;
    ClsMap<ClsString, sqlite3_stmt*> m_statements; // kept statements by SQL text, owned
};
