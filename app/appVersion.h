// The program's own version, as the server and the usage events see it, and the comparison of version texts
// by which the server's settings reply asks for an update.
#pragma once

#include "core/base/string2.h"

// The version text of this build: usage events carry it and the server's minimum and latest are compared
// with it.
constexpr char const* kAppVersion = "1.0.2 (3)";
// The build number a client record reports.
constexpr long kAppBuild = 3;
// The platform of usage events and the name of a newly registered computer.
constexpr char const* kAppPlatform = "Linux";
constexpr char const* kClientName = "Linux Computer";

// Reads "1.2.3.4" or "1.2.3 (4)" into major, minor, patch and build (missing ones 0); the number of fields
// read, 0 when the text does not start with a number. Numbers too large for a long saturate.
int ParseVersion(ClsString const& text, long fields[4]);
// -1, 0 or 1 as a is older than, the same as or newer than b; a text without a number counts as equal.
int CompareVersions(ClsString const& a, ClsString const& b);
