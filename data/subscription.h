// ClsSubscription, a user's subscription to a plan through a payment service, and ClsSubscriptionSet, the
// signed-in user's. The client downloads its user's rows after sign-in and keeps them in line with the
// server's; a subscription in force raises the user's allowance of signed-in clients from 3 to 5.
//
// On the server a row is born only from the payment services' signed events or the server's own code, never
// from a client's request: what a buyer paid for decides how many computers the account may sign in. A client
// may only cancel its own subscription at the end of the period or resume it (status 1 <-> 2), which the
// server passes on to Stripe. The event handlers run on the server's one thread without a signed-in user.
#pragma once

#include "core/storage/dataObject.h"
#include "core/system/date.h"

class ClsSubscription : public ClsDataObject<ClsSubscription> {
public:
    static ClsRecordDescription<ClsSubscription> const& Description();

    // On the server no request inserts a row, and a request may change only the status of its own row,
    // between renewing and ending at validUntil.
    bool canInsert() override { return !isServer(); }
    bool canUpdate() override;

    // Stores the row and raises the subscriber's allowance; on the server it then creates the subscription at
    // Stripe when the row has no provider code yet. All or nothing.
    [[nodiscard]] bool Insert() override;
    // The row and the allowance, without a transaction of its own. "Failed to generate subscription id",
    // "Failed to insert subscription" or UpdateUser's error.
    [[nodiscard]] bool InsertInternal();
    // Creates the row's subscription at Stripe and stores its code; true at once for a row that already has a
    // Stripe or Paddle code. This and UpdateStripe are the server's commerce (data/commerce/subscriptionStripe.cpp),
    // which only the server links; Insert and Update reach them through data/commerceSteps.h.
    [[nodiscard]] bool InsertStripe();
    // Rewrites the row and moves the allowance with whether validUntil is still to come; false for id 0. On
    // the server a move from 2 to 1 resumes renewal at Stripe and one from 1 to 2 cancels at the period's end.
    // All or nothing.
    [[nodiscard]] bool Update() const override;
    // The row (only the row of its stored owner) and the allowance, without a transaction of its own.
    [[nodiscard]] bool UpdateInternal() const;
    // Tells Stripe whether the subscription ends at the end of its paid period.
    [[nodiscard]] bool UpdateStripe(bool cancelAtPeriodEnd) const;

    // The allowance of the subscriber: 3 becomes 5 in force, 5 becomes 3 out of force, any other stays.
    // "Failed to load user" when the subscriber is not stored here.
    [[nodiscard]] bool UpdateUser(bool inForce) const;

    // The status for a payment service's subscription object ("status", and Stripe's "cancel_at_period_end"),
    // given the row's validUntil; today is the system date.
    static long TranslateStatus(ClsDate const& validUntil, ClsJson const& subscription);

    // The payment services' subscription events: Stripe's handlers take the event's "data" (its "object" is
    // the subscription), Paddle's the whole event (its "data" is). A creation stores the row and marks the
    // order whose plan line carries the subscription's id paid; an update moves the status. True when handled,
    // with any failure of the order step in error; false with the reason in error.
    [[nodiscard]] static bool OnStripeSubscriptionCreated(ClsJson const& data, ClsString& error);
    [[nodiscard]] static bool OnStripeSubscriptionUpdated(ClsJson const& data, ClsString& error);
    [[nodiscard]] static bool OnPaddleSubscriptionCreated(ClsJson const& event, ClsString& error);
    [[nodiscard]] static bool OnPaddleSubscriptionUpdated(ClsJson const& event, ClsString& error);

    enum eStatus : long {
        eNotInForce = 0, // not in force yet, or a status the server did not recognise
        eRenewing = 1,
        eEndsAtValidUntil = 2, // cancelled at the end of the period
        eEnded = 3,
    };

    long long idUser = 0; // the subscriber
    long long idPlan = 0;
    ClsString stripeCode; // the subscription at Stripe; empty for one at Paddle
    ClsString paddleCode; // the subscription at Paddle; empty for one at Stripe
    long status = eNotInForce;
    ClsDate validUntil; // the last day paid for; null while not known
};

// The signed-in user's subscriptions.
class ClsSubscriptionSet : public ClsDataObjectSet<ClsSubscription> {
public:
    using ClsDataObjectSet<ClsSubscription>::Load;
    // Signed out, it loads none.
    [[nodiscard]] bool Load(ClsString const& where) override;
    // Every user's rows, for the payment services' event handlers.
    [[nodiscard]] bool LoadAll(ClsString const& where);
    // The row of that provider code ("stripeCode" or "paddleCode") among every user's; null when there is
    // none. False when the rows cannot be loaded.
    [[nodiscard]] static bool FindByCode(char const* column, ClsString const& code, ClsPointer<ClsSubscription>& found);
};
