// The countries that addresses refer to and that the server's orders consult for the payment provider. A new
// database starts with 194 of them; the client then keeps the table in line with the server's list.
#pragma once

#include "core/storage/dataObject.h"

class ClsCountry : public ClsDataObject<ClsCountry> {
public:
    static ClsRecordDescription<ClsCountry> const& Description();

    // The stored row of that id; false, with the record unchanged, when there is none.
    [[nodiscard]] bool Load(long long id) { return Table::LoadRow(id, *this); }

    ClsString name; // English name
    ClsString code; // ISO 3166-1 alpha-2
    long long idDefaultCurrency = 0; // Currencies.id; 0 = none
    long provider = 0; // payment-provider code the server's orders consult
};

class ClsCountrySet : public ClsDataObjectSet<ClsCountry> { };
class ClsCountryList : public ClsDataObjectList<ClsCountry> { };
