/*
 * Keeps hourly counts of repeatable writes per network address or per account, each in a table of
 * Counts() keyed by one or the other, and says whether another write of a given number of records
 * still fits. Each Take function reads its limit from a setting, with a default as fallback, takes
 * the key's record for the current time from its table, checks it with Within, and only then adds
 * the records, so a refused write leaves its count as it was. TakeSignIn checks two tables before
 * it counts in either. ForgetWriteCounts empties every table.
 */
#include "server/writeLimits.h"

#include "core/system/time2.h"
#include "data/settings.h"
#include "server/addressHours.h"

namespace {

struct ClsCountedHour {
    unsigned long long since = 0; // its start, in ms
    unsigned long long taken = 0; // the writes within it
};

// Every count's table, each keyed by address or by account.
struct ClsWriteCounts {
    ClsAddressHours<ClsCountedHour> addressEvents;
    ClsAccountHours<ClsCountedHour> accountEvents;
    ClsAccountHours<ClsCountedHour> accountFeedback;
    ClsAddressHours<ClsCountedHour> addressFeedback;
    ClsAddressHours<ClsCountedHour> addressSignUps;
    ClsAddressHours<ClsCountedHour> addressResetRequests;
    ClsAccountHours<ClsCountedHour> accountPaymentWrites;
    ClsAddressHours<ClsCountedHour> addressSignIns;
    ClsAccountHours<ClsCountedHour> accountSignIns;
    ClsAddressHours<ClsCountedHour> addressClients;
};

ClsWriteCounts& Counts()
{
    // A function-local static, built on the first call, so every Take function and
    // ForgetWriteCounts share one set of tables for the whole process.
    static ClsWriteCounts s_counts;
    return s_counts;
}

// Whether the hour has room for records more; a write of more records than that takes none of it: it is refused
// whole.
bool Within(ClsCountedHour const& hour, unsigned long records, char const* setting, long fallback)
{
    // The limit is read again on every check, so a changed setting applies to the next write at
    // once.
    auto const count = static_cast<unsigned long long>(PositiveSetting(setting, fallback));
    // The first test keeps count - hour.taken from wrapping when the setting was lowered below
    // what was already taken. Subtracting, rather than adding records to taken, cannot overflow.
    // Example: with a limit of 20 and 18 taken, 3 records are refused whole and 2 are taken,
    // leaving 20; after that only a write of 0 records passes.
    return hour.taken <= count && records <= count - hour.taken;
}

template <typename Hours, typename Key>
bool Take(Hours& hours, Key const& key, unsigned long records, char const* setting, long fallback)
{
    // The key's record for the current millisecond time, from its address or account table.
    ClsCountedHour& hour = hours.Of(key, ClsTime::GetMilliseconds());
    if (!Within(hour, records, setting, fallback))
        return false;
    hour.taken += records;
    return true;
}

} // namespace

bool TakeEvent(ClsString const& address, long long idUser, unsigned long records)
{
    // A signed-in account's writes count against its own hour only; the address's count is left
    // untouched.
    if (idUser != 0)
        return Take(Counts().accountEvents, idUser, records, "app_events_account_hourly_count",
            defaultAccountAppEventsHourlyCount);
    return Take(Counts().addressEvents, address, records, "app_events_hourly_count", defaultAppEventsHourlyCount);
}

bool TakeFeedback(ClsString const& address, long long idUser, unsigned long records)
{
    if (idUser != 0)
        return Take(Counts().accountFeedback, idUser, records, "feedback_account_hourly_count",
            defaultAccountFeedbackHourlyCount);
    return Take(Counts().addressFeedback, address, records, "feedback_hourly_count", defaultFeedbackHourlyCount);
}

bool TakeSignUp(ClsString const& address, unsigned long records)
{
    return Take(Counts().addressSignUps, address, records, "sign_ups_hourly_count", defaultSignUpsHourlyCount);
}

bool TakeResetRequest(ClsString const& address, unsigned long records)
{
    return Take(Counts().addressResetRequests, address, records, "resets_hourly_count", defaultResetsHourlyCount);
}

bool TakePaymentWrite(long long idUser, unsigned long records)
{
    return Take(Counts().accountPaymentWrites, idUser, records, "payment_writes_account_hourly_count",
        defaultAccountPaymentWritesHourlyCount);
}

bool TakeSignIn(ClsString const& address, long long idUser)
{
    unsigned long long const now = ClsTime::GetMilliseconds();
    // Both records are looked up, and both checks pass, before either is counted. A sign-in that
    // the account's count refuses therefore spends nothing of the address's count, and the
    // reverse.
    ClsCountedHour& fromAddress = Counts().addressSignIns.Of(address, now);
    ClsCountedHour& ofAccount = Counts().accountSignIns.Of(idUser, now);
    if (!Within(fromAddress, 1, "sign_ins_hourly_count", defaultSignInsHourlyCount)
        || !Within(ofAccount, 1, "sign_ins_account_hourly_count", defaultAccountSignInsHourlyCount))
        return false;
    fromAddress.taken++;
    ofAccount.taken++;
    return true;
}

bool TakeClient(ClsString const& address, unsigned long records)
{
    return Take(Counts().addressClients, address, records, "clients_hourly_count", defaultClientsHourlyCount);
}

void ForgetWriteCounts()
{
    ClsWriteCounts& counts = Counts();
    // The address tables and the account tables go in separate loops because a braced list must
    // hold pointers of a single type, and the two kinds of table are different types.
    for (auto* hours : { &counts.addressEvents, &counts.addressFeedback, &counts.addressSignUps,
             &counts.addressResetRequests, &counts.addressSignIns, &counts.addressClients })
        hours->Clear();
    for (auto* hours :
        { &counts.accountEvents, &counts.accountFeedback, &counts.accountPaymentWrites, &counts.accountSignIns })
        hours->Clear();
}
