#include "app/computerRegistration.h"

#include "app/appVersion.h"
#include "core/base/trace.h"
#include "core/storage/database.h"
#include "data/service.h"
#include "data/session.h"
#include "data/settings.h"

#include <string_view>

namespace {

// The number of a registration ForgetUnusableRegistration let go, until the services numbered under it have moved.
constexpr char const* s_unusableKey = "unusableClientNumber";

// A sentence that names a number this computer cannot use, and why, after its start.
ClsString CannotUse(char const* start, long long number)
{
    ClsString text;
    text.Format("%s%lld, which it cannot use: a computer's number lies between 1 and %ld.", start, number,
        ClsDatabase::kHighestClientId);
    return text;
}

} // namespace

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
    refusal = CannotUse("The server gave this computer the number ", number);
    return false;
}

bool ForgetUnusableRegistration(long long number, ClsString& told)
{
    told = CannotUse("This computer was registered with the PsalmLantern server under the number ", number);
    // The number first: forgotten without it, the services numbered under it would stay where a download can meet
    // them.
    if (!ClsSettings::GetSingleton()->Set(s_unusableKey, long(number)) || !ClsClient::ForgetRegistration()) {
        told += "\n\nIts registration could not be removed from its database; PsalmLantern tries again at its next "
                "start.";
        return false;
    }
    ClsSession::SetCurrentSession(ClsSession());
    if (!ClsSettings::GetSingleton()->Unset("session"))
        Trace("Removing the stored session failed\n");
    told += "\n\nThis computer registers with it again; to use your account on it, please login again. Your songs, "
            "slides, folders, services and settings are kept.";
    return true;
}

bool MoveServicesIntoOwnRange()
{
    if (!ClsService::MoveOutOfServerRange())
        return false;
    ClsSettings* settings = ClsSettings::GetSingleton();
    long number = 0;
    if (!settings->Get(s_unusableKey, number)
        || !ClsDatabase::IsClientNumber(ClsDatabase::GetSingleton()->GetClientId()))
        return true;
    return ClsService::MoveOutOfRangeOf(number) && settings->Unset(s_unusableKey);
}

bool StoreRegistration(ClsClient const& computer)
{
    ClsClientSet stored;
    ClsClientSet registered;
    registered.SetAt(computer.id, ClsPointer<ClsClient>(new ClsClient(computer)));
    return stored.Load(ClsString()) && stored.Sync(registered, syncAll);
}
