// A calendar day as a day number in the spreadsheet convention: 0 is 30 December 1899 and means "no date".
// Records, the database columns and the JSON fields keep their dates in it.
#pragma once

#include "core/base/string2.h"
#include "core/system/dateinterval.h"

#include <compare>

struct ClsCalendarFields;

class ClsDate {
public:
    ClsDate() = default;
    ClsDate(int year, int month, int day);
    explicit ClsDate(int serial);

    void Reset() { *this = ClsDate(); }
    // Out-of-range months and days roll into the following months and years (30 February is 1 or 2 March);
    // a year below 1, month 0 or day 0 gives the null date.
    void SetYMD(short year, unsigned short month, unsigned short day);
    void GetYMD(short& year, unsigned short& month, unsigned short& day) const;
    void SetInternal(int serial);
    int GetInternal() const { return m_nSerial; }
    bool IsNull() const { return m_nSerial == 0; }

    bool operator==(ClsDate const& other) const { return m_nSerial == other.m_nSerial; }
    std::strong_ordering operator<=>(ClsDate const& other) const { return m_nSerial <=> other.m_nSerial; }

    ClsDate operator+(int days) const;
    ClsDate& operator+=(int days);
    // Moves the day number only: the fields as last set are kept.
    void AddDays(int days) { m_nSerial += days; }
    int operator-(ClsDate const& other) const { return m_nSerial - other.m_nSerial; }

    // Years, months and days are added to the calendar fields and the result rolls over like SetYMD, so
    // 31 January plus one month is 2 or 3 March. A null date stays null.
    ClsDate operator+(ClsDateInterval const& interval) const;
    ClsDate& operator+=(ClsDateInterval const& interval);
    ClsDate operator-(ClsDateInterval const& interval) const;
    ClsDate& operator-=(ClsDateInterval const& interval);

    // "2024-05-01"; empty for the null date.
    ClsString GetString() const;
    // An empty text is the null date; text that does not read reports an assertion, gives the null date and
    // returns false.
    bool SetString(ClsString const& text);

    static ClsDate GetSystemDate();
    static ClsDate GetLocalDate();
    static bool IsValidDate(short year, unsigned short month, unsigned short day);

    // 1 = Sunday, 2 = Monday, ..., 7 = Saturday.
    int GetDayOfWeek() const;
    bool IsBusinessDay() const;

    // strftime in the process locale, with the current local time of day; empty for the null date.
    ClsString Format(char const* format) const;
    // The date half of the fields a format prints: the weekday and the day of the year come from the serial.
    void SetCalendarFields(ClsCalendarFields& fields) const;

private:
    void SetNormalised(int year, int month, int day);

    int m_nSerial = 0;
    // The fields as last set; readers derive them from the serial.
    short m_nYear = 0;
    unsigned short m_nMonth = 0;
    unsigned short m_nDay = 0;
};
