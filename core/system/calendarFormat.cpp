#include "core/system/calendarFormat.h"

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

ClsString FormatCalendar(char const* format, ClsCalendarFields const& calendar, ClsCalendarLocale locale)
{
    struct tm fields = {};
    fields.tm_year = calendar.year - 1900;
    fields.tm_mon = calendar.month - 1;
    fields.tm_mday = calendar.day;
    fields.tm_hour = calendar.hour;
    fields.tm_min = calendar.minute;
    fields.tm_sec = calendar.second;
    fields.tm_isdst = -1;
    FillZone(fields);
    fields.tm_wday = calendar.weekday;
    fields.tm_yday = calendar.yearDay;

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

void SetCalendarDate(ClsCalendarFields& fields, struct tm const& now)
{
    fields.year = now.tm_year + 1900;
    fields.month = now.tm_mon + 1;
    fields.day = now.tm_mday;
    fields.weekday = now.tm_wday;
    fields.yearDay = now.tm_yday;
}

void SetCalendarTime(ClsCalendarFields& fields, struct tm const& now)
{
    fields.hour = now.tm_hour;
    fields.minute = now.tm_min;
    fields.second = now.tm_sec;
}
