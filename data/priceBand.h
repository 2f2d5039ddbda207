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

class ClsPriceBand : public ClsDataObject<ClsPriceBand> {
public:
    static ClsRecordDescription<ClsPriceBand> const& Description();

    // The band and its items are stored, deleted and synchronised together.
    bool Insert() override;
    bool Delete() override;
    bool Sync(ClsPriceBand const& other) override;
    bool FromJson(ClsJson const& json) override;
    bool ToJson(ClsJson& json) override;
    bool operator!=(ClsPriceBand const& other) const;

    ClsString name;
    ClsPriceBandItemSet items; // keyed by item id
};

class ClsPriceBandSet : public ClsDataObjectSet<ClsPriceBand> {
public:
    // The bands of the WHERE text with their items, which one query loads for all of them.
    bool Load(ClsString const& where) override;
    using ClsDataObjectSet<ClsPriceBand>::Load;
};

// Bands by position, without their items.
class ClsPriceBandArray : public ClsDataObjectArray<ClsPriceBand> { };
