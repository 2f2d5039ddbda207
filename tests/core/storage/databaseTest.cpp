#include "core/storage/database.h"
#include "core/security/crypto.h"
#include "core/storage/recordset.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/testDatabase.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

long long const Client5 = 5LL << 32;

// The statements a connection hands to SQLite, as written.
class StatementLog {
public:
    explicit StatementLog(sqlite3* connection)
        : m_connection(connection)
    {
        sqlite3_trace_v2(connection, SQLITE_TRACE_STMT, &StatementLog::OnStatement, this);
    }
    ~StatementLog() { sqlite3_trace_v2(m_connection, 0, nullptr, nullptr); }

    std::vector<std::string> StartingWith(std::string const& prefix) const
    {
        std::vector<std::string> found;
        for (std::string const& sql : m_statements) {
            if (sql.rfind(prefix, 0) == 0)
                found.push_back(sql);
        }
        return found;
    }
    std::vector<std::string> TransactionControl() const
    {
        std::vector<std::string> found;
        for (std::string const& sql : m_statements) {
            if (sql == "BEGIN TRANSACTION;" || sql == "COMMIT;" || sql == "ROLLBACK;")
                found.push_back(sql);
        }
        return found;
    }

private:
    static int OnStatement(unsigned, void* context, void*, void* text)
    {
        static_cast<StatementLog*>(context)->m_statements.push_back(static_cast<char const*>(text));
        return 0;
    }

    sqlite3* m_connection;
    std::vector<std::string> m_statements;
};

unsigned FileMode(std::string const& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// What the sqlite3 command-line tool prints for one statement on the file, without the final line feed.
std::string CommandLine(std::string const& path, std::string const& sql)
{
    std::string command = "sqlite3 '" + path + "' \"" + sql + "\" 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "<no sqlite3>";
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof(buffer), pipe))
        output += buffer;
    pclose(pipe);
    if (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

TEST(DatabaseConnect, NewFileIsPrivateAndThePragmasAreInForce)
{
    mode_t saved = umask(022);
    TestDatabase db;
    umask(saved);
    ASSERT_TRUE(db.IsConnected());
    EXPECT_EQ(FileMode(db.Path()), 0600u);
    EXPECT_EQ(db.Scalar("PRAGMA foreign_keys"), "1");
    EXPECT_EQ(db.Scalar("PRAGMA legacy_alter_table"), "1");
    EXPECT_EQ(db.Scalar("PRAGMA busy_timeout"), "30000");

    db.Execute("CREATE TABLE Parent (id INTEGER PRIMARY KEY);"
               "CREATE TABLE Child (id INTEGER PRIMARY KEY, idParent INTEGER REFERENCES Parent(id));");
    std::string traced = StderrDuring([&] { EXPECT_FALSE(db.Get().ExecuteSQL("INSERT INTO Child VALUES (1, 99)")); });
    EXPECT_NE(traced.find("Database error: 19 'FOREIGN KEY constraint failed'"), std::string::npos) << traced;
}

TEST(DatabaseConnect, AnExistingFileKeepsItsMode)
{
    TempFolder folder;
    std::string path = folder.File("shared.db");
    FILE* file = fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    fclose(file);
    chmod(path.c_str(), 0644);
    ClsDatabase db;
    ASSERT_TRUE(db.Connect(path.c_str(), 1000));
    EXPECT_EQ(FileMode(path), 0644u);
}

TEST(DatabaseConnect, DanglingForeignKeysAreTracedAndTheFileStillOpens)
{
    TempFolder folder;
    std::string path = folder.File("client.db");
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                  "CREATE TABLE Parent (id INTEGER PRIMARY KEY);"
                  "CREATE TABLE Child (id INTEGER PRIMARY KEY, idParent INTEGER REFERENCES Parent(id));"
                  "INSERT INTO Parent VALUES (1);"
                  "INSERT INTO Child VALUES (1, 1), (2, 99), (3, 98);",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(raw);

    ClsDatabase db;
    bool connected = false;
    std::string traced = StderrDuring([&] { connected = db.Connect(path.c_str(), 1000); });
    EXPECT_TRUE(connected);
    EXPECT_EQ(traced,
        "Foreign key failure: table:Child row:2 to table:Parent key:0\n"
        "Foreign key failure: table:Child row:3 to table:Parent key:0\n");
}

TEST(DatabaseConnect, AMissingFolderFailsWithSqlitesError)
{
    TempFolder folder;
    ClsDatabase db;
    bool connected = true;
    std::string traced = StderrDuring([&] { connected = db.Connect(folder.File("missing/client.db").c_str(), 1000); });
    EXPECT_FALSE(connected);
    EXPECT_NE(traced.find("Database error: 14 "), std::string::npos) << traced;
    EXPECT_FALSE(db.ExecuteSQL("SELECT 1"));
}

struct FunctionCase {
    char const* sql;
    char const* result; // the text of the value, or "NULL"
    char const* error; // the statement's error instead, when set
};

void ExpectFunctionCases(TestDatabase const& db, std::vector<FunctionCase> const& cases)
{
    for (FunctionCase const& c : cases) {
        if (!c.error) {
            EXPECT_EQ(db.Scalar(c.sql), c.result) << c.sql;
            continue;
        }
        ClsRecordset recordset(&db.Get());
        ASSERT_TRUE(recordset.Prepare(c.sql)) << c.sql;
        std::string traced = StderrDuring([&] { EXPECT_FALSE(recordset.GetNextRow(true)) << c.sql; });
        EXPECT_EQ(std::string(recordset.GetLastError()), c.error) << c.sql;
        EXPECT_NE(traced.find(std::string("Recordset error: 1 '") + c.error + "'"), std::string::npos) << traced;
    }
}

TEST(DatabaseFunctions, PowAndThePassThroughCipherWithoutAKey)
{
    TestDatabase db;
    ASSERT_TRUE(db.IsConnected());
    ExpectFunctionCases(db,
        {
            { "SELECT pow(2, 10)", "1024.0", nullptr },
            { "SELECT typeof(pow(2, 10))", "real", nullptr },
            { "SELECT pow(2.5, 2)", "6.25", nullptr },
            { "SELECT pow(4, 0.5)", "2.0", nullptr },
            { "SELECT pow('a', 2)", nullptr, "Invalid parameters" },
            { "SELECT pow(2, NULL)", nullptr, "Invalid parameters" },
            { "SELECT pow(2)", nullptr, "Invalid number of parameters" },
            { "SELECT pow(1, 2, 3)", nullptr, "Invalid number of parameters" },
            { "SELECT encrypt('x')", "x", nullptr },
            { "SELECT encrypt(5)", "NULL", nullptr },
            { "SELECT encrypt(NULL)", "NULL", nullptr },
            { "SELECT decrypt('x')", "x", nullptr },
            { "SELECT decrypt(5.5)", "NULL", nullptr },
        });
}

TEST(DatabaseFunctions, WithAKeyTheColumnHoldsBase64CipherText)
{
    TestDatabase db;
    ASSERT_TRUE(db.IsConnected());
    ClsDatabase::SetKey("0123456789abcdef");
    db.Execute("CREATE TABLE Users (email TEXT)");
    ClsRecordset insert(&db.Get());
    ASSERT_TRUE(insert.Prepare("INSERT INTO Users VALUES (encrypt(?))"));
    ASSERT_TRUE(insert.Bind(0, "ann@example.org"));
    ASSERT_TRUE(insert.Execute(true));

    std::string stored = db.Scalar("SELECT email FROM Users");
    EXPECT_EQ(stored.size(), 24u) << stored; // 15 characters and the terminator fill one block
    EXPECT_EQ(stored.find("ann"), std::string::npos);
    EXPECT_EQ(db.Scalar("SELECT decrypt(email) FROM Users"), "ann@example.org");

    ClsDatabase::SetKey("");
    EXPECT_FALSE(enabledAES());
    EXPECT_EQ(db.Scalar("SELECT encrypt('x')"), "x");
    EXPECT_EQ(db.Scalar("SELECT decrypt(email) FROM Users"), stored);
}

// Steps: B begins a transaction and inserts a row, C commits, R rolls back.
TEST(DatabaseTransactions, OnlyTheOutermostLevelReachesSqlite)
{
    struct Case {
        char const* steps;
        std::vector<std::string> sent;
        bool lastResult;
        char const* rowsKept;
        size_t assertions;
    };
    Case const cases[] = {
        { "BBCC", { "BEGIN TRANSACTION;", "COMMIT;" }, true, "2", 0 },
        { "BBRC", { "BEGIN TRANSACTION;", "ROLLBACK;" }, true, "0", 0 },
        { "BBCR", { "BEGIN TRANSACTION;", "ROLLBACK;" }, true, "0", 0 },
        { "BBBRCC", { "BEGIN TRANSACTION;", "ROLLBACK;" }, true, "0", 0 },
        { "BR", { "BEGIN TRANSACTION;", "ROLLBACK;" }, true, "0", 0 },
        // The rollback flag ends with the outermost transaction.
        { "BBRCBC", { "BEGIN TRANSACTION;", "ROLLBACK;", "BEGIN TRANSACTION;", "COMMIT;" }, true, "1", 0 },
        // A rollback with nothing open leaves the next transaction alone.
        { "RBC", { "BEGIN TRANSACTION;", "COMMIT;" }, true, "1", 1 },
        { "C", {}, false, "0", 1 },
        { "BCC", { "BEGIN TRANSACTION;", "COMMIT;" }, false, "1", 1 },
    };
    for (Case const& c : cases) {
        TestDatabase db;
        ASSERT_TRUE(db.IsConnected());
        db.Execute("CREATE TABLE T (x INTEGER)");
        ClsDatabase& database = db.Get();
        StatementLog log(database.GetConnection());
        bool result = false;
        auto reports = AssertionsDuring([&] {
            for (char const* step = c.steps; *step; step++) {
                if (*step == 'B') {
                    result = database.BeginTransaction() && database.ExecuteSQL("INSERT INTO T VALUES (1)");
                } else if (*step == 'C') {
                    result = database.Commit();
                } else {
                    result = database.Rollback();
                }
            }
        });
        EXPECT_EQ(log.TransactionControl(), c.sent) << c.steps;
        EXPECT_EQ(result, c.lastResult) << c.steps;
        EXPECT_EQ(db.Scalar("SELECT count(*) FROM T"), c.rowsKept) << c.steps;
        EXPECT_EQ(sqlite3_get_autocommit(database.GetConnection()), 1) << c.steps;
        EXPECT_EQ(reports.size(), c.assertions) << c.steps;
        for (std::string const& report : reports)
            EXPECT_EQ(report, "false @ core/storage/database.cpp");
    }
}

TEST(DatabaseIds, AClientsFirstIdsCostOneMaxQuery)
{
    TestDatabase db;
    ASSERT_TRUE(db.IsConnected());
    db.Execute("CREATE TABLE Songs (id INTEGER PRIMARY KEY)");
    ClsDatabase& database = db.Get();
    database.SetClientId(5);
    StatementLog log(database.GetConnection());
    ClsPointer<long long> cache;
    long long first = 0;
    long long second = 0;
    ASSERT_TRUE(database.GenerateId("Songs", first, cache));
    ASSERT_TRUE(database.GenerateId("Songs", second, cache));
    EXPECT_EQ(first, 21474836481LL);
    EXPECT_EQ(second, 21474836482LL);
    EXPECT_EQ(log.StartingWith("SELECT MAX(id)"),
        std::vector<std::string> { "SELECT MAX(id) FROM Songs WHERE id >= 21474836480 AND id <= 25769803775" });

    // A caller without a cache of its own shares the table's cell.
    ClsPointer<long long> other;
    long long third = 0;
    ASSERT_TRUE(database.GenerateId("Songs", third, other));
    EXPECT_EQ(third, 21474836483LL);
    EXPECT_EQ(other.Get(), cache.Get());
    EXPECT_EQ(log.StartingWith("SELECT MAX(id)").size(), 1u);

    ClsPointer<long long> missing;
    long long id = -3;
    bool generated = true;
    auto reports = AssertionsDuring([&] { generated = database.GenerateId("Missing", id, missing); });
    EXPECT_FALSE(generated);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(reports, std::vector<std::string> { "false @ core/storage/database.cpp" });
}

TEST(DatabaseIds, ANewIdFollowsTheHighestIdInTheClientsRange)
{
    TestDatabase db;
    ASSERT_TRUE(db.IsConnected());
    db.Execute("CREATE TABLE Songs (id INTEGER PRIMARY KEY);"
               "INSERT INTO Songs VALUES (3), (21474836490), (25769803777), (9223372032559808519);");
    struct Case {
        long client;
        long long expected;
    };
    // The highest client's range ends on the largest id there is.
    long long const highest = static_cast<long long>(ClsDatabase::kHighestClientId) << 32;
    for (Case const& c : { Case { 5, 21474836491LL }, Case { 0, 4 }, Case { 9, (9LL << 32) + 1 },
             Case { ClsDatabase::kHighestClientId, highest + 8 } }) {
        db.Get().SetClientId(c.client);
        ClsPointer<long long> cache;
        long long id = 0;
        EXPECT_TRUE(db.Get().GenerateId("Songs", id, cache));
        EXPECT_EQ(id, c.expected) << c.client;
    }
}

TEST(DatabaseIds, AnIdGivenBeforehandIsKept)
{
    TestDatabase db;
    ASSERT_TRUE(db.IsConnected());
    db.Execute("CREATE TABLE Songs (id INTEGER PRIMARY KEY)");
    struct Case {
        long client;
        long long id;
        bool result;
        bool warned;
    };
    Case const cases[] = {
        { 0, 42, false, false },
        { 5, 42, true, false },
        { 5, Client5 + 9, true, true },
        { 0, Client5 + 9, true, false },
        { 6, Client5 + 9, true, false },
    };
    for (Case const& c : cases) {
        db.Get().SetClientId(c.client);
        ClsPointer<long long> cache;
        long long id = c.id;
        bool result = !c.result;
        std::string traced = StderrDuring([&] { result = db.Get().GenerateId("Songs", id, cache); });
        EXPECT_EQ(result, c.result) << c.client << " " << c.id;
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(traced == "Warning: another client is using this client id\n", c.warned) << traced;
    }
}

TEST(DatabaseIds, ANewClientNumberRestartsEveryTableInItsRange)
{
    TestDatabase db;
    ASSERT_TRUE(db.IsConnected());
    db.Execute("CREATE TABLE Songs (id INTEGER PRIMARY KEY); CREATE TABLE Slides (id INTEGER PRIMARY KEY);");
    ClsDatabase& database = db.Get();
    ClsPointer<long long> songs;
    ClsPointer<long long> slides;
    auto insert = [&](char const* table, ClsPointer<long long>& cache) {
        long long id = 0;
        EXPECT_TRUE(database.GenerateId(table, id, cache));
        std::string sql = std::string("INSERT INTO ") + table + " VALUES (" + std::to_string(id) + ")";
        EXPECT_TRUE(database.ExecuteSQL(sql.c_str()));
        return id;
    };
    EXPECT_EQ(insert("Songs", songs), 1);
    EXPECT_EQ(insert("Songs", songs), 2);
    EXPECT_EQ(insert("Slides", slides), 1);

    database.SetClientId(7);
    EXPECT_EQ(insert("Songs", songs), (7LL << 32) + 1);
    EXPECT_EQ(insert("Slides", slides), (7LL << 32) + 1);
    EXPECT_EQ(insert("Songs", songs), (7LL << 32) + 2);

    database.SetClientId(0);
    EXPECT_EQ(insert("Songs", songs), 3);
    EXPECT_EQ(insert("Slides", slides), 2);
}

TEST(DatabaseIds, ACacheKeptAcrossAFreshDatabaseCountsInTheNewRange)
{
    TestDatabase db;
    ASSERT_TRUE(db.IsConnected());
    db.Execute("CREATE TABLE Songs (id INTEGER PRIMARY KEY)");
    ClsPointer<long long> cache; // as a record class keeps it, beyond the database's life
    long long id = 0;
    ASSERT_TRUE(db.Get().GenerateId("Songs", id, cache));
    ASSERT_EQ(id, 1);
    ASSERT_TRUE(db.Get().ExecuteSQL("INSERT INTO Songs VALUES (1)"));

    ClsDatabase::FreeSingleton();
    ClsDatabase* fresh = ClsDatabase::GetSingleton();
    ASSERT_TRUE(fresh->Connect(db.Path().c_str(), 1000));
    fresh->SetClientId(4);
    id = 0;
    ASSERT_TRUE(fresh->GenerateId("Songs", id, cache));
    EXPECT_EQ(id, (4LL << 32) + 1);
    ClsPointer<long long> other;
    id = 0;
    ASSERT_TRUE(fresh->GenerateId("Songs", id, other));
    EXPECT_EQ(id, (4LL << 32) + 2);
}

TEST(DatabaseIds, TemporaryIdsResolveToTheIdsThatReplacedThem)
{
    TestDatabase db;
    ASSERT_TRUE(db.IsConnected());
    db.Execute("CREATE TABLE Services (id INTEGER PRIMARY KEY);"
               "CREATE TABLE Items (id INTEGER PRIMARY KEY, idService INTEGER REFERENCES Services(id));");
    ClsDatabase& database = db.Get();
    database.SetClientId(5);
    long long first = database.GetTempId();
    long long second = database.GetTempId();
    EXPECT_EQ(first, -1);
    EXPECT_EQ(second, -2);

    ClsPointer<long long> cache;
    long long id = second;
    ASSERT_TRUE(database.GenerateId("Services", id, cache));
    EXPECT_EQ(id, Client5 + 1);
    EXPECT_EQ(database.GetIdFromTempId(second), Client5 + 1);
    ASSERT_TRUE(database.ExecuteSQL("INSERT INTO Services VALUES (21474836481)"));

    // An item that still carries the temporary id of its service is stored with the real one.
    ClsRecordset insert(&database);
    ASSERT_TRUE(insert.Prepare("INSERT INTO Items VALUES (1, ?)"));
    ASSERT_TRUE(insert.Bind(0, second, true));
    ASSERT_TRUE(insert.Execute(true));
    EXPECT_EQ(db.Scalar("SELECT idService FROM Items"), "21474836481");

    long long unknown = 1;
    auto reports = AssertionsDuring([&] { unknown = database.GetIdFromTempId(first); });
    EXPECT_EQ(unknown, 0);
    EXPECT_EQ(reports, std::vector<std::string> { "false @ core/storage/database.cpp" });

    EXPECT_TRUE(database.ResetTempIds());
    EXPECT_EQ(database.GetTempId(), -1);
    reports = AssertionsDuring([&] { database.GetIdFromTempId(second); });
    EXPECT_EQ(reports.size(), 1u);
}

void FillRows(TestDatabase const& db, int rows)
{
    db.Execute("CREATE TABLE T (x INTEGER, padding TEXT)");
    ClsRecordset insert(&db.Get());
    ASSERT_TRUE(db.Get().BeginTransaction());
    ASSERT_TRUE(insert.Prepare("INSERT INTO T VALUES (?, ?)"));
    for (int i = 1; i <= rows; i++) {
        ASSERT_TRUE(insert.Bind(0, i));
        ASSERT_TRUE(insert.Bind(1, std::string(300, 'p').c_str()));
        ASSERT_TRUE(insert.Execute(false));
    }
    ASSERT_TRUE(db.Get().Commit());
}

TEST(DatabaseBackup, TheCopyOpensInTheCommandLineToolAndIsPrivate)
{
    mode_t saved = umask(022);
    TestDatabase db;
    ASSERT_TRUE(db.IsConnected());
    FillRows(db, 3);
    std::string path = db.Folder().File("backup.db");
    int rc = -1;
    ClsString error("stale");
    bool copied = false;
    std::string traced = StderrDuring([&] { copied = db.Get().Backup(path.c_str(), rc, error); });
    umask(saved);
    EXPECT_TRUE(copied);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_EQ(traced.rfind("Database backup time: ", 0), 0u) << traced;
    EXPECT_EQ(FileMode(path), 0600u);
    EXPECT_EQ(CommandLine(path, "SELECT group_concat(x) FROM T"), "1,2,3");
}

TEST(DatabaseBackup, AnUnwritablePathIsReported)
{
    TestDatabase db;
    ASSERT_TRUE(db.IsConnected());
    int rc = 0;
    ClsString error;
    bool copied = true;
    std::string traced
        = StderrDuring([&] { copied = db.Get().Backup(db.Folder().File("missing/backup.db").c_str(), rc, error); });
    EXPECT_FALSE(copied);
    EXPECT_EQ(rc, SQLITE_CANTOPEN);
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_NE(traced.find("Database backup failure: 14 \"" + std::string(error) + "\"\n"), std::string::npos) << traced;
}

TEST(DatabaseBackup, TheStepwiseCopyReportsProgressUntilItFinishes)
{
    TestDatabase db;
    ASSERT_TRUE(db.IsConnected());
    FillRows(db, 200);
    std::string path = db.Folder().File("steps.db");
    bool finished = false;
    std::string traced = StderrDuring([&] { EXPECT_FALSE(db.Get().BackupStep(4, finished)); });
    EXPECT_TRUE(finished);
    EXPECT_EQ(traced, "Database error: No backup started\n");

    ASSERT_TRUE(db.Get().BackupStart(path.c_str()));
    EXPECT_FALSE(db.Get().BackupStart(path.c_str()));
    finished = false;
    bool result = false;
    int steps = 0;
    traced = StderrDuring([&] {
        while (!finished && steps < 1000) {
            result = db.Get().BackupStep(4, finished);
            steps++;
        }
    });
    EXPECT_TRUE(result);
    EXPECT_GT(steps, 2);
    EXPECT_NE(traced.find("% in "), std::string::npos) << traced;
    EXPECT_NE(traced.find("Database backup finsihed\n"), std::string::npos) << traced;
    EXPECT_EQ(FileMode(path), 0600u);
    EXPECT_EQ(CommandLine(path, "SELECT count(*), sum(x) FROM T"), "200|20100");
}

} // namespace
