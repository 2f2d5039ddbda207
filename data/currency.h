// The currencies the catalogue keeps its prices in, and the server's table of exchange rates between them.
// Countries, price bands, plans and transactions refer to a currency by id; the client's table starts with
// six seeded currencies and is then kept in line with the server's list.
#pragma once

#include "core/storage/dataObject.h"

class ClsCurrency : public ClsDataObject<ClsCurrency> {
public:
    static ClsRecordDescription<ClsCurrency> const& Description();

    ClsString name; // display name, as "US Dollars"
    ClsString format; // printf format of one amount (a double), as "$%.2lf"
    ClsString code; // lower-case ISO 4217 code, handed to the payment services, as "usd"
};

// The amount printed through a currency's format. The format comes from the server, so it is used only when
// it holds exactly one floating-point conversion (flags, width, precision, an optional 'l'; no '*', positional
// argument or other length) besides literal "%%"; any other format prints the amount with "%.2lf".
ClsString FormatCurrencyAmount(ClsString const& format, double amount);

class ClsCurrencySet : public ClsDataObjectSet<ClsCurrency> { };

class ClsCurrencyArray : public ClsDataObjectArray<ClsCurrency> { };

// Exchange rates exist only on the server, which creates and seeds their table; there is no record of them.
class ClsFXRate {
public:
    [[nodiscard]] static bool Upgrade(long from, long to);
};
