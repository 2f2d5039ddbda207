#include "data/product.h"

#include "core/storage/ownedItems.h"

namespace {

using ItemField = ClsRecordField<ClsProductItem>;

constexpr ItemField s_itemFields[] = {
    ItemField::Id(),
    ItemField::RequiredReference("idProduct", &ClsProductItem::idProduct),
    ItemField::RequiredReference("idSong", &ClsProductItem::idSong),
    // Songs has no such column, so it is never read from a table.
    ItemField::Text("directory", &ClsProductItem::directory).NoColumn(),
};

constexpr char const* s_createItems[] = {
    "CREATE TABLE ProductItems (id INTEGER PRIMARY KEY,idProduct INTEGER NOT NULL,idSong INTEGER NOT NULL,FOREIGN "
    "KEY(idProduct) REFERENCES Products(id),FOREIGN KEY(idSong) REFERENCES Songs(id))",
};

constexpr ClsSchemaStep s_itemSchema[] = {
    { 0, 1, s_createItems },
};

constexpr ClsFilterRule s_itemFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "idProduct", "idProduct = %s", ClsFilterValue::integer },
    { "idSong", "idSong = %s", ClsFilterValue::integer },
};

constexpr ClsRecordDescription<ClsProductItem> s_itemDescription {
    .table = "ProductItems",
    .fields = s_itemFields,
    .schema = s_itemSchema,
    .filters = s_itemFilters,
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
    return s_itemDescription;
}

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
    json.AddObject("code", CreateJsonString(appleCode));
    json.AddObject("items", items.ToJson());
    return true;
}
