// Numbers as data text: the readings of sscanf's "%ld" and "%lf" and the writings of printf's "%lf" and
// "%.17g", in the form files, peers and SQL use whatever the operator's locale (the program runs in it, and a
// decimal comma would change what a stored or received number reads as). Every number the program stores,
// sends, compares or parses as data goes through here; only text shown to the operator follows the locale.
#pragma once

#include "core/base/string2.h"

// Leading white space skipped, the longest number taken, the rest ignored. False, with value unchanged,
// when no number leads the text (a null text included). Unlike sscanf, an integer too large for a long
// saturates instead of being undefined. When end is given it receives where the number stopped (the text
// itself when none leads it).
bool ScanLong(char const* text, long& value, char const** end = nullptr);
// With a decimal point, whatever the process locale; otherwise as ScanLong. As with strtod, errno is ERANGE
// afterwards when the number lies beyond what a double holds.
bool ScanDouble(char const* text, double& value, char const** end = nullptr);
// "%lf": six decimals and a decimal point, whatever the process locale.
ClsString FormatSixDecimals(double value);
// "%.17g": enough digits that the text reads back as the same double, with a decimal point whatever the
// process locale.
ClsString FormatRoundTrip(double value);
