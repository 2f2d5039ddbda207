// What signing in and out and registering computers may cost the server, against the program's server as a process
// with curl as every client: the hourly counts of sign-ins per account and per address and of new computers per
// address, the length of a computer's name on every path that stores one, and the Sessions rows that signing in over
// and over leaves.
#include "data/client.h"
#include "data/session.h"
#include "tests/support/core/serverProcess.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class SignInCostsTest : public testing::Test {
protected:
    // The reply to a sign-in from the address as the sign-in form sends it: the body, a space and the status. A
    // computer the server holds is named with its identity, and a new one registers with Identity(its name) unless
    // another is given.
    std::string SignIn(char const* from, std::string const& username, std::string const& client,
        std::string const& password = "password", std::string const& identity = std::string()) const
    {
        std::string const proof = ServerProcess::SignInIdentity(client, identity);
        return server.Curl("/sessions/",
            std::string("--interface ") + from + " -X POST -w ' %{http_code}' -H 'username: " + username
                + "' -H 'password: " + password + "' -H 'client: " + client + "'"
                + (proof.empty() ? std::string() : " -H 'identity: " + proof + "'"));
    }
    // A sign-in of the computer the server holds under Identity(name), as SignIn.
    std::string SignInOn(char const* from, std::string const& username, std::string const& client) const
    {
        return SignIn(from, username, client, "password", ServerProcess::Identity(s_computer));
    }
    static constexpr char s_computer[] = "Linux Computer";
    // The session a sign-in opened, from its reply; null when it opened none.
    static ClsJson Session(std::string const& reply)
    {
        return ServerProcess::Parsed(reply.substr(0, reply.rfind(' ')));
    }
    static std::string Status(std::string const& reply) { return reply.substr(reply.rfind(' ') + 1); }
    // curl's status for the request with the JSON body from the address, with the session when a token is given.
    std::string Send(char const* method, std::string const& path, std::string const& body, char const* from,
        std::string const& token = std::string()) const
    {
        return server.Curl(path,
            std::string("--interface ") + from + " -X " + method + " -o /dev/null -w '%{http_code}' -d '" + body + "'"
                + (token.empty() ? std::string() : " -b SESSIONID=" + token));
    }
    std::string Register(char const* from, std::string const& name = "Linux Computer") const
    {
        return Send("POST", "/clients/", "{\"name\":\"" + name + "\"}", from);
    }
    void SignUp(std::string const& username) const
    {
        ASSERT_EQ(Send("POST", "/users/",
                      "{\"username\":\"" + username + "\",\"email\":\"" + username
                          + "@example.org\",\"password\":\"password\",\"name\":\"" + username + "\"}",
                      "127.0.0.1"),
            "200");
    }
    std::string Count(std::string const& table, std::string const& where = "1") const
    {
        std::string const count = server.Sql("SELECT count(*) FROM " + table + " WHERE " + where);
        return count.substr(0, count.find('\n'));
    }

    TempFolder certificateFolder;
    TestCertificates certificates { certificateFolder.Path() };
    ServerProcess server { PSALMLANTERN_PROGRAM, certificates.localhost, certificates.caFile };
};

// An account's sign-ins are counted within the hour from every address together, and an address's for every account
// together: past either count a sign-in is answered 429 and opens no session, while other accounts and addresses sign
// in; failures spend neither count, so nobody but the owner spends an account's, and the next hour starts anew.
TEST_F(SignInCostsTest, SignInsAreCountedPerAccountAndPerAddressWithinTheHour)
{
    ASSERT_TRUE(server.Set("sign_ins_account_hourly_count", "2"));
    ASSERT_TRUE(server.Set("sign_ins_hourly_count", "3"));
    server.DriveClock();
    ASSERT_TRUE(server.Start());
    for (char const* username : { "anna", "ben", "cal" })
        SignUp(username);
    for (int i = 0; i < 4; i++)
        ASSERT_EQ(Status(SignIn("127.0.0.2", "anna", "", "wrong")), "400") << i;
    struct {
        char const* from;
        char const* username;
        char const* status;
    } const signIns[] = {
        { "127.0.0.2", "anna", "200" },
        { "127.0.0.3", "anna", "200" },
        { "127.0.0.4", "anna", "429" },
        { "127.0.0.2", "ben", "200" },
        { "127.0.0.2", "cal", "200" },
        { "127.0.0.2", "cal", "429" },
        { "127.0.0.5", "cal", "200" },
    };
    for (auto const& signIn : signIns)
        EXPECT_EQ(Status(SignIn(signIn.from, signIn.username, "")), signIn.status)
            << signIn.username << " from " << signIn.from;
    EXPECT_EQ(SignIn("127.0.0.6", "anna", ""), "Too many sign-ins within the hour; please try again later 429");
    EXPECT_EQ(Count("Sessions"), "5");

    ASSERT_TRUE(server.MoveClock(3600 * 1000));
    EXPECT_EQ(Status(SignIn("127.0.0.2", "anna", "")) + Status(SignIn("127.0.0.2", "cal", "")), "200200");
    EXPECT_EQ(server.Stop(), 0);
}

// The computers an address registers are counted within the hour, by POST, by sign-ins naming a new one and by each
// computer a PUT or PATCH of the collection adds alike, signed in or not: past the count each is answered 429 and
// stores nothing (a write of more computers than are left stores none of them), while another address registers; the
// next hour it is taken again. A computer's writes of its own row, writes refused and a sign-in refused for the
// account's limit of computers register nothing.
TEST_F(SignInCostsTest, AnAddressesNewComputersAreCountedWithinTheHour)
{
    ASSERT_TRUE(server.Set("clients_hourly_count", "5"));
    server.DriveClock();
    ASSERT_TRUE(server.Start());
    SignUp("anna");
    // Signed in without a computer, which registers none.
    std::string const anna(Session(SignIn("127.0.0.2", "anna", ""))["value"].GetString());
    auto const computers = [](int count) {
        std::string array;
        for (int i = 0; i < count; i++)
            array += std::string(array.empty() ? "[" : ",") + "{\"name\":\"Linux Computer\",\"identity\":\"PUT"
                + std::to_string(i) + "\"}";
        return array + "]";
    };
    // The laptop's session once its sign-in has registered it, and a write of its own row.
    ClsJson laptop;
    auto const ownRow = [&](char const* method) {
        std::string const id = std::to_string(laptop["idClient"].GetInteger());
        std::string const body = "{\"id\":" + id + ",\"name\":\"anna laptop\",\"buildVersion\":2}";
        return Send(method, "/clients/", "[" + body + "]", "127.0.0.2", std::string(laptop["value"].GetString()));
    };
    // A sign-in naming a new computer while the laptop and two computers registered from elsewhere are signed in,
    // the account's limit; the two then sign out.
    std::string const elsewhere[]
        = { std::to_string(server.Register(s_computer)), std::to_string(server.Register(s_computer)) };
    auto const pastTheAccountsComputers = [&] {
        std::string statuses;
        std::vector<ClsJson> sessions;
        for (std::string const& id : elsewhere) {
            std::string const reply = SignInOn("127.0.0.1", "anna", id);
            sessions.push_back(Session(reply));
            statuses += Status(reply);
        }
        statuses += " " + SignIn("127.0.0.2", "anna", "anna tablet") + " ";
        for (ClsJson const& session : sessions) {
            statuses += Send("DELETE", "/sessions/" + std::to_string(session["id"].GetInteger()), "", "127.0.0.1",
                std::string(session["value"].GetString()));
        }
        return statuses;
    };
    struct {
        char const* what;
        std::function<std::string()> registration;
        char const* status;
    } const registrations[] = {
        { "POST", [&] { return Register("127.0.0.2"); }, "200" },
        { "a sign-in",
            [&] {
                std::string const reply = SignIn("127.0.0.2", "anna", "anna laptop");
                laptop = Session(reply);
                return Status(reply);
            },
            "200" },
        { "its own row, five times",
            [&] { return ownRow("PATCH") + ownRow("PATCH") + ownRow("PUT") + ownRow("PATCH") + ownRow("PUT"); },
            "200200200200200" },
        { "a name too long", [&] { return Register("127.0.0.2", std::string(ClsClient::kLongestName + 1, 'n')); },
            "400" },
        { "a PUT deleting its own row",
            [&] {
                return Send("PUT", "/clients/", computers(1), "127.0.0.2", std::string(laptop["value"].GetString()));
            },
            "403" },
        { "a sign-in past the account's computers", pastTheAccountsComputers,
            "200200 Maximum number of sessions reached.\nPlease logout of another client to continue. 400 200200" },
        { "PATCH signed out", [&] { return Send("PATCH", "/clients/", computers(1), "127.0.0.2"); }, "200" },
        { "PUT signed out", [&] { return Send("PUT", "/clients/", computers(1), "127.0.0.2"); }, "200" },
        { "PATCH of two, one left", [&] { return Send("PATCH", "/clients/", computers(2), "127.0.0.2", anna); },
            "429" },
        { "PATCH of one", [&] { return Send("PATCH", "/clients/", computers(1), "127.0.0.2", anna); }, "200" },
        { "POST past the count", [&] { return Register("127.0.0.2"); }, "429" },
        { "PATCH past the count", [&] { return Send("PATCH", "/clients/", computers(1), "127.0.0.2"); }, "429" },
        { "PUT past the count", [&] { return Send("PUT", "/clients/", computers(1), "127.0.0.2", anna); }, "429" },
    };
    for (auto const& registration : registrations)
        EXPECT_EQ(registration.registration(), registration.status) << registration.what;
    EXPECT_EQ(SignIn("127.0.0.2", "anna", "anna tablet"),
        "Too many new computers within the hour; please try again later 429");
    EXPECT_EQ(Register("127.0.0.3"), "200");
    EXPECT_EQ(Count("Clients"), "8");
    EXPECT_EQ(Count("Sessions"), "2");

    ASSERT_TRUE(server.MoveClock(3600 * 1000));
    EXPECT_EQ(Status(SignIn("127.0.0.2", "anna", "anna tablet")), "200");
    EXPECT_EQ(server.Stop(), 0);
}

// A computer's name takes at most a fixed count of characters, whichever request stores it, signed in or not: a
// sign-in naming a new computer, a registration, and its own session's change of its row. Past it the request is
// answered 400 saying so and stores nothing; at it, in characters of two bytes each, it is stored.
TEST_F(SignInCostsTest, AComputersNameIsBoundedOnEveryPathThatStoresOne)
{
    ASSERT_TRUE(server.Start());
    SignUp("anna");
    std::string const id = std::to_string(server.Register(s_computer));
    std::string const token = std::string(Session(SignInOn("127.0.0.1", "anna", id))["value"].GetString());
    ASSERT_EQ(token.size(), 20u);

    std::string longest;
    for (unsigned long i = 0; i < ClsClient::kLongestName; i++)
        longest += "\u00e9";
    std::string const refusal = "name is longer than " + std::to_string(ClsClient::kLongestName) + " characters";
    struct {
        char const* path;
        std::function<std::string(std::string const& name)> store; // the status
    } const paths[] = {
        { "a sign-in", [&](std::string const& name) { return Status(SignIn("127.0.0.1", "anna", name)); } },
        { "a registration", [&](std::string const& name) { return Register("127.0.0.1", name); } },
        { "a change of its row",
            [&](std::string const& name) {
                return Send("PUT", "/clients/" + id,
                    "{\"id\":" + id + ",\"name\":\"" + name + "\",\"buildVersion\":3,\"databaseVersion\":9}",
                    "127.0.0.1", token);
            } },
    };
    for (auto const& path : paths) {
        std::string const stored = Count("Clients", "name = '" + longest + "'");
        EXPECT_EQ(path.store(longest + "e"), "400") << path.path;
        EXPECT_EQ(Count("Clients", "length(name) > " + std::to_string(ClsClient::kLongestName)), "0") << path.path;
        EXPECT_EQ(path.store(longest), "200") << path.path;
        EXPECT_EQ(Count("Clients", "name = '" + longest + "'"), std::to_string(std::stoi(stored) + 1)) << path.path;
    }
    EXPECT_EQ(server.Curl("/clients/", "-d '{\"name\":\"" + longest + "e\"}'"), refusal);
    EXPECT_EQ(SignIn("127.0.0.1", "anna", longest + "e"), refusal + " 400");
    EXPECT_EQ(server.Stop(), 0);
}

// The Sessions table grows with computers, not with sign-ins: a computer's next session replaces its last, a sign-out
// removes its session, and the sessions without a computer are the account's newest few, the oldest signed out as
// the next opens.
TEST_F(SignInCostsTest, SigningInOverAndOverLeavesARowPerComputerAndAFewWithoutOne)
{
    ASSERT_TRUE(server.Set("sign_ins_account_hourly_count", "1000"));
    ASSERT_TRUE(server.Start());
    SignUp("anna");
    std::string const id = std::to_string(server.Register(s_computer));
    auto const rows = [&] {
        return Count("Sessions", "idClient = " + id) + " with the computer, " + Count("Sessions", "idClient IS NULL")
            + " without";
    };
    std::string const withoutComputer = std::to_string(ClsSession::kSessionsWithoutClient);

    for (int i = 0; i < 12; i++)
        ASSERT_EQ(Status(SignInOn("127.0.0.1", "anna", id)), "200") << i;
    EXPECT_EQ(rows(), "1 with the computer, 0 without");
    std::vector<std::string> tokens;
    for (int i = 0; i < 12; i++) {
        ClsJson const session = Session(SignInOn("127.0.0.1", "anna", id));
        EXPECT_EQ(Send("DELETE", "/sessions/" + std::to_string(session["id"].GetInteger()), "", "127.0.0.1",
                      std::string(session["value"].GetString())),
            "200")
            << i;
        tokens.push_back(std::string(Session(SignIn("127.0.0.1", "anna", ""))["value"].GetString()));
    }
    EXPECT_EQ(rows(), "0 with the computer, " + withoutComputer + " without");
    auto const signedIn = [&](std::string const& token) {
        return server.Curl("/sessions/", "-b SESSIONID=" + token).find(token) != std::string::npos;
    };
    EXPECT_FALSE(signedIn(tokens.front())) << "the oldest signed out";
    EXPECT_TRUE(signedIn(tokens.back()));
    EXPECT_EQ(server.Stop(), 0);
}

} // namespace
