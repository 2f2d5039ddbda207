// The plans by which a subscribable is paid for: an amount in one currency for each period. Transaction items,
// subscriptions and coupons refer to a plan by id; the client keeps its table in line with the server's list.
#pragma once

#include "core/storage/dataObject.h"
#include "core/system/dateinterval.h"

class ClsPlan : public ClsDataObject<ClsPlan> {
public:
    static ClsRecordDescription<ClsPlan> const& Description();

    long long idSubscribable = 0; // the subscribable the plan pays for
    long long idCurrency = 0; // currency of the amount
    ClsDateInterval interval; // the period one amount pays for
    double amount = 0; // price of one period
    ClsString stripeCode; // the plan's code at Stripe
    ClsString paddleCode; // the plan's code at Paddle
};

class ClsPlanSet : public ClsDataObjectSet<ClsPlan> { };
