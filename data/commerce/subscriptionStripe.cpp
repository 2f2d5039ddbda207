/*
 * Creates a subscription at Stripe for a subscription row and changes whether an existing one
 * cancels at its period's end. InsertStripe puts the user's Stripe customer, the plan's Stripe
 * code and any coupon for the plan's subscribable into one form, posts it, and keeps the returned
 * id in stripeCode, writing it to the row when the row has an id. Both methods leave their failure
 * text in m_strError.
 */
#include "core/formats/formUrlEncoded.h"
#include "core/net/httpMessage.h"
#include "data/commerce/paymentApi.h"
#include "data/coupon.h"
#include "data/plan.h"
#include "data/subscription.h"
#include "data/user.h"

namespace {

// The stripeCode of the first coupon the session user may use on the plan's subscribable; empty when none.
ClsString CouponFor(long long idPlan)
{
    ClsString where;
    where.Format("idSubscribable IN (SELECT idSubscribable FROM Plans WHERE id = %lld)", idPlan);
    ClsCouponSet coupons;
    ClsString code;
    // A failed load gives an empty code, as no coupon does, so the subscription goes ahead without
    // one.
    if (!coupons.Load(where))
        return code;
    // The callback takes the coupon's stripeCode and answers false, which ends the walk after the
    // first coupon.
    coupons.ForEach([&code](long long, ClsPointer<ClsCoupon> const& coupon) {
        code = coupon->stripeCode;
        return false;
    });
    return code;
}

} // namespace

bool ClsSubscription::InsertStripe()
{
    // A row from a Paddle event is Paddle's: nothing is created at Stripe for it.
    if (stripeCode.HasContent() || paddleCode.HasContent())
        return true;
    ClsUser user;
    if (!user.Load(idUser)) {
        m_strError = "Failed to load user";
        return false;
    }
    ClsPlanSet plans;
    ClsPointer<ClsPlan> plan;
    if (!plans.Load(idPlan, plan)) {
        m_strError = "Failed to find plan stripe code";
        return false;
    }
    ClsFormUrlEncoded form;
    form.Add("customer", user.stripeID);
    form.Add("items[0][plan]", plan->stripeCode);
    ClsString const coupon = CouponFor(idPlan);
    if (coupon.HasContent())
        form.Add("coupon", coupon);
    ClsHttpRequest request;
    request.method = "POST";
    request.path = "/v1/subscriptions";
    ClsJson reply;
    ClsString error;
    if (!stripeApiRequest(request, form, reply, error)) {
        m_strError = error;
        return false;
    }
    // Without an id the row would carry the text "null", which an event lacking its subscription also reads as.
    ClsJson const& created = reply["id"];
    if (created.GetType() != ClsJson::jsonString || created.GetString().IsEmpty()) {
        m_strError = "Failed to save subscription id from Stripe";
        return false;
    }
    stripeCode = created.GetString();
    // With id 0 there is no row to update yet, so the code stays only in stripeCode.
    if (id == 0)
        return true;
    ClsRecordset update;
    // Matching idUser as well as id leaves another user's row untouched.
    if (!update.Prepare("UPDATE Subscriptions SET stripeCode = ? WHERE id = ? AND idUser = ?")
        || !update.Bind(0, stripeCode) || !update.Bind(1, id, false) || !update.Bind(2, idUser, false)
        || !update.Execute(true)) {
        m_strError = "Failed to save subscription id from Stripe";
        return false;
    }
    return true;
}

bool ClsSubscription::UpdateStripe(bool cancelAtPeriodEnd) const
{
    // Without a Stripe id no request is made.
    if (stripeCode.IsEmpty()) {
        m_strError = "Stripe ID is missing";
        return false;
    }
    ClsFormUrlEncoded form;
    form.Add("cancel_at_period_end", cancelAtPeriodEnd ? "true" : "false");
    ClsHttpRequest request;
    request.method = "POST";
    request.path = "/v1/subscriptions/" + stripeCode;
    ClsJson reply;
    ClsString error;
    if (stripeApiRequest(request, form, reply, error))
        return true;
    m_strError = error;
    return false;
}
