// The hourly counts of the writes anyone can make over and over: usage events and feedback, counted per account and,
// without one, per network address; sign-ups and password reset requests, counted per address, each of which may mail
// someone (and a sign-up call the payment service); sign-ins, per account and address, each a session; the computers
// an address registers; and an account's writes that may reach a payment service. Past a count a request is answered
// 429 and touches nothing. A write of several records (a collection's PUT or PATCH) counts each of them. (The disk's
// reserve, which every growing write keeps, is the dispatcher's: server/diskReserve.h.) The server's one thread asks.
#pragma once

#include "core/base/string2.h"

// The usage events one address may send within an hour without an account unless the setting
// "app_events_hourly_count" says otherwise.
inline constexpr long defaultAppEventsHourlyCount = 600;
// The usage events one account may send within an hour, from all its computers together, unless the setting
// "app_events_account_hourly_count" says otherwise.
inline constexpr long defaultAccountAppEventsHourlyCount = 600;
// The feedback forms one account may send within an hour unless the setting "feedback_account_hourly_count" says
// otherwise.
inline constexpr long defaultAccountFeedbackHourlyCount = 20;
// The feedback forms one address may send within an hour without an account unless the setting
// "feedback_hourly_count" says otherwise.
inline constexpr long defaultFeedbackHourlyCount = 20;
// The sign-ups one address may send within an hour unless the setting "sign_ups_hourly_count" says otherwise.
inline constexpr long defaultSignUpsHourlyCount = 10;
// The sign-ins one address (a church's computers may share one) and one account (an operator signing in and out on
// each of its computers) may make within an hour unless the settings "sign_ins_hourly_count" and
// "sign_ins_account_hourly_count" say otherwise.
inline constexpr long defaultSignInsHourlyCount = 60;
inline constexpr long defaultAccountSignInsHourlyCount = 30;
// The computers one address may register within an hour, by a write of the collection (each computer it adds) or by a
// sign-in naming a new one, each counted once it has passed every check (for a sign-in, the account's limit of
// computers too), unless the setting "clients_hourly_count" says otherwise.
inline constexpr long defaultClientsHourlyCount = 20;
// The password reset requests one address may send within an hour, whatever mailboxes they name, unless the setting
// "resets_hourly_count" says otherwise: each may store a token and mail it.
inline constexpr long defaultResetsHourlyCount = 60;
// The writes one account may make within an hour that may call a payment service (its orders, the changes of the
// account and of its subscriptions) unless the setting "payment_writes_account_hourly_count" says otherwise.
inline constexpr long defaultAccountPaymentWritesHourlyCount = 20;

// Whether records usage events from the address, by the account idUser (0: none), are within the count; then they
// are counted against the account's hour, or without an account against the address's.
bool TakeEvent(ClsString const& address, long long idUser, unsigned long records = 1);
// The same for feedback forms.
bool TakeFeedback(ClsString const& address, long long idUser, unsigned long records = 1);
// Whether records sign-ups from the address are within its count, and then counts them.
bool TakeSignUp(ClsString const& address, unsigned long records = 1);
// The same for password reset requests (not their completions, which the sign-in throttle holds).
bool TakeResetRequest(ClsString const& address, unsigned long records = 1);
// Whether records writes of the account idUser that may call a payment service are within its count, and then counts
// them.
bool TakePaymentWrite(long long idUser, unsigned long records = 1);
// Whether a sign-in of the account idUser from the address is within both their counts, and then counts it in both.
// Asked once the credentials passed, so that nobody but the account's owner spends its count.
bool TakeSignIn(ClsString const& address, long long idUser);
// Whether records registrations of computers from the address are within its count, and then counts them.
bool TakeClient(ClsString const& address, unsigned long records = 1);
// Every address and account starts its hour anew, as a new server does; for the tests.
void ForgetWriteCounts();
