#include "data/currency.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using CurrencyField = ClsRecordField<ClsCurrency>;

constexpr CurrencyField s_currencyFields[] = {
    CurrencyField::Id(),
    CurrencyField::Text("name", &ClsCurrency::name),
    CurrencyField::Text("format", &ClsCurrency::format),
    CurrencyField::Text("code", &ClsCurrency::code),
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

constexpr ClsSchemaStep s_currencySchema[] = {
    { 0, 1, s_createCurrencies },
};

constexpr ClsFilterRule s_currencyFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "name", "name LIKE %s", ClsFilterValue::contains },
    { "code", "code LIKE %s", ClsFilterValue::contains },
};

constexpr ClsRecordDescription<ClsCurrency> s_currencyDescription {
    .table = "Currencies",
    .fields = s_currencyFields,
    .schema = s_currencySchema,
    .filters = s_currencyFilters,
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

// The end of the conversion that starts at the '%' at text, or null when it is not one double conversion.
char const* DoubleConversionEnd(char const* text)
{
    char const* c = text + 1;
    while (*c && std::strchr("-+ #0", *c))
        c++;
    while (*c >= '0' && *c <= '9')
        c++;
    if (*c == '.') {
        c++;
        while (*c >= '0' && *c <= '9')
            c++;
    }
    if (*c == 'l')
        c++;
    if (*c && std::strchr("fFeEgGaA", *c))
        return c + 1;
    return nullptr;
}

bool IsSingleDoubleFormat(char const* format)
{
    int conversions = 0;
    for (char const* c = format; *c;) {
        if (*c != '%') {
            c++;
        } else if (c[1] == '%') {
            c += 2;
        } else {
            char const* end = DoubleConversionEnd(c);
            if (!end)
                return false;
            conversions++;
            c = end;
        }
    }
    return conversions == 1;
}

// Only ever called with a format IsSingleDoubleFormat accepted, and one double after it: the format is a
// stored setting, so the compiler cannot see it, and the check above stands in for its own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
int PrintChecked(char* buffer, size_t size, char const* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(buffer, size, format, arguments);
    va_end(arguments);
    return length;
}
#pragma GCC diagnostic pop

} // namespace

ClsString FormatCurrencyAmount(ClsString const& format, double amount)
{
    char const* checked = IsSingleDoubleFormat(format) ? static_cast<char const*>(format) : "%.2lf";
    int length = PrintChecked(nullptr, 0, checked, amount);
    // A width beyond what the C library can print gives no text; the plain form still shows the amount.
    if (length < 0) {
        checked = "%.2lf";
        length = PrintChecked(nullptr, 0, checked, amount);
    }
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    PrintChecked(buffer.data(), buffer.size(), checked, amount);
    return ClsString(buffer.data());
}

ClsRecordDescription<ClsCurrency> const& ClsCurrency::Description()
{
    return s_currencyDescription;
}

bool ClsFXRate::Upgrade(long from, long to)
{
    return RunSchemaSteps(s_fxRateSchema, from, to);
}
