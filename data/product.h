// The products of the catalogue, packages of songs priced by a price band, with the codes the App Store and
// Stripe know them by; each item names one song. Products live on the server, which reads them with their
// items at checkout; the purchase records refer to them.
#pragma once

#include "core/storage/dataObject.h"

class ClsProductItem : public ClsDataObject<ClsProductItem> {
public:
    static ClsRecordDescription<ClsProductItem> const& Description();

    long long idProduct = 0; // the product that owns the item
    long long idSong = 0;
    ClsString directory; // the song's directory text, in memory and JSON only; a load leaves it empty
};

class ClsProductItemSet : public ClsDataObjectSet<ClsProductItem> {
public:
    // Only items whose song exists.
    [[nodiscard]] bool Load(ClsString const& where) override;
    using ClsDataObjectSet<ClsProductItem>::Load;
};

// A product and its items are stored, deleted, synchronised, compared and written to JSON together.
class ClsProduct : public ClsDataObject<ClsProduct> {
public:
    static ClsRecordDescription<ClsProduct> const& Description();

    bool ToJson(ClsJson& json) override;

    ClsString name;
    ClsString appleCode; // the product's code at the App Store, written to JSON also as "code"
    ClsString stripeCode; // the product's code at Stripe
    long long idPriceBand = 0;
    ClsProductItemSet items; // keyed by item id
};

// Products with their items, which one query loads for all of them.
class ClsProductSet : public ClsDataObjectSet<ClsProduct> { };
