#include "server/signInThrottle.h"

#include "core/system/keyedBackoff.h"
#include "data/settings.h"
#include "data/user.h"
#include "server/restReply.h"

#include <algorithm>
#include <unordered_map>

namespace {

constexpr unsigned long long s_minute = 60000;
constexpr unsigned long long s_firstWaitMs = 2000;
constexpr unsigned s_freeOfAccount = 5;
// A church's computers may share one address: it gets more tries than one account.
constexpr unsigned s_freeOfAddress = 20;
// The owner mistyping at a place of the account's own while others hold it.
constexpr unsigned s_freeOfPlace = 3;
constexpr size_t s_keys = 10000;

// A user who mistypes a few times waits seconds; a guesser waits minutes per try after a dozen. A first wait
// set beyond the longest one is kept whole.
ClsKeyedBackoff::Policy Policy(unsigned free, unsigned long long firstWaitMs, size_t keys = s_keys)
{
    return { free, 15 * s_minute, firstWaitMs, std::max(5 * s_minute, firstWaitMs), keys };
}

size_t& Keys()
{
    static size_t s_keysHeld = s_keys;
    return s_keysHeld;
}

ClsKeyedBackoff& Accounts()
{
    static ClsKeyedBackoff s_accounts(Policy(s_freeOfAccount, s_firstWaitMs));
    return s_accounts;
}

// Names that are no account's, answered as accounts are; a table of their own, so that filling it with waits
// leaves room for every account's.
ClsKeyedBackoff& Names()
{
    static ClsKeyedBackoff s_names(Policy(s_freeOfAccount, s_firstWaitMs));
    return s_names;
}

ClsKeyedBackoff& Addresses()
{
    static ClsKeyedBackoff s_addresses(Policy(s_freeOfAddress, s_firstWaitMs));
    return s_addresses;
}

// The counts of the accounts' own places, under PlaceKey.
ClsKeyedBackoff& Places()
{
    static ClsKeyedBackoff s_places(Policy(s_freeOfPlace, s_firstWaitMs));
    return s_places;
}

// The address of each place: where the computer last signed in from, or, under computer 0, where the account's
// reset was last completed. Only a passed check or a proven mailbox writes it, so a guesser cannot make one; once
// full, a new place pushes out any other, which then has to sign in again or use a reset.
std::unordered_map<std::string, std::string>& Homes()
{
    static std::unordered_map<std::string, std::string> s_homes;
    return s_homes;
}

std::string AccountKey(ClsString const& account)
{
    return std::string(account.Lower());
}

std::string PlaceKey(ClsString const& account, long long computer)
{
    return AccountKey(account) + '\n' + std::to_string(computer);
}

void SetHome(ClsString const& account, long long computer, ClsString const& peer)
{
    std::string const key = PlaceKey(account, computer);
    auto& homes = Homes();
    if (homes.size() >= Keys() && !homes.contains(key))
        homes.erase(homes.begin());
    homes[key] = std::string(peer);
    Places().Forget(key);
}

// The key of the account's own place the try comes from: the computer it names when the computer last signed in
// from this address, else the address of the account's last reset; empty when neither.
std::string PlaceOf(ClsString const& account, long long computer, ClsString const& peer)
{
    auto const& homes = Homes();
    auto const from = [&](long long place) {
        auto const found = homes.find(PlaceKey(account, place));
        return found != homes.end() && found->second == std::string_view(peer) ? found->first : std::string();
    };
    std::string const computers = computer != 0 ? from(computer) : std::string();
    return computers.empty() ? from(0) : computers;
}

void Release(ClsString const& account)
{
    std::string const key = AccountKey(account);
    Accounts().Forget(key);
    Names().Forget(key);
}

bool Refuse(unsigned long long wait, ClsHttpResponse& response, ClsString& text)
{
    unsigned long long const seconds = (wait + 999) / 1000;
    ClsString header;
    header.Format("%llu", seconds);
    Fail(response, text, 429, "Too Many Requests");
    response.setHeader("Retry-After", header);
    // The program shows the body to the user as the reason the sign-in failed.
    text.Format("Too many failed attempts; please try again in %llu second%s", seconds, seconds == 1 ? "" : "s");
    return false;
}

} // namespace

bool ClsSignInThrottle::Admit(
    ClsString const& account, ClsString const& peer, long long computer, ClsHttpResponse& response, ClsString& text)
{
    std::string const key = AccountKey(account);
    unsigned long long const accountWait = std::max(Accounts().Wait(key), Names().Wait(key));
    unsigned long long const addressWait = Addresses().Wait(std::string(peer));
    if (addressWait == 0 && accountWait == 0)
        return true;
    if (addressWait == 0) {
        std::string const place = PlaceOf(account, computer, peer);
        if (!place.empty() && Places().Wait(place) == 0)
            return true;
    }
    return Refuse(std::max(accountWait, addressWait), response, text);
}

bool ClsSignInThrottle::AdmitAddress(ClsString const& peer, ClsHttpResponse& response, ClsString& text)
{
    unsigned long long const wait = Addresses().Wait(std::string(peer));
    return wait == 0 || Refuse(wait, response, text);
}

bool ClsSignInThrottle::Held(ClsString const& account)
{
    std::string const key = AccountKey(account);
    return Accounts().Wait(key) != 0 || Names().Wait(key) != 0;
}

void ClsSignInThrottle::Passed(ClsString const& account, ClsString const& peer, long long computer)
{
    if (!Held(account)) {
        Release(account);
        return;
    }
    std::string const place = PlaceOf(account, computer, peer);
    if (!place.empty())
        Places().Forget(place);
}

void ClsSignInThrottle::Failed(ClsString const& account, ClsString const& peer, long long computer)
{
    FailedAddress(peer);
    if (Held(account)) {
        std::string const place = PlaceOf(account, computer, peer);
        if (!place.empty())
            Places().Count(place);
        return;
    }
    // A table full of waiting accounts leaves the failure counted against the address alone.
    (ClsUser::GetUserIdWithUsername(account) != 0 ? Accounts() : Names()).Count(AccountKey(account));
}

void ClsSignInThrottle::FailedAddress(ClsString const& peer)
{
    Addresses().Count(std::string(peer));
}

void ClsSignInThrottle::SignedInFrom(ClsString const& account, long long computer, ClsString const& peer)
{
    SetHome(account, computer, peer);
}

void ClsSignInThrottle::Reset(ClsString const& account, ClsString const& peer)
{
    Release(account);
    SetHome(account, 0, peer);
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
    Names().Clear();
    Addresses().Clear();
    Places().Clear();
    Homes().clear();
}

void ClsSignInThrottle::Start()
{
    auto const first = static_cast<unsigned long long>(PositiveSetting("sign_in_first_wait_ms", s_firstWaitMs));
    Keys() = static_cast<size_t>(PositiveSetting("sign_in_keys", s_keys));
    Accounts() = ClsKeyedBackoff(Policy(s_freeOfAccount, first, Keys()));
    Names() = ClsKeyedBackoff(Policy(s_freeOfAccount, first, Keys()));
    Addresses() = ClsKeyedBackoff(Policy(s_freeOfAddress, first, Keys()));
    Places() = ClsKeyedBackoff(Policy(s_freeOfPlace, first, Keys()));
    Homes().clear();
}
