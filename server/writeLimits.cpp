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

ClsAddressHours<ClsCountedHour>& AddressFeedback()
{
    static ClsAddressHours<ClsCountedHour> s_hours;
    return s_hours;
}

ClsAddressHours<ClsCountedHour>& AddressSignUps()
{
    static ClsAddressHours<ClsCountedHour> s_hours;
    return s_hours;
}

ClsAddressHours<ClsCountedHour>& AddressResetRequests()
{
    static ClsAddressHours<ClsCountedHour> s_hours;
    return s_hours;
}

ClsAccountHours<ClsCountedHour>& AccountPaymentWrites()
{
    static ClsAccountHours<ClsCountedHour> s_hours;
    return s_hours;
}

// A write of more records than the hour has room for takes none of it: it is refused whole.
template <typename Hours, typename Key>
bool Take(Hours& hours, Key const& key, unsigned long records, char const* setting, long fallback)
{
    ClsCountedHour& hour = hours.Of(key, ClsTime::GetMilliseconds());
    auto const count = static_cast<unsigned long long>(PositiveSetting(setting, fallback));
    if (hour.taken > count || records > count - hour.taken)
        return false;
    hour.taken += records;
    return true;
}

} // namespace

bool TakeEvent(ClsString const& address, long long idUser, unsigned long records)
{
    if (idUser != 0)
        return Take(
            AccountEvents(), idUser, records, "app_events_account_hourly_count", defaultAccountAppEventsHourlyCount);
    return Take(AddressEvents(), address, records, "app_events_hourly_count", defaultAppEventsHourlyCount);
}

bool TakeFeedback(ClsString const& address, long long idUser, unsigned long records)
{
    if (idUser != 0)
        return Take(
            AccountFeedback(), idUser, records, "feedback_account_hourly_count", defaultAccountFeedbackHourlyCount);
    return Take(AddressFeedback(), address, records, "feedback_hourly_count", defaultFeedbackHourlyCount);
}

bool TakeSignUp(ClsString const& address, unsigned long records)
{
    return Take(AddressSignUps(), address, records, "sign_ups_hourly_count", defaultSignUpsHourlyCount);
}

bool TakeResetRequest(ClsString const& address, unsigned long records)
{
    return Take(AddressResetRequests(), address, records, "resets_hourly_count", defaultResetsHourlyCount);
}

bool TakePaymentWrite(long long idUser, unsigned long records)
{
    return Take(AccountPaymentWrites(), idUser, records, "payment_writes_account_hourly_count",
        defaultAccountPaymentWritesHourlyCount);
}

void ForgetWriteCounts()
{
    AddressEvents().Clear();
    AccountEvents().Clear();
    AccountFeedback().Clear();
    AddressFeedback().Clear();
    AddressSignUps().Clear();
    AddressResetRequests().Clear();
    AccountPaymentWrites().Clear();
}
