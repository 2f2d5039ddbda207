#include "server/anonymousWrites.h"

#include "core/system/time2.h"
#include "data/settings.h"
#include "server/addressHours.h"
#include "server/diskReserve.h"

namespace {

struct ClsEventHour {
    unsigned long long since = 0; // its start, in ms
    unsigned long long events = 0; // taken within it
};

ClsAddressHours<ClsEventHour>& Hours()
{
    static ClsAddressHours<ClsEventHour> s_hours;
    return s_hours;
}

int Refuse(int status, char const* text, char const*& reason)
{
    reason = text;
    return status;
}

int ReserveRefusal(unsigned long long bytes, char const*& reason)
{
    return LeavesDiskReserve(bytes) ? 0 : Refuse(507, "Insufficient Storage", reason);
}

} // namespace

int RefuseAnonymousEvent(ClsString const& address, unsigned long long bytes, char const*& reason)
{
    ClsEventHour& hour = Hours().Of(address, ClsTime::GetMilliseconds());
    auto const count
        = static_cast<unsigned long long>(PositiveSetting("app_events_hourly_count", defaultAppEventsHourlyCount));
    if (hour.events >= count)
        return Refuse(429, "Too Many Requests", reason);
    if (int const status = ReserveRefusal(bytes, reason))
        return status;
    hour.events++;
    return 0;
}

int RefuseAnonymousFeedback(unsigned long long bytes, char const*& reason)
{
    return ReserveRefusal(bytes, reason);
}

void ForgetAnonymousEvents()
{
    Hours().Clear();
}
