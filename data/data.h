// The data layer's free functions: the schema upgrade of the local database "client.db" (the application start
// calls UpgradeDatabase once, right after opening the database, to bring every table from the stored version,
// the setting "version", up to the current one, one version step at a time and in one fixed order of tables).
#pragma once

#include "core/base/string2.h"

#include <span>

// The version a successful upgrade leaves.
constexpr long s_nDatabaseVersion = 9;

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
