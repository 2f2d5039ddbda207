/*
 * Sends the server's requests to the Stripe and Paddle web APIs. Two constant descriptors hold
 * everything that differs between the services: settings, headers, error texts and log file.
 * stripeApiRequest and paddleApiRequest set the host and check the method against the body. They
 * then hand off to Exchange, which adds the authorisation headers, sends the request, logs the
 * reply text and parses it. Finally the HTTP status decides success, and a service-specific
 * function turns a refusal into one line of error text.
 */
#include "data/commerce/paymentApi.h"

#include "core/base/trace.h"
#include "core/formats/formUrlEncoded.h"
#include "core/formats/json.h"
#include "core/formats/jsonParser.h"
#include "core/net/socketHttp.h"
#include "core/system/file.h"
#include "core/system/newFile.h"
#include "data/settings.h"

#include <cstdlib>
#include <cstring>

namespace {

// What tells the two services' requests apart besides the body.
struct ClsPaymentApi {
    char const* hostSetting;
    char const* defaultHost;
    char const* keySetting;
    char const* noKey;
    char const* contentType;
    // When true, Exchange also asks for a JSON reply with an Accept header; only Paddle sets it.
    bool acceptJson;
    char const* openFailed;
    char const* connectFailed;
    char const* sendFailed;
    char const* receiveFailed;
    char const* parseFailed;
    // Opened relative to the working folder; logEnd follows each reply, so Stripe's replies are
    // separated by a newline and Paddle's run together.
    char const* log;
    char const* logEnd;
};

constexpr ClsPaymentApi s_stripe {
    .hostSetting = "stripe_api_host",
    .defaultHost = "api.stripe.com",
    .keySetting = "stripe_key",
    .noKey = "No Stripe key found",
    .contentType = "application/x-www-form-urlencoded",
    .acceptJson = false,
    .openFailed = "Could not open Stripe API request",
    .connectFailed = "Could not connect to Stripe API",
    .sendFailed = "Could not send Stripe API request",
    .receiveFailed = "Could not recieve Stripe API response",
    .parseFailed = "Could not parse Stripe API response",
    .log = "stripe2.log",
    .logEnd = "\n",
};

constexpr ClsPaymentApi s_paddle {
    .hostSetting = "paddle_api_host",
    .defaultHost = "api.paddle.com",
    .keySetting = "paddle_api_key",
    .noKey = "No Paddle API key found",
    .contentType = "application/json",
    .acceptJson = true,
    .openFailed = "Could not open Paddle API request",
    .connectFailed = "Could not connect to Paddle API",
    .sendFailed = "Could not send Paddle API request",
    .receiveFailed = "Could not receive Paddle API response",
    .parseFailed = "Could not parse Paddle API response",
    .log = "paddle_api.log",
    .logEnd = "",
};

// Passed to Close after every exchange whose socket opened, whether or not a reply came.
constexpr unsigned long s_closeTimeout = 60000;

ClsString ApiHost(ClsPaymentApi const& api)
{
    ClsString host = SettingText(api.hostSetting);
    // A missing or empty setting falls back to the service's own API host.
    return host.HasContent() ? host : ClsString(api.defaultHost);
}

void AppendToLog(ClsPaymentApi const& api, ClsString const& text)
{
    ClsFile log;
    // Each step runs only if the one before succeeded, and the write counts only if all of text
    // plus logEnd went out. A failure is just traced, so the exchange still goes on to parse the
    // reply.
    if (!CreatePrivateFile(api.log) || !log.Open(api.log, true, true)
        || log.WriteString(text + api.logEnd) != text.Length() + strlen(api.logEnd) || !log.Close())
        Trace("Error: Cannot append to %s\n", api.log);
}

// Sends the request with the key and the body over a new blocking TLS connection, logs the reply's text and
// parses it. False with the error text when a step fails; the status is the caller's to judge.
bool Exchange(ClsPaymentApi const& api, ClsHttpRequest& request, ClsString const& body, ClsHttpResponse& response,
    ClsJson& reply, ClsString& error)
{
    ClsString key;
    // Returns before any socket is opened, so nothing reaches the service without a key.
    if (!ClsSettings::GetSingleton()->Get(api.keySetting, key) || key.IsEmpty()) {
        error = api.noKey;
        return false;
    }
    // Headers are appended to the caller's request, so a request passed twice would carry them
    // twice.
    request.addHeader("Authorization", "Bearer " + key);
    request.addHeader("Content-Type", api.contentType);
    if (api.acceptJson)
        request.addHeader("Accept", "application/json");
    ClsSocketHttp socket;
    if (!socket.Open(true, false)) {
        error = api.openFailed;
        return false;
    }
    ClsString text;
    bool received = false;
    if (!socket.Connect(request.host, false)) {
        error = api.connectFailed;
    } else {
        unsigned long const length = body.Length();
        // An empty body sends no buffer at all; a non-empty body whose allocation fails is
        // reported as a send failure below.
        auto* bytes = static_cast<unsigned char*>(length ? malloc(length) : nullptr);
        if (bytes)
            memcpy(bytes, static_cast<char const*>(body), length);
        unsigned char* replyBytes = nullptr;
        unsigned long replyLength = 0;
        if ((length && !bytes) || !socket.SendRequest(request, bytes, bytes ? length : 0)) {
            error = api.sendFailed;
        } else if (!socket.ReceiveResponse(&response, &replyBytes, &replyLength)) {
            error = api.receiveFailed;
        } else {
            text = ClsString(reinterpret_cast<char const*>(replyBytes), replyLength);
            received = true;
        }
        // Runs on every path after connecting; replyBytes stays null when receiving never ran.
        free(replyBytes);
    }
    // Runs on every path after a successful Open, including a failed connect.
    socket.Close(s_closeTimeout);
    if (!received)
        return false;
    // Before the parse, so that a reply that does not parse is still on record.
    AppendToLog(api, text);
    // Cleared only once a reply has arrived, so earlier failures leave the caller's reply
    // untouched, and a failed parse leaves what was parsed.
    reply.SetNull();
    ClsString parseError;
    if (!ClsJsonParser().Parse(text, reply, parseError)) {
        error = api.parseFailed;
        return false;
    }
    return true;
}

bool IsSuccess(ClsHttpResponse const& response)
{
    // Both ends are inclusive: 204 succeeds, while 302 and 400 go to the error texts.
    return response.status >= 200 && response.status <= 299;
}

bool Has(ClsJson const& json, char const* member)
{
    // A member that reads as JSON null counts as absent, as a missing one does.
    return json[member].GetType() != ClsJson::jsonNull;
}

ClsString StripeError(ClsJson const& reply)
{
    // A top-level failure_message takes precedence over the nested error.message.
    if (Has(reply, "failure_message"))
        return "Stripe Error: " + reply["failure_message"].GetString();
    if (Has(reply["error"], "message"))
        return "Stripe Error: " + reply["error"]["message"].GetString();
    return "Unknown Stripe Error";
}

ClsString PaddleError(ClsJson const& reply)
{
    ClsJson const& details = reply["error"];
    ClsString message = Has(details, "detail") ? details["detail"].GetString() : ClsString("Unknown Paddle Error");
    // Read before the type check but used only when errors is an array.
    ClsJson const& first = details["errors"][0ul];
    if (details["errors"].GetType() == ClsJson::jsonArray && Has(first, "field") && Has(first, "message"))
        message.Append(" (" + first["field"].GetString() + ": " + first["message"].GetString() + ")");
    // For example, code "c", detail "d", first error field "f" with message "m" and request id "r"
    // give "Paddle Error [c]; d (f: m) (request_id: r)".
    ClsString text = "Paddle Error";
    if (Has(details, "code"))
        text.Append(" [" + details["code"].GetString() + "]");
    text.Append("; " + message);
    if (Has(reply["meta"], "request_id"))
        text.Append(" (request_id: " + reply["meta"]["request_id"].GetString() + ")");
    return text;
}

} // namespace

bool stripeApiRequest(ClsHttpRequest& request, ClsFormUrlEncoded const& data, ClsJson& reply, ClsString& error)
{
    request.host = ApiHost(s_stripe);
    bool const get = request.method == "GET";
    // A mismatch is only asserted; the request is still sent.
    if (get != data.IsEmpty())
        Assert("get == data.IsEmpty()", __FILE__, __LINE__);
    ClsHttpResponse response;
    // A GET sends an empty body; its query parameters are already on the request.
    if (!Exchange(s_stripe, request, get ? ClsString() : data.ToString(), response, reply, error))
        return false;
    if (IsSuccess(response))
        return true;
    error = StripeError(reply);
    return false;
}

bool paddleApiRequest(ClsHttpRequest& request, ClsJson const& body, ClsJson& reply, ClsString& error)
{
    request.host = ApiHost(s_paddle);
    bool const carriesBody = body.GetType() != ClsJson::jsonNull;
    bool const get = request.method == "GET";
    bool const post = request.method == "POST";
    // A GET must carry no body and a POST must carry one; any other method passes either way.
    if (!(get ? !carriesBody : !post || carriesBody))
        Assert("get ? !carriesBody : !post || carriesBody", __FILE__, __LINE__);
    ClsHttpResponse response;
    if (!Exchange(s_paddle, request, carriesBody ? body.GetString() : ClsString(), response, reply, error))
        return false;
    if (IsSuccess(response))
        return true;
    // The raw reply is traced before it is condensed into the error line.
    Trace2("Paddle error: " + reply.GetString());
    error = PaddleError(reply);
    Trace2(error + "\n");
    return false;
}
