#include "server/writeLimits.h"

#include "core/system/time2.h"
#include "data/settings.h"
#include "server/addressHours.h"

namespace {

struct ClsCountedHour {
    unsigned long long since = 0; // its start, in ms
    unsigned long long taken = 0; // the writes within it
};

ClsAddressHours<ClsCountedHour>& AddressEvents()
{
    static ClsAddressHours<ClsCountedHour> s_hours;
    return s_hours;
}

ClsAccountHours<ClsCountedHour>& AccountEvents()
{
    static ClsAccountHours<ClsCountedHour> s_hours;
    return s_hours;
}

ClsAccountHours<ClsCountedHour>& AccountFeedback()
{
    static ClsAccountHours<ClsCountedHour> s_hours;
    return s_hours;
}

ClsAddressHours<ClsCountedHour>& AddressSignUps()
{
    static ClsAddressHours<ClsCountedHour> s_hours;
    return s_hours;
}

ClsAddressHours<ClsCountedHour>& AddressSignIns()
{
    static ClsAddressHours<ClsCountedHour> s_hours;
    return s_hours;
}

ClsAccountHours<ClsCountedHour>& AccountSignIns()
{
    static ClsAccountHours<ClsCountedHour> s_hours;
    return s_hours;
}

ClsAddressHours<ClsCountedHour>& AddressClients()
{
    static ClsAddressHours<ClsCountedHour> s_hours;
    return s_hours;
}

bool Within(ClsCountedHour const& hour, char const* setting, long fallback)
{
    return hour.taken < static_cast<unsigned long long>(PositiveSetting(setting, fallback));
}

template <typename Hours, typename Key> bool Take(Hours& hours, Key const& key, char const* setting, long fallback)
{
    ClsCountedHour& hour = hours.Of(key, ClsTime::GetMilliseconds());
    if (!Within(hour, setting, fallback))
        return false;
    hour.taken++;
    return true;
}

} // namespace

bool TakeEvent(ClsString const& address, long long idUser)
{
    if (idUser != 0)
        return Take(AccountEvents(), idUser, "app_events_account_hourly_count", defaultAccountAppEventsHourlyCount);
    return Take(AddressEvents(), address, "app_events_hourly_count", defaultAppEventsHourlyCount);
}

bool TakeFeedback(long long idUser)
{
    return idUser == 0
        || Take(AccountFeedback(), idUser, "feedback_account_hourly_count", defaultAccountFeedbackHourlyCount);
}

bool TakeSignUp(ClsString const& address)
{
    return Take(AddressSignUps(), address, "sign_ups_hourly_count", defaultSignUpsHourlyCount);
}

bool TakeSignIn(ClsString const& address, long long idUser)
{
    unsigned long long const now = ClsTime::GetMilliseconds();
    ClsCountedHour& fromAddress = AddressSignIns().Of(address, now);
    ClsCountedHour& ofAccount = AccountSignIns().Of(idUser, now);
    if (!Within(fromAddress, "sign_ins_hourly_count", defaultSignInsHourlyCount)
        || !Within(ofAccount, "sign_ins_account_hourly_count", defaultAccountSignInsHourlyCount))
        return false;
    fromAddress.taken++;
    ofAccount.taken++;
    return true;
}

bool TakeClient(ClsString const& address)
{
    return Take(AddressClients(), address, "clients_hourly_count", defaultClientsHourlyCount);
}

void ForgetWriteCounts()
{
    AddressSignIns().Clear();
    AccountSignIns().Clear();
    AddressClients().Clear();
    AddressEvents().Clear();
    AccountEvents().Clear();
    AccountFeedback().Clear();
    AddressSignUps().Clear();
}
