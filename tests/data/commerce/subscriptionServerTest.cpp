// Subscriptions on the server: created at Stripe on insert, cancelled and resumed there on update, the status a
// provider's subscription object translates to, and the four subscription events.
#include "tests/data/commerce/commerceEventFixture.h"

#include <gtest/gtest.h>
#include <string>

namespace {

class SubscriptionServerTest : public CommerceEventFixture { };

// Adds nothing to the event fixture and only gives these tests their own suite name.
TEST_F(SubscriptionServerTest, AnInsertCreatesTheSubscriptionAtStripeAllOrNothing)
{
    // The coupon ties the code coupon_ten to plan 1, so the create request below is expected to
    // carry coupon=coupon_ten after the customer and the plan item.
    Execute("INSERT INTO Coupons(id, idSubscribable, minimumSongs, maximumSongs, once, text, stripeCode) "
            "VALUES(1, 1, 0, 0, 0, 'Ten off', 'coupon_ten')");
    SignIn(anna);
    // Only the subscription create is scripted, and the id in its reply is what the insert must
    // write back as the row's stripeCode.
    ProviderPeer& peer = Serve({ { "POST /v1/subscriptions", { 200, R"({"id":"sub_made"})" } } });
    ClsSubscription row;
    row.idUser = anna;
    row.idPlan = 1;
    row.status = ClsSubscription::eRenewing;
    row.validUntil = Today();
    // The insert itself sends the one Stripe request checked next, because the row carries neither
    // a Stripe nor a Paddle code yet.
    ASSERT_TRUE(row.Insert()) << row.GetError();
    auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The form is URL-encoded: items%5B0%5D%5Bplan%5D is items[0][plan], and the customer and plan
    // codes are the ones the fixture stores for the user and plan 1.
    EXPECT_EQ(requests[0].body, "customer=cus_anna&items%5B0%5D%5Bplan%5D=plan_1&coupon=coupon_ten");
    EXPECT_EQ(Stored(row.id).stripeCode, "sub_made");
    // The allowance rises from the base of 3, which the refused cases below show, to 5 once the
    // subscription is stored.
    EXPECT_EQ(Allowance(anna), 5);
    // Deleting leaves the allowance as it is.
    ASSERT_TRUE(row.Delete());
    EXPECT_EQ(Allowance(anna), 5);

    // A refusal, or a reply without an id, keeps neither the row nor the allowance.
    for (ProviderPeer::Reply const& reply : { ProviderPeer::Reply { 402, R"({"error":{"message":"Card declined"}})" },
             ProviderPeer::Reply { 200, "{}" } }) {
        // Each pass starts a new peer with one reply: first a 402 refusal with an error message,
        // then a 200 whose body has no id. Both must make the insert fail.
        Serve({ { "POST /v1/subscriptions", reply } });
        ClsSubscription refused;
        refused.idUser = ben;
        refused.idPlan = 1;
        // The reply status is streamed into the failure message so the failing case can be told
        // apart.
        EXPECT_FALSE(refused.Insert()) << reply.status;
        // The count is 0 because the first row was deleted above. A row here would mean the failed
        // insert kept something.
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Subscriptions"), "0");
        EXPECT_EQ(Allowance(ben), 3);
    }
}

TEST_F(SubscriptionServerTest, ARowWithAProviderCodeIsStoredWithoutAStripeRequest)
{
    // The peer has no script, and the check at the end shows that neither insert sent it anything.
    ProviderPeer& peer = Serve();
    // One row has only a Stripe code and the other only a Paddle code. Either code is enough to
    // skip the create request.
    for (auto const& [stripe, paddle] : { std::pair { "sub_known", "" }, std::pair { "", "sub_paddle" } }) {
        ClsSubscription row;
        row.idUser = anna;
        row.idPlan = 1;
        row.stripeCode = stripe;
        row.paddleCode = paddle;
        ASSERT_TRUE(row.Insert()) << row.GetError();
        // The allowance reads 5 after the first insert and still 5 after the second row on the
        // same plan.
        EXPECT_EQ(Allowance(anna), 5);
    }
    EXPECT_TRUE(peer.Requests().empty());
}

TEST_F(SubscriptionServerTest, AnUpdateTellsStripeOnlyOfAMoveBetweenRenewingAndEnding)
{
    // In these cases 1 is renewing and 2 is ending, as the requests they cause show. 0 and 3 are
    // the states that the status test below gives for incomplete and cancelled subscriptions.
    struct {
        long from;
        long to;
        char const* body; // nullptr: no request
    } const cases[] = {
        { 1, 2, "cancel_at_period_end=true" },
        { 2, 1, "cancel_at_period_end=false" },
        { 1, 3, nullptr },
        { 0, 1, nullptr },
        { 3, 2, nullptr },
        { 1, 1, nullptr },
    };
    // Only sub_a's update path is scripted. The requests are read once per case, and each case
    // expects at most one request, so each read sees only what that case's update sent.
    ProviderPeer& peer = Serve({ { "POST /v1/subscriptions/sub_a", { 200, R"({"id":"sub_a"})" } } });
    SignIn(anna);
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        // The table is cleared so each case stores one fresh row with its from status, valid for
        // 30 more days.
        Execute("DELETE FROM Subscriptions");
        ClsSubscription row = Stored(StoreSubscription(anna, "sub_a", "", c.from, Today() + 30));
        row.status = c.to;
        ASSERT_TRUE(row.Update()) << row.GetError();
        // The new status is stored in every case, whether or not Stripe was told.
        EXPECT_EQ(Stored(row.id).status, c.to);
        auto requests = peer.Requests(c.body ? 200 : 100);
        if (c.body) {
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests[0].method, "POST");
            EXPECT_EQ(requests[0].path, "/v1/subscriptions/sub_a");
            EXPECT_EQ(requests[0].body, c.body);
        } else {
            EXPECT_TRUE(requests.empty());
        }
    }
    // Stripe refusing the change keeps the row as it was.
    Serve({ { "POST /v1/subscriptions/sub_a", { 400, R"({"error":{"message":"No such subscription"}})" } } });
    Execute("DELETE FROM Subscriptions");
    ClsSubscription row = Stored(StoreSubscription(anna, "sub_a", "", 1, Today() + 30));
    row.status = 2;
    // The 400 reply makes the update fail, and its error text is Stripe's message behind a "Stripe
    // Error: " prefix.
    EXPECT_FALSE(row.Update());
    EXPECT_EQ(row.GetError(), "Stripe Error: No such subscription");
    // The stored status is still 1, so nothing was written after the refusal.
    EXPECT_EQ(Stored(row.id).status, 1);
}

TEST_F(SubscriptionServerTest, AnUpdateWritesOnlyTheRowOfItsStoredOwner)
{
    // The row is stored for the first user with status 3 and 30 days left.
    long long const id = StoreSubscription(anna, "sub_a", "", 3, Today() + 30);
    ClsSubscription moved = Stored(id);
    moved.idUser = ben;
    moved.status = 3;
    moved.validUntil = Today() + 400;
    // UpdateInternal reports success. Yet the stored row keeps its owner and its end date, so a
    // row whose owner was changed in memory does not overwrite the stored one.
    ASSERT_TRUE(moved.UpdateInternal()) << moved.GetError();
    EXPECT_EQ(Stored(id).idUser, anna);
    EXPECT_EQ(Stored(id).validUntil, Today() + 30);
}

TEST_F(SubscriptionServerTest, TheStatusFollowsTheProvidersWordAndThePaidPeriod)
{
    // Each row: the object's members after "status", then the result for validUntil null, yesterday, today and
    // tomorrow.
    struct {
        char const* members;
        long results[4];
    } const cases[] = {
        { R"("status":"incomplete")", { 0, 0, 0, 0 } },
        { R"("status":"incomplete_expired")", { 3, 3, 3, 3 } },
        { R"("status":"trialing")", { 1, 1, 1, 1 } },
        { R"("status":"active")", { 0, 3, 1, 1 } },
        { R"("status":"active","cancel_at_period_end":false)", { 0, 3, 1, 1 } },
        { R"("status":"active","cancel_at_period_end":true)", { 0, 3, 2, 2 } },
        { R"("status":"past_due")", { 3, 3, 1, 1 } },
        { R"("status":"unpaid","cancel_at_period_end":true)", { 3, 3, 1, 1 } },
        { R"("status":"paused")", { 3, 3, 1, 1 } },
        { R"("status":"canceled","cancel_at_period_end":true)", { 3, 3, 3, 3 } },
        { R"("status":"Active")", { 0, 0, 0, 0 } },
        { R"("status":null)", { 0, 0, 0, 0 } },
        { R"("id":"sub_1")", { 0, 0, 0, 0 } },
    };
    // The dates are in the order of the results columns, and a default ClsDate stands for a null
    // validUntil.
    ClsDate const dates[] = { ClsDate(), Today() + -1, Today(), Today() + 1 };
    for (auto const& c : cases) {
        // The members are wrapped into one object, so the last case tests an object with no status
        // at all.
        ClsJson const object = Json(std::string("{") + c.members + "}");
        // For example, "active" gives 0 with no date, 3 when the period ended yesterday, and 1
        // from today on. cancel_at_period_end true turns that 1 into 2. The match is
        // case-sensitive: "Active" gives 0, like null or a missing status.
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(ClsSubscription::TranslateStatus(dates[i], object), c.results[i]) << c.members << " date " << i;
    }
}

// A Stripe subscription object of anna's on plan 1.
std::string StripeSubscription(
    char const* code, char const* status = "active", char const* customer = "cus_anna", char const* price = "plan_1")
{
    // The object always has cancel_at_period_end false and exactly one item, whose plan id is the
    // price argument.
    return std::string(R"({"object":{"id":")") + code + R"(","status":")" + status + R"(","customer":")" + customer
        + R"(","cancel_at_period_end":false,"items":{"data":[{"plan":{"id":")" + price + R"("}}]}}})";
}

TEST_F(SubscriptionServerTest, ACreatedEventStoresTheRowAndMarksItsOrderPaid)
{
    // The peer has no script, and the check below shows that the event sends no request.
    ProviderPeer& peer = Serve();
    Execute("INSERT INTO Orders VALUES(70, " + std::to_string(anna)
        + ", 'cs_1', '', 1, 4.99, '2026-12-01 10:00:00', 1, '')");
    // The doubled quote stores sub_o'k, so a code that contains a quote must be matched exactly as
    // given.
    Execute("INSERT INTO OrderItems VALUES(71, 70, " + std::to_string(anna)
        + ", NULL, NULL, 1, 'sub_o''k', 1, 4.99, 1.0, '2026-12-01 10:00:00')");
    ClsString error;
    ASSERT_TRUE(ClsSubscription::OnStripeSubscriptionCreated(Json(StripeSubscription("sub_o'k")), error)) << error;
    EXPECT_EQ(error, "");
    // The Paddle code is empty, and the status is 1, which is what the translation gives for
    // active with a validUntil of today.
    EXPECT_EQ(Scalar("SELECT idUser || ' ' || idPlan || ' ' || stripeCode || '|' || paddleCode || '|' || status || "
                     "' ' || validUntil FROM Subscriptions"),
        std::to_string(anna) + " 1 sub_o'k||0 " + std::string(Today().GetString()));
    // The handler sets the matched order's status to 2.
    EXPECT_EQ(Scalar("SELECT status FROM Orders WHERE id = 70"), "2");
    EXPECT_EQ(Allowance(anna), 5);
    EXPECT_TRUE(peer.Requests(100).empty());

    // Delivered again: the row takes the status the event now gives, and no second row is made.
    Execute("UPDATE Orders SET status = 1");
    ASSERT_TRUE(ClsSubscription::OnStripeSubscriptionCreated(Json(StripeSubscription("sub_o'k")), error)) << error;
    EXPECT_EQ(Scalar("SELECT COUNT(*) || ' ' || status FROM Subscriptions"), "1 1");
    // The order stays at 1: a repeated event updates the one stored row but does not mark the
    // order paid a second time.
    EXPECT_EQ(Scalar("SELECT status FROM Orders WHERE id = 70"), "1");
}

TEST_F(SubscriptionServerTest, ACreatedEventWithoutItsOrderLineStillStoresTheRow)
{
    ClsString error;
    // The handler returns true and still sets the error text. A missing order is reported but is
    // not a failure.
    ASSERT_TRUE(ClsSubscription::OnStripeSubscriptionCreated(Json(StripeSubscription("sub_alone")), error));
    EXPECT_EQ(error, "Could not find order to update");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Subscriptions WHERE stripeCode = 'sub_alone'"), "1");
}

TEST_F(SubscriptionServerTest, ACreatedEventNamingNoStoredCustomerOrPlanStoresNothing)
{
    struct {
        std::string event;
        char const* error;
    } const cases[] = {
        { StripeSubscription("sub_1", "active", "cus_nobody"), "Could not load user" },
        { StripeSubscription("sub_1", "active", "cus_anna' OR '1'='1"), "Could not load user" },
        { StripeSubscription("sub_1", "active", "cus_anna", "plan_9"), "Could not find plan in database" },
    };
    for (auto const& c : cases) {
        ClsString error;
        EXPECT_FALSE(ClsSubscription::OnStripeSubscriptionCreated(Json(c.event), error)) << c.event;
        EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Subscriptions"), "0");
    // The allowance stays at the base of 3 because no row was stored.
    EXPECT_EQ(Allowance(anna), 3);
}

TEST_F(SubscriptionServerTest, PaddleEventsCreateAndMoveAPaddleRowWithoutStripe)
{
    // No Stripe request is expected from Paddle events.
    ProviderPeer& peer = Serve();
    Execute("INSERT INTO Orders VALUES(80, " + std::to_string(anna)
        + ", '', 'txn_1', 1, 4.99, '2026-12-01 10:00:00', 1, '')");
    Execute("INSERT INTO OrderItems VALUES(81, 80, " + std::to_string(anna)
        + ", NULL, NULL, 1, 'sub_pdl', 1, 4.99, 1.0, '2026-12-01 10:00:00')");
    // Only the status changes between the two events. The Paddle id, customer and price stay the
    // same.
    auto event = [](char const* status) {
        return Json(std::string(R"({"event_type":"subscription.created","data":{"id":"sub_pdl","status":")") + status
            + R"(","customer_id":"ctm_anna","items":[{"price":{"id":"pri_1"}}]}})");
    };
    ClsString error;
    ASSERT_TRUE(ClsSubscription::OnPaddleSubscriptionCreated(event("trialing"), error)) << error;
    EXPECT_EQ(error, "");
    // The Stripe code is empty, the Paddle code is set, and trialing is stored as 1.
    EXPECT_EQ(Scalar("SELECT stripeCode || '|' || paddleCode || '|' || status FROM Subscriptions"), "|sub_pdl|1");
    EXPECT_EQ(Scalar("SELECT status FROM Orders WHERE id = 80"), "2");
    ASSERT_TRUE(ClsSubscription::OnPaddleSubscriptionUpdated(event("canceled"), error)) << error;
    // canceled moves the same row to 3, and no second row is made.
    EXPECT_EQ(Scalar("SELECT COUNT(*) || ' ' || status FROM Subscriptions"), "1 3");
    EXPECT_TRUE(peer.Requests(100).empty());
}

TEST_F(SubscriptionServerTest, AnUpdatedEventMovesOnlyTheStatusOfAStoredRow)
{
    // The row starts at status 1 with 20 days left.
    long long const id = StoreSubscription(anna, "sub_a", "", 1, Today() + 20);
    ClsString error;
    // The event names another customer and gives no dates, so only the status may change.
    ClsJson const ending
        = Json(R"({"object":{"id":"sub_a","status":"active","cancel_at_period_end":true,"customer":"cus_ben"}})");
    ASSERT_TRUE(ClsSubscription::OnStripeSubscriptionUpdated(ending, error)) << error;
    ClsSubscription const row = Stored(id);
    // active with cancel_at_period_end true becomes 2, while the owner and the end date stay as
    // stored.
    EXPECT_EQ(row.status, 2);
    EXPECT_EQ(row.idUser, anna);
    EXPECT_EQ(row.validUntil, Today() + 20);

    // sub_b is not stored, so the handler fails with an error.
    EXPECT_FALSE(ClsSubscription::OnStripeSubscriptionUpdated(Json(R"({"object":{"id":"sub_b"}})"), error));
    EXPECT_EQ(error, "No subscription found");
}

} // namespace
