// What ClsDate, ClsTime and ClsDateTime share: strftime over a day number and a time of day as they stand,
// for their Format operations, and the reading of the wall clock behind their system and local "now".
#pragma once

#include "core/base/string2.h"

#include <ctime>

enum class ClsCalendarLocale {
    Process, // the operator's conventions: names of days and months, "%x", "%X"
    Portable, // the "C" locale, for dates that mail and HTTP peers parse
};

// The fields a format prints, as the calendar reads them: month 1-12, weekday 0 (Sunday) to 6, yearDay 0 for
// the first of January.
struct ClsCalendarFields {
    int year = 0;
    int month = 0;
    int day = 0;
    int weekday = 0;
    int yearDay = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The fields are never normalised, so a date in another season, or a local time that a clock change skips,
// prints as written; only the zone offset and name (%z, %Z) come from the system's rules for that local time.
// Output is cut off at 1023 bytes (nothing is printed then).
ClsString FormatCalendar(char const* format, ClsCalendarFields const& fields, ClsCalendarLocale locale);

// The wall clock now in calendar fields, broken down by gmtime_r (UTC) or localtime_r (the local zone).
struct tm CalendarNow(struct tm* (*breakDown)(time_t const*, struct tm*));

// The date half or the time half of broken-down fields, for a format that prints one half of "now".
void SetCalendarDate(ClsCalendarFields& fields, struct tm const& now);
void SetCalendarTime(ClsCalendarFields& fields, struct tm const& now);
