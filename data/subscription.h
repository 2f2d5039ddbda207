// ClsSubscription, a user's subscription to a plan through a payment service, and ClsSubscriptionSet, the
// signed-in user's. The client downloads its user's rows after sign-in and keeps them in line with the
// server's; a subscription in force raises the user's allowance of signed-in clients from 3 to 5.
#pragma once

#include "core/storage/dataObject.h"
#include "core/system/date.h"

class ClsSubscription : public ClsDataObject<ClsSubscription> {
public:
    static ClsRecordDescription<ClsSubscription> const& Description();

    // On the server a request writes only its own user's rows: a row moves its subscriber's allowance.
    bool canInsert() override { return IsOwnOnServer(); }
    bool canUpdate() override { return IsOwnOnServer(); }

    // Stores the row and raises the subscriber's allowance, both or neither.
    [[nodiscard]] bool Insert() override;
    // Rewrites the row and moves the allowance with whether validUntil is still to come; false for id 0.
    [[nodiscard]] bool Update() const override;

    // The allowance of the subscriber: 3 becomes 5 in force, 5 becomes 3 out of force, any other stays.
    // "Failed to load user" when the subscriber is not stored here.
    [[nodiscard]] bool UpdateUser(bool inForce) const;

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

private:
    bool IsOwnOnServer() const;
};

// The signed-in user's subscriptions.
class ClsSubscriptionSet : public ClsDataObjectSet<ClsSubscription> {
public:
    using ClsDataObjectSet<ClsSubscription>::Load;
    // Signed out, it loads none.
    [[nodiscard]] bool Load(ClsString const& where) override;
};
