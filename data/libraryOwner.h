// ClsLibraryOwner: who the library made on this computer (its services, songs, slides, slide folders and plays)
// belongs to once the accounts that made it are gone with the server's database that held them. A rebuilt server
// makes the accounts anew, perhaps under other ids, so the ids the library names say nothing any more: the data
// manager lets the library go when the server no longer knows this computer, and the first account to sign in on
// it after that takes the library back. What was made signed out stays everyone's. Loop thread only (the
// database's thread).
#pragma once

class ClsLibraryOwner {
public:
    // The library waits for the next account to sign in. Joins the caller's transaction.
    [[nodiscard]] static bool Release();
    // Whether a released library waits for an account.
    [[nodiscard]] static bool Waiting();
    // When the library waits and an account is signed in, every row of it that has an owner becomes that
    // account's, and the wait ends. True when there was nothing to do.
    [[nodiscard]] static bool GiveToSignedInAccount();
};
