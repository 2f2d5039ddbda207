/*
 * Converts an interval to and from "YYYY-MM-DD" text, with each field written and read as an
 * unsigned short.
 */
#include "core/system/dateinterval.h"

#include "core/base/trace.h"

ClsString ClsDateInterval::GetString() const
{
    ClsString text;
    if (!IsNull())
        text.Format("%04hu-%02hu-%02hu", static_cast<unsigned short>(m_nYears), static_cast<unsigned short>(m_nMonths),
            static_cast<unsigned short>(m_nDays));
    return text;
}

bool ClsDateInterval::SetString(ClsString const& text)
{
    // Resetting first leaves the null interval when the text is empty or fails to read.
    Reset();
    if (text.IsEmpty())
        return true;
    unsigned short years = 0;
    unsigned short months = 0;
    unsigned short days = 0;
    // All three fields must read, or the text is refused.
    if (text.Scan("%04hu-%02hu-%02hu", &years, &months, &days) != 3) {
        Assert("false", __FILE__, __LINE__);
        return false;
    }
    m_nYears = static_cast<short>(years);
    m_nMonths = static_cast<short>(months);
    m_nDays = static_cast<short>(days);
    return true;
}
