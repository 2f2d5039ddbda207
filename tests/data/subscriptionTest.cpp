// Subscriptions: the allowance of signed-in clients they move, the set's scope to the signed-in user, and a
// download naming a user not stored here, which stores nothing.
#include "data/subscription.h"
#include "data/plan.h"
#include "tests/data/accountFixture.h"
#include "tests/data/recordContracts.h"

#include <gtest/gtest.h>

namespace {

class SubscriptionTest : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        ASSERT_TRUE(CreateCatalogueBase() && ClsPlan::Upgrade(0, 1));
        // This stores plan id 1, which every subscription built here names; the values follow the
        // Plans table's column order.
        ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL(
            "INSERT INTO Plans VALUES (1, 1, 1, '0000-01-00', 4.99, 'plan_1', 'pri_1')"));
        ASSERT_TRUE(ClsSubscription::Upgrade(0, 1));
    }

    // Builds a renewing subscription on plan 1; each test changes status or validUntil to pick its
    // case.
    static ClsSubscription Subscription(long long idUser, ClsDate validUntil)
    {
        ClsSubscription subscription;
        subscription.idUser = idUser;
        subscription.idPlan = 1;
        subscription.stripeCode = "sub_1";
        subscription.status = ClsSubscription::eRenewing;
        subscription.validUntil = validUntil;
        return subscription;
    }

    // Reloads the user from the database, so the value is what Insert or Update stored rather than
    // an in-memory copy.
    static long Allowance(long long idUser)
    {
        ClsUser user;
        EXPECT_TRUE(user.Load(idUser));
        return user.maxClients;
    }

    static ClsDate Today() { return ClsDate::GetSystemDate(); }
};

TEST_F(SubscriptionTest, AnInsertRaisesThreeClientsToFiveWhateverItsStatusAndLeavesOtherAllowances)
{
    struct {
        long before;
        long after;
    } const cases[] = { { 3, 5 }, { 4, 4 }, { 5, 5 }, { 100, 100 } };
    for (auto const& c : cases) {
        // A distinct name per case, such as "user3", keeps each case's user apart from the others.
        long long const user = StoreUser(("user" + std::to_string(c.before)).c_str(), c.before);
        ClsSubscription subscription = Subscription(user, ClsDate());
        // An ended status and an empty validUntil still raise 3 to 5, so the insert raises the
        // allowance regardless of status or date.
        subscription.status = ClsSubscription::eEnded;
        ASSERT_TRUE(subscription.Insert()) << subscription.GetError();
        EXPECT_EQ(Allowance(user), c.after) << c.before;
    }
}

TEST_F(SubscriptionTest, AnUpdateMovesTheAllowanceWithWhetherValidUntilIsStillToCome)
{
    long long const user = StoreUser("subscriber", 3);
    ClsSubscription subscription = Subscription(user, Today());
    ASSERT_TRUE(subscription.Insert());
    ASSERT_EQ(Allowance(user), 5);

    // Adding -1 puts validUntil at yesterday, so the allowance drops back from 5 to 3. Moving it
    // back to today, which still counts as to come, raises it to 5 again.
    subscription.validUntil = Today() + -1;
    ASSERT_TRUE(subscription.Update()) << subscription.GetError();
    EXPECT_EQ(Allowance(user), 3);
    subscription.validUntil = Today();
    ASSERT_TRUE(subscription.Update());
    EXPECT_EQ(Allowance(user), 5);

    // Deleting leaves the allowance alone.
    ASSERT_TRUE(subscription.Delete());
    EXPECT_EQ(Allowance(user), 5);
}

TEST_F(SubscriptionTest, TheSetLoadsOnlyTheSignedInUsersRows)
{
    long long const mine = StoreUser("mine");
    long long const theirs = StoreUser("theirs");
    ClsSubscription own = Subscription(mine, Today());
    ClsSubscription other = Subscription(theirs, Today());
    ASSERT_TRUE(own.Insert() && other.Insert());

    ClsSubscriptionSet signedOut;
    // With nobody signed in the set loads nothing, although two rows are stored.
    ASSERT_TRUE(signedOut.Load(ClsString()));
    EXPECT_TRUE(signedOut.IsEmpty());

    SignIn(mine);
    ClsSubscriptionSet loaded;
    ASSERT_TRUE(loaded.Load(ClsString("idUser = ") + ClsString(mine)));
    EXPECT_EQ(Ids(loaded), std::set<long long> { own.id });
    ClsSubscriptionSet widened;
    // Appended without grouping, "1 OR 1" would match every row; getting only the own row back
    // shows the user's scope still holds.
    ASSERT_TRUE(widened.Load(ClsString("1 OR 1")));
    EXPECT_EQ(Ids(widened), std::set<long long> { own.id });
}

TEST_F(SubscriptionTest, OnTheServerARequestOnlyCancelsOrResumesItsOwnRow)
{
    long long const mine = StoreUser("mine");
    long long const theirs = StoreUser("theirs");
    ClsSubscription own = Subscription(mine, Today());
    ClsSubscription other = Subscription(theirs, Today());
    ASSERT_TRUE(own.Insert() && other.Insert());
    // Before the server flag is set, every operation is allowed, whichever user owns the row.
    EXPECT_TRUE(own.canInsert() && own.canUpdate() && other.canInsert() && other.canUpdate());

    ClsDataObjectBase::setServer(true);
    SignIn(mine);
    // On the server a signed-in client may not insert or delete a subscription, nor update another
    // user's row.
    EXPECT_FALSE(own.canInsert());
    EXPECT_FALSE(own.canDelete());
    EXPECT_FALSE(other.canUpdate());
    struct {
        char const* change;
        void (*apply)(ClsSubscription&);
        // Each case applies one change to a copy of the own row. Only an unchanged row, or one
        // whose status becomes eEndsAtValidUntil, may be updated; any other status, date, plan,
        // code or id change is refused.
        bool allowed;
    } const cases[] = {
        { "none", [](ClsSubscription&) {}, true },
        { "status 2", [](ClsSubscription& s) { s.status = ClsSubscription::eEndsAtValidUntil; }, true },
        { "status 3", [](ClsSubscription& s) { s.status = ClsSubscription::eEnded; }, false },
        { "status 0", [](ClsSubscription& s) { s.status = ClsSubscription::eNotInForce; }, false },
        { "validUntil", [](ClsSubscription& s) { s.validUntil = s.validUntil + 365; }, false },
        { "idPlan", [](ClsSubscription& s) { s.idPlan = 2; }, false },
        { "stripeCode", [](ClsSubscription& s) { s.stripeCode = "sub_other"; }, false },
        { "paddleCode", [](ClsSubscription& s) { s.paddleCode = "sub_other"; }, false },
        { "id", [](ClsSubscription& s) { s.id += 1000; }, false },
    };
    for (auto const& c : cases) {
        ClsSubscription changed = own;
        c.apply(changed);
        EXPECT_EQ(changed.canUpdate(), c.allowed) << c.change;
    }
    // Once signed out, even the unchanged own row can no longer be updated.
    SignIn(0);
    EXPECT_FALSE(own.canUpdate());
}

TEST_F(SubscriptionTest, ASyncNamingAUserNotStoredHereStoresNothing)
{
    long long const mine = StoreUser("mine");
    SignIn(mine);
    ClsSubscriptionSet local;
    ASSERT_TRUE(local.Load(ClsString()));
    ClsSubscriptionSet received;
    // Row 7 belongs to the signed-in user, while row 8 names user 99, who was never stored.
    ASSERT_TRUE(received.FromJson(ClsString("[{\"id\":7,\"idUser\":") + ClsString(mine)
        + ",\"idPlan\":1,\"stripeCode\":\"sub_7\",\"paddleCode\":\"\",\"status\":1,\"validUntil\":\"2030-01-01\"},"
          "{\"id\":8,\"idUser\":99,\"idPlan\":1,\"stripeCode\":\"sub_8\",\"paddleCode\":\"\",\"status\":1,"
          "\"validUntil\":\"2030-01-01\"}]"));
    ASSERT_EQ(received.GetCount(), 2u);
    // Sync fails as a whole. The count stays 0 and the allowance of mine stays 3, so even row 7,
    // which names a stored user, was not written.
    EXPECT_FALSE(local.Sync(received, syncAll));
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM Subscriptions"), "0");
    EXPECT_EQ(Allowance(mine), 3);
}

} // namespace
