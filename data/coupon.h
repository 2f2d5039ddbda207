// The server's coupons: a discount on a subscription to one subscribable, offered to a user by the number of
// songs they have bought and, for a coupon given once, only while they have never subscribed to it. Only a
// server creates the table; the client neither stores nor downloads coupons.
#pragma once

#include "core/storage/dataObject.h"

class ClsCoupon : public ClsDataObject<ClsCoupon> {
public:
    static ClsRecordDescription<ClsCoupon> const& Description();

    long long idSubscribable = 0; // the subscribable the coupon applies to
    long minimumSongs = 0; // songs bought to qualify; 0 or less: no condition on songs
    long maximumSongs = 0; // most songs bought to qualify, 0 for no bound; tested only with a minimum
    bool once = false; // only for a user who never had a live subscription to the subscribable
    ClsString text;
    ClsString stripeCode; // the coupon's code at Stripe
};

class ClsCouponSet : public ClsDataObjectSet<ClsCoupon> {
public:
    // The coupons of the WHERE text that the signed-in user may use.
    [[nodiscard]] bool Load(ClsString const& where) override;
    using ClsDataObjectSet<ClsCoupon>::Load;
    // The same for any user.
    [[nodiscard]] bool LoadFor(ClsString const& where, long long idUser);
};
