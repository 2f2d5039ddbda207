// Reports and their lines: who sees which report, the lines in id order with their queries resolved, the
// SQL text that never travels, and rows the program never writes.
#include "data/report.h"
#include "tests/data/accountFixture.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/statementLog.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

enum class Reader { administrator, sales, guest, nobody };

class ReportTest : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        ASSERT_TRUE(ClsReport::Upgrade(0, 1));
        ASSERT_TRUE(ClsReportItem::Upgrade(0, 1));
        ASSERT_TRUE(ClsReportPermission::Upgrade(0, 1));
        // A user allowed the sales report and one allowed nothing; the administrator needs no row. The lines
        // are added out of id order.
        m_sales = StoreUser("sales");
        m_guest = StoreUser("guest");
        Database().Execute(
            "INSERT INTO Reports (id, name, sql) VALUES (10, 'Sales', 'SELECT ?'), (20, 'Users', 'SELECT * FROM "
            "Users');"
            "INSERT INTO ReportItems (id, idReport, name, value) VALUES "
            "(103, 10, 'Third', 'fixed'), (101, 10, 'First', 'SELECT COUNT(*) FROM Users'), "
            "(102, 10, 'Second', 'SELECT name FROM Users WHERE id < 0'), "
            "(201, 20, 'Lower', 'select 1'), (202, 20, 'Spaced', ' SELECT 1');"
            "INSERT INTO ReportPermissions (idUser, idReport) VALUES ("
            + std::to_string(m_sales) + ", 10);");
    }

    void SignInAs(Reader reader)
    {
        long long const ids[] = { 1, m_sales, m_guest, 0 };
        SignIn(ids[static_cast<int>(reader)]);
    }

    // "10:101,102,103 20:201,202": each report's id and its lines' ids in list order.
    static std::string Shown(ClsReportSet const& set)
    {
        std::string shown;
        for (long long id : { 10LL, 20LL }) {
            ClsPointer<ClsReport> const* report = set.Lookup(id);
            if (!report)
                continue;
            if (!shown.empty())
                shown += ' ';
            shown += std::to_string(id);
            char separator = ':';
            for (ClsPointer<ClsReportItem> const& item : (*report)->items) {
                shown += separator;
                shown += std::to_string(item->id);
                separator = ',';
            }
            if (separator == ':')
                shown += ':';
        }
        return shown;
    }

    long long m_sales = 0;
    long long m_guest = 0;
};

struct SightCase {
    Reader reader;
    char const* where;
    char const* shown;
};

TEST_F(ReportTest, EachUserSeesOnlyThePermittedReportsWithTheirLines)
{
    SightCase const cases[] = {
        { Reader::administrator, "", "10:101,102,103 20:201,202" },
        { Reader::administrator, "id = 20", "20:201,202" },
        { Reader::sales, "", "10:101,102,103" },
        { Reader::sales, "id = 10", "10:101,102,103" },
        { Reader::sales, "id = 20", "" },
        { Reader::sales, "id = 20 OR 1 = 1", "10:101,102,103" }, // an OR stays inside the permission
        { Reader::guest, "", "" },
        { Reader::nobody, "", "" },
    };
    for (SightCase const& c : cases) {
        SignInAs(c.reader);
        ClsReportSet set;
        ASSERT_TRUE(set.Load(c.where)) << set.GetError();
        EXPECT_EQ(Shown(set), c.shown) << static_cast<int>(c.reader) << " " << c.where;
    }
}

TEST_F(ReportTest, QueryLinesShowTheirFirstResultAndOtherLinesTheirText)
{
    ClsReportItemList items;
    ASSERT_TRUE(items.Load(ClsString()));
    std::vector<std::string> values;
    for (ClsPointer<ClsReportItem> const& item : items)
        values.emplace_back(item->value);
    std::vector<std::string> const expected = {
        "2", // the count of users
        "SELECT name FROM Users WHERE id < 0", // no row: the query's own text
        "fixed",
        "select 1", // only an upper-case SELECT at the very start is a query
        " SELECT 1",
    };
    EXPECT_EQ(values, expected);
}

TEST_F(ReportTest, LinesComeOnlyThroughTheLoadThatResolvesThem)
{
    ClsReportItemList items;
    std::vector<std::string> reports = AssertionsDuring([&] { EXPECT_FALSE(items.Load("idReport = 10", "id")); });
    EXPECT_EQ(reports.size(), 1u);
    ClsPointer<ClsReportItem> item;
    AssertionsDuring([&] { EXPECT_FALSE(items.Load(101, item)); });
    EXPECT_TRUE(items.IsEmpty());
}

TEST_F(ReportTest, TheSqlTextNeverTravels)
{
    SignInAs(Reader::administrator);
    ClsReportSet set;
    ASSERT_TRUE(set.Load("id = 10"));
    ClsReport report = **set.Lookup(10);
    ClsJson json;
    ASSERT_TRUE(report.ToJson(json));
    EXPECT_EQ(json.GetMap().GetCount(), 3u);
    EXPECT_FALSE(json.GetMap().Lookup("sql"));
    EXPECT_EQ(json["items"].GetCount(), 3u);
    EXPECT_STREQ(json["items"][0ul]["value"].GetString(), "2");

    json.AddObject("sql", ClsJson("DELETE FROM Users"));
    json.AddObject("name", ClsJson("Renamed"));
    ASSERT_TRUE(report.FromJson(json));
    EXPECT_STREQ(report.sql, "SELECT ?");
    EXPECT_STREQ(report.name, "Renamed");
    EXPECT_EQ(report.items.GetCount(), 3u);
}

TEST_F(ReportTest, TheProgramNeverWritesReportsOrLines)
{
    SignInAs(Reader::administrator);
    ClsReportSet set;
    ASSERT_TRUE(set.Load(ClsString()));
    ClsReport report = **set.Lookup(10);
    ClsReport changed = report;
    changed.name = "Changed";
    ClsReport fresh;
    fresh.name = "New";
    ClsReportItem line = *report.items.GetHead()->data;
    ClsReportItem freshLine;
    freshLine.idReport = 10;

    StatementLog log;
    EXPECT_FALSE(fresh.Insert());
    EXPECT_FALSE(changed.Update());
    EXPECT_FALSE(report.Delete());
    EXPECT_FALSE(freshLine.Insert());
    EXPECT_FALSE(line.Update());
    EXPECT_FALSE(line.Delete());
    EXPECT_TRUE(log.Statements().empty());
    EXPECT_FALSE(report.Sync(changed));
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) || ',' || group_concat(name) FROM Reports"), "2,Sales,Users");
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM ReportItems"), "5");
}

} // namespace
