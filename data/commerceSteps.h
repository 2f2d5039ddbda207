// The steps of the records' writes that reach a payment service or the mail queue, which only the server takes:
// a checkout opened with a new order, a subscription made or changed at Stripe with its row, a user's payment
// customers and welcome mail, the mails of a feedback and of a password reset. Their bodies are the server's
// commerce (data/commerce/), which only the server links; it fills this table when it starts, right after server
// mode is switched on, and a client never takes these steps.
//
// Set before any record is written and read from the server's one thread, like server mode itself.
#pragma once

#include "core/base/string2.h"

class ClsFeedback;
class ClsOrder;
class ClsSubscription;
class ClsUser;

// Each step reports its failure in the record's error text, as the record's own steps do. A step the commerce
// has not filled in reports an assertion and fails: server mode without its commerce is a program fault.
struct ClsCommerceSteps {
    bool (*openCheckout)(ClsOrder& order);
    bool (*createStripeSubscription)(ClsSubscription& subscription);
    bool (*updateStripeSubscription)(ClsSubscription const& subscription, bool cancelAtPeriodEnd);
    bool (*processStripeCustomer)(ClsUser& user);
    bool (*processPaddleCustomer)(ClsUser& user);
    bool (*welcome)(ClsUser& user);
    bool (*mailFeedback)(ClsFeedback& feedback);
    // Queues the mail with a new reset's token; false when the queue does not take it.
    bool (*mailResetRequest)(ClsString const& support, ClsString const& email, ClsString const& value);
};

ClsCommerceSteps const& CommerceSteps();
// steps replaces the table; without, the table goes back to the steps that fail.
void SetCommerceSteps(ClsCommerceSteps const& steps);
void ClearCommerceSteps();
