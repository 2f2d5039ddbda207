// Numbers as data text: the readings of sscanf's "%ld" and "%lf" and the writing of printf's "%lf", in the
// form files and peers use whatever the operator's locale (the program runs in it, and a decimal comma
// would change what a stored or received number reads as). Used by variants and property lists.
#pragma once

#include "core/base/string2.h"

// Leading white space skipped, the longest number taken, the rest ignored. False, with value unchanged,
// when no number leads the text (a null text included). Unlike sscanf, an integer too large for a long
// saturates instead of being undefined. When end is given it receives where the number stopped (the text
// itself when none leads it).
bool ScanLong(char const* text, long& value, char const** end = nullptr);
// With a decimal point, whatever the process locale.
bool ScanDouble(char const* text, double& value);
// "%lf": six decimals and a decimal point, whatever the process locale.
ClsString FormatSixDecimals(double value);
