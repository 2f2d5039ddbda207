/*
 * Describes the two tables behind price bands, PriceBandItems for ClsPriceBandItem and PriceBands
 * for ClsPriceBand, each with its columns, JSON keys, creation statement and filters. The band's
 * description also names its items: the member that holds them, the item field that carries the
 * band's id, and the column that stores that id. This is how a band is handled together with its
 * items.
 */
#include "data/priceBand.h"

#include "core/storage/ownedItems.h"

namespace {

using PriceBandItemField = ClsRecordField<ClsPriceBandItem>;

// As for plans, the amount lives in the column dbAmount and travels in JSON as amount.
constexpr PriceBandItemField s_priceBandItemFields[] = {
    PriceBandItemField::Id(),
    PriceBandItemField::RequiredReference("idPriceBand", &ClsPriceBandItem::idPriceBand),
    PriceBandItemField::RequiredReference("idCurrency", &ClsPriceBandItem::idCurrency),
    PriceBandItemField::RequiredReference("idSubscribable", &ClsPriceBandItem::idSubscribable),
    PriceBandItemField::Text("stripeCode", &ClsPriceBandItem::stripeCode),
    PriceBandItemField::Text("paddleCode", &ClsPriceBandItem::paddleCode),
    PriceBandItemField::Real("dbAmount", &ClsPriceBandItem::amount).Key("amount"),
};

constexpr char const* s_priceBandCreateItems[] = {
    "CREATE TABLE PriceBandItems (id INTEGER PRIMARY KEY,idPriceBand INTEGER NOT NULL,idCurrency INTEGER NOT "
    "NULL,idSubscribable INTEGER NOT NULL,stripeCode TEXT NOT NULL,paddleCode TEXT NOT NULL,dbAmount REAL NOT "
    "NULL,FOREIGN KEY(idPriceBand) REFERENCES PriceBands(id),FOREIGN KEY(idCurrency) REFERENCES "
    "Currencies(id),FOREIGN KEY(idSubscribable) REFERENCES Subscribables(id))",
};

constexpr ClsSchemaStep s_priceBandItemSchema[] = {
    { 0, 1, s_priceBandCreateItems },
};

// Items filter only by id and by their three references; the Stripe and Paddle codes cannot be
// filtered on.
constexpr ClsFilterRule s_priceBandItemFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "idPriceBand", "idPriceBand = %s", ClsFilterValue::integer },
    { "idCurrency", "idCurrency = %s", ClsFilterValue::integer },
    { "idSubscribable", "idSubscribable = %s", ClsFilterValue::integer },
};

constexpr ClsRecordDescription<ClsPriceBandItem> s_priceBandItemDescription {
    .table = "PriceBandItems",
    .fields = s_priceBandItemFields,
    .schema = s_priceBandItemSchema,
    .filters = s_priceBandItemFilters,
};

using BandField = ClsRecordField<ClsPriceBand>;

// A band's row holds only its name; its items live in PriceBandItems, not in a column.
constexpr BandField s_bandFields[] = {
    BandField::Id(),
    BandField::Text("name", &ClsPriceBand::name),
};

constexpr char const* s_createBands[] = {
    "CREATE TABLE PriceBands (id INTEGER PRIMARY KEY,name TEXT NOT NULL)",
};

constexpr ClsSchemaStep s_bandSchema[] = {
    { 0, 1, s_createBands },
};

constexpr ClsFilterRule s_bandFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "name", "name LIKE %s", ClsFilterValue::contains },
};

// The owner column "idPriceBand" must match the column the items table declares, since a band's
// items are found by that column holding the band's id.
constexpr ClsRecordDescription<ClsPriceBand> s_bandDescription {
    .table = "PriceBands",
    .fields = s_bandFields,
    .schema = s_bandSchema,
    .filters = s_bandFilters,
    .items = OwnedItems<&ClsPriceBand::items, &ClsPriceBandItem::idPriceBand>("idPriceBand"),
};

} // namespace

ClsRecordDescription<ClsPriceBandItem> const& ClsPriceBandItem::Description()
{
    return s_priceBandItemDescription;
}

ClsRecordDescription<ClsPriceBand> const& ClsPriceBand::Description()
{
    return s_bandDescription;
}
