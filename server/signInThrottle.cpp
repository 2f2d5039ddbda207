#include "server/signInThrottle.h"

#include "core/system/keyedBackoff.h"
#include "data/settings.h"
#include "data/user.h"
#include "server/restReply.h"

#include <algorithm>

namespace {

constexpr unsigned long long s_minute = 60000;
constexpr unsigned long long s_firstWaitMs = 2000;
constexpr unsigned s_freeOfAccount = 5;
// A church's computers may share one address: it gets more tries than one account.
constexpr unsigned s_freeOfAddress = 20;

// A user who mistypes a few times waits seconds; a guesser waits minutes per try after a dozen. A first wait
// set beyond the longest one is kept whole.
ClsKeyedBackoff::Policy Policy(unsigned free, unsigned long long firstWaitMs)
{
    return { free, 15 * s_minute, firstWaitMs, std::max(5 * s_minute, firstWaitMs), 10000 };
}

ClsKeyedBackoff& Accounts()
{
    static ClsKeyedBackoff s_accounts(Policy(s_freeOfAccount, s_firstWaitMs));
    return s_accounts;
}

ClsKeyedBackoff& Addresses()
{
    static ClsKeyedBackoff s_addresses(Policy(s_freeOfAddress, s_firstWaitMs));
    return s_addresses;
}

std::string AccountKey(ClsString const& account)
{
    return std::string(account.Lower());
}

} // namespace

bool ClsSignInThrottle::Admit(
    ClsString const& account, ClsString const& peer, bool accountsComputer, ClsHttpResponse& response, ClsString& text)
{
    unsigned long long const accountWait = accountsComputer ? 0 : Accounts().Wait(AccountKey(account));
    unsigned long long const wait = std::max(accountWait, Addresses().Wait(std::string(peer)));
    if (wait == 0)
        return true;
    unsigned long long const seconds = (wait + 999) / 1000;
    ClsString header;
    header.Format("%llu", seconds);
    Fail(response, text, 429, "Too Many Requests");
    response.setHeader("Retry-After", header);
    // The program shows the body to the user as the reason the sign-in failed.
    text.Format("Too many failed attempts; please try again in %llu second%s", seconds, seconds == 1 ? "" : "s");
    return false;
}

void ClsSignInThrottle::Note(bool passed, ClsString const& account, ClsString const& peer)
{
    if (passed) {
        Accounts().Forget(AccountKey(account));
        return;
    }
    Accounts().Count(AccountKey(account));
    Addresses().Count(std::string(peer));
}

ClsString ClsSignInThrottle::AccountOf(ClsString const& named)
{
    ClsUser user;
    long long const mailed = ClsUser::GetUserIdWithEmail(named);
    return mailed != 0 && user.Load(mailed) ? user.username : named;
}

void ClsSignInThrottle::Clear()
{
    Accounts().Clear();
    Addresses().Clear();
}

void ClsSignInThrottle::Start()
{
    auto const first = static_cast<unsigned long long>(PositiveSetting("sign_in_first_wait_ms", s_firstWaitMs));
    Accounts() = ClsKeyedBackoff(Policy(s_freeOfAccount, first));
    Addresses() = ClsKeyedBackoff(Policy(s_freeOfAddress, first));
}
