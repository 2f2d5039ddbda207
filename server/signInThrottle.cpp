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

void ClsSignInThrottle::Clear()
{
    Accounts().Clear();
    Addresses().Clear();
}
