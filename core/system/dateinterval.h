// A period of years, months and days, as a plan's billing interval; dates add it with calendar arithmetic
// (core/system/date.h). Its text form "0001-06-00" is what the database and the JSON fields hold.
#pragma once

#include "core/base/string2.h"

class ClsDateInterval {
public:
    ClsDateInterval() = default;
    ClsDateInterval(short years, short months, short days)
        : m_nYears(years)
        , m_nMonths(months)
        , m_nDays(days)
    {
    }

    void Reset() { *this = ClsDateInterval(); }
    bool IsNull() const { return m_nYears == 0 && m_nMonths == 0 && m_nDays == 0; }
    bool operator==(ClsDateInterval const&) const = default;

    // Empty for a null interval; the fields are printed as unsigned, as stored texts have always held them.
    ClsString GetString() const;
    // An empty text is the null interval; text that does not read reports an assertion, gives the null
    // interval and returns false.
    bool SetString(ClsString const& text);

    short m_nYears = 0;
    short m_nMonths = 0;
    short m_nDays = 0;
};
