// What ClsDate, ClsTime and ClsDateTime share: strftime over a day number and a time of day as they stand,
// for their Format operations, and the reading of the wall clock behind their system and local "now".
#pragma once

#include "core/string2.h"

#include <ctime>

enum class ClsCalendarLocale {
    Process, // the operator's conventions: names of days and months, "%x", "%X"
    Portable, // the "C" locale, for dates that mail and HTTP peers parse
};

// The weekday and the day of the year come from the serial and the fields are never normalised, so a date
// in another season, or a local time that a clock change skips, prints as written; only the zone offset
// and name (%z, %Z) come from the system's rules for that local time. Output is cut off at 1023 bytes
// (nothing is printed then).
ClsString FormatCalendar(char const* format, int serial, int seconds, ClsCalendarLocale locale);

// The wall clock now in calendar fields, broken down by gmtime_r (UTC) or localtime_r (the local zone).
struct tm CalendarNow(struct tm* (*breakDown)(time_t const*, struct tm*));
