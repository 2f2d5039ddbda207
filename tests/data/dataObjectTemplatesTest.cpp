// The set, list and array templates on the currencies, a real table with seed rows. What needs no real
// record is tested on the probe record in tests/core/storage/dataObjectTemplatesTest.cpp.
#include "data/currency.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/httpParameters.h"
#include "tests/support/core/statementLog.h"
#include "tests/support/data/recordFixture.h"

#include "core/formats/jsonParser.h"
#include "core/formats/jsonPrinter.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// Gives the list template over currencies a name for these tests; it adds nothing of its own.
class ClsCurrencyList : public ClsDataObjectList<ClsCurrency> { };

// Renders JSON to a std::string so a test can search the printed text.
std::string Printed(ClsJson const& json)
{
    ClsString text;
    ClsJsonPrinter().Print(json, text, false);
    return std::string(text);
}

// Builds an unsaved currency with a fixed format and code. Callers pass id 0 for a record that is
// still to be inserted.
ClsCurrency Currency(long long id, char const* name)
{
    ClsCurrency currency;
    currency.id = id;
    currency.name = name;
    currency.format = "%.2lf";
    currency.code = "xxx";
    return currency;
}

// Every test starts from the six seeded currencies, ids 1 to 6, on a fresh database.
class RecordTemplatesTest : public RecordFixture {
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        // The seed gives the currencies 1 to 6.
        ASSERT_TRUE(ClsCurrency::Upgrade(0, 1));
    }

    std::string Count(char const* table) { return Database().Scalar(std::string("SELECT COUNT(*) FROM ") + table); }
    // Joins the names in id order, so one string shows which rows survived, their order and any
    // renamed value.
    std::string Names()
    {
        return Database().Scalar("SELECT group_concat(name, ',') FROM (SELECT name FROM Currencies ORDER BY id)");
    }

    // A currency that another row refers to cannot be deleted while foreign keys are enforced.
    void PinCurrency(long long id)
    {
        // IF NOT EXISTS lets a test pin more than one currency; each call adds one referring row.
        Database().Execute("CREATE TABLE IF NOT EXISTS Pins (id INTEGER PRIMARY KEY, idCurrency INTEGER NOT NULL "
                           "REFERENCES Currencies(id))");
        Database().Execute("INSERT INTO Pins (idCurrency) VALUES (" + std::to_string(id) + ")");
    }
};

TEST_F(RecordTemplatesTest, RecordSyncWritesOnlyWhenTheRecordsDifferAndLeavesItselfAlone)
{
    ClsCurrency stored = Currency(0, "Stored");
    ASSERT_TRUE(stored.Insert());
    ClsCurrency same = stored;
    {
        StatementLog log;
        // Syncing with an equal copy is a success that runs no SQL.
        EXPECT_TRUE(stored.Sync(same));
        EXPECT_TRUE(log.Statements().empty());
    }
    ClsCurrency received = stored;
    received.name = "Received";
    EXPECT_TRUE(stored.Sync(received));
    // Sync writes the other record's values to the row but does not copy them into the record it
    // is called on.
    EXPECT_STREQ(stored.name, "Stored");
    EXPECT_EQ(Database().Scalar("SELECT name FROM Currencies WHERE id = " + std::to_string(stored.id)), "Received");
}

TEST_F(RecordTemplatesTest, SetLoadByIdHandsOutOnlyTheRecordAskedFor)
{
    ClsCurrencySet set;
    ClsPointer<ClsCurrency> record;
    // No currency 99 exists, so the load fails with Not Found and the pointer stays empty.
    EXPECT_FALSE(set.Load(99, record));
    EXPECT_STREQ(set.GetError(), "Not Found");
    EXPECT_FALSE(record);

    ASSERT_TRUE(set.Load(2, record));
    EXPECT_STREQ(record->name, "UK Pounds");
    // The pointer handed out is the very object the set holds, not a copy.
    EXPECT_EQ(record.Get(), set.Lookup(2)->Get());

    // The set still holds currency 2: a missing id is not answered with it.
    ClsPointer<ClsCurrency> other;
    EXPECT_FALSE(set.Load(98, other));
    EXPECT_STREQ(set.GetError(), "Not Found");
    EXPECT_FALSE(other);

    // Two records after the load: the misuse is reported and the pointer left alone.
    std::vector<std::string> reports = AssertionsDuring([&] { EXPECT_FALSE(set.Load(3, other)); });
    EXPECT_EQ(reports, std::vector<std::string> { "false @ core/storage/dataObject.h" });
    EXPECT_FALSE(other);
}

TEST_F(RecordTemplatesTest, SetLoadsByIdsQueryOnlyWhenThereAreIds)
{
    StatementLog log;
    ClsCurrencySet set;
    // An empty id list and an empty set both succeed without a query.
    EXPECT_TRUE(set.Load(ClsList<long long>()));
    ClsCurrencySet none;
    EXPECT_TRUE(set.Load(none));
    EXPECT_TRUE(log.Statements().empty());

    ClsList<long long> ids;
    for (long long id : { 3, 9, 1 })
        ids.AddTail(id);
    ASSERT_TRUE(set.Load(ids));
    EXPECT_EQ(log.Statements(),
        std::vector<std::string> { "SELECT id, name, format, code FROM Currencies WHERE id IN (3,9,1)" });
    EXPECT_EQ(set.GetCount(), 2u);

    // Loading a set's own ids again reads the rows over the records it holds.
    Database().Execute("UPDATE Currencies SET name = 'Renamed' WHERE id = 3");
    // The set passes its own ids. The reload reads the row again, and the renamed value replaces
    // the record already held.
    ASSERT_TRUE(set.Load(set));
    EXPECT_STREQ((*set.Lookup(3))->name, "Renamed");
}

TEST_F(RecordTemplatesTest, FailingLoadsAreReportedNotTakenForEmptyResults)
{
    ClsCurrencySet set;
    // A bad column makes the query fail. The set reports an error instead of succeeding with no
    // rows; the list below does the same.
    EXPECT_FALSE(set.Load(ClsString("no_such_column = 1")));
    EXPECT_STREQ(set.GetError(), "Failed to load Currencies");

    ClsCurrencyList list;
    EXPECT_FALSE(list.Load(ClsString("no_such_column = 1"), ClsString()));
    EXPECT_STREQ(list.GetError(), "Failed to load Currencies");

    ClsCurrencyArray array;
    // The array's failure shows up as a trace on standard error, which is captured and searched.
    std::string traced = StderrDuring([&] { EXPECT_FALSE(array.Load(ClsString(), ClsString("no_such_column"))); });
    EXPECT_NE(traced.find("Error: Failed to load Currencies"), std::string::npos);
}

struct DeletionLimitCase {
    int missing; // records of this side the other lacks
    int flags;
    // Expected result of CanSync for both the set and the list. The array is always expected to
    // allow the sync.
    bool setAndList; // CanSync of the set and of the list
};

TEST_F(RecordTemplatesTest, CanSyncAllowsAtMostFiveDeletionsExceptForArrays)
{
    // Five deletions are allowed and six are not. With syncInsert | syncUpdate alone, the six
    // missing records are not counted as deletions, so the sync may go ahead.
    DeletionLimitCase const cases[] = {
        { 5, syncDelete, true },
        { 6, syncDelete, false },
        { 6, syncInsert | syncUpdate, true }, // no deletion is counted without the flag
        { 6, syncAll, false },
    };
    for (DeletionLimitCase const& c : cases) {
        ClsCurrencySet set;
        ClsCurrencySet emptySet;
        ClsCurrencyList list;
        ClsCurrencyList emptyList;
        ClsCurrencyArray array;
        ClsCurrencyArray emptyArray;
        ClsString where;
        where.Format("id <= %d", c.missing);
        ASSERT_TRUE(set.Load(where));
        ASSERT_TRUE(list.Load(where, ClsString()));
        ASSERT_TRUE(array.Load(where, ClsString()));
        EXPECT_EQ(set.CanSync(emptySet, c.flags), c.setAndList) << c.missing << " " << c.flags;
        EXPECT_EQ(list.CanSync(emptyList, c.flags), c.setAndList) << c.missing << " " << c.flags;
        // The array's CanSync takes no flags; here it allows six deletions as readily as five.
        EXPECT_TRUE(array.CanSync(emptyArray)) << c.missing;
    }
}

TEST_F(RecordTemplatesTest, SyncStopsAtAFailingDeletionAndUndoesTheOthers)
{
    // Currency 3 now has a referring row, so deleting it fails once foreign keys are enforced.
    PinCurrency(3);
    ClsCurrencySet mine;
    ASSERT_TRUE(mine.Load(ClsString()));
    ClsCurrencySet other;
    // A record with id 0 that Sync would insert if it got that far.
    ClsPointer<ClsCurrency> added(new ClsCurrency(Currency(0, "Added")));
    other.SetAt(0, added);

    StatementLog log;
    // syncAll asks for all six currencies to be deleted, but the third deletion, of currency 3,
    // fails and stops the sync.
    StderrDuring([&] { EXPECT_FALSE(mine.Sync(other, syncAll)); });
    // Currencies 1 and 2 went first (map order) and came back with the rollback; nothing was inserted.
    EXPECT_EQ(log.Count("DELETE"), 3u);
    EXPECT_EQ(log.Count("INSERT"), 0u);
    EXPECT_EQ(log.Count("ROLLBACK;"), 1u);
    EXPECT_EQ(Count("Currencies"), "6");
    // After the rollback the table holds all six rows again, and the set still holds its six
    // records.
    EXPECT_EQ(mine.GetCount(), 6u);
}

TEST_F(RecordTemplatesTest, SyncOfAFailedBeginReturnsFalseAndTouchesNothing)
{
    // SQLite refuses a second BEGIN on a connection already inside a transaction.
    sqlite3_exec(Database().Get().GetConnection(), "BEGIN", nullptr, nullptr, nullptr);
    ClsCurrencySet mine;
    ASSERT_TRUE(mine.Load(ClsString()));
    ClsCurrencySet none;
    ClsCurrencyList list;
    ClsCurrencyList noneList;
    ASSERT_TRUE(list.Load(ClsString(), ClsString()));
    testing::internal::CaptureStderr();
    // Both the set and the list return false without running any statement of their own.
    EXPECT_FALSE(mine.Sync(none, syncAll));
    EXPECT_FALSE(list.Sync(noneList, syncAll));
    std::string traced = testing::internal::GetCapturedStderr();
    // The failed begin must not raise an assertion, only be reported by the return value.
    EXPECT_EQ(traced.find("Assert"), std::string::npos) << traced;
    // Ends the transaction opened above; the table still holds its six rows.
    sqlite3_exec(Database().Get().GetConnection(), "COMMIT", nullptr, nullptr, nullptr);
    EXPECT_EQ(Count("Currencies"), "6");
}

TEST_F(RecordTemplatesTest, SetJsonGivesRecordsWithoutIdsTemporaryIdsThatSyncInserts)
{
    ClsJson received;
    ClsString error;
    // The first record has no id and the second a null id. Both receive negative temporary ids,
    // while the third keeps id 4.
    ASSERT_TRUE(ClsJsonParser().Parse(
        "[{\"name\":\"New A\",\"code\":\"aaa\"},{\"id\":null,\"name\":\"New B\"},{\"id\":4,\"name\":\"Four\"}]",
        received, error));
    ClsCurrencySet other;
    ASSERT_TRUE(other.FromJson(received));
    ASSERT_EQ(other.GetCount(), 3u);
    EXPECT_TRUE(other.Lookup(4));
    int temporary = 0;
    other.ForEach([&](long long id, ClsPointer<ClsCurrency> const& record) {
        EXPECT_EQ(id, record->id);
        temporary += id < 0 ? 1 : 0;
        return true;
    });
    EXPECT_EQ(temporary, 2);
    // Temporary ids are left out of the JSON output, so no id value starts with a minus sign.
    EXPECT_EQ(Printed(other.ToJson()).find("\"id\":-"), std::string::npos) << Printed(other.ToJson());

    UseClient(5);
    ClsCurrencySet mine;
    ASSERT_TRUE(mine.Load(ClsString()));
    // The two records with temporary ids are inserted (6 + 2 = 8), and currency 4 is renamed to
    // Four.
    ASSERT_TRUE(mine.Sync(other, syncInsert | syncUpdate));
    EXPECT_EQ(Count("Currencies"), "8");
    EXPECT_EQ(Database().Scalar("SELECT name FROM Currencies WHERE id = 4"), "Four");
}

TEST_F(RecordTemplatesTest, ListLoadsInOrderAndByIdLikeTheSet)
{
    ClsCurrencyList list;
    // Ids 3 to 6, ordered by name descending.
    ASSERT_TRUE(list.Load(ClsString("id > 2"), ClsString("name DESC")));
    std::vector<std::string> names;
    for (ClsPointer<ClsCurrency> const& currency : list)
        names.emplace_back(currency->name);
    EXPECT_EQ(names,
        (std::vector<std::string> {
            "South African Rand", "New Zealand Dollars", "Canadian Dollars", "Australian Dollars" }));

    ClsCurrencyList one;
    ClsPointer<ClsCurrency> record;
    EXPECT_FALSE(one.Load(99, record));
    EXPECT_STREQ(one.GetError(), "Not Found");
    ASSERT_TRUE(one.Load(6, record));
    EXPECT_STREQ(record->code, "zar");
    // A failed load by id leaves the pointer on the record from the earlier load, currency 6.
    EXPECT_FALSE(one.Load(97, record));
    EXPECT_STREQ(record->code, "zar");

    StatementLog log;
    ClsCurrencyList none;
    // Loading the ids of an empty list runs no query.
    EXPECT_TRUE(one.Load(none));
    EXPECT_TRUE(log.Statements().empty());
    ClsCurrencyList again;
    ASSERT_TRUE(again.Load(list));
    EXPECT_EQ(again.GetCount(), 4u);

    ClsCurrencyList filtered;
    // The format parameter is rejected, so the load fails with Bad Request instead of returning
    // rows.
    EXPECT_FALSE(filtered.Load(Parameters({ { "format", "$" } })));
    EXPECT_STREQ(filtered.GetError(), "Bad Request");
}

TEST_F(RecordTemplatesTest, ListSyncInsertsNewChildrenDeletesDroppedOnesAndRewritesChanged)
{
    UseClient(5);
    ClsCurrencyList stored;
    // Ids 1, 2 and 3 in id order, so the head is currency 1 and the tail is currency 3.
    ASSERT_TRUE(stored.Load(ClsString("id <= 3"), ClsString("id")));
    // What a parent holds now: currency 1 unchanged, 2 dropped, 3 renamed, and a new one without an id.
    ClsCurrencyList held;
    held.AddTail(ClsPointer<ClsCurrency>(new ClsCurrency(*stored.GetHead()->data)));
    ClsCurrency renamed = *stored.GetTail()->data;
    renamed.name = "Renamed";
    held.AddTail(ClsPointer<ClsCurrency>(new ClsCurrency(renamed)));
    ClsPointer<ClsCurrency> added(new ClsCurrency(Currency(0, "Added")));
    held.AddTail(added);

    ASSERT_TRUE(stored.Sync(held, syncAll));
    // The new id puts client 5 in the upper 32 bits and a counter in the lower ones: 5 × 2^32 + 1
    // = 21474836481. That large id is why Added comes last in the name list.
    EXPECT_EQ(added->id, (5LL << 32) + 1);
    EXPECT_EQ(Names(), "US Dollars,Renamed,Canadian Dollars,New Zealand Dollars,South African Rand,Added");
    // The list then holds currencies 1 and 3 and the new record; currency 2 was deleted.
    EXPECT_EQ(stored.GetCount(), 3u);

    // A list synchronised with itself has nothing to do.
    StatementLog log;
    ASSERT_TRUE(stored.Sync(stored, syncAll));
    // Syncing a list with itself still opens and commits a transaction, but nothing else is run.
    EXPECT_EQ(log.Statements(), (std::vector<std::string> { "BEGIN TRANSACTION;", "COMMIT;" }));
}

TEST_F(RecordTemplatesTest, ListSyncBringsALaterDuplicateInLineWithTheRecordJustInserted)
{
    UseClient(5);
    ClsCurrencyList empty;
    ClsCurrencyList received;
    // Both received records carry client 7's first id.
    long long const id = (7LL << 32) + 1;
    received.AddTail(ClsPointer<ClsCurrency>(new ClsCurrency(Currency(id, "First"))));
    received.AddTail(ClsPointer<ClsCurrency>(new ClsCurrency(Currency(id, "Second"))));
    StatementLog log;
    // The first record is inserted. The second finds that row already present and updates it, so
    // the later name wins.
    ASSERT_TRUE(empty.Sync(received, syncAll));
    EXPECT_EQ(log.Count("INSERT"), 1u);
    EXPECT_EQ(log.Count("UPDATE"), 1u);
    EXPECT_EQ(Database().Scalar("SELECT name FROM Currencies WHERE id = " + std::to_string(id)), "Second");
}

TEST_F(RecordTemplatesTest, ArrayLoadsByPositionAndSyncsWithoutALimit)
{
    UseClient(5);
    ClsCurrencyArray stored;
    // Ordered by id descending, so position 0 is zar and position 5 is usd.
    ASSERT_TRUE(stored.Load(ClsString(), ClsString("id DESC")));
    ASSERT_EQ(stored.GetCount(), 6u);
    EXPECT_STREQ(stored[0]->code, "zar");
    EXPECT_STREQ(stored[5]->code, "usd");

    ClsCurrencyArray received;
    ClsCurrency kept = *stored[5];
    kept.format = "US$%.2lf";
    received.Add(ClsPointer<ClsCurrency>(new ClsCurrency(kept)));
    received.Add(ClsPointer<ClsCurrency>(new ClsCurrency(Currency(0, "Added"))));
    ASSERT_TRUE(stored.CanSync(received));
    // Currencies 2 to 6 are not in the received array and are deleted. Currency 1 takes its new
    // format, and the record with id 0 is inserted.
    ASSERT_TRUE(stored.Sync(received));
    EXPECT_EQ(Names(), "US Dollars,Added");
    EXPECT_EQ(Database().Scalar("SELECT format FROM Currencies WHERE id = 1"), "US$%.2lf");
}

} // namespace
