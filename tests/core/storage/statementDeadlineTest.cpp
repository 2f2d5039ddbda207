// The deadline's limit for single statements and for the statements of one piece of work, on a clock the
// statements move themselves: each row of Runs' statement takes a millisecond.
#include "core/storage/statementDeadline.h"
#include "tests/support/core/testDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

unsigned long long s_now = 0;

unsigned long long Now()
{
    return s_now;
}

void TickOneMillisecond(sqlite3_context* context, int, sqlite3_value**)
{
    s_now++;
    sqlite3_result_null(context);
}

class StatementDeadlineTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_database.IsConnected());
        s_now = 1000;
        ClsStatementDeadline::SetClock(&Now);
        ASSERT_EQ(sqlite3_create_function(
                      Connection(), "tick", 0, SQLITE_UTF8, nullptr, &TickOneMillisecond, nullptr, nullptr),
            SQLITE_OK);
    }
    void TearDown() override { ClsStatementDeadline::SetClock(nullptr); }

    sqlite3* Connection() { return m_database.Get().GetConnection(); }
    // A statement of that many milliseconds; false when the deadline cut it short.
    bool Runs(int milliseconds)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(Connection(),
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) SELECT COUNT(tick()) "
                "FROM n",
                -1, &statement, nullptr)
            != SQLITE_OK)
            return false;
        sqlite3_bind_int(statement, 1, milliseconds);
        int const result = sqlite3_step(statement);
        sqlite3_finalize(statement);
        return result == SQLITE_ROW;
    }

    TestDatabase m_database;
};

TEST_F(StatementDeadlineTest, EachStatementHasTheWholeLimitOutsideAPieceOfWork)
{
    ClsStatementDeadline deadline(Connection(), 100, nullptr);
    EXPECT_TRUE(Runs(60));
    EXPECT_TRUE(Runs(60));
    EXPECT_FALSE(deadline.TakeInterrupted());
    EXPECT_FALSE(Runs(150));
    EXPECT_TRUE(deadline.TakeInterrupted());
}

// A request of two statements, each within the limit, is held to the limit as a whole; the next one starts afresh.
TEST_F(StatementDeadlineTest, TheStatementsOfOnePieceOfWorkShareTheLimit)
{
    ClsStatementDeadline deadline(Connection(), 100, nullptr);
    deadline.Begin();
    EXPECT_TRUE(Runs(60));
    EXPECT_FALSE(Runs(60));
    deadline.End();
    EXPECT_TRUE(deadline.TakeInterrupted());

    deadline.Begin();
    EXPECT_TRUE(Runs(60));
    deadline.End();
    EXPECT_TRUE(Runs(60));
    EXPECT_FALSE(deadline.TakeInterrupted());
}

} // namespace
