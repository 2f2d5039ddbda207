// The gate for stored report SQL: only read-only queries run; anything else is refused before a step, with
// a traced error, and changes nothing.
#include "data/reportQuery.h"
#include "tests/support/core/assertions.h"
#include "tests/support/data/recordFixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

class ReportQueryTest : public RecordFixture {
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        Database().Execute("CREATE TABLE Figures (id INTEGER PRIMARY KEY, amount INTEGER NOT NULL);"
                           "INSERT INTO Figures (amount) VALUES (5), (7);");
    }
};

struct QueryCase {
    std::string sql;
    bool runs; // gives a value
    char const* value; // when it runs
};

TEST_F(ReportQueryTest, OnlyReadOnlyQueriesRun)
{
    std::string const attached = Database().Folder().File("attached.db");
    QueryCase const cases[] = {
        { "SELECT SUM(amount) FROM Figures", true, "12" },
        { "WITH big AS (SELECT amount FROM Figures WHERE amount > 6) SELECT amount FROM big", true, "7" },
        { "SELECT amount FROM Figures ORDER BY amount", true, "5" }, // the first column of the first row
        { "SELECT amount FROM Figures WHERE amount > 100", false, nullptr }, // no row
        { "SELECT amount FROM nowhere", false, nullptr }, // does not prepare
        { "", false, nullptr },
        { "-- a comment alone", false, nullptr },
        // Writes, also those that yield rows.
        { "DELETE FROM Figures", false, nullptr },
        { "INSERT INTO Figures (amount) VALUES (1) RETURNING id", false, nullptr },
        { "UPDATE Figures SET amount = 0 RETURNING amount", false, nullptr },
        { "DROP TABLE Figures", false, nullptr },
        // SQLite counts these read-only, but they change the connection and yield no rows.
        { "PRAGMA foreign_keys = OFF", false, nullptr },
        { "ATTACH '" + attached + "' AS other", false, nullptr },
        { "BEGIN", false, nullptr },
    };
    for (QueryCase const& c : cases) {
        ClsString value("untouched");
        EXPECT_EQ(ReportQueryValue(c.sql.c_str(), value), c.runs) << c.sql;
        EXPECT_STREQ(value, c.runs ? c.value : "untouched") << c.sql;
    }
    EXPECT_EQ(Database().Scalar("SELECT group_concat(amount) FROM Figures"), "5,7");
    EXPECT_EQ(Database().Scalar("PRAGMA foreign_keys"), "1");
    EXPECT_FALSE(std::filesystem::exists(attached));
    // No transaction was left open by the refused BEGIN.
    EXPECT_TRUE(Database().Get().BeginTransaction());
    EXPECT_TRUE(Database().Get().Commit());
}

TEST_F(ReportQueryTest, ARefusedQueryIsTracedAndLeavesNoStatement)
{
    ClsRecordset rows;
    ClsString error;
    std::string const traced
        = StderrDuring([&] { EXPECT_FALSE(PrepareReportQuery(rows, "DELETE FROM Figures", error)); });
    EXPECT_STREQ(error, "Report query is not a read-only query");
    EXPECT_NE(traced.find("Error: Report query is not a read-only query: DELETE FROM Figures"), std::string::npos)
        << traced;
    EXPECT_FALSE(rows.IsOpen());

    // Only the first statement of a text is prepared, so a write after a query never runs.
    ASSERT_TRUE(PrepareReportQuery(rows, "SELECT COUNT(*) FROM Figures; DELETE FROM Figures", error));
    ASSERT_TRUE(rows.GetNextRow(true));
    rows.Close();
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM Figures"), "2");
}

} // namespace
