#include "server/sessionHandler.h"

#include "data/client.h"
#include "server/setHandler.h"
#include "server/signInThrottle.h"
#include "server/writeLimits.h"

namespace {

// Signs out every computer of the session's user; the web's own sessions (without a client) stay.
void SignOutEverywhere(ClsHttpResponse& response, ClsString& text)
{
    ClsString sql;
    sql.Format(
        "DELETE FROM Sessions WHERE idUser = %lld AND idClient IS NOT NULL", ClsSession::GetCurrentSession()->idUser);
    if (!ClsDatabase::GetSingleton()->ExecuteSQL(sql))
        return Fail(response, text, 400, "Failed to sign out");
    SetStatus(response, 200, "OK");
}

// The number of the computer the try names when the account has signed in on it before, as the program names
// it; otherwise 0.
long long AccountsComputer(ClsString const& username, ClsString const& client)
{
    long number = 0;
    if (client.Scan("%ld", &number) != 1 || number == 0)
        return 0;
    long long const idUser = ClsUser::GetUserIdWithUsername(username);
    bool known = false;
    return idUser != 0 && ClsSession::IsClientOfUser(number, idUser, known) && known ? number : 0;
}

// A sign-in past an hourly count (server/writeLimits.h), told in words the program shows as the reason it failed.
bool RefuseForTheHour(char const* what, ClsHttpResponse& response, ClsString& text)
{
    Fail(response, text, 429, "Too Many Requests");
    text.Format("Too many %s within the hour; please try again later", what);
    return false;
}

// The credential and client checks of a sign-in. On success the current session holds the user and the
// client (0 for none), and newClient the name of a computer to register; otherwise false with the reply made.
bool PrepareSignIn(ClsHttpRequest const& request, ClsString const& peer, ClsString& newClient,
    ClsHttpResponse& response, ClsString& text)
{
    ClsString username;
    ClsString password;
    ClsString client;
    ClsString identity;
    request.getHeader("username", username);
    request.getHeader("password", password);
    request.getHeader("client", client);
    request.getHeader("identity", identity);
    ClsSession::SetCurrentSession(ClsSession());
    // Refused before the credentials are looked at: whoever sends it, a computer cannot be stored under it.
    ClsClient named;
    named.name = newClient = ComputerToRegister(request);
    if (newClient.HasContent())
        named.identity = identity;
    ClsString const tooLong = TooLongText(named);
    if (tooLong.HasContent()) {
        Fail(response, text, 400, tooLong);
        return false;
    }
    // No sign-in passes with an empty identity: a computer registered without one could never be signed in on again.
    if (newClient.HasContent() && identity.IsEmpty()) {
        Fail(response, text, 400, "Missing identity");
        return false;
    }
    long long const computer = AccountsComputer(username, client);
    if (!ClsSignInThrottle::Admit(username, peer, computer, response, text))
        return false;
    bool const onItsOwn = ClsSignInThrottle::Held(username);
    ClsString error;
    long long const idUser = ClsUser::GetUserIdWithUsernamePassword(username, password, error);
    if (idUser == 0) {
        ClsSignInThrottle::Failed(username, peer, computer);
        // While the account is held a failure at a place of its own is answered as a try from anywhere else is, so
        // that the answers do not tell which computers and addresses are the account's.
        if (!onItsOwn || ClsSignInThrottle::Admit(username, peer, 0, response, text))
            Fail(response, text, 400, error);
        return false;
    }
    // Only the account's owner gets this far, so nobody else can spend its count.
    if (!TakeSignIn(peer, idUser))
        return RefuseForTheHour("sign-ins", response, text);
    ClsSignInThrottle::Passed(username, peer, computer);
    ClsSession::GetCurrentSession()->idUser = idUser;
    if (client.IsEmpty() || newClient.HasContent())
        return true;
    long number = 0;
    (void)client.Scan("%ld", &number);
    // A session of an unknown client would stand outside the limit of clients, and that computer's next start
    // would be told it is unknown. Client ids are small numbers anyone can count through: only the computer
    // itself knows the identity it registered with, and without it the computer is answered as an unknown one.
    // A computer another account is signed in on is theirs: taking it would sign them out. A number whose ids
    // the program cannot hold, stored before the server chose every number, is proved by nothing: signed in on,
    // that computer would save into another's range, and answered as unknown, it registers again.
    bool proved = false;
    bool held = false;
    if (ClsDatabase::IsClientNumber(number)
        && (!ClsClient::IsProvedBy(number, identity, proved)
            || !ClsSession::IsClientHeldByAnother(number, idUser, held))) {
        Fail(response, text, 400, "Server error");
        return false;
    }
    if (!proved || held) {
        Fail(response, text, 400, "Client not found");
        return false;
    }
    ClsSession::GetCurrentSession()->idClient = number;
    ClsSignInThrottle::SignedInFrom(username, number, peer);
    return true;
}

// The checks, the registration of a new computer and the session run in one transaction, so a refused sign-in
// leaves no computer behind and signs no other session out.
void SignIn(ClsSessionSet& set, ClsHttpRequest const& request, ClsString const& body, ClsString const& peer,
    ClsHttpResponse& response, ClsString& text)
{
    bool const committed = ClsDatabase::GetSingleton()->InTransaction([&] {
        ClsString newClient;
        if (!PrepareSignIn(request, peer, newClient, response, text))
            return false;
        if (newClient.HasContent()) {
            ClsClient client;
            client.name = newClient;
            // What the computer signs in with from then on.
            (void)request.getHeader("identity", client.identity);
            if (!client.Insert()) {
                Fail(response, text, 400, client.GetError());
                return false;
            }
            ClsSession::GetCurrentSession()->idClient = client.id;
            ClsString username;
            request.getHeader("username", username);
            ClsSignInThrottle::SignedInFrom(username, client.id, peer);
        }
        ProcessRequest<ClsSessionSet>(set, request, body, response, text);
        if (response.status != 200)
            return false;
        // Counted only now: the account's limit of computers is the session's own check, and a sign-in it refuses
        // registers nothing.
        if (newClient.HasContent() && !TakeClient(peer)) {
            ClsSession::SetCurrentSession(ClsSession());
            response.removeHeader("Content-Type");
            return RefuseForTheHour("new computers", response, text);
        }
        return true;
    });
    if (!committed && response.status == 200) {
        ClsSession::SetCurrentSession(ClsSession());
        Fail(response, text, 500, "Internal Server Error");
    }
}

void SetSessionCookie(ClsHttpResponse& response)
{
    ClsSession const* session = ClsSession::GetCurrentSession();
    if (session->id != 0)
        response.setCookie(sessionCookieName, session->value, ClsString(), session->timeout);
    else
        response.setCookie(sessionCookieName, ClsString(), ClsString(), ClsDateTime());
}

} // namespace

ClsString ComputerToRegister(ClsHttpRequest const& signIn)
{
    ClsString client;
    signIn.getHeader("client", client);
    long number = 0;
    return client.IsEmpty() || client.Scan("%ld", &number) == 1 ? ClsString() : client;
}

bool ProcessRequest(ClsSessionSet& set, ClsHttpRequest const& request, ClsString const& body, ClsString const& peer,
    ClsHttpResponse& response, ClsString& text)
{
    if (request.method == "DELETE" && request.path.IsEmpty()) {
        SignOutEverywhere(response, text);
        return true;
    }
    if (request.method == "POST")
        SignIn(set, request, body, peer, response, text);
    else
        ProcessRequest<ClsSessionSet>(set, request, body, response, text);
    SetSessionCookie(response);
    return true;
}

long long AccountOfHeaders(
    ClsHttpRequest const& request, ClsString const& peer, ClsHttpResponse& response, ClsString& text)
{
    ClsString named;
    ClsString password;
    request.getHeader("email", named);
    request.getHeader("password", password);
    ClsString const username = ClsSignInThrottle::AccountOf(named);
    if (!ClsSignInThrottle::Admit(username, peer, 0, response, text))
        return 0;
    ClsString error;
    long long const account = ClsUser::GetUserIdWithUsernamePassword(username, password, error);
    if (account != 0) {
        ClsSignInThrottle::Passed(username, peer, 0);
        return account;
    }
    ClsSignInThrottle::Failed(username, peer, 0);
    Fail(response, text, 401, "Unauthorized");
    return 0;
}
