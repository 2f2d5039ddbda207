/*
 * Checks the per-connection cache of prepared statements behind ClsRecordset::PrepareCached. A
 * text is prepared once and its statement is handed back for each later use, a second user of a
 * text still in use gets a statement of its own, and the number kept stays within
 * ClsDatabase::s_nKeptStatements. The tests count live statements through SQLite itself rather
 * than through the cache. The NamedValueTest fixture installs a process-wide resolver for ':name'
 * parameters and removes it in TearDown, and positional Bind indexes skip those named parameters.
 * The last test shows that a kept statement interrupted by ClsStatementDeadline runs again.
 */
#include "core/storage/database.h"
#include "core/storage/recordset.h"
#include "core/storage/statementDeadline.h"
#include "tests/support/core/testDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>

namespace {

// Walks SQLite's list of the connection's prepared, not yet finalised statements; a statement kept
// by the cache stays on this list, so the count is what the cache holds plus any statement still
// in use.
int OpenStatements(sqlite3* connection)
{
    int count = 0;
    for (sqlite3_stmt* statement = sqlite3_next_stmt(connection, nullptr); statement;
         statement = sqlite3_next_stmt(connection, statement))
        count++;
    return count;
}

class StatementCacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_database.IsConnected());
        m_database.Execute("CREATE TABLE Notes (id INTEGER PRIMARY KEY, text TEXT NOT NULL)");
    }
    // Each call goes through the cache, and the chain stops at the first step that fails; Bind
    // index 0 is the single '?' of s_insert.
    bool Insert(ClsString const& text)
    {
        ClsRecordset insert;
        return insert.PrepareCached(s_insert) && insert.Bind(0, text) && insert.Execute(true);
    }

    static constexpr char const* s_insert = "INSERT INTO Notes(text) VALUES(?)";
    TestDatabase m_database;
};

TEST_F(StatementCacheTest, ATextIsPreparedOnceAndRunsAgainWithNewBindings)
{
    sqlite3* connection = m_database.Get().GetConnection();
    ASSERT_TRUE(Insert("first"));
    // The recordset is gone, yet its statement stays prepared for the next taker of the same text.
    EXPECT_EQ(OpenStatements(connection), 1);
    ASSERT_TRUE(Insert("second"));
    EXPECT_EQ(OpenStatements(connection), 1);
    EXPECT_EQ(m_database.Scalar("SELECT group_concat(text, ',') FROM Notes"), "first,second");

    // A kept statement comes back with its bindings cleared: unbound, the text is NULL and refused.
    ClsRecordset unbound;
    // The NOT NULL on text makes the run fail while the cleared binding leaves it NULL, so the row
    // count stays at 2.
    ASSERT_TRUE(unbound.PrepareCached(s_insert));
    EXPECT_FALSE(unbound.Execute(true));
    EXPECT_EQ(m_database.Scalar("SELECT COUNT(*) FROM Notes"), "2");
}

TEST_F(StatementCacheTest, ASecondTakerOfATextInUseGetsAStatementOfItsOwn)
{
    sqlite3* connection = m_database.Get().GetConnection();
    {
        ClsRecordset outer;
        ASSERT_TRUE(outer.PrepareCached(s_insert));
        ASSERT_TRUE(outer.Bind(0, ClsString("outer")));
        ASSERT_TRUE(Insert("inner"));
        // outer still holds the kept statement, so Insert had to prepare a second one.
        EXPECT_EQ(OpenStatements(connection), 2);
        ASSERT_TRUE(outer.Execute(true));
    }
    // Only one statement per text is kept.
    EXPECT_EQ(OpenStatements(connection), 1);
    // inner ran first, while outer only had its value bound, so its row comes second.
    EXPECT_EQ(m_database.Scalar("SELECT group_concat(text, ',') FROM Notes"), "inner,outer");
}

TEST_F(StatementCacheTest, DisconnectFinalisesTheKeptStatements)
{
    ASSERT_TRUE(Insert("kept"));
    // Disconnect succeeding while a statement is kept, with the connection reading null
    // afterwards, is what the test takes as the kept statement having been finalised.
    EXPECT_TRUE(m_database.Get().Disconnect());
    EXPECT_EQ(m_database.Get().GetConnection(), nullptr);
}

TEST_F(StatementCacheTest, ATextThatDoesNotPrepareIsRefused)
{
    ClsRecordset broken;
    // Missing is no table, so preparing fails and the recordset is left closed.
    EXPECT_FALSE(broken.PrepareCached("INSERT INTO Missing(text) VALUES(?)"));
    EXPECT_FALSE(broken.IsOpen());
}

// Stands for the signed-in session the server's scopes name.
long long s_owner = 0;

// Resolver handed to ClsDatabase::SetNamedValues: it gets the parameter name with its colon and
// answers only ':owner', with the value s_owner holds at that moment; any other name gets false,
// which makes preparation fail.
bool OwnerValue(char const* name, long long& value)
{
    if (std::string(name) != ":owner")
        return false;
    value = s_owner;
    return true;
}

class NamedValueTest : public StatementCacheTest {
protected:
    void SetUp() override
    {
        StatementCacheTest::SetUp();
        // Owner 7 has rows 1 and 3, owner 8 has row 2.
        m_database.Execute("CREATE TABLE Owned (id INTEGER PRIMARY KEY, owner INTEGER, text TEXT);"
                           "INSERT INTO Owned VALUES (1, 7, 'seven'), (2, 8, 'eight'), (3, 7, 'other seven')");
        // The resolver is set on ClsDatabase, not on this connection, so TearDown must remove it
        // or it would reach later tests.
        ClsDatabase::SetNamedValues(&OwnerValue);
    }
    void TearDown() override { ClsDatabase::SetNamedValues(nullptr); }

    // The texts of the owner's rows whose text starts with the prefix, through a kept statement.
    std::string OwnedTexts(char const* prefix)
    {
        ClsRecordset rows;
        // ':owner' is filled by the resolver, and Bind(0, ...) lands on the '?', the first
        // positional parameter. An empty prefix makes the pattern '%', which matches every row.
        if (!rows.PrepareCached("SELECT text FROM Owned WHERE owner = :owner AND text LIKE ? || '%' ORDER BY id")
            || !rows.Bind(0, prefix))
            return "<error>";
        std::string texts;
        while (rows.GetNextRow(true)) {
            ClsString text;
            rows.GetColumn(0, text);
            texts += (texts.empty() ? "" : ",") + std::string(text);
        }
        // A loop that ends with the recordset still open is taken as a failed step rather than as
        // the end of the rows.
        return rows.IsOpen() ? "<error>" : texts;
    }
};

TEST_F(NamedValueTest, AKeptStatementBindsTheNamedValueAsItIsNowAndPositionsSkipIt)
{
    s_owner = 7;
    EXPECT_EQ(OwnedTexts(""), "seven,other seven");
    // The first "?" is the prefix, not the owner the text names before it.
    EXPECT_EQ(OwnedTexts("o"), "other seven");
    s_owner = 8;
    EXPECT_EQ(OwnedTexts(""), "eight");
    // Three runs under two owners still share a single kept statement.
    EXPECT_EQ(OpenStatements(m_database.Get().GetConnection()), 1);
}

TEST_F(NamedValueTest, ANameWithoutAValueFailsRatherThanMatchingNull)
{
    m_database.Execute("INSERT INTO Owned VALUES (4, NULL, 'nobody''s')");
    // Both the cached and the plain path must refuse; if the name were bound as NULL, 'IS' would
    // match row 4.
    for (bool cached : { false, true }) {
        ClsRecordset rows;
        ClsString const sql("SELECT text FROM Owned WHERE owner IS :stranger");
        EXPECT_FALSE(cached ? rows.PrepareCached(sql) : rows.Prepare(sql)) << cached;
        EXPECT_FALSE(rows.IsOpen());
    }
    ClsDatabase::SetNamedValues(nullptr);
    ClsRecordset unresolved;
    // With no resolver installed, even ':owner' has no value and preparation fails.
    EXPECT_FALSE(unresolved.Prepare("SELECT text FROM Owned WHERE owner IS :owner"));
}

TEST_F(StatementCacheTest, TextsBeyondTheLimitStartTheCacheAgainInsteadOfGrowingIt)
{
    // Runs s_nKeptStatements + 1 distinct texts, one more than the cache may hold; each recordset
    // is destroyed at the end of its pass.
    for (unsigned long i = 0; i <= ClsDatabase::s_nKeptStatements; i++) {
        ClsRecordset rows;
        ClsString sql;
        sql.Format("SELECT text FROM Notes WHERE id = %lu", i);
        ASSERT_TRUE(rows.PrepareCached(sql));
        (void)rows.GetNextRow(true);
    }
    // The cache may have been emptied and refilled, but it holds no more than the limit, and no
    // statement outside it is left prepared.
    EXPECT_LE(m_database.Get().GetKeptStatements(), ClsDatabase::s_nKeptStatements);
    EXPECT_EQ(static_cast<unsigned long>(OpenStatements(m_database.Get().GetConnection())),
        m_database.Get().GetKeptStatements());
}

TEST_F(StatementCacheTest, AKeptStatementCutShortByTheDeadlineRunsAgain)
{
    char const* const count = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                              "SELECT COUNT(*) FROM n";
    {
        // No time at all: the first look at the clock interrupts the statement.
        ClsStatementDeadline deadline(m_database.Get().GetConnection(), 0, nullptr);
        ClsRecordset rows;
        ASSERT_TRUE(rows.PrepareCached(count));
        // A zero-millisecond deadline interrupts the count, so no row comes back and the deadline
        // records the interruption.
        EXPECT_FALSE(rows.GetNextRow(false));
        EXPECT_TRUE(deadline.TakeInterrupted());
    }
    ClsRecordset again;
    // The same text gets the kept statement again, and it now steps to its full count of 100000,
    // so the interruption did not leave it unusable.
    ASSERT_TRUE(again.PrepareCached(count));
    ASSERT_TRUE(again.GetNextRow(false));
    long counted = 0;
    EXPECT_TRUE(again.GetColumn(0, counted));
    EXPECT_EQ(counted, 100000);
    EXPECT_EQ(OpenStatements(m_database.Get().GetConnection()), 1);
}

} // namespace
