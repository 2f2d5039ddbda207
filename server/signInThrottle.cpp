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
// The owner mistyping at their own computer while others hold the account; what a guesser gains by naming
// each of the account's few computers in turn stays a handful per window.
constexpr unsigned s_freeOfComputer = 3;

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

ClsKeyedBackoff& Computers()
{
    static ClsKeyedBackoff s_computers(Policy(s_freeOfComputer, s_firstWaitMs));
    return s_computers;
}

std::string AccountKey(ClsString const& account)
{
    return std::string(account.Lower());
}

std::string ComputerKey(ClsString const& account, long long computer)
{
    return AccountKey(account) + '\n' + std::to_string(computer);
}

} // namespace

bool ClsSignInThrottle::Admit(
    ClsString const& account, ClsString const& peer, long long computer, ClsHttpResponse& response, ClsString& text)
{
    unsigned long long const accountWait = Accounts().Wait(AccountKey(account));
    unsigned long long const addressWait = Addresses().Wait(std::string(peer));
    bool const computerMay = computer != 0 && Computers().Wait(ComputerKey(account, computer)) == 0;
    if (addressWait == 0 && (accountWait == 0 || computerMay))
        return true;
    unsigned long long const wait = std::max(accountWait, addressWait);
    unsigned long long const seconds = (wait + 999) / 1000;
    ClsString header;
    header.Format("%llu", seconds);
    Fail(response, text, 429, "Too Many Requests");
    response.setHeader("Retry-After", header);
    // The program shows the body to the user as the reason the sign-in failed.
    text.Format("Too many failed attempts; please try again in %llu second%s", seconds, seconds == 1 ? "" : "s");
    return false;
}

bool ClsSignInThrottle::Held(ClsString const& account)
{
    return Accounts().Wait(AccountKey(account)) != 0;
}

void ClsSignInThrottle::Note(bool passed, ClsString const& account, ClsString const& peer, long long computer)
{
    if (computer != 0) {
        if (passed)
            Computers().Forget(ComputerKey(account, computer));
        else
            Computers().Count(ComputerKey(account, computer));
        return;
    }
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
    Computers().Clear();
}

void ClsSignInThrottle::Start()
{
    auto const first = static_cast<unsigned long long>(PositiveSetting("sign_in_first_wait_ms", s_firstWaitMs));
    Accounts() = ClsKeyedBackoff(Policy(s_freeOfAccount, first));
    Addresses() = ClsKeyedBackoff(Policy(s_freeOfAddress, first));
    Computers() = ClsKeyedBackoff(Policy(s_freeOfComputer, first));
}
