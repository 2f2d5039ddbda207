// The regions of a country (states, provinces, territories) that addresses refer to. A new database starts
// with those of the United States, Canada and Australia; the client then keeps the table in line with the
// server's list.
#pragma once

#include "core/storage/dataObject.h"

class ClsCountryRegion : public ClsDataObject<ClsCountryRegion> {
public:
    static ClsRecordDescription<ClsCountryRegion> const& Description();

    // The stored row of that id; false, with the record unchanged, when there is none.
    [[nodiscard]] bool Load(long long id) { return Table::LoadRow(id, *this); }

    long long idCountry = 0; // Countries.id
    ClsString name; // English name
    ClsString code; // the subdivision part of its ISO 3166-2 code, two or three letters
    long provider = 0; // used by the server's orders in place of the country's when an address has a region
};

class ClsCountryRegionSet : public ClsDataObjectSet<ClsCountryRegion> { };
class ClsCountryRegionList : public ClsDataObjectList<ClsCountryRegion> { };
