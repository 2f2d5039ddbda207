#include "data/libraryOwner.h"

#include "core/storage/database.h"
#include "data/session.h"
#include "data/settings.h"

namespace {

// The tables whose rows the operator makes on this computer, each naming the account it belongs to.
constexpr char const* s_ownedTables[] = { "Services", "SlideFolders", "Slides", "Songs", "Plays" };

constexpr char const* s_waitingKey = "libraryAwaitsAccount";

} // namespace

bool ClsLibraryOwner::Release()
{
    return ClsSettings::GetSingleton()->Set(s_waitingKey, 1L);
}

bool ClsLibraryOwner::Waiting()
{
    long waiting = 0;
    return ClsSettings::GetSingleton()->Get(s_waitingKey, waiting) && waiting != 0;
}

bool ClsLibraryOwner::GiveToSignedInAccount()
{
    long long const idUser = ClsSession::GetCurrentSession()->idUser;
    if (idUser == 0 || !Waiting())
        return true;
    ClsDatabase* database = ClsDatabase::GetSingleton();
    return database->InTransaction([&] {
        for (char const* table : s_ownedTables) {
            // Every owner is an account of the server that forgot this computer: the wait ends at the first
            // sign-in after it.
            ClsString sql;
            sql.Format("UPDATE %s SET idUser = %lld WHERE idUser NOT IN (0, %lld)", table, idUser, idUser);
            if (!database->ExecuteSQL(sql))
                return false;
        }
        return ClsSettings::GetSingleton()->Unset(s_waitingKey);
    });
}
