/*
 * ClsDate keeps a day serial, where 1 is 31 December 1899, next to year, month and day fields. It
 * converts between them through a count of days from 1 March of year 0, which puts each leap day
 * at the end of its year. Adding days moves the serial and derives the fields again, while adding
 * or subtracting an interval goes through the fields and SetNormalised and then back to a serial.
 * Text is read and written as YYYY-MM-DD. Format passes the fields to FormatCalendar, taking the
 * time of day from the local clock.
 */
#include "core/system/date.h"

#include "core/base/trace.h"
#include "core/base/utilities.h"
#include "core/system/calendarFormat.h"

#include <algorithm>

namespace {

// Days before each month of a year counted from March, so that the leap day is the last day of the year.
constexpr int s_daysBeforeMonth[12] = { 0, 31, 61, 92, 122, 153, 184, 214, 245, 275, 306, 337 };
// The serial of the day before 0000-03-01, the first day of the March-based count.
constexpr int s_serialOfMarchEpoch = -693900;
constexpr int s_daysPer400Years = 146097;
constexpr int s_daysPer100Years = 36524;
constexpr int s_daysPer4Years = 1461;

// C++ division truncates toward zero, so the quotient is lowered when the remainder is negative:
// -1 / 12 gives -1 rather than 0.
int FloorDivide(int value, int divisor)
{
    int quotient = value / divisor;
    return (value % divisor < 0) ? quotient - 1 : quotient;
}

// month 1-12 and year >= 1; the day may run past the month, or below 1, and counts on linearly.
int SerialFromFields(int year, int month, int day)
{
    // January and February count as months 10 and 11 of the previous March year. For 31 December
    // 1899: 275 + 31 + 365·1899 + 474 - 18 + 4 - 693900 = 1.
    int marchYear = month < 3 ? year - 1 : year;
    int marchMonth = month < 3 ? month + 9 : month - 3;
    return s_daysBeforeMonth[marchMonth] + day + 365 * marchYear + marchYear / 4 - marchYear / 100 + marchYear / 400
        + s_serialOfMarchEpoch;
}

void FieldsFromSerial(int serial, short& year, unsigned short& month, unsigned short& day)
{
    // Serials below 1 give all-zero fields, and the guard keeps days positive for the divisions
    // below.
    if (serial < 1) {
        year = 0;
        month = 0;
        day = 0;
        return;
    }
    // For serial 1, days is 693900: 4 eras, day 109512 of the era, 2 centuries, 24 quads, 3 years
    // and day 305, which is 31 December 1899.
    long long days = static_cast<long long>(serial) - s_serialOfMarchEpoch - 1;
    long long eras = days / s_daysPer400Years;
    int dayOfEra = static_cast<int>(days % s_daysPer400Years);
    // The last century and the last year of each cycle are the ones a day longer.
    int centuries = std::min(dayOfEra / s_daysPer100Years, 3);
    int dayOfCentury = dayOfEra - centuries * s_daysPer100Years;
    int quads = dayOfCentury / s_daysPer4Years;
    int dayOfQuad = dayOfCentury % s_daysPer4Years;
    int years = std::min(dayOfQuad / 365, 3);
    int dayOfYear = dayOfQuad - years * 365;

    // Searches back for the last month that starts on or before the day.
    int marchMonth = 11;
    while (s_daysBeforeMonth[marchMonth] > dayOfYear)
        --marchMonth;
    int civilMonth = marchMonth < 10 ? marchMonth + 3 : marchMonth - 9;
    // January and February belong to the next civil year, hence the added 1.
    long long civilYear = eras * 400 + centuries * 100 + quads * 4 + years + (civilMonth < 3 ? 1 : 0);
    year = static_cast<short>(civilYear);
    month = static_cast<unsigned short>(civilMonth);
    day = static_cast<unsigned short>(dayOfYear - s_daysBeforeMonth[marchMonth] + 1);
}

} // namespace

ClsDate::ClsDate(int year, int month, int day)
{
    SetYMD(static_cast<short>(year), static_cast<unsigned short>(month), static_cast<unsigned short>(day));
}

ClsDate::ClsDate(int serial)
{
    SetInternal(serial);
}

void ClsDate::SetYMD(short year, unsigned short month, unsigned short day)
{
    // Year below 1, or a zero month or day, gives a null date.
    if (year <= 0 || month == 0 || day == 0) {
        Reset();
        return;
    }
    // A month past 12 carries into the year, and the day counts on past the month's end, so
    // 2023-02-29 gets the serial of 2023-03-01. The fields are stored as given.
    m_nSerial = SerialFromFields(year + (month - 1) / 12, (month - 1) % 12 + 1, day);
    m_nYear = year;
    m_nMonth = month;
    m_nDay = day;
}

void ClsDate::GetYMD(short& year, unsigned short& month, unsigned short& day) const
{
    // The fields are derived from the serial, so they come back normalised whatever SetYMD stored.
    FieldsFromSerial(m_nSerial, year, month, day);
}

void ClsDate::SetInternal(int serial)
{
    m_nSerial = serial;
    FieldsFromSerial(serial, m_nYear, m_nMonth, m_nDay);
}

// Months below 1 borrow from the years and days below 1 from the months, so subtracting never wraps
// through the unsigned fields.
void ClsDate::SetNormalised(int year, int month, int day)
{
    // Counting in months lets FloorDivide borrow: 2024 with month 0 gives 24287 months, which is
    // year 2023 and month 12. The day is not clamped, so 31 January plus one month is 31 February,
    // which counts on to 2 March 2024.
    int months = year * 12 + month - 1;
    int normalisedYear = FloorDivide(months, 12);
    if (normalisedYear < 1) {
        Reset();
        return;
    }
    SetInternal(SerialFromFields(normalisedYear, months - normalisedYear * 12 + 1, day));
}

ClsDate ClsDate::operator+(int days) const
{
    // A serial below 1 makes a date with zero fields.
    return ClsDate(m_nSerial + days);
}

ClsDate& ClsDate::operator+=(int days)
{
    SetInternal(m_nSerial + days);
    return *this;
}

ClsDate ClsDate::operator+(ClsDateInterval const& interval) const
{
    ClsDate result = *this;
    result += interval;
    return result;
}

ClsDate& ClsDate::operator+=(ClsDateInterval const& interval)
{
    // A null date stays null.
    if (IsNull())
        return *this;
    short year;
    unsigned short month, day;
    GetYMD(year, month, day);
    SetNormalised(year + interval.m_nYears, month + interval.m_nMonths, day + interval.m_nDays);
    return *this;
}

ClsDate ClsDate::operator-(ClsDateInterval const& interval) const
{
    ClsDate result = *this;
    result -= interval;
    return result;
}

ClsDate& ClsDate::operator-=(ClsDateInterval const& interval)
{
    if (IsNull())
        return *this;
    short year;
    unsigned short month, day;
    GetYMD(year, month, day);
    SetNormalised(year - interval.m_nYears, month - interval.m_nMonths, day - interval.m_nDays);
    return *this;
}

ClsString ClsDate::GetString() const
{
    ClsString text;
    if (IsNull())
        return text;
    short year;
    unsigned short month, day;
    GetYMD(year, month, day);
    text.Format("%04hd-%02hu-%02hu", year, month, day);
    return text;
}

bool ClsDate::SetString(ClsString const& text)
{
    // The date is reset first, so an empty text yields a null date and true, and a text that does
    // not scan leaves it null.
    Reset();
    if (text.IsEmpty())
        return true;
    short year = 0;
    unsigned short month = 0, day = 0;
    if (text.Scan("%04hd-%02hu-%02hu", &year, &month, &day) != 3) {
        Assert("false", __FILE__, __LINE__);
        return false;
    }
    SetYMD(year, month, day);
    return true;
}

ClsDate ClsDate::GetSystemDate()
{
    struct tm fields = CalendarNow(gmtime_r);
    // The date in UTC; GetLocalDate uses the local zone, which can fall on a different day.
    return ClsDate(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday);
}

ClsDate ClsDate::GetLocalDate()
{
    struct tm fields = CalendarNow(localtime_r);
    return ClsDate(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday);
}

bool ClsDate::IsValidDate(short year, unsigned short month, unsigned short day)
{
    if (year < 1 || month == 0 || day == 0)
        return false;
    short derivedYear;
    unsigned short derivedMonth, derivedDay;
    ClsDate(year, month, day).GetYMD(derivedYear, derivedMonth, derivedDay);
    // A day past its month's end derives another date: 2023-02-29 comes back as 2023-03-01, so it
    // fails.
    return derivedYear == year && derivedMonth == month && derivedDay == day;
}

int ClsDate::GetDayOfWeek() const
{
    // Serial 1, 31 December 1899, was a Sunday.
    return Modulo(m_nSerial - 1, 7) + 1;
}

bool ClsDate::IsBusinessDay() const
{
    int day = GetDayOfWeek();
    // 1 is Sunday and 7 is Saturday.
    return day != 1 && day != 7;
}

ClsString ClsDate::Format(char const* format) const
{
    if (IsNull())
        return ClsString();
    ClsCalendarFields fields;
    SetCalendarFields(fields);
    // The time half comes from the local clock now, so time conversions in the format print the
    // current time.
    SetCalendarTime(fields, CalendarNow(localtime_r));
    return FormatCalendar(format, fields, ClsCalendarLocale::Process);
}

void ClsDate::SetCalendarFields(ClsCalendarFields& fields) const
{
    short year;
    unsigned short month, day;
    GetYMD(year, month, day);
    fields.year = year;
    fields.month = month;
    fields.day = day;
    // GetDayOfWeek counts from 1 for Sunday, while the calendar fields count from 0.
    fields.weekday = GetDayOfWeek() - 1;
    // yearDay is the distance from 1 January of the same year, 0 on that day.
    fields.yearDay = *this - ClsDate(year, 1, 1);
}
