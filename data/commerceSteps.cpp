/*
 * Keeps the process's one table of commerce steps. At start every entry asserts and fails;
 * SetCommerceSteps replaces the whole table and ClearCommerceSteps puts the failing entries back.
 */
#include "data/commerceSteps.h"

#include "core/base/trace.h"

namespace {

// Its template arguments give each entry the exact signature its pointer needs; the arguments
// themselves go unused.
template <typename... Arguments> bool Missing(Arguments...)
{
    Assert("commerce started", __FILE__, __LINE__);
    return false;
}

constexpr ClsCommerceSteps s_missing {
    .openCheckout = &Missing<ClsOrder&>,
    .createStripeSubscription = &Missing<ClsSubscription&>,
    .updateStripeSubscription = &Missing<ClsSubscription const&, bool>,
    .processStripeCustomer = &Missing<ClsUser&>,
    .processPaddleCustomer = &Missing<ClsUser&>,
    .welcome = &Missing<ClsUser&>,
    .mailFeedback = &Missing<ClsFeedback&>,
    .mailResetRequest = &Missing<ClsString const&, ClsString const&, ClsString const&>,
};

ClsCommerceSteps s_steps = s_missing;

} // namespace

ClsCommerceSteps const& CommerceSteps()
{
    return s_steps;
}

void SetCommerceSteps(ClsCommerceSteps const& steps)
{
    s_steps = steps;
}

void ClearCommerceSteps()
{
    s_steps = s_missing;
}
