// The server's commerce: the checkout of orders, the payment services' events and customers, the requests to
// their web APIs (data/commerce/paymentApi.h) and the mail queue (data/commerce/emailer.h). It stands on the
// records of data/ and only the server links it; the records reach it through data/commerceSteps.h.
#pragma once

// Hands the records the commerce's steps. The server calls it as it switches server mode on, before any record
// is written; a test that writes records in server mode calls it too.
void StartCommerce();
// Takes the steps back, so that a record that would take one reports it.
void StopCommerce();
