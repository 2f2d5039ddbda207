// The checkout of a new order on the server, inside the order's insert: the payment service of the buyer's
// billing address, the buyer's customer there, and a Stripe Checkout session or a Paddle transaction for the
// order's lines. The lines are priced from the catalogue here; what the buyer sent as amounts is never used.
#include "core/formats/formUrlEncoded.h"
#include "core/net/httpMessage.h"
#include "core/storage/recordset.h"
#include "data/address.h"
#include "data/commerce/paymentApi.h"
#include "data/country.h"
#include "data/countryRegion.h"
#include "data/coupon.h"
#include "data/currency.h"
#include "data/order.h"
#include "data/plan.h"
#include "data/priceBand.h"
#include "data/product.h"
#include "data/user.h"

namespace {

// These are the values of the provider column on countries and regions. OpenCheckout picks the
// checkout by them, and any other value ends in "Unknown provider".
enum ClsPaymentService : long {
    serviceStripe = 1,
    servicePaddle = 3,
};

// What a checkout reads of the buyer and the catalogue, loaded once for all lines.
struct ClsCheckoutCatalogue {
    ClsUser buyer;
    ClsPointer<ClsCurrency> currency;
    bool subscription = false; // plan lines; otherwise product lines
    // Products and bands are loaded only for product orders; plans are loaded only for plan
    // orders.
    ClsProductSet products;
    ClsPriceBandSet bands;
    ClsPlanSet plans;

    // The price of a product line: in the band of its product, the item of the order's currency and the
    // line's subscribable. Null when there is none.
    ClsPriceBandItem const* BandItem(ClsOrder const& order, ClsOrderItem const& line) const
    {
        // A line whose product or band is not in the loaded sets gives null. PriceLines then
        // leaves that line at 0, and both checkouts refuse it.
        ClsPointer<ClsProduct> const* product = products.Lookup(line.idProduct);
        if (!product)
            return nullptr;
        ClsPointer<ClsPriceBand> const* band = bands.Lookup((*product)->idPriceBand);
        if (!band)
            return nullptr;
        ClsPriceBandItem const* found = nullptr;
        (*band)->items.ForEach([&](long long, ClsPointer<ClsPriceBandItem> const& item) {
            if (item->idCurrency == order.idCurrency && item->idSubscribable == line.idSubscribable)
                found = &*item;
            return found == nullptr;
        });
        return found;
    }
    ClsPlan const* Plan(ClsOrderItem const& line) const
    {
        ClsPointer<ClsPlan> const* plan = plans.Lookup(line.idPlan);
        return plan ? &**plan : nullptr;
    }
};

// The customer of one service on the buyer's row: its id and how it is created.
struct ClsCustomerKind {
    // These pointers to members let LoadCustomer treat both services alike: id picks the column on
    // the user, and insert picks the member that creates the customer.
    ClsString ClsUser::*id;
    bool (ClsUser::*insert)();
    char const* insertFailed;
};

constexpr ClsCustomerKind s_stripeCustomer
    = { &ClsUser::stripeID, &ClsUser::InsertStripe, "Failed to insert Stripe user" };
constexpr ClsCustomerKind s_paddleCustomer
    = { &ClsUser::paddleID, &ClsUser::InsertPaddle, "Failed to insert Paddle user" };

// The buyer with a customer of the kind, created when missing.
bool LoadCustomer(long long idUser, ClsCustomerKind const& kind, ClsUser& buyer, ClsString& error)
{
    if (!buyer.Load(idUser)) {
        error = "Failed to load user: " + buyer.GetError();
        return false;
    }
    // A customer is created only when the column is empty; a stored id is used as it is.
    if ((buyer.*kind.id).IsEmpty() && !(buyer.*kind.insert)()) {
        error = kind.insertFailed;
        return false;
    }
    return true;
}

// The buyer, the currency, the kind of order and the catalogue its lines name; false with the reason.
bool LoadCatalogue(
    ClsOrder const& order, ClsCustomerKind const& kind, ClsCheckoutCatalogue& catalogue, ClsString& error)
{
    if (!LoadCustomer(order.idUser, kind, catalogue.buyer, error))
        return false;
    ClsCurrencySet currencies;
    if (!currencies.Load(order.idCurrency, catalogue.currency)) {
        error = "Failed to load currency";
        return false;
    }
    // An empty order is refused only after the buyer is loaded, so a missing customer may already
    // have been created by then.
    if (order.items.IsEmpty()) {
        error = "No items for transaction";
        return false;
    }
    ClsList<long long> productIds;
    ClsList<long long> planIds;
    for (ClsPointer<ClsOrderItem> const& line : order.items) {
        if (line->isProduct())
            productIds.AddTail(line->idProduct);
        if (line->isPlan())
            planIds.AddTail(line->idPlan);
    }
    // Two cases are refused here. Both lists empty means no line is a product or plan; both filled
    // means the order is mixed. Any line that is both a product and a plan also makes both lists
    // filled.
    if (productIds.IsEmpty() == planIds.IsEmpty()) {
        error = "Can only support subscriptions and purchases separately.";
        return false;
    }
    catalogue.subscription = !planIds.IsEmpty();
    if (!productIds.IsEmpty()) {
        if (!catalogue.products.Load(productIds)) {
            error = "Failed to load products";
            return false;
        }
        // Bands are loaded with an empty condition because BandItem looks them up by each
        // product's idPriceBand.
        if (!catalogue.bands.Load(ClsString())) {
            error = "Failed to load price bands";
            return false;
        }
    }
    if (!planIds.IsEmpty() && !catalogue.plans.Load(planIds)) {
        error = "Failed to load plans";
        return false;
    }
    return true;
}

// Writes one checkout id of the stored order, bound; false with the step's message.
bool StoreCheckoutId(char const* sql, ClsString const& value, long long idOrder, char const* prepareFailed,
    char const* executeFailed, ClsString& error)
{
    ClsRecordset update;
    if (!update.Prepare(sql)) {
        error = prepareFailed;
        return false;
    }
    // The value is bound to placeholder 0 and the order id to placeholder 1, so every statement
    // passed here must name the id column first and the order id second.
    if (!update.Bind(0, value) || !update.Bind(1, idOrder, false) || !update.Execute(true)) {
        error = executeFailed;
        return false;
    }
    return true;
}

// Each line's amount from the catalogue, and the order's as their sum, stored with the order. A line without a
// price is left at 0: the checkout refuses it below.
bool PriceLines(ClsOrder& order, ClsCheckoutCatalogue const& catalogue)
{
    // The amounts the client sent are overwritten. Each line starts at 0 and takes the catalogue's
    // amount and currency. Example: product lines priced 9.99 and 4.50 give an order amount of
    // 14.49.
    order.amount = 0;
    for (ClsPointer<ClsOrderItem> const& line : order.items) {
        line->amount = 0;
        if (line->isProduct()) {
            if (ClsPriceBandItem const* price = catalogue.BandItem(order, *line)) {
                line->amount = price->amount;
                line->idCurrency = price->idCurrency;
            }
        } else if (ClsPlan const* plan = catalogue.Plan(*line)) {
            line->amount = plan->amount;
            line->idCurrency = plan->idCurrency;
        }
        order.amount += line->amount;
    }
    // The priced order is stored before the payment service is asked, and the checkouts go on only
    // when this update succeeds.
    return order.Update();
}

ClsString PaymentId(ClsJson const& value)
{
    ClsString text;
    RetrieveJsonString(text, value);
    return text;
}

} // namespace

bool ClsOrder::OpenCheckout()
{
    ClsString failure;
    ClsUser buyer;
    // A failed load is noted here rather than returned, and a later failure overwrites it. The two
    // checks that return at once report their own messages first.
    if (!buyer.Load(idUser))
        failure = "Cannot load user";
    // Without an address there is nothing to find a service by, and nothing else to report.
    if (buyer.idAddress == 0) {
        m_strError = "No address set";
        return false;
    }
    ClsAddress address;
    if (!address.Load(buyer.idAddress))
        failure = "Cannot load address";
    long service = 0;
    // When the address has a region, the region's provider decides the service; the country is
    // read only when there is no region.
    if (address.idRegion != 0) {
        ClsCountryRegionSet regions;
        ClsPointer<ClsCountryRegion> region;
        if (regions.Load(address.idRegion, region))
            service = region->provider;
        else
            failure = "Cannot load country region";
    } else if (address.idCountry == 0) {
        m_strError = "No country found";
        return false;
    } else {
        ClsCountry country;
        if (country.Load(address.idCountry))
            service = country.provider;
        else
            failure = "Cannot load country";
    }
    if (failure.HasContent()) {
        m_strError = failure;
        return false;
    }
    // Example: a provider of 3 sends the order to InsertPaddle, and a provider of 1 sends it to
    // InsertStripe.
    switch (service) {
    case servicePaddle:
        return InsertPaddle();
    case serviceStripe:
        return InsertStripe();
    default:
        m_strError = "Unknown provider";
        return false;
    }
}

bool ClsOrder::InsertStripe()
{
    // With no lines the buyer is not loaded here. On the server, LoadCatalogue still loads the
    // buyer and then refuses the empty order.
    if (!items.IsEmpty()) {
        ClsUser buyer;
        if (!buyer.Load(idUser)) {
            m_strError = "Cannot load user";
            return false;
        }
        if (buyer.stripeID.IsEmpty() && !buyer.InsertStripe()) {
            m_strError = "Failed to insert Stripe user";
            return false;
        }
    }
    return CreateStripeCheckoutSession();
}

bool ClsOrder::InsertPaddle()
{
    ClsUser buyer;
    if (!buyer.Load(idUser)) {
        m_strError = "Cannot load user";
        return false;
    }
    if (buyer.paddleID.IsEmpty() && !buyer.InsertPaddle()) {
        m_strError = "Failed to insert Paddle user";
        return false;
    }
    return CreatePaddleCheckoutTransaction();
}

bool ClsOrder::CreateStripeCheckoutSession()
{
    // Outside server mode nothing is priced or requested, and the result is true.
    if (!isServer())
        return true;
    ClsCheckoutCatalogue catalogue;
    if (!LoadCatalogue(*this, s_stripeCustomer, catalogue, m_strError) || !PriceLines(*this, catalogue))
        return false;

    ClsFormUrlEncoded form;
    form.Add("customer", catalogue.buyer.stripeID);
    form.Add("payment_method_types[0]", "card");
    if (idCurrency == 2)
        form.Add("payment_method_types[1]", "bacs_debit");
    form.Add("client_reference_id", ClsString(id));
    long index = 0;
    for (ClsPointer<ClsOrderItem> const& line : items) {
        ClsString prefix;
        prefix.Format("line_items[%ld]", index++);
        if (line->isProduct()) {
            ClsPriceBandItem const* price = catalogue.BandItem(*this, *line);
            if (!price) {
                m_strError = "Could not find price band";
                return false;
            }
            // A band item with a stored Stripe price is sent by its code. Otherwise an inline
            // price is built from the catalogue amount in hundredths, formatted as a whole number
            // from Round2(amount * 100).
            if (price->stripeCode.HasContent()) {
                form.Add(prefix + "[price]", price->stripeCode);
            } else {
                ClsString unitAmount;
                unitAmount.Format("%ld", static_cast<long>(Round2(price->amount * 100)));
                form.Add(prefix + "[price_data][currency]", catalogue.currency->code);
                form.Add(
                    prefix + "[price_data][product_data][name]", (*catalogue.products.Lookup(line->idProduct))->name);
                form.Add(prefix + "[price_data][unit_amount]", unitAmount);
            }
            form.Add(prefix + "[quantity]", "1");
        } else if (line->isPlan()) {
            // A plan line whose plan is not loaded adds no price or quantity, but its coupon is
            // still looked up.
            if (ClsPlan const* plan = catalogue.Plan(*line)) {
                form.Add(prefix + "[price]", plan->stripeCode);
                form.Add(prefix + "[quantity]", "1");
            }
            ClsString where;
            where.Format("idSubscribable IN (SELECT idSubscribable FROM Plans WHERE id = %lld)", line->idPlan);
            ClsCouponSet coupons;
            if (coupons.Load(where) && !coupons.IsEmpty()) {
                ClsPointer<ClsCoupon> first;
                // The callback returns false on the first coupon, so first holds the first coupon
                // in the set's walk order.
                coupons.ForEach([&first](long long, ClsPointer<ClsCoupon> const& coupon) {
                    first = coupon;
                    return false;
                });
                form.Add("subscription_data[coupon]", first->stripeCode);
            }
        } else {
            m_strError = "No product nor plan found on item";
            return false;
        }
    }
    form.Add("mode", catalogue.subscription ? "subscription" : "payment");
    // The address may carry a query of its own already.
    ClsString successAddress;
    // A separator is chosen so the order id joins any existing query. Example: with id 42, "/done"
    // becomes "/done?order_id=42", while "/done?a=1" becomes "/done?a=1&order_id=42".
    successAddress.Format("%s%corder_id=%lld", static_cast<char const*>(successURL),
        successURL.Find("?") != ClsString::NotFound ? '&' : '?', id);
    form.Add("success_url", successAddress);
    form.Add("cancel_url", cancelURL);

    ClsHttpRequest request;
    request.method = "POST";
    request.path = "/v1/checkout/sessions";
    ClsJson reply;
    ClsString error;
    // A failed request leaves stripeCheckoutSessionID unchanged, and the row keeps the amounts
    // PriceLines stored.
    if (!stripeApiRequest(request, form, reply, error)) {
        m_strError = "Failed to create checkout session: " + error;
        return false;
    }
    // The id is written with its own UPDATE because the order's Update in PriceLines ran before
    // the session existed.
    stripeCheckoutSessionID = PaymentId(reply["id"]);
    return StoreCheckoutId("UPDATE Orders SET stripeCheckoutSessionID = ? WHERE id = ?", stripeCheckoutSessionID, id,
        "Could not prepare order update", "Failed to update data from Stripe", m_strError);
}

bool ClsOrder::CreatePaddleCheckoutTransaction()
{
    if (!isServer())
        return true;
    ClsCheckoutCatalogue catalogue;
    if (!LoadCatalogue(*this, s_paddleCustomer, catalogue, m_strError) || !PriceLines(*this, catalogue))
        return false;

    // Paddle takes each price once, with the number of lines that buy it.
    ClsMap<ClsString, long> quantities;
    for (ClsPointer<ClsOrderItem> const& line : items) {
        ClsString priceId;
        if (line->isProduct()) {
            ClsPriceBandItem const* price = catalogue.BandItem(*this, *line);
            if (!price) {
                m_strError = "Could not find price band";
                return false;
            }
            // There is no inline price for Paddle, so a product line whose band item lacks a
            // Paddle code refuses the whole checkout.
            if (price->paddleCode.IsEmpty()) {
                m_strError = "No Paddle code on price band";
                return false;
            }
            priceId = price->paddleCode;
        } else if (line->isPlan()) {
            // A plan line without its plan fails here, whereas the Stripe checkout passes over it.
            ClsPlan const* plan = catalogue.Plan(*line);
            if (!plan) {
                m_strError = "Failed to lookup plan";
                return false;
            }
            if (plan->paddleCode.IsEmpty()) {
                m_strError = "Missing Paddle price ID for plan";
                return false;
            }
            priceId = plan->paddleCode;
        } else {
            m_strError = "No product nor plan found on item";
            return false;
        }
        // Lines that share a price collapse into one entry. Example: two lines of price A and one
        // of price B give A with quantity 2 and B with quantity 1.
        long* count = quantities.Lookup(priceId);
        if (count)
            (*count)++;
        else
            quantities.SetAt(priceId, 1);
    }

    ClsJson body = CreateJsonObject();
    body["customer_id"] = CreateJsonString(catalogue.buyer.paddleID);
    ClsJson lines = CreateJsonArray();
    unsigned long index = 0;
    // Items are listed in the map's walk order, not in the order of the lines; returning true
    // walks every entry.
    quantities.ForEach([&](ClsString const& priceId, long count) {
        ClsJson& element = lines[index++];
        element["price_id"] = CreateJsonString(priceId);
        element["quantity"] = CreateJsonInteger(count);
        return true;
    });
    body["items"] = std::move(lines);
    ClsJson& checkout = body["checkout"];
    // The success address is sent as given, without the order id that the Stripe checkout appends.
    checkout["success_url"] = CreateJsonString(successURL);
    checkout["cancel_url"] = CreateJsonString(cancelURL);

    ClsHttpRequest request;
    request.method = "POST";
    request.path = "/transactions";
    ClsJson reply;
    ClsString error;
    if (!paddleApiRequest(request, body, reply, error)) {
        m_strError = "Failed to create Paddle transaction: " + error;
        return false;
    }
    ClsString const created = PaymentId(reply["data"]["id"]);
    // An empty id is refused rather than stored, so paddleCheckoutTransactionID is only ever set
    // from a nonempty reply.
    if (created.IsEmpty()) {
        m_strError = "Failed to receive Paddle transaction id";
        return false;
    }
    paddleCheckoutTransactionID = created;
    // The order id is bound to the second placeholder, after the transaction id, in the order
    // StoreCheckoutId binds them.
    return StoreCheckoutId("UPDATE Orders SET paddleCheckoutTransactionID = ? WHERE id = ?",
        paddleCheckoutTransactionID, id, "Failed to save customer id from Paddle",
        "Failed to save customer id from Paddle", m_strError);
}
