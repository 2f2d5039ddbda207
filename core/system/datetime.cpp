/*
 * Joins a ClsDate and a ClsTime and converts the pair to and from its double day number, its
 * "YYYY-MM-DD hh:mm:ss" text, the clock and strftime text. Setting from fields goes through SetYMD
 * and SetHMS, so their roll-over applies. Formatting first carries the time of day into the date,
 * then lets each half fill its share of one ClsCalendarFields for FormatCalendar.
 */
#include "core/system/datetime.h"

#include "core/base/numberText.h"
#include "core/base/trace.h"
#include "core/system/calendarFormat.h"

#include <climits>
#include <cmath>

namespace {

constexpr int s_secondsPerDay = 86400;

ClsDateTime FromFields(struct tm const& fields)
{
    // struct tm counts years from 1900 and months from 0, so both are shifted back.
    return ClsDateTime(static_cast<short>(fields.tm_year + 1900), static_cast<unsigned short>(fields.tm_mon + 1),
        static_cast<unsigned short>(fields.tm_mday), static_cast<unsigned short>(fields.tm_hour),
        static_cast<unsigned short>(fields.tm_min), static_cast<unsigned short>(fields.tm_sec));
}

// A time of day set past 24 hours, or below 0, is carried into the date, as the calendar would read it.
ClsString FormatDateTime(ClsDateTime const& value, char const* format, ClsCalendarLocale locale)
{
    if (value.IsNull())
        return ClsString();
    // The sum is in long long seconds, so a day number times 86400 cannot overflow; 45413 with
    // 25:00:00 gives 45414 at 01:00:00.
    long long total
        = static_cast<long long>(value.GetDate().GetInternal()) * s_secondsPerDay + value.GetTime().GetInternal();
    long long serial = total / s_secondsPerDay;
    long long seconds = total % s_secondsPerDay;
    // Division truncates toward zero: a total of -3600 gives serial 0 and -3600 seconds, which is
    // corrected to serial -1 at 23:00.
    if (seconds < 0) {
        --serial;
        seconds += s_secondsPerDay;
    }
    ClsCalendarFields fields;
    ClsDate(static_cast<int>(serial)).SetCalendarFields(fields);
    ClsTime(static_cast<int>(seconds)).SetCalendarFields(fields);
    return FormatCalendar(format, fields, locale);
}

// Converting a double outside the range of int is undefined, and numbers from files and peers reach here.
bool IsDayNumber(double value)
{
    // The bounds are strict, so INT_MIN and INT_MAX themselves fail, as do NaN and the infinities.
    return std::isfinite(value) && std::trunc(value) > INT_MIN && std::trunc(value) < INT_MAX;
}

} // namespace

ClsDateTime::ClsDateTime(short year, unsigned short month, unsigned short day, unsigned short hour,
    unsigned short minute, unsigned short second)
{
    Set(year, month, day, hour, minute, second);
}

ClsDateTime::ClsDateTime(ClsDate const& date, ClsTime const& time)
    : m_date(date)
    , m_time(time)
{
}

ClsDateTime::ClsDateTime(double value)
{
    SetInternal(value);
}

void ClsDateTime::Set(short year, unsigned short month, unsigned short day, unsigned short hour, unsigned short minute,
    unsigned short second)
{
    m_date.SetYMD(year, month, day);
    m_time.SetHMS(hour, minute, second);
}

void ClsDateTime::Get(short& year, unsigned short& month, unsigned short& day, unsigned short& hour,
    unsigned short& minute, unsigned short& second) const
{
    m_date.GetYMD(year, month, day);
    m_time.GetHMS(hour, minute, second);
}

void ClsDateTime::SetInternal(double value)
{
    if (!IsDayNumber(value)) {
        Reset();
        return;
    }
    double days = std::trunc(value);
    int serial = static_cast<int>(days);
    // 45413.75 gives serial 45413 and 64800 seconds (18:00); for -1.25 both parts are negative, -1
    // and -21600.
    int seconds = static_cast<int>(std::lround((value - days) * s_secondsPerDay));
    // lround can reach a whole day: 45413.999999 rounds to 86400 seconds, which becomes serial
    // 45414 at 0 seconds.
    if (seconds >= s_secondsPerDay) {
        ++serial;
        seconds -= s_secondsPerDay;
    } else if (seconds <= -s_secondsPerDay) {
        --serial;
        seconds += s_secondsPerDay;
    }
    m_date.SetInternal(serial);
    m_time.SetInternal(seconds);
}

double ClsDateTime::GetInternal() const
{
    return m_date.GetInternal() + m_time.GetInternal() / static_cast<double>(s_secondsPerDay);
}

ClsString ClsDateTime::GetString() const
{
    ClsString text;
    if (IsNull())
        return text;
    short year;
    unsigned short month, day, hour, minute, second;
    Get(year, month, day, hour, minute, second);
    text.Format("%04hd-%02hu-%02hu %02hu:%02hu:%02hu", year, month, day, hour, minute, second);
    return text;
}

bool ClsDateTime::SetString(ClsString const& text)
{
    Reset();
    if (text.IsEmpty())
        return true;
    short year = 0;
    unsigned short month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char separator = 0;
    // Three fields read means a date alone, and the zeroed time gives midnight; seven means a full
    // date-time. "45413.5" reads only "4541" before the missing "-", so it goes on to the number.
    int fields
        = text.Scan("%04hd-%02hu-%02hu%c%02hu:%02hu:%02hu", &year, &month, &day, &separator, &hour, &minute, &second);
    if (fields == 3 || fields == 7) {
        Set(year, month, day, hour, minute, second);
        return true;
    }
    double value = 0;
    // Checked here as well, so a number beyond the day numbers fails with the assertion rather
    // than SetInternal's quiet reset.
    if (ScanDouble(text, value) && IsDayNumber(value)) {
        SetInternal(value);
        return true;
    }
    Assert("false", __FILE__, __LINE__);
    return false;
}

ClsDateTime ClsDateTime::GetSystemDateTime()
{
    return FromFields(CalendarNow(gmtime_r));
}

ClsDateTime ClsDateTime::GetLocalDateTime()
{
    return FromFields(CalendarNow(localtime_r));
}

ClsString ClsDateTime::Format(char const* format) const
{
    return FormatDateTime(*this, format, ClsCalendarLocale::Process);
}

ClsString ClsDateTime::ProtocolFormat(char const* format) const
{
    return FormatDateTime(*this, format, ClsCalendarLocale::Portable);
}
