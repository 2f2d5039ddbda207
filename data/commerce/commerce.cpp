/*
 * Fills the records' commerce step table with lambdas that forward each step to the member of the
 * record that performs it: order checkout, Stripe subscriptions, Stripe and Paddle customers,
 * welcome and feedback mails, and reset requests. StopCommerce empties the table again.
 */
#include "data/commerce/commerce.h"

#include "data/commerce/resetMail.h"
#include "data/commerceSteps.h"
#include "data/feedback.h"
#include "data/order.h"
#include "data/subscription.h"
#include "data/user.h"

void StartCommerce()
{
    // Designated initializers must name the members in their declared order.
    SetCommerceSteps({
        .openCheckout = [](ClsOrder& order) { return order.OpenCheckout(); },
        .createStripeSubscription = [](ClsSubscription& subscription) { return subscription.InsertStripe(); },
        .updateStripeSubscription = [](ClsSubscription const& row, bool cancel) { return row.UpdateStripe(cancel); },
        .processStripeCustomer = [](ClsUser& user) { return user.ProcessStripe(); },
        .processPaddleCustomer = [](ClsUser& user) { return user.ProcessPaddle(); },
        .welcome = [](ClsUser& user) { return user.SendEmail(); },
        .mailFeedback = [](ClsFeedback& feedback) { return feedback.SendEmail(); },
        .mailResetRequest = &MailResetRequest,
    });
}

void StopCommerce()
{
    ClearCommerceSteps();
}
