// The hourly counts of the writes anyone can make over and over: usage events and feedback, counted per account and,
// for usage events without one, per network address; sign-ups, counted per address, each of which may call the
// payment service and mail a welcome; sign-ins, per account and address, each a session; and the computers an address
// registers. Past a count a request is answered 429 and touches nothing. (The disk's reserve, which every growing
// write keeps, is the dispatcher's: server/diskReserve.h.) The server's one thread asks.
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
// The sign-ups one address may send within an hour unless the setting "sign_ups_hourly_count" says otherwise.
inline constexpr long defaultSignUpsHourlyCount = 10;
// The sign-ins one address (a church's computers may share one) and one account (an operator signing in and out on
// each of its computers) may make within an hour unless the settings "sign_ins_hourly_count" and
// "sign_ins_account_hourly_count" say otherwise.
inline constexpr long defaultSignInsHourlyCount = 60;
inline constexpr long defaultAccountSignInsHourlyCount = 30;
// The computers one address may register within an hour, by POST or by a sign-in naming a new one, unless the setting
// "clients_hourly_count" says otherwise.
inline constexpr long defaultClientsHourlyCount = 20;

// Whether a usage event from the address, by the account idUser (0: none), is within its count; then it is counted
// against the account's hour, or without an account against the address's.
bool TakeEvent(ClsString const& address, long long idUser);
// Whether a feedback by the account idUser is within the account's count, and then counts it; a feedback without an
// account is not counted (its mails are paced instead: data/commerce/supportNotices.h).
bool TakeFeedback(long long idUser);
// Whether a sign-up from the address is within its count, and then counts it.
bool TakeSignUp(ClsString const& address);
// Whether a sign-in of the account idUser from the address is within both their counts, and then counts it in both.
// Asked once the credentials passed, so that nobody but the account's owner spends its count.
bool TakeSignIn(ClsString const& address, long long idUser);
// Whether a computer's registration from the address is within its count, and then counts it.
bool TakeClient(ClsString const& address);
// Every address and account starts its hour anew, as a new server does; for the tests.
void ForgetWriteCounts();
