#include "core/storage/database.h"
#include "core/storage/recordset.h"
#include "tests/support/core/testDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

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
    EXPECT_EQ(OpenStatements(connection), 1);
    ASSERT_TRUE(Insert("second"));
    EXPECT_EQ(OpenStatements(connection), 1);
    EXPECT_EQ(m_database.Scalar("SELECT group_concat(text, ',') FROM Notes"), "first,second");

    // A kept statement comes back with its bindings cleared: unbound, the text is NULL and refused.
    ClsRecordset unbound;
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
        EXPECT_EQ(OpenStatements(connection), 2);
        ASSERT_TRUE(outer.Execute(true));
    }
    // Only one statement per text is kept.
    EXPECT_EQ(OpenStatements(connection), 1);
    EXPECT_EQ(m_database.Scalar("SELECT group_concat(text, ',') FROM Notes"), "inner,outer");
}

TEST_F(StatementCacheTest, DisconnectFinalisesTheKeptStatements)
{
    ASSERT_TRUE(Insert("kept"));
    EXPECT_TRUE(m_database.Get().Disconnect());
    EXPECT_EQ(m_database.Get().GetConnection(), nullptr);
}

TEST_F(StatementCacheTest, ATextThatDoesNotPrepareIsRefused)
{
    ClsRecordset broken;
    EXPECT_FALSE(broken.PrepareCached("INSERT INTO Missing(text) VALUES(?)"));
    EXPECT_FALSE(broken.IsOpen());
}

} // namespace
