// A date with a time of day: the timestamps of records, sessions and mails. Its double form is the day
// number plus the fraction of the day, as spreadsheets count; its text form "2024-05-01 13:05:09" is what
// the date-time columns of the database hold.
#pragma once

#include "core/base/string2.h"
#include "core/system/date.h"
#include "core/system/time2.h"

#include <compare>

class ClsDateTime {
public:
    ClsDateTime() = default;
    ClsDateTime(short year, unsigned short month, unsigned short day, unsigned short hour, unsigned short minute,
        unsigned short second);
    ClsDateTime(ClsDate const& date, ClsTime const& time);
    explicit ClsDateTime(double value);

    void Reset() { *this = ClsDateTime(); }
    void Set(short year, unsigned short month, unsigned short day, unsigned short hour, unsigned short minute,
        unsigned short second);
    void Get(short& year, unsigned short& month, unsigned short& day, unsigned short& hour, unsigned short& minute,
        unsigned short& second) const;
    void SetDate(ClsDate const& date) { m_date = date; }
    void SetTime(ClsTime const& time) { m_time = time; }
    ClsDate const& GetDate() const { return m_date; }
    ClsTime const& GetTime() const { return m_time; }

    // The whole days become the date (truncated toward zero), the fraction the time, rounded to the second;
    // a fraction that rounds up to a full day moves to midnight of the next day. A value that is not a
    // number or lies beyond the range of day numbers gives the null date-time.
    void SetInternal(double value);
    double GetInternal() const;
    // Null when the date is null, whatever the time.
    bool IsNull() const { return m_date.IsNull(); }

    bool operator==(ClsDateTime const& other) const = default;
    std::strong_ordering operator<=>(ClsDateTime const& other) const = default;

    // "2024-05-01 13:05:09"; empty when null.
    ClsString GetString() const;
    // Reads "2024-05-01 13:05:09" with any one character between date and time (so "T" and a trailing "Z"
    // do too), a date alone as midnight, else a day number such as "45413.5". An empty text is the null
    // date-time; other text, and a number beyond the day numbers, reports an assertion, gives the null
    // date-time and returns false.
    bool SetString(ClsString const& text);

    static ClsDateTime GetSystemDateTime();
    static ClsDateTime GetLocalDateTime();

    // strftime in the process locale; empty when null.
    ClsString Format(char const* format) const;
    // strftime in the "C" locale, for the dates of mail and HTTP headers and cookies that peers parse;
    // empty when null.
    ClsString ProtocolFormat(char const* format) const;
    // The mail header date, "Wed, 01 May 2024 13:05:09 +0200".
    ClsString InternetFormat() const { return ProtocolFormat("%a, %d %b %Y %H:%M:%S %z"); }

private:
    ClsDate m_date;
    ClsTime m_time;
};
