/*
 * Checks which coupons a user is offered. The fixture turns on server mode, builds the product
 * tables and steps each commerce table from 0 to 1. It then inserts the users, products, plans,
 * transactions and subscriptions that give each user a known song count and subscription state.
 * Each eligibility case empties Coupons, inserts one coupon and loads the coupons offered to one
 * user. Other tests check that a plain load uses the current session's user, and that an offer
 * still comes out when the subscription table is missing.
 */
#include "data/coupon.h"
#include "data/order.h"
#include "data/plan.h"
#include "data/session.h"
#include "data/subscription.h"
#include "data/transaction.h"
#include "data/transactionItem.h"
#include "tests/data/recordContracts.h"
#include "tests/support/data/recordFixture.h"

#include <gtest/gtest.h>

namespace {

// Users 1, 2 and 3 bought 12, 9 and 6 songs (user 2 also a plan, which holds no songs); users 4 and 5 hold a
// subscription to a plan of subscribable 1, ended (status 3) and never live (status 0). The fixture resets
// server mode after each test.
class CouponTest : public RecordFixture {
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        // Server mode is set before the steps, so they create the server's form of the tables.
        ClsDataObjectBase::setServer(true);
        ClsDatabase* database = ClsDatabase::GetSingleton();
        ASSERT_TRUE(CreateProductBase());
        ASSERT_TRUE(StepTables({ &ClsPlan::Upgrade, &ClsOrder::Upgrade, &ClsTransaction::Upgrade,
            &ClsTransactionItem::Upgrade, &ClsSubscription::Upgrade, &ClsCoupon::Upgrade }));
        ASSERT_TRUE(InsertSongs(9, 27));
        // Products 1, 2 and 3 hold product items 1–9, 10–12 and 13–18, so nine, three and six
        // songs. The transaction items give user 1 products 1 and 2 (9 + 3 = 12), user 2 product 1
        // (9) plus plan 1, which adds no songs, and user 3 product 3 (6).
        char const* const rows[] = {
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5) INSERT INTO Users (id, "
            "username, email, password, salt, name, idAddress, stripeID, paddleID, maxClients) SELECT i, 'user' || i, "
            "'user' || i || '@example.org', '', '', 'User ' || i, NULL, '', '', 3 FROM n",
            "INSERT INTO Products VALUES (1, 'Nine', '', '', 1), (2, 'Three', '', '', 1), (3, 'Six', '', '', 1)",
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 18) INSERT INTO ProductItems "
            "SELECT i, CASE WHEN i <= 9 THEN 1 WHEN i <= 12 THEN 2 ELSE 3 END, i FROM n",
            "INSERT INTO Plans VALUES (1, 1, 1, '0000-01-00', 5, '', ''), (2, 2, 1, '0000-01-00', 5, '', '')",
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3) INSERT INTO Transactions (id, "
            "idUser, externalSource, externalID, idOrder, idGrossCurrency, grossAmount, idNetCurrency, netAmount, "
            "datetime) SELECT i, i, 1, 'pi_' || i, NULL, 1, 10, 1, 8, '2024-02-01 10:00:00' FROM n",
            "INSERT INTO TransactionItems (id, idTransaction, idUser, idProduct, idSubscribable, idPlan, externalID, "
            "idCurrency, amount, fxRate, datetime) VALUES (1, 1, 1, 1, NULL, NULL, 'li_1', 1, 5, 1, '2024-02-01 "
            "10:00:00'), (2, 1, 1, 2, NULL, NULL, 'li_2', 1, 5, 1, '2024-02-01 10:00:00'), (3, 2, 2, 1, NULL, NULL, "
            "'li_3', 1, 5, 1, '2024-02-01 10:00:00'), (4, 3, 3, 3, NULL, NULL, 'li_4', 1, 10, 1, '2024-02-01 "
            "10:00:00'), (5, 2, 2, NULL, 1, 1, 'li_5', 1, 5, 1, '2024-02-01 10:00:00')",
            "INSERT INTO Subscriptions (id, idUser, idPlan, stripeCode, paddleCode, status, validUntil) VALUES (1, 4, "
            "1, 'sub_1', '', 3, '2024-03-01 10:00:00'), (2, 5, 1, 'sub_2', '', 0, '2024-03-01 10:00:00'), (3, 5, 2, "
            "'sub_3', '', 1, '2024-03-01 10:00:00')",
        };
        // Each statement is checked on its own, so a failing seed names its SQL in the assertion
        // message.
        for (char const* sql : rows)
            ASSERT_TRUE(database->ExecuteSQL(sql)) << sql;
    }
};

struct EligibilityCase {
    long minimumSongs;
    long maximumSongs;
    bool once;
    long long idUser;
    bool offered;
};

TEST_F(CouponTest, ACouponIsOfferedByTheSongsBoughtAndForOnceOnlyWithoutALiveSubscription)
{
    EligibilityCase const cases[] = {
        { 10, 0, false, 1, true }, // 12 songs, no upper bound
        { 10, 0, false, 2, false }, // 9 songs
        { 1, 5, false, 3, false }, // 6 songs, above the bound
        { 1, 6, false, 3, true },
        { 0, 5, false, 1, true }, // no minimum: the bound is not tested
        { -1, 5, false, 1, true },
        { 0, 0, true, 4, false }, // an ended subscription was live once
        { 0, 0, true, 5, true }, // status 0 never was; the live one is to another subscribable
        { 0, 0, true, 1, true },
        { 1, 0, false, 0, false }, // nobody signed in
        { 0, 0, true, 0, true },
        { 10, 0, true, 4, false },
    };
    for (EligibilityCase const& c : cases) {
        // Coupons is emptied on every pass, so the coupon inserted next is the only one that can
        // be offered.
        ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL("DELETE FROM Coupons"));
        ClsCoupon coupon;
        coupon.idSubscribable = 1;
        coupon.minimumSongs = c.minimumSongs;
        coupon.maximumSongs = c.maximumSongs;
        coupon.once = c.once;
        coupon.stripeCode = "coupon";
        ASSERT_TRUE(coupon.Insert());

        ClsCouponSet set;
        // User 0 stands for nobody signed in. The cases show that such a visitor fails any minimum
        // of 1 or more, but passes a once-only coupon.
        EXPECT_TRUE(set.LoadFor(ClsString(), c.idUser));
        // The check is whether this coupon's id is in the loaded set, not how many coupons the set
        // holds.
        EXPECT_EQ(set.Lookup(coupon.id) != nullptr, c.offered)
            << "minimum " << c.minimumSongs << " maximum " << c.maximumSongs << " once " << c.once << " user "
            << c.idUser;
    }
}

TEST_F(CouponTest, ALoadOffersTheSignedInUsersCoupons)
{
    ClsCoupon coupon;
    coupon.idSubscribable = 1;
    coupon.minimumSongs = 10;
    ASSERT_TRUE(coupon.Insert());
    // Only user 1 has bought 10 or more songs. User 0 (nobody) and user 2 (9 songs) must get an
    // empty set.
    long long const users[] = { 0, 2, 1 };
    for (long long user : users) {
        ClsSession session;
        session.idUser = user;
        // The load below has no user argument, so it takes the user from the session made current
        // here.
        ClsSession::SetCurrentSession(session);
        ClsCouponSet set;
        EXPECT_TRUE(set.Load(ClsString()));
        EXPECT_EQ(set.GetCount(), user == 1 ? 1u : 0u) << user;
    }
}

TEST_F(CouponTest, ACountThatCannotRunCountsAsNone)
{
    ClsDatabase* database = ClsDatabase::GetSingleton();
    // Without Subscriptions, the count of a user's live subscriptions cannot run. User 4, who is
    // refused a once-only coupon when the table exists, is then offered it, so the failed count
    // was taken as zero.
    ASSERT_TRUE(database->ExecuteSQL("DROP TABLE Subscriptions"));
    ClsCoupon coupon;
    coupon.idSubscribable = 1;
    coupon.once = true;
    ASSERT_TRUE(coupon.Insert());
    ClsCouponSet set;
    EXPECT_TRUE(set.LoadFor(ClsString(), 4));
    EXPECT_TRUE(set.Lookup(coupon.id));
}

} // namespace
