// One line of a payment: the product, subscribable or plan it bought, with its amount. Transactions
// (data/transaction.h) own their items; every load of items is scoped to the signed-in user.
#pragma once

#include "core/storage/dataObject.h"
#include "core/system/datetime.h"

class ClsTransactionItem : public ClsDataObject<ClsTransactionItem> {
public:
    static ClsRecordDescription<ClsTransactionItem> const& Description();

    // The JSON names the signed-in user whatever the item holds.
    [[nodiscard]] bool FromJson(ClsJson const& json) override;
    bool ToJson(ClsJson& json) override;

    // The signed-in user's scope first, then the conditions of the parameters.
    static bool ProcessFilterParameters(ClsList<ClsHttpParameter> const& parameters, ClsString& where);

    long long idTransaction = 0;
    long long idUser = 0;
    long long idProduct = 0;
    long long idSubscribable = 0;
    long long idPlan = 0;
    ClsString externalID; // the payment service's identifier of the line
    long long idCurrency = 0;
    double amount = 0;
    double fxRate = 0;
    ClsDateTime datetime;
};

class ClsTransactionItemSet : public ClsDataObjectSet<ClsTransactionItem> {
public:
    [[nodiscard]] bool Load(ClsString const& where) override;
    using ClsDataObjectSet<ClsTransactionItem>::Load;
};

class ClsTransactionItemList : public ClsDataObjectList<ClsTransactionItem> {
public:
    [[nodiscard]] bool Load(ClsString const& where, ClsString const& order) override;
    using ClsDataObjectList<ClsTransactionItem>::Load;
};
