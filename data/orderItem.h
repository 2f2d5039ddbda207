// One line of an order: the product bought once or the subscription plan it asks for, with its amount. Orders
// (data/order.h) own their items; the client only creates the table, so that the schema is the same
// everywhere. Loads are scoped to the signed-in user, except LoadAll, which the server's payment handlers use.
#pragma once

#include "core/storage/dataObject.h"
#include "core/system/datetime.h"

class ClsOrderItem : public ClsDataObject<ClsOrderItem> {
public:
    static ClsRecordDescription<ClsOrderItem> const& Description();

    // The JSON names the signed-in user whatever the item holds.
    [[nodiscard]] bool FromJson(ClsJson const& json) override;
    bool ToJson(ClsJson& json) override;

    // The signed-in user's scope first, then the conditions of the parameters ("id", "idOrder").
    static bool ProcessFilterParameters(ClsList<ClsHttpParameter> const& parameters, ClsString& where);

    bool isProduct() const { return idProduct != 0; }
    bool isPlan() const { return idPlan != 0; }

    long long idOrder = 0; // set from the order on insert
    long long idUser = 0;
    long long idProduct = 0; // 0 = none
    long long idSubscribable = 0; // 0 = none
    long long idPlan = 0; // 0 = none
    ClsString externalID; // the payment service's id of the line; a plan line's Stripe subscription once known
    long long idCurrency = 0;
    double amount = 0; // major units of idCurrency
    double fxRate = 0;
    ClsDateTime datetime; // the order's time when none is given
};

class ClsOrderItemSet : public ClsDataObjectSet<ClsOrderItem> {
public:
    // The signed-in user's items.
    [[nodiscard]] bool Load(ClsString const& where) override;
    using ClsDataObjectSet<ClsOrderItem>::Load;
    // Every user's items.
    [[nodiscard]] bool LoadAll(ClsString const& where);
};

class ClsOrderItemList : public ClsDataObjectList<ClsOrderItem> {
public:
    // The signed-in user's items, in the ORDER BY text's order.
    [[nodiscard]] bool Load(ClsString const& where, ClsString const& order) override;
    using ClsDataObjectList<ClsOrderItem>::Load;
};
