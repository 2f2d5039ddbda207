/*
 * Tests ClsSubscribable records over a fixture whose SetUp creates the Subscribables table.
 * Loading a set with a "bits" parameter keeps only the rows that share a bit with the mask. An
 * insert inside an open transaction is undone by that transaction's rollback. A refused insert or
 * delete closes its transaction and leaves the stored row untouched. JSON without bits resets them
 * to zero. Each test builds its rows through Tier, which sets only name and bits.
 */
#include "data/subscribable.h"
#include "data/currency.h"
#include "data/plan.h"
#include "tests/data/schemaTables.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/httpParameters.h"
#include "tests/support/core/statementLog.h"
#include "tests/support/data/recordFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class SubscribableTest : public RecordFixture {
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        // Upgrading from version 0 to 1 creates the table every test writes to; without it each
        // Insert would fail.
        ASSERT_TRUE(ClsSubscribable::Upgrade(0, 1));
    }

    // Every other field, id included, stays at its default, so the tiers differ only in name and
    // bits.
    static ClsSubscribable Tier(char const* name, long bits)
    {
        ClsSubscribable tier;
        tier.name = name;
        tier.bits = bits;
        return tier;
    }
};

TEST_F(SubscribableTest, TheBitsFilterKeepsRowsSharingABitWithTheMask)
{
    // The mask 6 is binary 110. The value 1 (001) and the value 8 (1000) share no bit with it,
    // while 2, 4 and 6 each share at least one, so three of the five rows are expected.
    for (long bits : { 1L, 2L, 4L, 6L, 8L }) {
        ClsSubscribable tier = Tier("Tier", bits);
        ASSERT_TRUE(tier.Insert());
    }
    ClsSubscribableSet set;
    ASSERT_TRUE(set.Load(Parameters({ { "bits", "6" } })));
    std::vector<long> found;
    // ForEach hands each loaded tier to the lambda; the test does not rely on the order of the
    // visits.
    set.ForEach([&](long long, ClsPointer<ClsSubscribable> const& tier) {
        found.push_back(tier->bits);
        return true;
    });
    // Sorting makes the comparison independent of the order in which the set visits its rows.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<long> { 2, 4, 6 }));
}

TEST_F(SubscribableTest, AnInsertJoinsAnOpenTransactionWhoseRollbackRemovesTheRow)
{
    ClsDatabase* database = ClsDatabase::GetSingleton();
    // The log records the statements run while it lives; one BEGIN and no COMMIT show that the
    // insert joined the open transaction instead of opening and committing its own.
    StatementLog log;
    ASSERT_TRUE(database->BeginTransaction());
    ClsSubscribable tier = Tier("Joined", 1);
    ASSERT_TRUE(tier.Insert());
    // The count is read before the rollback, to show the row is visible inside the transaction and
    // only then removed.
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM Subscribables"), "1");
    EXPECT_TRUE(database->Rollback());
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM Subscribables"), "0");
    EXPECT_EQ(log.Count("BEGIN"), 1u);
    EXPECT_EQ(log.Count("COMMIT"), 0u);
}

TEST_F(SubscribableTest, AFailedInsertOrDeleteIsRolledBack)
{
    ClsSubscribable first = Tier("First", 1);
    ASSERT_TRUE(first.Insert());
    // The same id again: SQLite refuses the row, and the insert's transaction is closed again.
    ClsSubscribable twin = Tier("Twin", 2);
    twin.id = first.id;
    UseClient(9);
    StderrDuring([&] { EXPECT_FALSE(twin.Insert()); });
    ClsDatabase* database = ClsDatabase::GetSingleton();
    // A BEGIN here would fail if the refused insert had left its transaction open, so a fresh
    // begin and commit succeeding shows it was closed.
    ASSERT_TRUE(database->BeginTransaction());
    EXPECT_TRUE(database->Commit());

    // A plan of the tier holds it in place.
    ASSERT_TRUE(StepTables({ &ClsCurrency::Upgrade, &ClsPlan::Upgrade }));
    // Currency and Plan tables exist now, so this plan row can name the first tier by its id.
    Database().Execute("INSERT INTO Plans (idSubscribable, idCurrency, interval, dbAmount, stripeCode, paddleCode) "
                       "VALUES ("
        + std::to_string(first.id) + ", 1, '0000-01-00', 5, '', '')");
    StderrDuring([&] { EXPECT_FALSE(first.Delete()); });
    // Reading the name back shows the failed delete left the row as it was.
    EXPECT_EQ(Database().Scalar("SELECT name FROM Subscribables"), "First");
}

TEST_F(SubscribableTest, ATierReadWithoutBitsHasNone)
{
    ClsJson json;
    json.AddObject("name", ClsJson("Basic"));
    // The tier starts with bits 12, so reading 0 afterwards shows FromJson cleared the old value
    // rather than keeping it.
    ClsSubscribable tier = Tier("Old", 12);
    ASSERT_TRUE(tier.FromJson(json));
    EXPECT_EQ(tier.bits, 0);
    EXPECT_STREQ(tier.name, "Basic");
}

} // namespace
