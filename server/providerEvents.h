// The receiver of the payment services' notifications: POST "/events/stripe" and "/events/paddle". The
// dispatcher hands it the raw body, which it believes only when the service's signature header signs exactly
// those bytes with the secret of the server setting "stripe_webhook_secret" or "paddle_webhook_secret" (never
// served) at a time within five minutes of now; nothing is parsed before. A believed event goes by its type to
// the order, subscription or transaction handler that takes it. Runs on the server's one thread, without a
// signed-in user.
//
// Replies: 400 for an unsigned, stale, wrongly signed or unreadable event; 200 for a handled or ignored one;
// 500 with the handler's error text when the handler could not handle it yet, so the service delivers it again
// (an invoice arriving before its subscription is handled on a later delivery).
#pragma once

#include "core/net/httpMessage.h"

// The service's name is the request's path ("stripe" or "paddle"); any other is 404.
void ServeProviderEvent(ClsHttpRequest const& request, unsigned char const* body, unsigned long length,
    ClsHttpResponse& response, ClsString& text);

// The signature checks themselves, with the time now in seconds since 1970. Stripe's header is "t=<time>,v1=<hex
// HMAC-SHA256 of time.body>" (several v1 while a secret is being rolled), Paddle's "ts=<time>;h1=<hex HMAC-SHA256
// of time:body>". A body holding a NUL byte is never signed.
bool IsSignedByStripe(
    ClsString const& header, unsigned char const* body, unsigned long length, ClsString const& secret, long long now);
bool IsSignedByPaddle(
    ClsString const& header, unsigned char const* body, unsigned long length, ClsString const& secret, long long now);
