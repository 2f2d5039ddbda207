#include "server/signInThrottle.h"

#include "core/system/keyedBackoff.h"
#include "server/restReply.h"

namespace {

constexpr unsigned long long s_minute = 60000;

// A user who mistypes a few times waits seconds; a guesser waits minutes per try after a dozen.
ClsKeyedBackoff& Accounts()
{
    static ClsKeyedBackoff s_accounts({ 5, 15 * s_minute, 2000, 5 * s_minute, 10000 });
    return s_accounts;
}

// A church's computers may share one address: it gets more tries than one account.
ClsKeyedBackoff& Addresses()
{
    static ClsKeyedBackoff s_addresses({ 20, 15 * s_minute, 2000, 5 * s_minute, 10000 });
    return s_addresses;
}

std::string AccountKey(ClsString const& account)
{
    return std::string(account.Lower());
}

} // namespace

bool ClsSignInThrottle::Admit(
    ClsString const& account, ClsString const& peer, ClsHttpResponse& response, ClsString& text)
{
    unsigned long long const wait = std::max(Accounts().Wait(AccountKey(account)), Addresses().Wait(std::string(peer)));
    if (wait == 0)
        return true;
    Fail(response, text, 429, "Too Many Requests");
    ClsString seconds;
    seconds.Format("%llu", (wait + 999) / 1000);
    response.setHeader("Retry-After", seconds);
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

void ClsSignInThrottle::Clear()
{
    Accounts().Clear();
    Addresses().Clear();
}
