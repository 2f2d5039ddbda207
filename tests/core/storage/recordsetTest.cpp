/*
 * Exercises ClsRecordset against a test database. Each test prepares a statement, then either
 * binds parameters by zero-based index and executes, or steps to a row and reads it with the typed
 * column readers. The fixture creates the single untyped column table Fields before every test.
 * Select joins Prepare with the first GetNextRow. Refused binds, reads and prepares are expected
 * to write a trace to stderr, which StderrDuring captures so a test can check its text or just
 * silence it. A refused read must leave its target as it was.
 */
#include "core/storage/recordset.h"
#include "core/formats/json.h"
#include "core/formats/jsonPrinter.h"
#include "core/system/date.h"
#include "core/system/dateinterval.h"
#include "core/system/datetime.h"
#include "core/system/time2.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/testDatabase.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

class RecordsetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test runs against a
        // closed connection.
        ASSERT_TRUE(m_db.IsConnected());
        // The column has no declared type, so SQLite keeps each value's storage class as bound,
        // and typeof(v) reveals which binder ran.
        m_db.Execute("CREATE TABLE Fields (v)");
    }

    // Runs the SELECT and leaves its first row ready to read.
    void Select(ClsRecordset& recordset, char const* sql)
    {
        // A failing ASSERT here only returns from Select; the failure is still recorded against
        // the calling test.
        ASSERT_TRUE(recordset.Prepare(sql)) << sql;
        // true is the finalize flag, so the statement is finalised rather than reset once its rows
        // run out.
        ASSERT_TRUE(recordset.GetNextRow(true)) << sql;
    }

    // Tables are set up and results read back through this connection, with Scalar giving the
    // first value as text, such as "1" for a count.
    TestDatabase m_db;
};

TEST_F(RecordsetTest, EachBinderStoresItsColumnType)
{
    struct Case {
        char const* name;
        std::function<bool(ClsRecordset&)> bind;
        char const* stored; // typeof(v) || ' ' || quote(v)
    };
    // 5000000000 is beyond the 32-bit int range, so it is stored exactly only if the long binder
    // keeps all 64 bits.
    long const big = 5000000000L;
    // For long long values the third Bind argument makes 0 stand for none: with true, 0 is stored
    // as NULL, while a nonzero id such as 21474836481, also beyond 32 bits, is stored unchanged.
    Case const cases[] = {
        { "string", [](ClsRecordset& r) { return r.Bind(0, ClsString("text")); }, "text 'text'" },
        { "empty string", [](ClsRecordset& r) { return r.Bind(0, ClsString()); }, "text ''" },
        { "characters", [](ClsRecordset& r) { return r.Bind(0, "chars"); }, "text 'chars'" },
        { "long", [&](ClsRecordset& r) { return r.Bind(0, big); }, "integer 5000000000" },
        { "int", [](ClsRecordset& r) { return r.Bind(0, -7); }, "integer -7" },
        { "byte", [](ClsRecordset& r) { return r.Bind(0, static_cast<unsigned char>(255)); }, "integer 255" },
        { "id 0 as none", [](ClsRecordset& r) { return r.Bind(0, 0LL, true); }, "null NULL" },
        { "id 0 kept", [](ClsRecordset& r) { return r.Bind(0, 0LL, false); }, "integer 0" },
        { "id", [](ClsRecordset& r) { return r.Bind(0, 21474836481LL, true); }, "integer 21474836481" },
        { "double", [](ClsRecordset& r) { return r.Bind(0, 2.5); }, "real 2.5" },
        { "true", [](ClsRecordset& r) { return r.Bind(0, true); }, "integer 1" },
        { "false", [](ClsRecordset& r) { return r.Bind(0, false); }, "integer 0" },
        { "null", [](ClsRecordset& r) { return r.Bind(0); }, "null NULL" },
    };
    for (Case const& c : cases) {
        // Each case starts from an empty table, so Scalar sees only the row that case inserted.
        m_db.Execute("DELETE FROM Fields");
        // A fresh recordset per case means no binding carries over from the previous case.
        ClsRecordset insert;
        ASSERT_TRUE(insert.Prepare("INSERT INTO Fields VALUES (?)"));
        EXPECT_TRUE(c.bind(insert)) << c.name;
        EXPECT_TRUE(insert.Execute(true)) << c.name;
        // Comparing type and quoted value tells integer 0 from the text '0' and NULL from an empty
        // string.
        EXPECT_EQ(m_db.Scalar("SELECT typeof(v) || ' ' || quote(v) FROM Fields"), c.stored) << c.name;
    }
}

TEST_F(RecordsetTest, IndexZeroBindsTheFirstParameter)
{
    m_db.Execute("CREATE TABLE Pair (a, b)");
    ClsRecordset insert;
    ASSERT_TRUE(insert.Prepare("INSERT INTO Pair VALUES (?, ?)"));
    // Binding index 1 before index 0 shows the index picks the position of the "?", not the order
    // of the calls.
    ASSERT_TRUE(insert.Bind(1, "second"));
    ASSERT_TRUE(insert.Bind(0, "first"));
    ASSERT_TRUE(insert.Execute(true));
    EXPECT_EQ(m_db.Scalar("SELECT a || '|' || b FROM Pair"), "first|second");
    // Once Execute(true) has finalised the statement, binding again is refused with a trace.
    EXPECT_FALSE(StderrDuring([&] { EXPECT_FALSE(insert.Bind(0, 1)); }).empty());
}

TEST_F(RecordsetTest, BoundTextMayBeATemporary)
{
    ClsRecordset insert;
    ASSERT_TRUE(insert.Prepare("INSERT INTO Fields VALUES (?), (?)"));
    // GetString returns a temporary that is destroyed at the end of this statement, and the
    // 100-character std::string below is likewise destroyed before Execute. The expected row shows
    // both texts still reach the table.
    ASSERT_TRUE(insert.Bind(0, ClsDateTime(2024, 5, 1, 13, 5, 9).GetString()));
    ASSERT_TRUE(insert.Bind(1, std::string(100, 'x').c_str()));
    ASSERT_TRUE(insert.Execute(true));
    EXPECT_EQ(m_db.Scalar("SELECT group_concat(v, '|') FROM Fields"), "2024-05-01 13:05:09|" + std::string(100, 'x'));
}

TEST_F(RecordsetTest, AnEmptyStringIsNotNull)
{
    ClsRecordset insert;
    ASSERT_TRUE(insert.Prepare("INSERT INTO Fields VALUES (?)"));
    ASSERT_TRUE(insert.Bind(0, ClsString()));
    ASSERT_TRUE(insert.Execute(true));
    // Both counts are needed: the first rules out NULL, and the second rules out a missing row or
    // some other stored value.
    EXPECT_EQ(m_db.Scalar("SELECT count(*) FROM Fields WHERE v IS NULL"), "0");
    EXPECT_EQ(m_db.Scalar("SELECT count(*) FROM Fields WHERE v = ''"), "1");
}

TEST_F(RecordsetTest, NumberReadersTakeTheirTypeAndRefuseOthers)
{
    ClsRecordset row;
    // The columns are, in order, INTEGER, REAL, TEXT, NULL, INTEGER 300 and INTEGER 0, so each
    // reader can be tried against a matching and a mismatching storage class.
    Select(row, "SELECT 5000000000, 2.0, 'abc', NULL, 300, 0");
    EXPECT_EQ(row.GetColumns(), 6);
    ClsString name;
    // With no alias, SQLite names a result column after its expression text, so column 1 is named
    // "2.0".
    EXPECT_TRUE(row.GetColumnName(1, name));
    EXPECT_EQ(name, "2.0");

    long big = 0;
    EXPECT_TRUE(row.GetColumn(0, big));
    EXPECT_EQ(big, 5000000000L);
    int number = 0;
    EXPECT_TRUE(row.GetColumn(4, number));
    EXPECT_EQ(number, 300);
    unsigned char byte = 0;
    EXPECT_TRUE(row.GetColumn(4, byte));
    EXPECT_EQ(byte, 44); // the low 8 bits of 300
    double real = 0;
    EXPECT_TRUE(row.GetColumn(1, real));
    EXPECT_EQ(real, 2.0);
    bool flag = true;
    // flag starts true, so a false result proves that the INTEGER 0 was actually written.
    EXPECT_TRUE(row.GetColumn(5, flag));
    EXPECT_FALSE(flag);

    long long id = 7;
    // With nullAsZero true, a NULL reads as id 0; starting from 7 shows the target was
    // overwritten.
    EXPECT_TRUE(row.GetColumn(3, id, true));
    EXPECT_EQ(id, 0);
    EXPECT_TRUE(row.isColumnNull(3));
    EXPECT_FALSE(row.isColumnNull(2));

    // Refusals are traced and leave the target as it was.
    struct Refusal {
        char const* name;
        std::function<bool()> read;
    };
    long longValue = 11;
    int intValue = 12;
    double doubleValue = 13;
    bool boolValue = true;
    long long idValue = 14;
    Refusal const refusals[] = {
        { "long from REAL", [&] { return row.GetColumn(1, longValue); } },
        { "int from TEXT", [&] { return row.GetColumn(2, intValue); } },
        { "double from INTEGER", [&] { return row.GetColumn(0, doubleValue); } },
        { "bool from NULL", [&] { return row.GetColumn(3, boolValue); } },
        { "id from NULL without nullAsZero", [&] { return row.GetColumn(3, idValue, false); } },
        { "id from REAL", [&] { return row.GetColumn(1, idValue, true); } },
    };
    for (Refusal const& r : refusals) {
        bool result = true;
        std::string traced = StderrDuring([&] { result = r.read(); });
        EXPECT_FALSE(result) << r.name;
        // rfind with position 0 only matches at the start, so this checks that the trace begins
        // with the prefix.
        EXPECT_EQ(traced.rfind("Recordset error: ", 0), 0u) << r.name << ": " << traced;
    }
    // Each variable is read only by its own refusal, so an unchanged value shows that the refused
    // read did not write it.
    EXPECT_EQ(longValue, 11);
    EXPECT_EQ(intValue, 12);
    EXPECT_EQ(doubleValue, 13);
    EXPECT_TRUE(boolValue);
    EXPECT_EQ(idValue, 14);

    // The text reader accepts every storage class. Starting from "stale" shows that NULL
    // overwrites it with an empty string rather than leaving it, and that REAL 2.0 keeps its "2.0"
    // form.
    ClsString text("stale");
    struct TextCase {
        int column;
        char const* expected;
    };
    for (TextCase c : { TextCase { 0, "5000000000" }, TextCase { 1, "2.0" }, TextCase { 2, "abc" }, TextCase { 3, "" },
             TextCase { 4, "300" } }) {
        EXPECT_TRUE(row.GetColumn(c.column, text));
        EXPECT_EQ(text, c.expected) << c.column;
    }
}

TEST_F(RecordsetTest, DatesAndTimesReadFromEachStoredForm)
{
    struct Case {
        char const* literal;
        std::function<bool(ClsRecordset&, std::string&)> read; // gives the value's text form
        bool accepted;
        char const* expected;
    };
    // Each reader starts from a non-null value so the case shows whether GetColumn overwrote it; a
    // date or date-time left null prints "null" instead of its text.
    auto date = [](ClsRecordset& r, std::string& out) {
        ClsDate value(2000, 1, 1);
        bool ok = r.GetColumn(0, value);
        out = value.IsNull() ? "null" : std::string(value.GetString());
        return ok;
    };
    auto time = [](ClsRecordset& r, std::string& out) {
        ClsTime value(1, 2, 3);
        bool ok = r.GetColumn(0, value);
        out = std::string(value.GetString());
        return ok;
    };
    auto dateTime = [](ClsRecordset& r, std::string& out) {
        ClsDateTime value(2000, 1, 1, 1, 2, 3);
        bool ok = r.GetColumn(0, value);
        out = value.IsNull() ? "null" : std::string(value.GetString());
        return ok;
    };
    auto interval = [](ClsRecordset& r, std::string& out) {
        ClsDateInterval value(9, 9, 9);
        bool ok = r.GetColumn(0, value);
        out = std::string(value.GetString());
        return ok;
    };
    // Numbers are read as days for dates: 45413 gives 2024-05-01, and the .5 of 45413.5 adds half
    // a day, 12:00:00. A time number is seconds since midnight: 47109 = 13*3600 + 5*60 + 9. A date
    // refuses the fractional day, and an interval refuses NULL.
    Case const cases[] = {
        { "'2024-05-01'", date, true, "2024-05-01" },
        { "45413", date, true, "2024-05-01" },
        { "NULL", date, true, "null" },
        { "45413.5", date, false, "2000-01-01" },
        { "'13:05:09'", time, true, "13:05:09" },
        { "47109", time, true, "13:05:09" },
        { "NULL", time, true, "00:00:00" },
        { "'2024-05-01 13:05:09'", dateTime, true, "2024-05-01 13:05:09" },
        { "45413.5", dateTime, true, "2024-05-01 12:00:00" },
        { "45413", dateTime, true, "2024-05-01 00:00:00" },
        { "'2024-05-01'", dateTime, true, "2024-05-01 00:00:00" },
        { "NULL", dateTime, true, "null" },
        { "'0001-06-00'", interval, true, "0001-06-00" },
        { "NULL", interval, false, "0009-0009-0009" },
    };
    for (Case const& c : cases) {
        ClsRecordset row;
        std::string sql = std::string("SELECT ") + c.literal;
        Select(row, sql.c_str());
        std::string text;
        // Starting from the opposite of the expected result makes a read that never ran fail the
        // check.
        bool accepted = !c.accepted;
        // Here the capture only keeps refused reads' traces out of the test output.
        StderrDuring([&] { accepted = c.read(row, text); });
        EXPECT_EQ(accepted, c.accepted) << c.literal;
        // For refused cases only the result is checked; their expected text is not compared.
        if (c.accepted) {
            EXPECT_EQ(text, c.expected) << c.literal;
        }
    }
}

TEST_F(RecordsetTest, JsonColumnsReadParsedOrAsTheirPlainValue)
{
    struct Case {
        char const* literal;
        bool parse;
        bool accepted;
        ClsJson::Type type;
        char const* text; // GetString() of the value read
    };
    // With parse true, the column text is parsed as JSON, so a non-JSON string or a number is
    // refused and the value keeps "before". With parse false, the value takes the column's own
    // type: a REAL prints with six decimals, and a BLOB is refused. NULL reads as jsonNull either
    // way.
    Case const cases[] = {
        { "'[1,2]'", true, true, ClsJson::jsonArray, "[1,2]" },
        { "'{\"a\": true}'", true, true, ClsJson::jsonObject, "{\"a\":true}" },
        { "NULL", true, true, ClsJson::jsonNull, "null" },
        { "'abc'", true, false, ClsJson::jsonString, "before" },
        { "5", true, false, ClsJson::jsonString, "before" },
        { "NULL", false, true, ClsJson::jsonNull, "null" },
        { "5000000000", false, true, ClsJson::jsonInteger, "5000000000" },
        { "2.5", false, true, ClsJson::jsonReal, "2.500000" },
        { "'[1,2]'", false, true, ClsJson::jsonString, "[1,2]" },
        { "x'00ff'", false, false, ClsJson::jsonString, "before" },
    };
    for (Case const& c : cases) {
        ClsRecordset row;
        std::string sql = std::string("SELECT ") + c.literal;
        Select(row, sql.c_str());
        // The value is preset to the string "before", so a refused read can be seen leaving it
        // untouched.
        ClsJson value("before");
        bool accepted = !c.accepted;
        std::string traced = StderrDuring([&] { accepted = row.GetColumn(0, value, c.parse); });
        EXPECT_EQ(accepted, c.accepted) << c.literal << " " << c.parse;
        EXPECT_EQ(value.GetType(), c.type) << c.literal << " " << c.parse;
        EXPECT_EQ(value.GetString(), c.text) << c.literal << " " << c.parse;
        // An accepted read must be silent, and a refused one must trace.
        EXPECT_EQ(traced.empty(), c.accepted) << c.literal << " " << c.parse << ": " << traced;
    }
    // A parsed array holds typed elements: element 1 of [1,2] is the JSON integer 2, not text.
    ClsRecordset row;
    Select(row, "SELECT '[1,2]'");
    ClsJson array;
    ASSERT_TRUE(row.GetColumn(0, array, true));
    ASSERT_EQ(array.GetCount(), 2u);
    EXPECT_EQ(array[1ul].GetType(), ClsJson::jsonInteger);
    EXPECT_EQ(array[1ul].GetInteger(), 2);

    Select(row, "SELECT 'abc'");
    std::string traced = StderrDuring([&] { EXPECT_FALSE(row.GetColumn(0, array, true)); });
    // A parse failure traces with the JSON parser's own message rather than the "Recordset error:
    // " prefix.
    EXPECT_EQ(traced.rfind("Error: invalid Json", 0), 0u) << traced;
}

TEST_F(RecordsetTest, FinishingFinalisesAndResettingAllowsAnotherRun)
{
    ClsRecordset insert;
    ASSERT_TRUE(insert.Prepare("INSERT INTO Fields VALUES (?)"));
    // Execute(false) leaves the prepared insert ready to run again, so one statement is rebound
    // and rerun for each of 1, 2 and 3.
    for (int i = 1; i <= 3; i++) {
        ASSERT_TRUE(insert.Bind(0, i));
        ASSERT_TRUE(insert.Execute(false));
    }
    EXPECT_EQ(m_db.Scalar("SELECT group_concat(v) FROM Fields"), "1,2,3");

    ClsRecordset update;
    ASSERT_TRUE(update.Prepare("UPDATE Fields SET v = v * 10"));
    // Execute(true) finalises after running, so a second Execute on the same recordset fails and
    // no columns remain.
    EXPECT_TRUE(update.Execute(true));
    EXPECT_FALSE(update.Execute(true));
    EXPECT_EQ(update.GetColumns(), 0);

    ClsRecordset select;
    ASSERT_TRUE(select.Prepare("SELECT v FROM Fields ORDER BY v"));
    for (int pass = 0; pass < 2; pass++) {
        // Without finalize the end of the rows resets the statement, so it reads again from the start.
        bool finalize = pass == 1;
        std::string read;
        while (select.GetNextRow(finalize)) {
            int v = 0;
            EXPECT_TRUE(select.GetColumn(0, v));
            read += std::to_string(v) + " ";
        }
        EXPECT_EQ(read, "10 20 30 ") << pass;
    }
    // The second pass finalised the statement at the end of its rows, so no further row can be
    // read.
    EXPECT_FALSE(select.GetNextRow(true));
}

TEST_F(RecordsetTest, FailuresAreTracedAndTheStatementIsReleasedOnce)
{
    ClsRecordset recordset;
    std::string traced = StderrDuring([&] { EXPECT_FALSE(recordset.Prepare("SELEC 1")); });
    // The trace gives SQLite's result code and message: 1 for the syntax error here, and 19 for
    // the constraint failure below.
    EXPECT_EQ(traced, "Recordset error: 1 'near \"SELEC\": syntax error'\n");
    // A failed Prepare leaves no statement, so Execute and GetNextRow both fail.
    EXPECT_FALSE(recordset.Execute(true));
    EXPECT_FALSE(recordset.GetNextRow(true));

    // The table and its clashing row are created through m_db, so the recordset's Execute fails
    // only on the UNIQUE constraint.
    m_db.Execute("CREATE TABLE Unique1 (v UNIQUE); INSERT INTO Unique1 VALUES (1);");
    ASSERT_TRUE(recordset.Prepare("INSERT INTO Unique1 VALUES (1)"));
    traced = StderrDuring([&] { EXPECT_FALSE(recordset.Execute(true)); });
    EXPECT_EQ(traced, "Recordset error: 19 'UNIQUE constraint failed: Unique1.v'\n");
    // Finalising repeats the statement's last error, but the statement is gone all the same.
    StderrDuring([&] { EXPECT_FALSE(recordset.Close()); });
    // The first Close already released the statement, so the second has nothing to finalise and
    // succeeds.
    EXPECT_TRUE(recordset.Close());
    // After Close, the same recordset can be prepared and stepped again.
    ASSERT_TRUE(recordset.Prepare("SELECT count(*) FROM Unique1"));
    ASSERT_TRUE(recordset.GetNextRow(true));

    ClsDatabase unconnected;
    // A recordset built on a database that was never connected refuses to prepare and reports no
    // columns.
    ClsRecordset detached(&unconnected);
    EXPECT_FALSE(detached.Prepare("SELECT 1"));
    EXPECT_EQ(detached.GetColumns(), 0);
}

} // namespace
