// A time of day in whole seconds since midnight (0 is midnight; there is no null time), and the monotonic
// millisecond clock that every elapsed-time measurement and animation of the program reads.
#pragma once

#include "core/base/string2.h"

#include <compare>

struct ClsCalendarFields;

class ClsTime {
public:
    ClsTime() = default;
    ClsTime(int hour, int minute, int second);
    explicit ClsTime(int seconds);

    void Reset() { *this = ClsTime(); }
    void SetHMS(unsigned short hour, unsigned short minute, unsigned short second);
    // Hours are not reduced modulo 24: 90000 seconds read as 25:00:00.
    void GetHMS(unsigned short& hour, unsigned short& minute, unsigned short& second) const;
    void SetInternal(int seconds);
    int GetInternal() const { return m_nSeconds; }

    bool operator==(ClsTime const& other) const { return m_nSeconds == other.m_nSeconds; }
    std::strong_ordering operator<=>(ClsTime const& other) const { return m_nSeconds <=> other.m_nSeconds; }

    // No wrap at 24 hours.
    ClsTime operator+(int seconds) const;
    ClsTime& operator+=(int seconds);
    int operator-(ClsTime const& other) const { return m_nSeconds - other.m_nSeconds; }

    // "13:05:09"
    ClsString GetString() const;
    // An empty text is midnight; text that does not read reports an assertion, gives midnight and returns
    // false.
    bool SetString(ClsString const& text);

    static ClsTime GetSystemTime();
    static ClsTime GetLocalTime();
    // Milliseconds since an arbitrary start; never goes back, whatever happens to the wall clock. Any thread.
    static unsigned long long GetMilliseconds();
    // Tests drive animations and time-outs on a fake clock: from SetFakeMilliseconds until UseMonotonicClock,
    // GetMilliseconds returns the fake time on every thread, and it moves only when a test advances it.
    static void SetFakeMilliseconds(unsigned long long now);
    static void AdvanceFakeMilliseconds(unsigned long long ms);
    static void UseMonotonicClock();

    // strftime in the process locale, on today's local date.
    ClsString Format(char const* format) const;
    // The time half of the fields a format prints.
    void SetCalendarFields(ClsCalendarFields& fields) const;

private:
    int m_nSeconds = 0;
    // The fields as last set; readers derive them from the seconds.
    unsigned short m_nHour = 0;
    unsigned short m_nMinute = 0;
    unsigned short m_nSecond = 0;
};
