#include "core/calendarFormat.h"

#include "core/date.h"
#include "core/time2.h"
#include "core/trace.h"

#include <clocale>
#include <ctime>
#include <locale.h>

namespace {

locale_t PortableLocale()
{
    static locale_t const s_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return s_locale;
}

// mktime is asked only for the zone in force at that local time; its normalised fields are not taken,
// because it moves times that fall into a clock change and shifts the hour when the daylight flag of
// today is carried to a date in another season.
void FillZone(struct tm& fields)
{
    struct tm probe = fields;
    probe.tm_isdst = -1;
    if (mktime(&probe) == static_cast<time_t>(-1))
        return;
    fields.tm_isdst = probe.tm_isdst;
    fields.tm_gmtoff = probe.tm_gmtoff;
    fields.tm_zone = probe.tm_zone;
}

} // namespace

ClsString FormatCalendar(char const* format, int serial, int seconds, ClsCalendarLocale locale)
{
    ClsDate date(serial);
    short year;
    unsigned short month, day;
    date.GetYMD(year, month, day);
    unsigned short hour, minute, second;
    ClsTime(seconds).GetHMS(hour, minute, second);

    struct tm fields = {};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    FillZone(fields);
    fields.tm_wday = date.GetDayOfWeek() - 1;
    fields.tm_yday = date - ClsDate(year, 1, 1);

    char buffer[1024];
    size_t length = 0;
    if (locale == ClsCalendarLocale::Portable && PortableLocale() != static_cast<locale_t>(nullptr)) {
        length = strftime_l(buffer, sizeof buffer, format, &fields, PortableLocale());
    } else {
// The formats come from the callers of Format. They are not checked at compile time because the operator's
// texts use "%x", which the two-digit-year warning would flag at every call.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        length = strftime(buffer, sizeof buffer, format, &fields);
#pragma GCC diagnostic pop
    }
    return ClsString(buffer, length);
}

struct tm CalendarNow(struct tm* (*breakDown)(time_t const*, struct tm*))
{
    time_t now = time(nullptr);
    struct tm fields;
    breakDown(&now, &fields);
    return fields;
}
