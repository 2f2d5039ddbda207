#include "server/sessionHandler.h"

#include "data/client.h"
#include "server/setHandler.h"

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

// The credential and client checks of a sign-in. On success the current session holds the user and the
// client (0 for none), and newClient the name of a computer to register; otherwise false with the reply made.
bool PrepareSignIn(ClsHttpRequest const& request, ClsString& newClient, ClsHttpResponse& response, ClsString& text)
{
    ClsString username;
    ClsString password;
    ClsString client;
    request.getHeader("username", username);
    request.getHeader("password", password);
    request.getHeader("client", client);
    ClsSession::SetCurrentSession(ClsSession());
    ClsString error;
    long long const idUser = ClsUser::GetUserIdWithUsernamePassword(username, password, error);
    if (idUser == 0) {
        Fail(response, text, 400, error);
        return false;
    }
    ClsSession::GetCurrentSession()->idUser = idUser;
    if (client.IsEmpty())
        return true;
    long number = 0;
    if (client.Scan("%ld", &number) != 1) {
        newClient = client;
        return true;
    }
    // A session of an unknown client would stand outside the limit of clients, and that computer's next start
    // would be told it is unknown.
    bool exists = false;
    if (!ClsClient::IsStored(number, exists)) {
        Fail(response, text, 400, "Server error");
        return false;
    }
    if (!exists) {
        Fail(response, text, 400, "Client not found");
        return false;
    }
    ClsSession::GetCurrentSession()->idClient = number;
    return true;
}

// A sign-in naming a new computer registers it in the same transaction as the session, so a refused sign-in
// leaves no computer behind.
void SignIn(ClsSessionSet& set, ClsHttpRequest const& request, ClsString const& body, ClsHttpResponse& response,
    ClsString& text)
{
    ClsString newClient;
    if (!PrepareSignIn(request, newClient, response, text))
        return;
    if (newClient.IsEmpty()) {
        ProcessRequest<ClsSessionSet>(set, request, body, response, text);
        return;
    }
    bool const committed = ClsDatabase::GetSingleton()->InTransaction([&] {
        ClsClient client;
        client.name = newClient;
        if (!client.Insert()) {
            Fail(response, text, 400, client.GetError());
            return false;
        }
        ClsSession::GetCurrentSession()->idClient = client.id;
        ProcessRequest<ClsSessionSet>(set, request, body, response, text);
        return response.status == 200;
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

bool ProcessRequest(ClsSessionSet& set, ClsHttpRequest const& request, ClsString const& body, ClsHttpResponse& response,
    ClsString& text)
{
    if (request.method == "DELETE" && request.path.IsEmpty()) {
        SignOutEverywhere(response, text);
        return true;
    }
    if (request.method == "POST")
        SignIn(set, request, body, response, text);
    else
        ProcessRequest<ClsSessionSet>(set, request, body, response, text);
    SetSessionCookie(response);
    return true;
}

long long AccountOfHeaders(ClsHttpRequest const& request)
{
    ClsString named;
    ClsString password;
    if (!request.getHeader("email", named) || !request.getHeader("password", password))
        return 0;
    ClsString username = named;
    if (long long const mailed = ClsUser::GetUserIdWithEmail(named)) {
        ClsUser user;
        if (!user.Load(mailed))
            return 0;
        username = user.username;
    }
    ClsString error;
    return ClsUser::GetUserIdWithUsernamePassword(username, password, error);
}
