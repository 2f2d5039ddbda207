// The writes anyone may make without an account beyond signing up and in: usage events and feedback. Neither is
// stored once the disk is down to the reserve kept for the database (server/diskReserve.h), 507, so that however
// many arrive, from however many addresses, a sign-up and a sign-in still find room; and the usage events of one
// address are counted within the hour, as its uploads are, past a count answered 429. The server's one thread asks.
#pragma once

#include "core/base/string2.h"

// The usage events one address may send within an hour unless the setting "app_events_hourly_count" says otherwise.
inline constexpr long defaultAppEventsHourlyCount = 600;

// 0 when a usage event of bytes sent without an account from address may be stored, which counts it against the
// address's hour; else the status of the refusal, with its reason.
int RefuseAnonymousEvent(ClsString const& address, unsigned long long bytes, char const*& reason);
// 0 when a feedback of bytes sent without an account may be stored; else the status of the refusal.
int RefuseAnonymousFeedback(unsigned long long bytes, char const*& reason);
// Every address starts its hour anew, as a new server does; for the tests.
void ForgetAnonymousEvents();
