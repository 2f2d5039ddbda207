/*
 * Receives the payment services' notifications: the request's path picks a provider entry, which
 * names its signature header, the setting holding its secret, its signature check and its table of
 * event types. ServeProviderEvent checks the method and the secret, then the signature over the
 * raw body, and only then parses the JSON. Dispatch finds the route by the event's type and calls
 * its handler. Both services share IsSigned and differ only in separators, keys and the character
 * joining time and body. Every path leaves a status in response and its text in text.
 */
#include "server/providerEvents.h"

#include "core/base/trace.h"
#include "core/formats/json.h"
#include "core/security/crypto.h"
#include "data/order.h"
#include "data/settings.h"
#include "data/subscription.h"
#include "data/transaction.h"
#include "server/restReply.h"

#include <cstring>
#include <ctime>
#include <span>
#include <string>
#include <vector>

namespace {

// Beyond this a signed event is a replay, or its sender's clock is wrong.
constexpr long long s_nToleranceSeconds = 5 * 60;

using ClsEventHandler = bool (*)(ClsJson const& input, ClsString& error);

// An event type and the static handler it goes to; FindRoute searches the tables in order and the
// first match wins.
struct ClsEventRoute {
    char const* type;
    ClsEventHandler handler;
    bool paddleTransaction; // an event of a one-off checkout has no subscription and is not recorded here
};

constexpr ClsEventRoute s_stripeRoutes[] = {
    { "checkout.session.completed", &ClsOrder::OnStripeCheckoutSessionCompleted, false },
    { "invoice.payment_succeeded", &ClsTransaction::OnStripeInvoicePaymentSucceeded, false },
    { "invoice.payment_failed", &ClsTransaction::OnStripeInvoicePaymentFailed, false },
    { "customer.subscription.created", &ClsSubscription::OnStripeSubscriptionCreated, false },
    { "customer.subscription.updated", &ClsSubscription::OnStripeSubscriptionUpdated, false },
};

constexpr ClsEventRoute s_paddleRoutes[] = {
    { "transaction.completed", &ClsTransaction::OnPaddleTransactionCompleted, true },
    { "transaction.payment_failed", &ClsTransaction::OnPaddleTransactionPaymentFailed, true },
    { "subscription.created", &ClsSubscription::OnPaddleSubscriptionCreated, false },
    { "subscription.updated", &ClsSubscription::OnPaddleSubscriptionUpdated, false },
};

// How one service signs and names its events.
struct ClsProvider {
    char const* name; // the path
    char const* header;
    char const* secretSetting;
    // IsSignedByStripe or IsSignedByPaddle, given the header text, the body bytes, the secret and
    // now in seconds.
    bool (*isSigned)(ClsString const&, unsigned char const*, unsigned long, ClsString const&, long long);
    char const* typeKey;
    bool handsData; // the handlers take the event's "data", not the whole event
    std::span<ClsEventRoute const> routes;
};

// For both services Dispatch reads the type from the whole event at typeKey; only the handler's
// input differs by handsData.
ClsProvider const s_providers[] = {
    { "stripe", "Stripe-Signature", "stripe_webhook_secret", &IsSignedByStripe, "type", true, s_stripeRoutes },
    // Paddle names an event's type "event_type".
    { "paddle", "Paddle-Signature", "paddle_webhook_secret", &IsSignedByPaddle, "event_type", false, s_paddleRoutes },
};

struct ClsSignatureHeader {
    std::string time;
    std::vector<std::string> signatures;
};

// "k=v" pairs split at separator; the time under timeKey, every signature under signatureKey.
ClsSignatureHeader ReadHeader(std::string const& header, char separator, char const* timeKey, char const* signatureKey)
{
    // A repeated time key keeps the last one; every signature key is kept, so "t=9,v1=ab,v1=cd"
    // gives time "9" and signatures {"ab","cd"}.
    ClsSignatureHeader read;
    size_t start = 0;
    // The "<=" reads the piece after a trailing separator too, as an empty pair; an empty header
    // is read as one empty pair, which yields nothing.
    while (start <= header.size()) {
        size_t end = header.find(separator, start);
        if (end == std::string::npos)
            end = header.size();
        std::string pair = header.substr(start, end - start);
        // Only leading spaces go; a pair that is all spaces becomes empty, and a piece without '='
        // is skipped.
        pair.erase(0, pair.find_first_not_of(' '));
        size_t const equals = pair.find('=');
        if (equals != std::string::npos) {
            std::string const key = pair.substr(0, equals);
            if (key == timeKey)
                read.time = pair.substr(equals + 1);
            else if (key == signatureKey)
                read.signatures.push_back(pair.substr(equals + 1));
        }
        start = end + 1;
    }
    return read;
}

bool IsRecent(std::string const& time, long long now)
{
    // Twelve digits reach far past any clock; more would overflow.
    if (time.empty() || time.size() > 12 || time.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // At most twelve digits, so stoll cannot throw here. With now 1000 the times 700 to 1300 pass.
    long long const sent = std::stoll(time);
    return sent >= now - s_nToleranceSeconds && sent <= now + s_nToleranceSeconds;
}

bool IsSigned(ClsString const& headerText, char separator, char const* timeKey, char const* signatureKey, char joiner,
    unsigned char const* body, unsigned long length, ClsString const& secret, long long now)
{
    // The message is handed on as a NUL-terminated string by c_str(), which could not carry a NUL
    // inside the body, so such a body is refused rather than signed in part.
    if (secret.IsEmpty() || (length > 0 && memchr(body, 0, length)))
        return false;
    ClsSignatureHeader const header = ReadHeader(std::string(headerText), separator, timeKey, signatureKey);
    if (!IsRecent(header.time, now) || header.signatures.empty())
        return false;
    // With time "9", joiner '.' and body "{}", the signed text is "9.{}".
    std::string message = header.time + joiner;
    if (length > 0)
        message.append(reinterpret_cast<char const*>(body), length);
    // Room for the 64 hex characters of a SHA-256 HMAC and the terminator.
    char expected[65];
    if (!calculateHMACSHA256(message.c_str(), secret, expected))
        return false;
    bool matched = false;
    // Every candidate is compared, so the time taken tells nothing of which one matched.
    for (std::string const& signature : header.signatures)
        matched = equalConstantTime(expected, signature.c_str()) || matched;
    return matched;
}

ClsProvider const* FindProvider(ClsString const& name)
{
    for (ClsProvider const& provider : s_providers) {
        if (name == provider.name)
            return &provider;
    }
    return nullptr;
}

ClsEventRoute const* FindRoute(ClsProvider const& provider, ClsString const& type)
{
    for (ClsEventRoute const& route : provider.routes) {
        if (type == route.type)
            return &route;
    }
    return nullptr;
}

void Handled(ClsHttpResponse& response, ClsString& text)
{
    SetStatus(response, 200, "OK");
    text = "OK";
}

void Dispatch(ClsProvider const& provider, ClsJson const& event, ClsHttpResponse& response, ClsString& text)
{
    // An unknown type is answered 200, so the service stops delivering it.
    ClsString const type = event[provider.typeKey].GetString();
    ClsEventRoute const* route = FindRoute(provider, type);
    if (!route) {
        Trace("Ignored %s event %s\n", provider.name, static_cast<char const*>(OneLine(type)));
        return Handled(response, text);
    }
    // A one-off checkout's payment: no subscription to renew, and the handler's "Could not find subscription"
    // would have the service deliver it again for days.
    ClsJson const& subscription = event["data"]["subscription_id"];
    // Only routes marked paddleTransaction look at data.subscription_id; null or an empty string
    // counts as missing.
    if (route->paddleTransaction
        && (subscription.GetType() == ClsJson::jsonNull || subscription.GetString().IsEmpty())) {
        Trace("Ignored %s event %s without a subscription\n", provider.name, static_cast<char const*>(OneLine(type)));
        return Handled(response, text);
    }
    ClsString error;
    // A handler may fill error and still succeed; that text is only traced below.
    bool const handled = route->handler(provider.handsData ? event["data"] : event, error);
    if (!handled) {
        Trace("Error: %s event %s: %s\n", provider.name, static_cast<char const*>(OneLine(type)),
            static_cast<char const*>(OneLine(error)));
        // A 500 carrying the handler's text has the service deliver the event again later.
        return Fail(response, text, 500, error);
    }
    if (error.HasContent())
        Trace("%s event %s: %s\n", provider.name, static_cast<char const*>(OneLine(type)),
            static_cast<char const*>(OneLine(error)));
    Handled(response, text);
}

} // namespace

bool IsSignedByStripe(
    ClsString const& header, unsigned char const* body, unsigned long length, ClsString const& secret, long long now)
{
    return IsSigned(header, ',', "t", "v1", '.', body, length, secret, now);
}

bool IsSignedByPaddle(
    ClsString const& header, unsigned char const* body, unsigned long length, ClsString const& secret, long long now)
{
    return IsSigned(header, ';', "ts", "h1", ':', body, length, secret, now);
}

void ServeProviderEvent(ClsHttpRequest const& request, unsigned char const* body, unsigned long length,
    ClsHttpResponse& response, ClsString& text)
{
    ClsProvider const* provider = FindProvider(request.path);
    if (!provider)
        return Fail(response, text, 404, "Not Found");
    if (request.method != "POST")
        return Fail(response, text, 405, "Method Not Allowed");
    // Checked before the signature, so a missing secret gives 500, which the service retries, and
    // never 400.
    ClsString const secret = SettingText(provider->secretSetting);
    if (secret.IsEmpty()) {
        // Refused as not handled, so that the service delivers it again once the secret is set.
        Trace("Error: No %s set: %s events cannot be checked\n", provider->secretSetting, provider->name);
        return Fail(response, text, 500, "Internal Server Error");
    }
    ClsString header;
    if (!request.getHeader(provider->header, header)
        || !provider->isSigned(header, body, length, secret, static_cast<long long>(time(nullptr)))) {
        Trace("Error: Unsigned %s event refused\n", provider->name);
        return Fail(response, text, 400, "Bad Request");
    }
    ClsJson event;
    // Parsed only once the signature holds; anything but a JSON object is refused.
    if (!ParseBody(ClsString(reinterpret_cast<char const*>(body), length), event)
        || event.GetType() != ClsJson::jsonObject)
        return Fail(response, text, 400, "Bad Request");
    Dispatch(*provider, event, response, text);
}
