// The data layer's free functions: the schema upgrade of the local database "client.db" (the application start
// calls UpgradeDatabase once, right after opening the database, to bring every table from the stored version,
// the setting "version", up to the current one, one version step at a time and in one fixed order of tables),
// and the server's requests to the payment services' web APIs.
#pragma once

#include "core/base/string2.h"

#include <span>

class ClsFormUrlEncoded;
class ClsHttpRequest;
class ClsJson;

// The version a successful upgrade leaves.
constexpr long s_nDatabaseVersion = 7;

enum class ClsUpgradeRuns : unsigned char { always, serverOnly };

// One table's part in every version step: its schema step, and its name as the failure message gives it.
struct ClsUpgradeRow {
    bool (*upgrade)(long from, long to);
    char const* name; // "Failed to upgrade <name> from %ld to %ld\n"
    ClsUpgradeRuns runs;
};

// The program's rows, in the order the steps run.
std::span<ClsUpgradeRow const> DatabaseUpgradeRows();

// Runs every row's step from the stored version upward, each version step in one transaction with foreign
// keys off, then switches foreign keys on and refreshes the planner statistics. On failure: false and the
// message in error; "version" keeps the last version every row completed, and the failing step is undone
// whole. On success error is emptied.
[[nodiscard]] bool UpgradeDatabase(ClsString& error);
// The same over other rows, so that a failing step can be tried.
[[nodiscard]] bool UpgradeDatabase(std::span<ClsUpgradeRow const> rows, ClsString& error);

// Refreshes the planner statistics; false with "Database optimize failed" when that fails.
[[nodiscard]] bool DailyDatabase(ClsString& error);

// One request to a payment service's web API, for the server's commerce code. The caller sets the method and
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
