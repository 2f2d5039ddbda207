#include "data/currency.h"

namespace {

using Field = ClsRecordField<ClsCurrency>;

constexpr Field s_fields[] = {
    Field::Id(),
    Field::Text("name", &ClsCurrency::name),
    Field::Text("format", &ClsCurrency::format),
    Field::Text("code", &ClsCurrency::code),
};

// The seed takes the ids 1 to 6 in this order; the seeded countries refer to them.
constexpr char const* s_createCurrencies[] = {
    "CREATE TABLE Currencies (id INTEGER PRIMARY KEY,name TEXT NOT NULL,code TEXT NOT NULL,format TEXT NOT NULL)",
    "INSERT INTO Currencies (name, code, format) VALUES "
    "('US Dollars', 'usd', '$%.2lf'), "
    "('UK Pounds', 'gbp', '£%.2lf'), "
    "('Australian Dollars', 'aud', '$%.2lf'), "
    "('Canadian Dollars', 'cad', '$%.2lf'), "
    "('New Zealand Dollars', 'nzd', '$%.2lf'), "
    "('South African Rand', 'zar', 'R%.2lf')",
};

constexpr ClsSchemaStep s_schema[] = {
    { 0, 1, s_createCurrencies },
};

constexpr ClsFilterRule s_filters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "name", "name LIKE %s", ClsFilterValue::contains },
    { "code", "code LIKE %s", ClsFilterValue::contains },
};

constexpr ClsRecordDescription<ClsCurrency> s_description {
    .table = "Currencies",
    .fields = s_fields,
    .schema = s_schema,
    .filters = s_filters,
};

// One identity rate per currency, under the currency's own id.
constexpr char const* s_createFXRates[] = {
    "CREATE TABLE FXRates (id INTEGER PRIMARY KEY,idCurrencyFrom INTEGER NOT NULL,idCurrencyTo INTEGER NOT "
    "NULL,dateFrom TEXT NULL,dateTo TEXT NULL,factor FLOAT NOT NULL,FOREIGN KEY(idCurrencyFrom) REFERENCES "
    "Currencies(id),FOREIGN KEY(idCurrencyTo) REFERENCES Currencies(id))",
    "INSERT INTO FXRates SELECT id, id, id, NULL, NULL, 1 FROM Currencies",
};

constexpr ClsSchemaStep s_fxRateSchema[] = {
    { 0, 1, s_createFXRates },
};

} // namespace

ClsRecordDescription<ClsCurrency> const& ClsCurrency::Description()
{
    return s_description;
}

bool ClsFXRate::Upgrade(long from, long to)
{
    return RunSchemaSteps(s_fxRateSchema, from, to);
}
