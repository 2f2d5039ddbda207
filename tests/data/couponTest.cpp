#include "data/coupon.h"
#include "data/plan.h"
#include "data/session.h"
#include "tests/data/recordContracts.h"
#include "tests/support/recordFixture.h"

#include <gtest/gtest.h>

namespace {

// Users 1, 2 and 3 bought 12, 9 and 6 songs; users 4 and 5 hold a subscription to a plan of subscribable 1,
// ended (status 3) and never live (status 0). The fixture resets server mode after each test.
class CouponTest : public RecordFixture {
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        ClsDataObjectBase::setServer(true);
        ClsDatabase* database = ClsDatabase::GetSingleton();
        ASSERT_TRUE(CreateProductBase());
        ASSERT_TRUE(ClsPlan::Upgrade(0, 1));
        ASSERT_TRUE(ClsCoupon::Upgrade(0, 1));
        char const* const rows[] = {
            // Only the columns the coupons read; the purchase records own these tables.
            "CREATE TABLE TransactionItems (id INTEGER PRIMARY KEY,idUser INTEGER NOT NULL,idProduct INTEGER NULL)",
            "CREATE TABLE Subscriptions (id INTEGER PRIMARY KEY,idUser INTEGER NOT NULL,idPlan INTEGER NOT "
            "NULL,status INTEGER NOT NULL)",
            "WITH RECURSIVE n(i) AS (SELECT 9 UNION ALL SELECT i + 1 FROM n WHERE i < 27) INSERT INTO Songs SELECT i "
            "FROM n",
            "INSERT INTO Products VALUES (1, 'Nine', '', '', 1), (2, 'Three', '', '', 1), (3, 'Six', '', '', 1)",
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 18) INSERT INTO ProductItems "
            "SELECT i, CASE WHEN i <= 9 THEN 1 WHEN i <= 12 THEN 2 ELSE 3 END, i FROM n",
            "INSERT INTO TransactionItems VALUES (1, 1, 1), (2, 1, 2), (3, 2, 1), (4, 3, 3), (5, 2, NULL)",
            "INSERT INTO Plans VALUES (1, 1, 1, '0000-01-00', 5, '', ''), (2, 2, 1, '0000-01-00', 5, '', '')",
            "INSERT INTO Subscriptions VALUES (1, 4, 1, 3), (2, 5, 1, 0), (3, 5, 2, 1)",
        };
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
        ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL("DELETE FROM Coupons"));
        ClsCoupon coupon;
        coupon.idSubscribable = 1;
        coupon.minimumSongs = c.minimumSongs;
        coupon.maximumSongs = c.maximumSongs;
        coupon.once = c.once;
        coupon.stripeCode = "coupon";
        ASSERT_TRUE(coupon.Insert());

        ClsCouponSet set;
        EXPECT_TRUE(set.LoadFor(ClsString(), c.idUser));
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
    long long const users[] = { 0, 2, 1 };
    for (long long user : users) {
        ClsSession session;
        session.idUser = user;
        ClsSession::SetCurrentSession(session);
        ClsCouponSet set;
        EXPECT_TRUE(set.Load(ClsString()));
        EXPECT_EQ(set.GetCount(), user == 1 ? 1u : 0u) << user;
    }
}

TEST_F(CouponTest, ACountThatCannotRunCountsAsNone)
{
    ClsDatabase* database = ClsDatabase::GetSingleton();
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
