/*
 * Describes the ProductItems and Products tables for ClsProductItem and ClsProduct, with their
 * columns, JSON keys, creation statements and filters. A product's description names its items
 * through idProduct, so products are handled together with their items. Items load through a
 * select that keeps only those whose song still exists. A product's JSON repeats its App Store
 * code and appends its items.
 */
#include "data/product.h"

#include "core/storage/ownedItems.h"

namespace {

using ProductItemField = ClsRecordField<ClsProductItem>;

constexpr ProductItemField s_productItemFields[] = {
    ProductItemField::Id(),
    ProductItemField::RequiredReference("idProduct", &ClsProductItem::idProduct),
    ProductItemField::RequiredReference("idSong", &ClsProductItem::idSong),
    // Songs has no such column, so it is never read from a table.
    ProductItemField::Text("directory", &ClsProductItem::directory).NoColumn(),
};

// The item table has no directory column, so the directory field exists only in memory and JSON.
constexpr char const* s_productCreateItems[] = {
    "CREATE TABLE ProductItems (id INTEGER PRIMARY KEY,idProduct INTEGER NOT NULL,idSong INTEGER NOT NULL,FOREIGN "
    "KEY(idProduct) REFERENCES Products(id),FOREIGN KEY(idSong) REFERENCES Songs(id))",
};

constexpr ClsSchemaStep s_productItemSchema[] = {
    { 0, 1, s_productCreateItems },
};

constexpr ClsFilterRule s_productItemFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "idProduct", "idProduct = %s", ClsFilterValue::integer },
    { "idSong", "idSong = %s", ClsFilterValue::integer },
};

constexpr ClsRecordDescription<ClsProductItem> s_productItemDescription {
    .table = "ProductItems",
    .fields = s_productItemFields,
    .schema = s_productItemSchema,
    .filters = s_productItemFilters,
};

// The items whose song exists, as the table's own columns. The join inside keeps the where text's plain
// column names unambiguous.
constexpr char const* s_selectItemsWithSong
    = "SELECT id, idProduct, idSong FROM (SELECT ProductItems.id, ProductItems.idProduct, ProductItems.idSong FROM "
      "ProductItems, Songs WHERE ProductItems.idSong = Songs.id)";

using ProductField = ClsRecordField<ClsProduct>;

constexpr ProductField s_productFields[] = {
    ProductField::Id(),
    ProductField::Text("name", &ClsProduct::name),
    ProductField::Text("appleCode", &ClsProduct::appleCode),
    ProductField::Text("stripeCode", &ClsProduct::stripeCode),
    ProductField::RequiredReference("idPriceBand", &ClsProduct::idPriceBand),
};

constexpr char const* s_createProducts[] = {
    "CREATE TABLE Products (id INTEGER PRIMARY KEY,name TEXT NOT NULL,appleCode TEXT NOT NULL,stripeCode TEXT NOT "
    "NULL,idPriceBand INTEGER NOT NULL,FOREIGN KEY(idPriceBand) REFERENCES PriceBands(id))",
};

constexpr ClsSchemaStep s_productSchema[] = {
    { 0, 1, s_createProducts },
};

constexpr ClsFilterRule s_productFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "name", "name LIKE %s", ClsFilterValue::contains },
    { "appleCode", "appleCode LIKE %s", ClsFilterValue::contains },
    { "stripeCode", "stripeCode LIKE %s", ClsFilterValue::contains },
    { "idPriceBand", "idPriceBand = %s", ClsFilterValue::integer },
};

// Unlike the other descriptions here, this one sets a filter parameter that has no rule to be
// skipped.
constexpr ClsRecordDescription<ClsProduct> s_productDescription {
    .table = "Products",
    .fields = s_productFields,
    .schema = s_productSchema,
    .filters = s_productFilters,
    .unknownFilter = ClsFilterUnknown::skip,
    .items = OwnedItems<&ClsProduct::items, &ClsProductItem::idProduct>("idProduct"),
};

} // namespace

ClsRecordDescription<ClsProductItem> const& ClsProductItem::Description()
{
    return s_productItemDescription;
}

// Reads through s_selectItemsWithSong instead of the plain table, applying the caller's where text
// to its outer columns with no ORDER BY text, and keys each item by its id. An item whose song has
// been deleted is never loaded, so loaded items name only existing songs. A load failure leaves
// its message in m_strError.
bool ClsProductItemSet::Load(ClsString const& where)
{
    return ClsRecordTable<ClsProductItem>::LoadSelect(
        s_selectItemsWithSong, where, ClsString(),
        [this](ClsPointer<ClsProductItem> const& item) { SetAt(item->id, item); }, m_strError);
}

ClsRecordDescription<ClsProduct> const& ClsProduct::Description()
{
    return s_productDescription;
}

// The App Store code is written a second time, as "code"; the members go in the order they always had,
// which decides where chained keys appear.
bool ClsProduct::ToJson(ClsJson& json)
{
    Table::ToJson(*this, json);
    // Written after the table fields, so a reader that looks for "code" finds the same text as
    // appleCode.
    json.AddObject("code", CreateJsonString(appleCode));
    // The items go last, as the set's own JSON.
    json.AddObject("items", items.ToJson());
    return true;
}
