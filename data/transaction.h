// One payment a payment service reported for a user, with the items it bought, an ordered list that its
// description owns. The server's payment handlers create transactions; the client only keeps the table.
// Every load is scoped to the signed-in user.
#pragma once

#include "data/transactionItem.h"

class ClsTransaction : public ClsDataObject<ClsTransaction> {
public:
    static ClsRecordDescription<ClsTransaction> const& Description();

    // Even the server accepts transactions from its payment handlers.
    bool canInsert() override { return true; }

    // Stores the transaction and its items in one database transaction. On the server only Stripe (1) and
    // source 2 are committed.
    [[nodiscard]] bool Insert() override;
    // The same without a transaction of its own: stamps the current time and gives each item the new id.
    [[nodiscard]] bool InsertInternal();
    // The record template updates the transaction, then each item, and deletes the items first, then the
    // transaction; all or nothing (its description's items are Written).
    // Both name the signed-in user, whatever the record holds.
    [[nodiscard]] bool FromJson(ClsJson const& json) override;
    bool ToJson(ClsJson& json) override;

    [[nodiscard]] static bool Upgrade(long from, long to);
    static bool ProcessFilterParameters(ClsList<ClsHttpParameter> const& parameters, ClsString& where);

    // The payment services' renewal events (data/commerce/transactionEvents.cpp, linked by the server alone). A paid
    // Stripe invoice or a completed Paddle transaction is stored once as a transaction of one item on the
    // subscription's plan, and extends the subscription to today + the plan's interval + 7 days; a failed payment mails
    // the subscriber. Stripe's take the event's "data" (its "object" is the invoice), Paddle's the whole event (its
    // "data" is the transaction). True when handled, error then still holding a failed Stripe lookup's text; false with
    // the reason in error.
    [[nodiscard]] static bool OnStripeInvoicePaymentSucceeded(ClsJson const& data, ClsString& error);
    [[nodiscard]] static bool OnStripeInvoicePaymentFailed(ClsJson const& data, ClsString& error);
    [[nodiscard]] static bool OnPaddleTransactionCompleted(ClsJson const& event, ClsString& error);
    [[nodiscard]] static bool OnPaddleTransactionPaymentFailed(ClsJson const& event, ClsString& error);

    long long idUser = 0;
    long externalSource = 1; // 1 Stripe, 3 Paddle
    ClsString externalID; // the payment service's identifier of the payment
    long long idOrder = 0;
    long long idGrossCurrency = 0;
    double grossAmount = 0;
    long long idNetCurrency = 2; // UK Pounds
    double netAmount = 0;
    ClsDateTime datetime;
    ClsTransactionItemList items;
};

class ClsTransactionSet : public ClsDataObjectSet<ClsTransaction> {
public:
    // The signed-in user's transactions, each with its items.
    [[nodiscard]] bool Load(ClsString const& where) override;
    using ClsDataObjectSet<ClsTransaction>::Load;
    // Every user's transactions, though only the signed-in user's items are attached.
    [[nodiscard]] bool LoadAll(ClsString const& where);
};
