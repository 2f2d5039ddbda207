// The price bands of the catalogue and their items: each item is the price of one subscribable in one
// currency, with the codes the payment services know that price by. Products point to a band; the client
// keeps both tables in line with the server's bands, a band's items synchronised as its own child set.
#pragma once

#include "core/storage/dataObject.h"

class ClsPriceBandItem : public ClsDataObject<ClsPriceBandItem> {
public:
    static ClsRecordDescription<ClsPriceBandItem> const& Description();

    long long idPriceBand = 0; // the band that owns the item
    long long idCurrency = 0;
    long long idSubscribable = 0; // the subscribable the price is for
    ClsString stripeCode; // the price's code at Stripe
    ClsString paddleCode; // the price's code at Paddle
    double amount = 0; // in the currency's units
};

class ClsPriceBandItemSet : public ClsDataObjectSet<ClsPriceBandItem> { };

// A band and its items are stored, deleted, synchronised, compared and written to JSON together.
class ClsPriceBand : public ClsDataObject<ClsPriceBand> {
public:
    static ClsRecordDescription<ClsPriceBand> const& Description();

    ClsString name;
    ClsPriceBandItemSet items; // keyed by item id
};

// Bands with their items, which one query loads for all of them.
class ClsPriceBandSet : public ClsDataObjectSet<ClsPriceBand> { };

// Bands by position, without their items.
class ClsPriceBandArray : public ClsDataObjectArray<ClsPriceBand> { };
