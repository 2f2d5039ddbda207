// The currencies and countries resources: the generic handler's reply (server/setHandler.h), then, when the
// request names a language in "Accept-Language", the records again with the member "best" on the one that
// language's buyers pay in or live in. The client offers that record first.
#pragma once

#include "core/net/httpMessage.h"
#include "data/country.h"
#include "data/currency.h"

bool ProcessRequest(ClsCurrencySet& set, ClsHttpRequest const& request, ClsString const& body,
    ClsHttpResponse& response, ClsString& text);
// "best" is the country coded "US" for "en-US" and "GB" for "en-GB"; no other language marks one.
bool ProcessRequest(ClsCountrySet& set, ClsHttpRequest const& request, ClsString const& body, ClsHttpResponse& response,
    ClsString& text);
