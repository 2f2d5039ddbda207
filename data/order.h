// An order: a customer's request to buy one-off products or subscription plans (never both), with its lines
// as an ordered list that the description owns. On the server inserting an order also opens a checkout with
// the buyer's payment service, and the service's events move its status; the client only creates the tables.
// Loads are scoped to the signed-in user, except LoadAll, which the payment handlers use.
#pragma once

#include "data/orderItem.h"

class ClsOrder : public ClsDataObject<ClsOrder> {
public:
    // The status an order holds.
    enum Status : long {
        statusPlaced = 0, // no payment outcome yet
        statusProcessing = 1, // payment processing or not needed, or awaiting the subscription
        statusPaid = 2,
        statusNeedsAction = 3, // a new payment method, a confirmation or an action
        statusCancelled = 4,
    };

    static ClsRecordDescription<ClsOrder> const& Description();

    // Even the server accepts new orders; changing one is the payment handlers' business.
    bool canInsert() override { return true; }

    // Stores the order and its items in one database transaction; on the server the checkout is opened in
    // the same transaction, and any failure leaves nothing stored.
    [[nodiscard]] bool Insert() override;
    // The same without a transaction of its own: a new id, the current time, then each item with the order's
    // id (and its time when the item has none).
    [[nodiscard]] bool InsertInternal();
    // The record template updates the order, then each item in list order, and deletes each item in list order,
    // then the order; all or nothing (its description's items are Written).
    // Both name the signed-in user, whatever the record holds.
    [[nodiscard]] bool FromJson(ClsJson const& json) override;
    bool ToJson(ClsJson& json) override;

    // The signed-in user's scope first, then the conditions of the parameters ("id").
    static bool ProcessFilterParameters(ClsList<ClsHttpParameter> const& parameters, ClsString& where);

    // The server's commerce (data/commerce/orderCheckout.cpp and orderPayment.cpp), which only the server links;
    // Insert reaches the checkout through data/commerceSteps.h.
    // Chooses the payment service of the buyer's billing address and opens the checkout there.
    [[nodiscard]] bool OpenCheckout();
    // The checkout at the buyer's payment service, inside Insert's transaction; false with the reason in the
    // error text.
    [[nodiscard]] bool InsertStripe();
    [[nodiscard]] bool InsertPaddle();
    // True at once outside server mode.
    [[nodiscard]] bool CreateStripeCheckoutSession();
    [[nodiscard]] bool CreatePaddleCheckoutTransaction();
    // Stripe's "checkout.session.completed": data is the event's data member, whose "object" is the session.
    // Runs without a signed-in user. False with the reason in error.
    [[nodiscard]] static bool OnStripeCheckoutSessionCompleted(ClsJson const& data, ClsString& error);
    // The order status for a Stripe payment intent object.
    static long TranslateStatus(ClsJson const& paymentIntent);
    // Records the paid order's product lines as a Stripe transaction, once per payment intent.
    [[nodiscard]] bool InsertStripeTransaction(ClsString paymentIntent, ClsString& error);

    long long idUser = 0; // the buyer
    ClsString stripeCheckoutSessionID;
    ClsString paddleCheckoutTransactionID;
    long long idCurrency = 0;
    double amount = 0; // major units of idCurrency
    ClsDateTime datetime; // set by the insert
    long status = statusPlaced;
    ClsString failureMessage; // the payment service's last error message
    // Carried in JSON only.
    ClsString successURL; // where the checkout returns after payment
    ClsString cancelURL; // where it returns when abandoned
    ClsString paymentType;
    ClsOrderItemList items;
};

// x rounded half away from zero to a whole number (data/commerce/orderPayment.cpp).
int Round2(double x);

class ClsOrderSet : public ClsDataObjectSet<ClsOrder> {
public:
    // The signed-in user's orders, each with its items.
    [[nodiscard]] bool Load(ClsString const& where) override;
    using ClsDataObjectSet<ClsOrder>::Load;
    // Every user's orders with their items, for the payment handlers, which run without a signed-in user.
    [[nodiscard]] bool LoadAll(ClsString const& where);
};
