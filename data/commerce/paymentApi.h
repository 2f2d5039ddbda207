// The server's requests to the payment services' web APIs, for the commerce code: the checkout, the customers,
// the subscriptions and the payment events.
#pragma once

#include "core/base/string2.h"

class ClsFormUrlEncoded;
class ClsHttpRequest;
class ClsJson;

// One request to a payment service's web API. The caller sets the method and
// the path (and a Stripe GET's query parameters) on a fresh request; the function sets its host and appends its
// headers. It goes over HTTPS to the host of the setting "stripe_api_host" or "paddle_api_host" ("host" or
// "host:port"; by default the service's own API host), authorised by the key of the setting "stripe_key" or
// "paddle_api_key", and blocks until the reply has arrived or a step has failed. The reply's text is appended to
// "stripe2.log" or "paddle_api.log" in the working folder, made readable by its owner alone (the replies hold
// customers' names and addresses).
//
// True only for a status from 200 to 299 whose text parses as JSON, then in reply. Otherwise false with one line
// in error; reply then holds what was parsed (the service's error object after a refusal), and is untouched
// when no reply came. Without the key nothing is sent. A Stripe GET with form data, a Stripe request of another
// method without, a Paddle GET with a body or a Paddle POST without are reported as assertions and sent all the
// same.
[[nodiscard]] bool stripeApiRequest(
    ClsHttpRequest& request, ClsFormUrlEncoded const& data, ClsJson& reply, ClsString& error);
[[nodiscard]] bool paddleApiRequest(ClsHttpRequest& request, ClsJson const& body, ClsJson& reply, ClsString& error);
