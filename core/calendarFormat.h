// strftime over a day number and a time of day as they stand, shared by the Format operations of ClsDate,
// ClsTime and ClsDateTime.
#pragma once

#include "core/string2.h"

enum class ClsCalendarLocale {
    Process, // the operator's conventions: names of days and months, "%x", "%X"
    Portable, // the "C" locale, for dates that mail and HTTP peers parse
};

// The weekday and the day of the year come from the serial and the fields are never normalised, so a date
// in another season, or a local time that a clock change skips, prints as written; only the zone offset
// and name (%z, %Z) come from the system's rules for that local time. Output is cut off at 1023 bytes
// (nothing is printed then).
ClsString FormatCalendar(char const* format, int serial, int seconds, ClsCalendarLocale locale);
