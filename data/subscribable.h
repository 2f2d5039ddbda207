// The tiers of the catalogue a user can subscribe to, with the codes the payment services know them by.
// Price band items, plans, transaction items and coupons refer to a subscribable by id; the client keeps
// its table in line with the server's list.
#pragma once

#include "core/storage/dataObject.h"

class ClsSubscribable : public ClsDataObject<ClsSubscribable> {
public:
    static ClsRecordDescription<ClsSubscribable> const& Description();

    ClsString name;
    ClsString stripeCode; // the tier's code at Stripe
    ClsString paddleCode; // the tier's code at Paddle
    long bits = 0; // flag bits of the tier
};

class ClsSubscribableSet : public ClsDataObjectSet<ClsSubscribable> { };
