// Transactions with their items: the all-or-nothing writes, the server's accepted sources, and the scoping
// of loads and JSON to the signed-in user.
#include "data/transaction.h"
#include "data/session.h"
#include "tests/support/core/statementLog.h"
#include "tests/support/data/recordFixture.h"

#include <gtest/gtest.h>
#include <string>

namespace {

class TransactionTest : public RecordFixture {
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        // Signing out first keeps a session set by an earlier test from scoping this test's
        // writes.
        SignIn(0);
        ASSERT_TRUE(ClsTransaction::Upgrade(0, 1));
        ASSERT_TRUE(ClsTransactionItem::Upgrade(0, 1));
        // The users, currencies and catalogue the rows name are other records' tables.
        Database().Execute("PRAGMA foreign_keys=OFF");
        // Refuses one line, so that a write can fail part-way.
        Database().Execute("CREATE TRIGGER refuse BEFORE INSERT ON TransactionItems WHEN NEW.externalID = 'bad' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                           "CREATE TRIGGER keep BEFORE DELETE ON TransactionItems WHEN OLD.externalID = 'kept' "
                           "BEGIN SELECT RAISE(ABORT, 'kept'); END;");
    }
    void TearDown() override
    {
        SignIn(0);
        RecordFixture::TearDown();
    }

    static void SignIn(long long idUser)
    {
        ClsSession session;
        session.idUser = idUser;
        ClsSession::SetCurrentSession(session);
    }

    // Builds a transaction with one item per external id, each for the same user, currency 1 and
    // amount 6; ids, times and idTransaction are left for Insert to fill.
    static ClsTransaction Payment(long long idUser, std::initializer_list<char const*> lines)
    {
        ClsTransaction transaction;
        transaction.idUser = idUser;
        transaction.externalID = "pi_1";
        transaction.idGrossCurrency = 1;
        transaction.grossAmount = 12;
        for (char const* line : lines) {
            ClsPointer<ClsTransactionItem> item(new ClsTransactionItem);
            item->idUser = idUser;
            item->externalID = line;
            item->idCurrency = 1;
            item->amount = 6;
            transaction.items.AddTail(item);
        }
        return transaction;
    }

    // The count comes back as text, so the tests compare it with strings.
    std::string Count(char const* table) { return Database().Scalar(std::string("SELECT count(*) FROM ") + table); }
};

TEST_F(TransactionTest, InsertStampsTheTimeAndHandsItAndTheIdToItemsWithoutATime)
{
    ClsTransaction transaction = Payment(0, { "li_1", "li_2", "li_3" });
    ClsDateTime own;
    own.SetString("2025-01-02 03:04:05");
    // Only the last item gets its own time before Insert, to show Insert fills in just the items
    // that have none.
    transaction.items.GetTail()->data->datetime = own;
    ASSERT_TRUE(transaction.Insert()) << transaction.GetError();

    EXPECT_FALSE(transaction.datetime.IsNull());
    for (ClsPointer<ClsTransactionItem> const& item : transaction.items)
        EXPECT_EQ(item->idTransaction, transaction.id);
    // The head item had no time, so it takes the transaction's stamp, while the tail keeps the
    // time it was given.
    EXPECT_TRUE(transaction.items.GetHead()->data->datetime == transaction.datetime);
    EXPECT_TRUE(transaction.items.GetTail()->data->datetime == own);
    EXPECT_EQ(Count("TransactionItems"), "3");
}

TEST_F(TransactionTest, AFailingWriteLeavesNothingBehindAndSaysWhichPartFailed)
{
    ClsTransaction refused = Payment(0, { "li_1", "bad", "li_3" });
    // The trigger refuses the middle line after the first was written; both counts of 0 show the
    // header and the first line were undone as well.
    EXPECT_FALSE(refused.Insert());
    EXPECT_STREQ(refused.GetError(), "Failed to insert transaction item");
    EXPECT_EQ(Count("Transactions"), "0");
    EXPECT_EQ(Count("TransactionItems"), "0");

    ClsTransaction stored = Payment(0, { "li_1", "kept" });
    ASSERT_TRUE(stored.Insert()) << stored.GetError();
    // The "kept" trigger blocks deleting the second item, and the counts show the header and both
    // items all remain.
    EXPECT_FALSE(stored.Delete());
    EXPECT_STREQ(stored.GetError(), "Failed to delete transaction item");
    EXPECT_EQ(Count("Transactions"), "1");
    EXPECT_EQ(Count("TransactionItems"), "2");

    ClsTransaction unstored = Payment(0, { "li_1" });
    StatementLog log;
    // A transaction that was never inserted fails Update without running any statement, so the log
    // stays empty.
    EXPECT_FALSE(unstored.Update());
    EXPECT_TRUE(log.Statements().empty());
}

TEST_F(TransactionTest, TheServerCommitsOnlyTheSourcesItAccepts)
{
    ClsDataObjectBase::setServer(true);
    struct {
        long source;
        bool committed;
    } const cases[] = { { 1, true }, { 2, true }, { 3, false } };
    int stored = 0;
    for (auto const& c : cases) {
        ClsTransaction transaction = Payment(0, { "li_1" });
        transaction.externalSource = c.source;
        EXPECT_EQ(transaction.Insert(), c.committed) << c.source;
        stored += c.committed ? 1 : 0;
        EXPECT_EQ(Count("Transactions"), std::to_string(stored)) << c.source;
        EXPECT_EQ(Count("TransactionItems"), std::to_string(stored)) << c.source;
    }
}

TEST_F(TransactionTest, LoadsAndJsonBelongToTheSignedInUser)
{
    ClsTransaction mine = Payment(7, { "li_1", "li_2" });
    ASSERT_TRUE(mine.Insert());
    ClsTransaction theirs = Payment(8, { "li_3" });
    ASSERT_TRUE(theirs.Insert());

    SignIn(7);
    ClsTransactionSet set;
    // Signed in as 7, an empty condition returns only mine, not user 8's transaction.
    ASSERT_TRUE(set.Load(ClsString()));
    ASSERT_EQ(set.GetCount(), 1u);
    ClsPointer<ClsTransaction> const* loaded = set.Lookup(mine.id);
    ASSERT_TRUE(loaded);
    // The loaded row must match the inserted one field for field.
    EXPECT_FALSE(**loaded != mine);

    // An "OR" in the caller's condition stays inside the user's scope.
    ClsTransactionSet widened;
    ASSERT_TRUE(widened.Load(ClsString("1 OR 1")));
    EXPECT_EQ(widened.GetCount(), 1u);

    // Read from JSON that names another user, the transaction is the signed-in user's, and so is its JSON.
    ClsJson json;
    ASSERT_TRUE(theirs.ToJson(json));
    ClsTransaction read;
    ASSERT_TRUE(read.FromJson(json));
    EXPECT_EQ(read.idUser, 7);
    EXPECT_EQ(read.items.GetHead()->data->idUser, 7);
    EXPECT_EQ(json.GetObject("idUser").GetInteger(), 7);
    EXPECT_EQ(json.GetObject("items")[0ul].GetObject("idUser").GetInteger(), 7);

    SignIn(0);
    ClsTransactionSet nobody;
    // Signed out, even an empty condition loads nothing.
    ASSERT_TRUE(nobody.Load(ClsString()));
    EXPECT_EQ(nobody.GetCount(), 0u);
}

TEST_F(TransactionTest, SyncRewritesTheTransactionAndBringsItsItemsInLine)
{
    ClsTransaction stored = Payment(0, { "li_1", "li_2" });
    ASSERT_TRUE(stored.Insert());
    // The copy keeps stored's id, and the kept line below keeps the first item's id, so both match
    // existing rows.
    ClsTransaction received = stored;
    received.netAmount = 9;
    // The received side drops the second line and adds a new one.
    received.items.RemoveAll();
    ClsPointer<ClsTransactionItem> kept(new ClsTransactionItem(*stored.items.GetHead()->data));
    kept->amount = 5;
    received.items.AddTail(kept);
    ClsPointer<ClsTransactionItem> added(new ClsTransactionItem);
    added->idTransaction = stored.id;
    added->externalID = "li_new";
    // The added line takes a temporary id from the database, as a line not yet stored would.
    added->id = ClsDatabase::GetSingleton()->GetTempId();
    received.items.AddTail(added);

    // Sync writes the new netAmount, updates li_1's amount to 5, deletes li_2 because received
    // lacks it, and inserts li_new, whose amount was never set and reads back 0.
    ASSERT_TRUE(stored.Sync(received)) << stored.GetError();
    ClsTransactionSet set;
    ClsPointer<ClsTransaction> now;
    ASSERT_TRUE(set.Load(stored.id, now));
    EXPECT_EQ(now->netAmount, 9);
    // Ordering by externalID in the subquery fixes the order of the concatenated result.
    EXPECT_EQ(Database().Scalar("SELECT group_concat(externalID || ':' || amount, ',') FROM (SELECT * FROM "
                                "TransactionItems ORDER BY externalID)"),
        "li_1:5.0,li_new:0.0");
}

} // namespace
