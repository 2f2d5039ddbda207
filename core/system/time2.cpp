/*
 * Implements ClsTime, a count of seconds since midnight whose hour, minute and second are
 * recomputed from that count whenever they are read, together with the process-wide millisecond
 * clock. Text and calendar output both go through GetHMS, so they follow the seconds even after
 * arithmetic. GetMilliseconds reads one atomic shared by all threads. While that atomic holds the
 * marker, the monotonic clock answers; otherwise the stored fake value does. Within this file,
 * SetFakeMilliseconds, AdvanceFakeMilliseconds and UseMonotonicClock are the only functions that
 * write it.
 */
#include "core/system/time2.h"

#include "core/base/trace.h"
#include "core/system/calendarFormat.h"

#include <atomic>
#include <ctime>

namespace {

// No real reading ever comes near this value, so it marks the clock as not faked.
constexpr unsigned long long g_notFaked = ~0ULL;
// Starts at the marker, so the real clock is used until a test calls SetFakeMilliseconds.
std::atomic<unsigned long long> g_fakeMilliseconds { g_notFaked };

// For example, 3725 seconds gives hour 1, minute 2 and second 5.
void FieldsFromSeconds(int seconds, unsigned short& hour, unsigned short& minute, unsigned short& second)
{
    hour = static_cast<unsigned short>(seconds / 3600);
    minute = static_cast<unsigned short>((seconds / 60) % 60);
    second = static_cast<unsigned short>(seconds % 60);
}

ClsTime TimeOfDay(struct tm const& fields)
{
    return ClsTime(fields.tm_hour, fields.tm_min, fields.tm_sec);
}

} // namespace

ClsTime::ClsTime(int hour, int minute, int second)
{
    SetHMS(static_cast<unsigned short>(hour), static_cast<unsigned short>(minute), static_cast<unsigned short>(second));
}

ClsTime::ClsTime(int seconds)
{
    SetInternal(seconds);
}

void ClsTime::SetHMS(unsigned short hour, unsigned short minute, unsigned short second)
{
    // The seconds count is the value that comparison, arithmetic and GetHMS read; the three fields
    // only record the arguments.
    m_nSeconds = 3600 * hour + 60 * minute + second;
    m_nHour = hour;
    m_nMinute = minute;
    m_nSecond = second;
}

void ClsTime::GetHMS(unsigned short& hour, unsigned short& minute, unsigned short& second) const
{
    FieldsFromSeconds(m_nSeconds, hour, minute, second);
}

void ClsTime::SetInternal(int seconds)
{
    m_nSeconds = seconds;
    FieldsFromSeconds(seconds, m_nHour, m_nMinute, m_nSecond);
}

ClsTime ClsTime::operator+(int seconds) const
{
    return ClsTime(m_nSeconds + seconds);
}

ClsTime& ClsTime::operator+=(int seconds)
{
    m_nSeconds += seconds;
    return *this;
}

ClsString ClsTime::GetString() const
{
    unsigned short hour, minute, second;
    GetHMS(hour, minute, second);
    ClsString text;
    text.Format("%02hu:%02hu:%02hu", hour, minute, second);
    return text;
}

bool ClsTime::SetString(ClsString const& text)
{
    Reset();
    if (text.IsEmpty())
        return true;
    unsigned short hour = 0, minute = 0, second = 0;
    // All three fields must be read; anything short of that is refused after Reset has already set
    // midnight.
    if (text.Scan("%02hu:%02hu:%02hu", &hour, &minute, &second) != 3) {
        Assert("false", __FILE__, __LINE__);
        return false;
    }
    SetHMS(hour, minute, second);
    return true;
}

ClsTime ClsTime::GetSystemTime()
{
    // Uses the same CalendarNow path as GetLocalTime and differs only in handing it gmtime_r, so
    // the result is the UTC time of day.
    return TimeOfDay(CalendarNow(gmtime_r));
}

ClsTime ClsTime::GetLocalTime()
{
    return TimeOfDay(CalendarNow(localtime_r));
}

unsigned long long ClsTime::GetMilliseconds()
{
    // Loads once so the check and the returned value come from the same reading.
    unsigned long long const fake = g_fakeMilliseconds.load();
    if (fake != g_notFaked)
        return fake;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // For example, tv_sec 12 and tv_nsec 345678901 give 12000 + 345 = 12345 milliseconds.
    return static_cast<unsigned long long>(now.tv_sec) * 1000ULL
        + static_cast<unsigned long long>(now.tv_nsec) / 1000000ULL;
}

void ClsTime::SetFakeMilliseconds(unsigned long long now)
{
    g_fakeMilliseconds.store(now);
}

void ClsTime::AdvanceFakeMilliseconds(unsigned long long ms)
{
    // Advancing the real clock means nothing: it must not start a fake time near the marker.
    unsigned long long now = g_fakeMilliseconds.load();
    // On failure, compare_exchange_weak reloads now, so the loop retries on the fresh value and
    // gives up once another thread has restored the marker.
    while (now != g_notFaked && !g_fakeMilliseconds.compare_exchange_weak(now, now + ms)) { }
}

void ClsTime::UseMonotonicClock()
{
    g_fakeMilliseconds.store(g_notFaked);
}

ClsString ClsTime::Format(char const* format) const
{
    ClsCalendarFields fields;
    // The date part comes from the current local time, and the next call overwrites the time part
    // with this object's time.
    SetCalendarDate(fields, CalendarNow(localtime_r));
    SetCalendarFields(fields);
    return FormatCalendar(format, fields, ClsCalendarLocale::Process);
}

void ClsTime::SetCalendarFields(ClsCalendarFields& fields) const
{
    unsigned short hour, minute, second;
    GetHMS(hour, minute, second);
    fields.hour = hour;
    fields.minute = minute;
    fields.second = second;
}
