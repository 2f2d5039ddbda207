#include "app/computerRegistration.h"

#include "app/appVersion.h"
#include "core/storage/database.h"
#include "data/session.h"

#include <string_view>

ClsClient NewComputer()
{
    // The server refuses a longer name, which would leave this computer unregistered.
    static_assert(std::string_view(kClientName).size() <= ClsClient::kLongestName);
    ClsClient computer;
    computer.name = kClientName;
    computer.identity = ClsSession::generateToken();
    return computer;
}

bool CanTakeNumber(long long number, ClsString& refusal)
{
    if (ClsDatabase::IsClientNumber(number))
        return true;
    refusal.Format("The server gave this computer the number %lld, which it cannot use: a computer's number lies "
                   "between 1 and %ld.",
        number, ClsDatabase::kHighestClientId);
    return false;
}

bool StoreRegistration(ClsClient const& computer)
{
    ClsClientSet stored;
    ClsClientSet registered;
    registered.SetAt(computer.id, ClsPointer<ClsClient>(new ClsClient(computer)));
    return stored.Load(ClsString()) && stored.Sync(registered, syncAll);
}
