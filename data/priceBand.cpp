#include "data/priceBand.h"
#include "data/ownedItems.h"

namespace {

using ItemField = ClsRecordField<ClsPriceBandItem>;

constexpr ItemField s_itemFields[] = {
    ItemField::Id(),
    ItemField::RequiredReference("idPriceBand", &ClsPriceBandItem::idPriceBand),
    ItemField::RequiredReference("idCurrency", &ClsPriceBandItem::idCurrency),
    ItemField::RequiredReference("idSubscribable", &ClsPriceBandItem::idSubscribable),
    ItemField::Text("stripeCode", &ClsPriceBandItem::stripeCode),
    ItemField::Text("paddleCode", &ClsPriceBandItem::paddleCode),
    ItemField::Real("dbAmount", &ClsPriceBandItem::amount).Key("amount"),
};

constexpr char const* s_createItems[] = {
    "CREATE TABLE PriceBandItems (id INTEGER PRIMARY KEY,idPriceBand INTEGER NOT NULL,idCurrency INTEGER NOT "
    "NULL,idSubscribable INTEGER NOT NULL,stripeCode TEXT NOT NULL,paddleCode TEXT NOT NULL,dbAmount REAL NOT "
    "NULL,FOREIGN KEY(idPriceBand) REFERENCES PriceBands(id),FOREIGN KEY(idCurrency) REFERENCES "
    "Currencies(id),FOREIGN KEY(idSubscribable) REFERENCES Subscribables(id))",
};

constexpr ClsSchemaStep s_itemSchema[] = {
    { 0, 1, s_createItems },
};

constexpr ClsFilterRule s_itemFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "idPriceBand", "idPriceBand = %s", ClsFilterValue::integer },
    { "idCurrency", "idCurrency = %s", ClsFilterValue::integer },
    { "idSubscribable", "idSubscribable = %s", ClsFilterValue::integer },
};

constexpr ClsRecordDescription<ClsPriceBandItem> s_itemDescription {
    .table = "PriceBandItems",
    .fields = s_itemFields,
    .schema = s_itemSchema,
    .filters = s_itemFilters,
};

using BandField = ClsRecordField<ClsPriceBand>;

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

constexpr ClsRecordDescription<ClsPriceBand> s_bandDescription {
    .table = "PriceBands",
    .fields = s_bandFields,
    .schema = s_bandSchema,
    .filters = s_bandFilters,
};

} // namespace

ClsRecordDescription<ClsPriceBandItem> const& ClsPriceBandItem::Description()
{
    return s_itemDescription;
}

ClsRecordDescription<ClsPriceBand> const& ClsPriceBand::Description()
{
    return s_bandDescription;
}

bool ClsPriceBand::Insert()
{
    return InTransaction([this] { return InsertWithItems(*this, items, &ClsPriceBandItem::idPriceBand); });
}

bool ClsPriceBand::Delete()
{
    return InTransaction([this] { return DeleteWithItems(*this, "PriceBandItems", "idPriceBand"); });
}

bool ClsPriceBand::Sync(ClsPriceBand const& other)
{
    if (!(*this != other))
        return true;
    return InTransaction([&] { return other.Update() && items.Sync(other.items, syncAll); });
}

bool ClsPriceBand::FromJson(ClsJson const& json)
{
    Table::FromJson(*this, json);
    // A band whose items do not read keeps none, and its sync then deletes the stored ones.
    items.FromJson(json.GetObject("items"));
    return true;
}

bool ClsPriceBand::ToJson(ClsJson& json)
{
    Table::ToJson(*this, json);
    json.AddObject("items", items.ToJson());
    return true;
}

bool ClsPriceBand::operator!=(ClsPriceBand const& other) const
{
    return Table::Differ(*this, other) || ItemSetsDiffer(items, other.items);
}

bool ClsPriceBandSet::Load(ClsString const& where)
{
    bool const loaded = AddRows(where);
    // The items load even after the owners' rows failed; their own failure is then the error given.
    return LoadItemsOfOwners(
               *this, where, "idPriceBand", &ClsPriceBandItem::idPriceBand, &ClsPriceBand::items, m_strError)
        && loaded;
}
