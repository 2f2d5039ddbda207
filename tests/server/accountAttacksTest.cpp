// What an anonymous client can do to another's account, against the program's server as a process with curl as
// every client: fail for the account to keep it from signing in, and ask for its password reset again and again.
#include "tests/support/core/patience.h"
#include "tests/support/core/serverProcess.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class AccountAttacksTest : public testing::Test {
protected:
    // The server's clock stands still: no hold ends and no count of failures or mails passes its time while the
    // test runs, however busy the machine.
    AccountAttacksTest() { server.DriveClock(); }

    // Makes bea's account, as the program's sign-up does.
    void SignUp()
    {
        server.Curl("/users/",
            "-d '{\"username\":\"bea\",\"email\":\"bea@example.org\",\"password\":\"password\",\"name\":\"Bea\"}'");
    }
    // The status of a sign-in to bea's account from the address, as the sign-in form sends it.
    std::string SignIn(char const* from, std::string const& password, std::string const& client)
    {
        return server.Curl("/sessions/",
            std::string("--interface ") + from + " -X POST -o /dev/null -w '%{http_code}' -H 'username: bea' -H "
                + "'password: " + password + "' -H 'client: " + client + "'");
    }

    // The whole answer to a sign-in to bea's account from the address: the body, the status and "Retry-After".
    std::string Answer(std::string const& from, std::string const& password, std::string const& client)
    {
        return server.Curl("/sessions/",
            "--interface " + from + " -X POST -w ' %{http_code} %header{retry-after}' -H 'username: bea' -H "
                + "'password: " + password + "' -H 'client: " + client + "'");
    }

    TempFolder certificateFolder;
    TestCertificates certificates { certificateFolder.Path() };
    ServerProcess server { PSALMLANTERN_PROGRAM, certificates.localhost, certificates.caFile };
};

// Wrong passwords for bea from another address until her account is held: a new computer of hers is held with it,
// the one she has signed in on before is not.
TEST_F(AccountAttacksTest, FailuresForAnAccountKeepNotItsOwnComputerFromSigningIn)
{
    ASSERT_TRUE(server.Start());
    SignUp();
    ClsJson const computer = ServerProcess::Parsed(server.Curl("/clients/", "-d '{\"name\": \"bea computer\"}'"));
    std::string const known = std::to_string(computer["id"].GetInteger());
    ASSERT_EQ(SignIn("127.0.0.1", "password", known), "200");

    std::string attack;
    for (int i = 0; i < 10 && attack.find("429") == std::string::npos; i++)
        attack += SignIn("127.0.0.2", "guess", "") + " ";
    EXPECT_EQ(attack, "400 400 400 400 400 400 429 ");
    EXPECT_EQ(SignIn("127.0.0.1", "password", "bea laptop"), "429");
    EXPECT_EQ(SignIn("127.0.0.1", "password", known), "200");
    EXPECT_EQ(server.Stop(), 0);
}

// Requests for one address while its reset mail is held back are answered as the first is, but store no token.
TEST_F(AccountAttacksTest, ResetRequestsWhileTheMailIsHeldBackStoreNoToken)
{
    ASSERT_TRUE(server.Start());
    SignUp();
    std::string const statuses = RunCommand("for i in $(seq 40); do curl -s --noproxy '*' --max-time "
        + std::to_string(std::chrono::seconds(kPatience).count()) + " --cacert " + certificates.caFile
        + " -o /dev/null -w '%{http_code} ' -d '{\"email\":\"bea@example.org\"}' https://" + server.Host()
        + "/resets/; done");
    std::string expected;
    for (int i = 0; i < 40; i++)
        expected += "200 ";
    EXPECT_EQ(statuses, expected);
    EXPECT_EQ(server.Sql("SELECT count(*) FROM Resets"), "1\n");
    EXPECT_EQ(server.Stop(), 0);
}

// Guesses for bea from a new address each, naming her computer or any other: her account's count holds them all,
// answered alike whichever computer they name, so the answers list none of hers. Her computer gets in on a small
// count of its own meanwhile; once the guessers have spent that too, a completed reset lets her in.
TEST_F(AccountAttacksTest, GuessesFromManyAddressesAreHeldAlikeWhateverComputerTheyName)
{
    ASSERT_TRUE(server.Start());
    SignUp();
    ClsJson const computer = ServerProcess::Parsed(server.Curl("/clients/", "-d '{\"name\": \"bea computer\"}'"));
    std::string const known = std::to_string(computer["id"].GetInteger());
    ASSERT_EQ(SignIn("127.0.0.1", "password", known), "200");
    ASSERT_EQ(server.SignedIn("cal").size(), 20u);
    std::string const cals = server.Sql("SELECT id FROM Clients WHERE name = 'cal computer'");
    std::string const another = cals.substr(0, cals.find('\n'));

    std::string const refused = "Incorrect password 400 ";
    std::string const held = "Too many failed attempts; please try again in 2 seconds 429 2";
    int address = 10;
    auto const guess = [&](std::vector<std::string> const& clients, int count) {
        std::vector<std::string> answers;
        for (int i = 0; i < count; i++)
            answers.push_back(
                Answer("127.0.0." + std::to_string(address++), "guess", clients[size_t(i) % clients.size()]));
        return answers;
    };
    std::vector<std::string> expected(30, held);
    std::fill_n(expected.begin(), 6, refused);
    EXPECT_EQ(guess({ another, "", "999", "laptop" }, 30), expected);
    EXPECT_EQ(SignIn("127.0.0.1", "password", known), "200");

    EXPECT_EQ(guess({ known, another, "", "999", "laptop" }, 30), std::vector<std::string>(30, held));
    EXPECT_EQ(Answer("127.0.0." + std::to_string(address++), "password", known), held);
    EXPECT_EQ(Answer("127.0.0.1", "password", known), held);

    server.Curl("/resets/", "-d '{\"email\":\"bea@example.org\"}'");
    std::string const token = server.Sql("SELECT value FROM Resets");
    ASSERT_EQ(server.Curl("/resets/",
                  "-o /dev/null -w '%{http_code}' -d '{\"email\":\"bea@example.org\",\"value\":\""
                      + token.substr(0, token.find('\n')) + "\",\"password\":\"renewed\"}'"),
        "200");
    EXPECT_EQ(SignIn("127.0.0.1", "renewed", known), "200");
    EXPECT_EQ(server.Stop(), 0);
}

// A computer's row is written by a session of its own account alone: without a session or with another account's,
// bea's computer keeps its versions.
TEST_F(AccountAttacksTest, OnlyTheComputersOwnAccountWritesItsVersions)
{
    ASSERT_TRUE(server.Start());
    SignUp();
    ClsJson const computer = ServerProcess::Parsed(server.Curl("/clients/", "-d '{\"name\": \"bea computer\"}'"));
    std::string const id = std::to_string(computer["id"].GetInteger());
    std::string const session
        = server.Curl("/sessions/", "-X POST -H 'username: bea' -H 'password: password' -H 'client: " + id + "'");
    std::string const beas = std::string(ServerProcess::Parsed(session)["value"].GetString());
    std::string const cals = server.SignedIn("cal");
    std::string const row = "SELECT buildVersion || ',' || databaseVersion FROM Clients WHERE id = " + id;
    std::string const before = server.Sql(row);
    auto const put = [&](std::string const& cookie) {
        return server.Curl("/clients/" + id,
            "-X PUT -o /dev/null -w '%{http_code}' " + cookie + " -d '{\"id\":" + id
                + ",\"name\":\"bea computer\",\"buildVersion\":9,\"databaseVersion\":9}'");
    };
    EXPECT_EQ(put(""), "401");
    EXPECT_EQ(server.Sql(row), before);
    EXPECT_EQ(put("-b SESSIONID=" + cals), "404");
    EXPECT_EQ(server.Sql(row), before);
    EXPECT_EQ(put("-b SESSIONID=" + beas), "200");
    EXPECT_EQ(server.Sql(row), "9,9\n");
    EXPECT_EQ(server.Stop(), 0);
}

} // namespace
