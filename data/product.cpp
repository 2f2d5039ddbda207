#include "data/product.h"
#include "data/ownedItems.h"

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

bool ClsProduct::Insert()
{
    return InTransaction([this] { return InsertWithItems(*this, items, &ClsProductItem::idProduct); });
}

bool ClsProduct::Delete()
{
    return InTransaction([this] { return DeleteWithItems(*this, "ProductItems", "idProduct"); });
}

bool ClsProduct::Sync(ClsProduct const& other)
{
    if (!(*this != other))
        return true;
    return InTransaction([&] { return other.Update() && items.Sync(other.items, syncAll); });
}

bool ClsProduct::FromJson(ClsJson const& json)
{
    Table::FromJson(*this, json);
    items.FromJson(json.GetObject("items"));
    return true;
}

bool ClsProduct::ToJson(ClsJson& json)
{
    Table::ToJson(*this, json);
    json.AddObject("code", CreateJsonString(appleCode));
    json.AddObject("items", items.ToJson());
    return true;
}

bool ClsProduct::operator!=(ClsProduct const& other) const
{
    return Table::Differ(*this, other) || ItemSetsDiffer(items, other.items);
}

bool ClsProductSet::Load(ClsString const& where)
{
    bool const loaded = AddRows(where);
    // The items load even after the owners' rows failed; their own failure is then the error given.
    return LoadItemsOfOwners(*this, where, "idProduct", &ClsProductItem::idProduct, &ClsProduct::items, m_strError)
        && loaded;
}
