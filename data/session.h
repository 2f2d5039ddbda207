// ClsSession, one signed-in use of the system by one user, and the process-wide current session, whose user
// and client ids scope the loads and permission checks of the user's own records everywhere and say who is
// signed in. ClsSessionSet loads the signed-in user's sessions together with their users.
#pragma once

#include "core/storage/dataObject.h"
#include "core/system/datetime.h"
#include "data/user.h"

class ClsSession : public ClsDataObject<ClsSession> {
public:
    static ClsRecordDescription<ClsSession> const& Description();

    bool canInsert() override { return true; }
    // A session belongs to its user.
    bool canChange() override;

    // Reloads this session's row, but only one the current session may see, and its user. False when there
    // is no such row or it has no user.
    [[nodiscard]] bool Load();
    // On a client stores the session's user too, when it is missing, and replaces a stored row of the same id;
    // on the server opens a new session for the user the sign-in found, within the user's limit of clients, in
    // place of the client's earlier ones, or without a client in place of the user's oldest beyond
    // kSessionsWithoutClient. Makes the stored session current.
    [[nodiscard]] bool Insert() override;
    [[nodiscard]] bool Update() const override;
    // Only the signed-in user's own sessions go; the current user is signed out either way.
    [[nodiscard]] bool Delete() override;
    [[nodiscard]] bool FromJson(ClsJson const& json) override;
    bool ToJson(ClsJson& json) override;

    // The current session's scope first, then the conditions of the parameters.
    static bool ProcessFilterParameters(ClsList<ClsHttpParameter> const& parameters, ClsString& where);

    // Whether the client has a session of another user that has not expired: such a computer is that user's,
    // and a sign-in naming it would sign them out. False when the sessions cannot be read.
    [[nodiscard]] static bool IsClientHeldByAnother(long long idClient, long long idUser, bool& held);
    // Whether the client has a session of the user, expired or not: a computer the user has signed in on, until
    // it signs out or another account signs in on it. False when the sessions cannot be read.
    [[nodiscard]] static bool IsClientOfUser(long long idClient, long long idUser, bool& known);

    // The sessions without a client a user keeps on the server: no later sign-in replaces one as a computer's next
    // session replaces its last, so past these each signs out the oldest, and signing in over and over adds no rows.
    static constexpr unsigned long kSessionsWithoutClient = 10;

    // The administrator is the user with id 1.
    bool isAdmininstrator() const { return idUser == 1; }
    // Loads the user when the session holds none.
    bool isTester();

    // 20 capital letters from the secure generator; empty when the system gives no random bytes.
    static ClsString generateToken();

    // The session of whoever is signed in; blank (idUser 0) when nobody is. Never null.
    static ClsSession* GetCurrentSession();
    // "idUser = :currentUser", the scope of every load of a user's own records: one text for every user, so its
    // statement is prepared once, with the signed-in user's id bound as it runs. Signed out, the user id 0
    // matches no one's rows.
    static ClsString UserScope();
    // "id = :currentUser": the signed-in user's own row of Users.
    static ClsString OwnUserScope();
    // A blank session signs out.
    static bool SetCurrentSession(ClsSession session);
    // Adopts the stored session that the token names, when it has not expired and names no computer or one whose
    // number ClsDatabase::IsClientNumber takes; otherwise signs out and gives false.
    static bool SetCurrentSessionWithValue(ClsString const& value);

    // The network address the current request came from, which the server sets beside the current session; empty
    // outside a request. What someone sends signed out is told apart by it (the mails about feedback).
    static ClsString const& CurrentAddress() { return CurrentAddressSlot(); }
    static void SetCurrentAddress(ClsString const& address) { CurrentAddressSlot() = address; }

    // The UTC time that session expiry is judged by. Test seam: null restores the system clock.
    static void SetClock(ClsDateTime (*clock)());
    static ClsDateTime Now();

    ClsString value; // the token, sent as the cookie "SESSIONID"
    long long idUser = 0; // the signed-in user; 0 = nobody
    long long idClient = 0; // the client signed in from; 0 = none
    ClsDateTime timeout; // when the session expires
    // The session's user when loaded or received; shared by copies, neither stored nor compared.
    ClsPointer<ClsUser> user;

private:
    static ClsString& CurrentAddressSlot();
    // Keeps the stored row of the session's user, or stores the user when it has none.
    bool StoreUser() const;
    // The row under this id, whatever it held before, is this session; no transaction of its own.
    bool ReplaceRow();
    // The server's checks and fields of a new session.
    bool OpenForSignIn();
};

class ClsSessionSet : public ClsDataObjectSet<ClsSession> {
public:
    using ClsDataObjectSet<ClsSession>::Load;
    // The signed-in user's sessions that match, each sharing its loaded user.
    [[nodiscard]] bool Load(ClsString const& where) override;
};
