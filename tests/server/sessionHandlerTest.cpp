// Signing in and out through the sessions resource: the credential and client checks, the limit of computers, the
// cookie on every reply, signing out everywhere, and the account named by headers for the signed-in clients view.
#include "data/settings.h"
#include "tests/server/serverFixture.h"
#include "tests/support/core/fakeClock.h"
#include "tests/support/core/localeScope.h"

#include <cctype>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr char s_pastExpiry[] = "Sat, 30 Dec 1899 00:00:00 +0000";

class SessionHandlerTest : public ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        Run("UPDATE Clients SET identity = '" + std::string(annasIdentity) + "' WHERE id = " + Id(annaClient));
        Run("UPDATE Clients SET identity = '" + std::string(bensIdentity) + "' WHERE id = " + Id(benClient));
    }
    // A sign-in as the program sends it from the computer: one the server holds is named with the identity it
    // registered with, and a new one is registered with newIdentity.
    ServerReply SignIn(std::string const& username, std::string const& secret, std::string const& client,
        std::string const& body = std::string(), char const* peer = "192.0.2.7")
    {
        bool const held = !client.empty() && std::isdigit(static_cast<unsigned char>(client[0]));
        std::string const identity
            = held ? Scalar("SELECT identity FROM Clients WHERE id = " + client) : std::string(newIdentity);
        return Send("POST", "/sessions/", body, "",
            { { "username", username }, { "password", secret }, { "client", client }, { "identity", identity } }, peer);
    }
    static constexpr char annasIdentity[] = "ANNASCOMPUTERIDENTIT";
    static constexpr char bensIdentity[] = "BENSCOMPUTERIDENTITY";
    static constexpr char newIdentity[] = "NEWCOMPUTERSIDENTITY";
    std::string Count(std::string const& table, std::string const& where = "1")
    {
        return Scalar("SELECT count(*) FROM " + table + " WHERE " + where);
    }
    std::string AnnasSessions() { return Count("Sessions", "idUser = " + std::to_string(anna)); }
    static std::string Id(long long id) { return std::to_string(id); }
    static void Run(std::string const& sql)
    {
        ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL(sql.c_str())) << sql;
    }
};

TEST_F(SessionHandlerTest, ASignInFromAKnownComputerReplacesItsSessionAndSetsTheCookie)
{
    ServerReply reply = SignIn("anna", password, Id(annaClient));
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.Header("Content-Type"), "application/json");
    std::string const token = Scalar("SELECT value FROM Sessions WHERE idClient = " + Id(annaClient));
    ASSERT_EQ(token.size(), 20u);
    EXPECT_NE(reply.body.find("\"value\":\"" + token + "\""), std::string::npos) << reply.body;
    EXPECT_NE(reply.body.find("\"idUser\":" + Id(anna)), std::string::npos) << reply.body;
    EXPECT_NE(reply.body.find("\"user\":{"), std::string::npos) << reply.body;
    EXPECT_EQ(reply.body.find("password"), std::string::npos) << reply.body;
    EXPECT_EQ(reply.Cookie("SESSIONID"), token);
    EXPECT_EQ(reply.Cookie("Path"), "/");
    EXPECT_EQ(reply.Cookie("SameSite"), "None");
    ClsDateTime const month = ClsDateTime(ClsDateTime::GetSystemDateTime().GetInternal() + 30.0);
    EXPECT_NE(reply.Cookie("Expires").find(std::string(month.ProtocolFormat("%d %b %Y"))), std::string::npos)
        << reply.Cookie("Expires");
    // The computer's earlier sessions went, the expired one among them.
    EXPECT_EQ(Count("Sessions", "idClient = " + Id(annaClient)), "1");
    EXPECT_EQ(Count("Sessions", "value = '" + std::string(annaToken) + "'"), "0");

    ServerReply again = SignIn("anna", password, Id(annaClient));
    ASSERT_EQ(again.status, 200);
    EXPECT_NE(again.Cookie("SESSIONID"), token);
    EXPECT_EQ(Count("Sessions", "idClient = " + Id(annaClient)), "1");
}

TEST_F(SessionHandlerTest, ARefusedSignInStoresNothingAndClearsTheCookie)
{
    struct {
        char const* what;
        std::string username;
        std::string secret;
        std::string client;
        std::string body;
        int status;
        std::string reason;
    } const cases[] = {
        { "a wrong password", "anna", "wrong", "New Laptop", "", 400, "Incorrect password" },
        { "an unknown user", "nobody", password, "New Laptop", "", 400, "Username not found" },
        { "no user name", "", password, "New Laptop", "", 400, "Username cannot be blank" },
        { "an unknown client", "anna", password, "999", "", 400, "Client not found" },
        { "an unregistered computer", "anna", password, "0", "", 400, "Client not found" },
        { "a body that is no JSON", "anna", password, "New Laptop", "{x", 400, "Bad Request" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string const before = Rows();
        ServerReply reply = SignIn(c.username, c.secret, c.client, c.body);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.reason, c.reason);
        EXPECT_EQ(reply.body, c.reason);
        EXPECT_EQ(reply.Cookie("SESSIONID"), "");
        EXPECT_EQ(reply.Cookie("Expires"), s_pastExpiry);
        EXPECT_EQ(Rows(), before);
    }
}

TEST_F(SessionHandlerTest, ANewComputerIsRegisteredOnlyWithinTheLimitOfComputers)
{
    ServerReply first = SignIn("anna", password, "New Laptop");
    ASSERT_EQ(first.status, 200) << first.body;
    std::string const laptop = Scalar("SELECT id FROM Clients WHERE name = 'New Laptop'");
    EXPECT_EQ(Count("Sessions", "idClient = " + laptop), "1");
    ASSERT_EQ(SignIn("anna", password, "Second Laptop").status, 200);
    // Anna's own computer, the two laptops: three, her limit.
    EXPECT_EQ(Count("Sessions", "idUser = " + Id(anna) + " AND idClient IS NOT NULL"), "3");

    std::string const before = Rows();
    ServerReply refused = SignIn("anna", password, "Third Laptop");
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.reason, "Maximum number of sessions reached. Please logout of another client to continue.");
    EXPECT_EQ(refused.body, "Maximum number of sessions reached.\nPlease logout of another client to continue.");
    EXPECT_EQ(Rows(), before) << "no computer is left behind by a refused sign-in";
    EXPECT_EQ(SignIn("anna", password, laptop).status, 200) << "a signed-in computer signs in again";
}

// A new computer counts against its address's hour only once the sign-in has passed every check, its session made:
// one past the count is still refused whole, with no computer, no session and no cookie left of it.
TEST_F(SessionHandlerTest, ASignInPastTheAddressesNewComputersOpensNoSession)
{
    ASSERT_TRUE(ClsSettings::GetSingleton()->Set("clients_hourly_count", "1"));
    ASSERT_EQ(SignIn("anna", password, "New Laptop").status, 200);

    std::string const before = Rows();
    ServerReply refused = SignIn("ben", password, "New Tablet");
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.body, "Too many new computers within the hour; please try again later");
    EXPECT_EQ(refused.Header("Content-Type"), "<none>");
    EXPECT_EQ(refused.Cookie("SESSIONID"), "");
    EXPECT_EQ(refused.Cookie("Expires"), s_pastExpiry);
    EXPECT_EQ(Rows(), before);
}

TEST_F(SessionHandlerTest, AComputerAnotherAccountIsSignedInOnIsNotTaken)
{
    std::string const before = Rows();
    ServerReply refused = SignIn("anna", password, Id(benClient));
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.reason, "Client not found");
    EXPECT_EQ(refused.Cookie("SESSIONID"), "");
    EXPECT_EQ(Rows(), before) << "ben stays signed in on his computer";
    EXPECT_EQ(Send("GET", "/sessions/", "", benToken).status, 200);

    // Once ben's session there has run out the computer is free, as it is for ben himself all along.
    EXPECT_EQ(SignIn("ben", password, Id(benClient)).status, 200);
    Run("UPDATE Sessions SET timeout = '2000-01-01 00:00:00' WHERE idClient = " + Id(benClient));
    ServerReply taken = SignIn("anna", password, Id(benClient));
    EXPECT_EQ(taken.status, 200) << taken.body;
    EXPECT_EQ(Count("Sessions", "idClient = " + Id(benClient)), "1");
    EXPECT_EQ(Count("Sessions", "idClient = " + Id(benClient) + " AND idUser = " + Id(anna)), "1");
}

// Client ids are small numbers anyone can count through: a signed-out computer is signed in on only with the identity
// it registered with, and a row registered before identities existed with none. Refused, a sign-in is answered as
// one naming a computer the server does not hold, and stores nothing; one naming a new computer without an identity
// is refused as such.
TEST_F(SessionHandlerTest, AComputerIsSignedInOnOnlyWithTheIdentityItRegisteredWith)
{
    Run("DELETE FROM Sessions WHERE idClient IS NOT NULL");
    Run("UPDATE Clients SET identity = '' WHERE id = " + Id(benClient));
    struct {
        char const* what;
        long long client;
        char const* identity; // null: no header
    } const cases[] = {
        { "no identity", annaClient, nullptr },
        { "an empty one", annaClient, "" },
        { "another", annaClient, "ANOTHERCOMPUTERSIDEN" },
        { "a row without one, named without", benClient, nullptr },
        { "a row without one, named with one", benClient, annasIdentity },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        ServerHeaders headers = { { "username", "ben" }, { "password", password }, { "client", Id(c.client) } };
        if (c.identity)
            headers.push_back({ "identity", c.identity });
        std::string const before = Rows();
        ServerReply refused = Send("POST", "/sessions/", "", "", headers);
        EXPECT_EQ(refused.status, 400);
        EXPECT_EQ(refused.body, "Client not found");
        EXPECT_EQ(refused.Cookie("SESSIONID"), "");
        EXPECT_EQ(Rows(), before);
    }
    ServerReply own = SignIn("anna", password, Id(annaClient));
    EXPECT_EQ(own.status, 200) << own.body;
    EXPECT_EQ(Count("Sessions", "idClient = " + Id(annaClient) + " AND idUser = " + Id(anna)), "1");

    // A computer registered by its first sign-in signs in again with the identity that sign-in carried.
    ASSERT_EQ(SignIn("ben", password, "New Laptop").status, 200);
    std::string const laptop = Scalar("SELECT id FROM Clients WHERE name = 'New Laptop'");
    EXPECT_EQ(Scalar("SELECT identity FROM Clients WHERE id = " + laptop), newIdentity);
    Run("DELETE FROM Sessions WHERE idClient = " + laptop);
    EXPECT_EQ(SignIn("ben", password, laptop).status, 200);

    // A new computer registered without an identity could never be signed in on again: such a sign-in is refused,
    // before its credentials are looked at.
    struct {
        char const* identity; // null: no header
        char const* secret;
    } const bare[] = { { nullptr, password }, { "", password }, { nullptr, "wrong password" } };
    for (auto const& [identity, secret] : bare) {
        SCOPED_TRACE(secret);
        ServerHeaders headers = { { "username", "ben" }, { "password", secret }, { "client", "Bare Laptop" } };
        if (identity)
            headers.push_back({ "identity", identity });
        std::string const before = Rows();
        ServerReply refused = Send("POST", "/sessions/", "", "", headers);
        EXPECT_EQ(refused.status, 400);
        EXPECT_EQ(refused.body, "Missing identity");
        EXPECT_EQ(Rows(), before);
    }
}

TEST_F(SessionHandlerTest, ASignInRefusedAtTheLimitSignsNoComputerOut)
{
    // Anna on three computers, her limit, and a fourth whose only session is ben's, expired.
    ASSERT_EQ(SignIn("anna", password, "New Laptop").status, 200);
    ASSERT_EQ(SignIn("anna", password, "Second Laptop").status, 200);
    ASSERT_EQ(SignIn("ben", password, "Spare Computer").status, 200);
    std::string const spare = Scalar("SELECT id FROM Clients WHERE name = 'Spare Computer'");
    Run("UPDATE Sessions SET timeout = '2000-01-01 00:00:00' WHERE idClient = " + spare);

    std::string const before = Rows();
    ServerReply refused = SignIn("anna", password, spare);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.body, "Maximum number of sessions reached.\nPlease logout of another client to continue.");
    EXPECT_EQ(Rows(), before);
}

TEST_F(SessionHandlerTest, RepeatedFailuresMakeTheAccountWaitLongerEachTimeUntilASuccess)
{
    FakeClock clock;
    auto const retryAfter = [](ServerReply const& reply) { return reply.Header("Retry-After"); };
    for (int i = 0; i < 6; i++)
        ASSERT_EQ(SignIn("anna", "wrong", "").status, 400) << i;
    std::string const before = Rows();
    // While the wait runs even the right password is not looked at, on either path that checks one.
    ServerReply waiting = SignIn("anna", password, "");
    EXPECT_EQ(waiting.status, 429);
    EXPECT_EQ(waiting.reason, "Too Many Requests");
    EXPECT_EQ(waiting.body, "Too many failed attempts; please try again in 2 seconds");
    EXPECT_EQ(retryAfter(waiting), "2");
    ServerReply byHeaders
        = Send("GET", "/sessions/", "", "", { { "email", "anna@example.org" }, { "password", password } });
    EXPECT_EQ(byHeaders.status, 429);
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(SignIn("ben", password, "").status, 200) << "another account is not held up";

    clock.Advance(2000);
    EXPECT_EQ(SignIn("anna", "wrong", "").status, 400);
    EXPECT_EQ(retryAfter(SignIn("anna", password, "")), "4");
    clock.Advance(1000);
    EXPECT_EQ(retryAfter(SignIn("anna", password, "")), "3");
    clock.Advance(3000);
    EXPECT_EQ(SignIn("anna", password, "").status, 200);
    // The success let the account start again: a mistyped password costs no wait.
    EXPECT_EQ(SignIn("anna", "wrong", "").status, 400);
    EXPECT_EQ(SignIn("anna", password, "").status, 200);

    // However long the guessing, the wait never grows beyond five minutes.
    for (int i = 0; i < 30; i++) {
        SignIn("anna", "wrong", "");
        clock.Advance(300000);
    }
    SignIn("anna", "wrong", "");
    EXPECT_EQ(retryAfter(SignIn("anna", password, "")), "300");
}

TEST_F(SessionHandlerTest, ManyFailuresFromOneAddressMakeItWait)
{
    FakeClock clock;
    for (int i = 0; i < 21; i++)
        EXPECT_EQ(SignIn("nobody" + std::to_string(i), password, "").status, 400) << i;
    EXPECT_EQ(SignIn("ben", password, "").status, 429);
    clock.Advance(2000);
    EXPECT_EQ(SignIn("ben", password, "").status, 200);
}

// Anyone may fail for an account: the computer it has signed in on, its session since expired included, still gets
// in from the same address on a small count of its own, and its tries are answered as any other try of the held
// account is, so that the answers list none of the account's computers.
TEST_F(SessionHandlerTest, OthersFailuresForAnAccountHoldOnlyComputersItHasNotSignedInOn)
{
    FakeClock clock;
    auto const answer = [](ServerReply const& reply) {
        return std::to_string(reply.status) + " " + reply.Header("Retry-After") + " " + reply.body;
    };
    ASSERT_EQ(SignIn("anna", password, Id(annaClient)).status, 200);
    for (int i = 0; i < 6; i++)
        ASSERT_EQ(SignIn("anna", "wrong", "").status, 400) << i;
    for (std::string const& held : { std::string(), std::string("New Laptop"), Id(benClient), std::string("999") })
        EXPECT_EQ(SignIn("anna", password, held).status, 429) << "client '" << held << "'";
    Run("UPDATE Sessions SET timeout = '2000-01-01 00:00:00' WHERE idClient = " + Id(annaClient));
    std::string const held = answer(SignIn("anna", "wrong", Id(benClient)));
    EXPECT_EQ(held.rfind("429 2 Too many failed attempts", 0), 0u) << held;
    EXPECT_EQ(answer(SignIn("anna", "wrong", Id(annaClient))), held);
    EXPECT_EQ(SignIn("anna", password, Id(annaClient)).status, 200);
    EXPECT_EQ(Count("Sessions", "idClient = " + Id(annaClient) + " AND timeout > '2001'"), "1");

    // Its address's count holds it as any other, its own failure counted there too: the exception is the account's
    // count alone.
    for (int i = 0; i < 14; i++)
        ASSERT_EQ(SignIn("nobody" + std::to_string(i), password, "").status, 400) << i;
    EXPECT_EQ(SignIn("anna", password, Id(annaClient)).status, 429);
}

// Failed sign-ins hold no reset, and a completed one lets the account sign in again at once from anywhere, an address
// that has no tries of its own as the reset's has, and its own computer once others have spent that computer's count
// too.
TEST_F(SessionHandlerTest, ACompletedResetEndsTheHoldOnTheAccount)
{
    FakeClock clock;
    for (int i = 0; i < 6; i++)
        ASSERT_EQ(SignIn("anna", "wrong", "").status, 400) << i;
    ASSERT_EQ(SignIn("anna", password, "").status, 429);
    for (int i = 0; i < 4; i++)
        ASSERT_EQ(SignIn("anna", "wrong", Id(annaClient)).status, 429) << i;
    ASSERT_EQ(SignIn("anna", password, Id(annaClient)).status, 429);
    ServerReply completed
        = Send("POST", "/resets/", "{\"email\":\"anna@example.org\",\"value\":\"RESETANNA\",\"password\":\"renewed\"}");
    EXPECT_EQ(completed.status, 200) << completed.body;
    EXPECT_EQ(SignIn("anna", "renewed", "", "", "198.51.100.4").status, 200) << "from another address";
    EXPECT_EQ(SignIn("anna", "renewed", "New Laptop").status, 200);
    EXPECT_EQ(SignIn("anna", "renewed", Id(annaClient)).status, 200);
}

TEST_F(SessionHandlerTest, SigningOutEverywhereRemovesTheUsersComputersWithoutACookie)
{
    ASSERT_EQ(SignIn("anna", password, "New Laptop").status, 200);
    ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL(
        ("INSERT INTO Sessions(value, idUser, idClient, timeout) VALUES('WEBWEBWEBWEBWEBWEBWE', " + Id(anna)
            + ", NULL, '2100-01-01 00:00:00')")
            .c_str()));
    std::string const token = Scalar("SELECT value FROM Sessions WHERE idClient = (SELECT id FROM Clients WHERE "
                                     "name = 'New Laptop')");
    ServerReply reply = Send("DELETE", "/sessions/", "", token);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "");
    EXPECT_EQ(reply.Header("Set-Cookie"), "<none>");
    EXPECT_EQ(AnnasSessions(), "2") << "the sessions without a computer stay";
    EXPECT_EQ(Count("Sessions", "idUser = " + Id(ben)), "1");
}

TEST_F(SessionHandlerTest, OneSessionIsListedChangedAndDeletedOnlyByItsUser)
{
    std::string const own = "/sessions/" + Id(annaSession);
    ServerReply listed = Send("GET", "/sessions/", "", annaToken);
    EXPECT_EQ(listed.status, 200);
    EXPECT_EQ(listed.body.rfind("[{", 0), 0u) << listed.body;
    EXPECT_EQ(listed.body.find("EXPIRED"), std::string::npos) << "the current session alone: " << listed.body;
    EXPECT_EQ(listed.Cookie("SESSIONID"), annaToken);

    ServerReply expired = Send("GET", "/sessions/", "", expiredToken);
    EXPECT_EQ(expired.status, 200);
    EXPECT_EQ(expired.body, "[]");
    EXPECT_EQ(expired.Cookie("Expires"), s_pastExpiry);

    EXPECT_EQ(Send("GET", "/sessions/" + Id(benSession), "", annaToken).status, 404);
    EXPECT_EQ(Send("DELETE", "/sessions/" + Id(benSession), "", annaToken).status, 404);
    EXPECT_EQ(Send("GET", "/sessions/?colour=red", "", annaToken).status, 400);
    // The server keeps its sessions as they were opened.
    EXPECT_EQ(Send("PATCH", own, "{\"idUser\":" + Id(anna) + "}", annaToken).status, 401);

    ServerReply deleted = Send("DELETE", own, "", annaToken);
    EXPECT_EQ(deleted.status, 200);
    EXPECT_EQ(deleted.Cookie("SESSIONID"), "");
    EXPECT_EQ(deleted.Cookie("Expires"), s_pastExpiry);
    EXPECT_EQ(Count("Sessions", "id = " + Id(annaSession)), "0");
    EXPECT_EQ(Count("Sessions", "id = " + Id(benSession)), "1");
}

TEST_F(SessionHandlerTest, TheCookieDateIsEnglishUnderAnyLocale)
{
    InCAndGermanLocales([&] {
        ServerReply reply = Send("GET", "/sessions/", "", annaToken);
        EXPECT_EQ(reply.Cookie("Expires"), "Fri, 01 Jan 2100 00:00:00 +0000");
        EXPECT_EQ(Send("GET", "/sessions/").Cookie("Expires"), s_pastExpiry);
    });
}

TEST_F(SessionHandlerTest, TheClientsViewNamesItsAccountByHeaders)
{
    ASSERT_EQ(SignIn("anna", password, "New Laptop").status, 200);
    std::string const laptop = Scalar("SELECT id FROM Sessions WHERE idClient = (SELECT id FROM Clients WHERE name = "
                                      "'New Laptop')");
    for (char const* named : { "anna@example.org", "anna" }) {
        SCOPED_TRACE(named);
        ServerHeaders const account = { { "email", named }, { "password", password } };
        ServerReply sessions = Send("GET", "/sessions/", "", "", account);
        EXPECT_EQ(sessions.status, 200);
        EXPECT_NE(sessions.body.find("\"id\":" + Id(annaSession)), std::string::npos) << sessions.body;
        EXPECT_NE(sessions.body.find("\"id\":" + laptop), std::string::npos) << sessions.body;
        EXPECT_EQ(sessions.body.find("\"idUser\":" + Id(ben)), std::string::npos) << sessions.body;
        ServerReply clients = Send("GET", "/clients/?all=true", "", "", account);
        EXPECT_EQ(clients.status, 200);
        EXPECT_NE(clients.body.find("New Laptop"), std::string::npos) << clients.body;
        EXPECT_EQ(clients.body.find("ben computer"), std::string::npos) << clients.body;
    }
    for (auto const& [named, secret] :
        { std::pair { "anna@example.org", "wrong" }, std::pair { "anna", "" }, std::pair { "", password } }) {
        SCOPED_TRACE(named);
        for (std::string const target : { "/sessions/", "/clients/?all=true" }) {
            ServerReply refused = Send("GET", target, "", "", { { "email", named }, { "password", secret } });
            EXPECT_EQ(refused.status, 401) << target;
            EXPECT_EQ(refused.body, "Unauthorized");
        }
    }
    ServerReply bens = Send("GET", "/sessions/", "", "", { { "email", "ben" }, { "password", password } });
    EXPECT_EQ(bens.status, 200);
    EXPECT_EQ(bens.body.find("\"idUser\":" + Id(anna)), std::string::npos) << bens.body;
    std::string const before = Rows();
    EXPECT_EQ(
        Send("DELETE", "/sessions/" + laptop, "", "", { { "email", "anna" }, { "password", "wrong" } }).status, 401);
    EXPECT_EQ(
        Send("DELETE", "/sessions/" + laptop, "", "", { { "email", "ben" }, { "password", password } }).status, 404);
    EXPECT_EQ(Rows(), before);
    ServerReply signedOut
        = Send("DELETE", "/sessions/" + laptop, "", "", { { "email", "anna" }, { "password", password } });
    EXPECT_EQ(signedOut.status, 200);
    EXPECT_EQ(Count("Sessions", "id = " + laptop), "0");
}

} // namespace
