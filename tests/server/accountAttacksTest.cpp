// What an anonymous client can do to another's account, against the program's server as a process with curl as
// every client: fail for the account to keep it from signing in, and ask for its password reset again and again.
#include "tests/support/core/patience.h"
#include "tests/support/core/serverProcess.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>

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

} // namespace
