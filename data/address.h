// ClsAddress, a user's postal billing address, and ClsAddressSet, which holds at most the signed-in user's
// own address. The payment services are given it with the user's customer.
#pragma once

#include "core/storage/dataObject.h"

class ClsAddress : public ClsDataObject<ClsAddress> {
public:
    static ClsRecordDescription<ClsAddress> const& Description();

    bool canInsert() override { return true; }
    // Only the signed-in user's own billing address may change once stored.
    bool canChange() override;

    // The stored row of that id; false, with the record unchanged, when there is none.
    [[nodiscard]] bool Load(long long id);
    [[nodiscard]] bool Insert() override;
    [[nodiscard]] bool Update() const override;
    [[nodiscard]] bool Delete() override;

    ClsString line1;
    ClsString line2;
    ClsString locality; // town or city
    ClsString postalCode;
    long long idRegion = 0; // the country region; 0 = none
    long long idCountry = 0;
    ClsString paddleID; // the address at Paddle; empty until created
};

class ClsAddressSet : public ClsDataObjectSet<ClsAddress> {
public:
    using ClsDataObjectSet<ClsAddress>::Load;
    [[nodiscard]] bool Load(ClsString const& where) override;
};
