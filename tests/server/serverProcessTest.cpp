// The program in its server mode, as a process in a temp folder with the test CA's localhost leaf as its TLS files:
// curl as an independent client, a setting stored with --set and served after a restart, the field key's file
// and its mode, the arguments it refuses, and the stop by SIGTERM.
#include "tests/support/core/childProcess.h"
#include "tests/support/core/loopback.h"
#include "tests/support/core/mailPeer.h"
#include "tests/support/core/patience.h"
#include "tests/support/core/tempFolder.h"
#include "tests/support/core/testCertificates.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

class ServerProcessTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::copy_file(certificates.localhost.chain, folder.File("fullchain.pem"));
        std::filesystem::copy_file(certificates.localhost.key, folder.File("privkey.pem"));
    }

    // Runs the program to its end: its standard output and error, then "exit=" and its status.
    std::string Run(std::string const& arguments)
    {
        return RunCommand(std::string(PSALMLANTERN_PROGRAM) + " " + arguments + " 2>&1; echo \"exit=$?\"");
    }

    // Starts the server on a port the system chooses; the port, or 0 when it did not start.
    int Start(std::optional<ChildProcess>& server)
    {
        server.emplace(
            std::vector<std::string> { PSALMLANTERN_PROGRAM, "--serve", folder.Path(), "--listen", "127.0.0.1:0" });
        std::string const line = server->ReadLine();
        std::string const prefix = "Listening on 127.0.0.1:";
        if (line.rfind(prefix, 0) != 0)
            return 0;
        return std::stoi(line.substr(prefix.size()));
    }

    // curl's output for the path, trusting the test CA alone.
    std::string Curl(int port, std::string const& path, std::string const& arguments = std::string())
    {
        return RunCommand("curl -s --noproxy '*' --max-time " + Patience() + " --cacert " + certificates.caFile + " "
            + arguments + " https://127.0.0.1:" + std::to_string(port) + path);
    }

    // kPatience in seconds, for the ceilings of curl and timeout.
    static std::string Patience() { return std::to_string(std::chrono::seconds(kPatience).count()); }

    static unsigned Mode(std::string const& path)
    {
        struct stat info;
        return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
    }

    TempFolder folder;
    TempFolder certificateFolder;
    TestCertificates certificates { certificateFolder.Path() };
};

TEST_F(ServerProcessTest, ASettingStoredWithSetIsServedAfterTheStartAndSigtermEndsTheServer)
{
    std::string const stored = Run("--serve " + folder.Path() + " --set news 'Service at ten'");
    EXPECT_NE(stored.find("Setting news stored\nexit=0"), std::string::npos) << stored;
    EXPECT_NE(Run("--serve " + folder.Path() + " --set stripe_key sk_test_secret").find("exit=0"), std::string::npos);
    // The sign-up below makes a Stripe customer: it is refused here, never sent out of the machine.
    RefusingPort stripe;
    EXPECT_NE(Run("--serve " + folder.Path() + " --set stripe_api_host 127.0.0.1:" + std::to_string(stripe.Port()))
                  .find("exit=0"),
        std::string::npos);
    EXPECT_EQ(Mode(folder.File("field.key")), 0600u);
    EXPECT_EQ(std::filesystem::file_size(folder.File("field.key")), 64u);

    std::optional<ChildProcess> server;
    int const port = Start(server);
    ASSERT_NE(port, 0);
    EXPECT_EQ(Curl(port, "/", "-o /dev/null -w '%{http_code}'"), "404") << "the root names no resource";
    EXPECT_EQ(Curl(port, "/settings/"), "{\"news\":\"Service at ten\"}");
    EXPECT_EQ(Curl(port, "/settings/stripe_key", "-o /dev/null -w '%{http_code}'"), "404");

    // An account made by curl signs in as the sign-in form does, naming a new computer with its identity.
    std::string const account = Curl(port, "/users/",
        "-d '{\"username\":\"operator\",\"email\":\"operator@example.org\",\"password\":\"password\",\"name\":"
        "\"Operator\"}'");
    EXPECT_NE(account.find("\"username\":\"operator\""), std::string::npos) << account;
    std::string const signIn = Curl(port, "/sessions/",
        "-i -X POST -H 'username: operator' -H 'password: password' -H 'client: Test Computer' -H 'identity: "
        "TESTCOMPUTER'");
    EXPECT_NE(signIn.find("HTTP/1.1 200 OK"), std::string::npos) << signIn;
    EXPECT_NE(signIn.find("Set-Cookie: SESSIONID="), std::string::npos) << signIn;
    // The database keeps a write-ahead log while the server runs, as private as the database itself.
    EXPECT_EQ(Mode(folder.File("server.db")), 0600u);
    EXPECT_EQ(Mode(folder.File("server.db-wal")), 0600u);
    EXPECT_EQ(Mode(folder.File("server.db-shm")), 0600u);

    EXPECT_EQ(server->Stop(), 0);
    std::string const log = RunCommand("cat " + folder.File("server.log"));
    EXPECT_NE(log.find("GET /settings/ 200"), std::string::npos) << log;
    EXPECT_NE(log.find("PsalmLantern server stopped"), std::string::npos) << log;
    EXPECT_EQ(log.find("PSALMLANTERN_TEST_CLOCK"), std::string::npos) << "its clock is the machine's";
}

TEST_F(ServerProcessTest, AFeedbackIsMailedToSupportThroughTheMailServerOfTheSettings)
{
    MailPeer mail(certificates.localhost.chain, certificates.localhost.key);
    std::pair<char const*, std::string> const settings[] = { { "email_server", mail.Host() },
        { "email_username", MailPeer::kUser }, { "email_password", MailPeer::kPassword },
        { "email_address_noreply", "noreply@example.org" }, { "email_address_support", "support@example.org" } };
    for (auto const& [key, value] : settings)
        ASSERT_NE(
            Run("--serve " + folder.Path() + " --set " + key + " '" + value + "'").find("exit=0"), std::string::npos)
            << key;
    // The mail server's certificate is of the test CA.
    setenv("PSALMLANTERN_CA_FILE", certificates.caFile.c_str(), 1);
    std::optional<ChildProcess> server;
    int const port = Start(server);
    unsetenv("PSALMLANTERN_CA_FILE");
    ASSERT_NE(port, 0);

    EXPECT_EQ(Curl(port, "/feedbacks/",
                  "-o /dev/null -w '%{http_code}' -d '{\"name\":\"App Feedback\",\"items\":[{\"name\":\"Feedback\","
                  "\"value\":\"The fade is too short\"}]}'"),
        "200");
    auto const deadline = std::chrono::steady_clock::now() + kPatience;
    while (mail.Count() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::vector<SpooledMail> const mails = mail.Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].from, "noreply@example.org");
    EXPECT_EQ(mails[0].to, "support@example.org");
    EXPECT_NE(mails[0].text.find("\r\nSubject: PsalmLantern App Feedback\r\n"), std::string::npos) << mails[0].text;
    EXPECT_NE(mails[0].text.find("<li><b> Feedback</b> : The fade is too short</li>"), std::string::npos)
        << mails[0].text;
    EXPECT_EQ(server->Stop(), 0);
}

TEST_F(ServerProcessTest, AKeyFileOthersMayReadStopsTheStart)
{
    ASSERT_NE(Run("--serve " + folder.Path() + " --set news x").find("exit=0"), std::string::npos);
    ASSERT_EQ(chmod(folder.File("field.key").c_str(), 0644), 0);
    std::string const refused = Run("--serve " + folder.Path() + " --listen 127.0.0.1:0");
    EXPECT_NE(refused.find("field.key may be read by others"), std::string::npos) << refused;
    EXPECT_NE(refused.find("exit=1"), std::string::npos) << refused;
    ASSERT_EQ(chmod(folder.File("field.key").c_str(), 0600), 0);
    EXPECT_NE(Run("--serve " + folder.Path() + " --set news y").find("exit=0"), std::string::npos);
}

// The TLS key is refused as the field key is, and the log, which names accounts and addresses, is the owner's
// alone, also one an older version left readable.
TEST_F(ServerProcessTest, ATlsKeyOthersMayReadStopsTheStartAndTheLogIsTheOwnersAlone)
{
    ASSERT_NE(Run("--serve " + folder.Path() + " --set news x").find("exit=0"), std::string::npos);
    EXPECT_EQ(Mode(folder.File("server.log")), 0600u);
    ASSERT_EQ(chmod(folder.File("server.log").c_str(), 0644), 0);
    ASSERT_EQ(chmod(folder.File("privkey.pem").c_str(), 0640), 0);
    std::string const refused = Run("--serve " + folder.Path() + " --listen 127.0.0.1:0");
    EXPECT_NE(refused.find("privkey.pem may be read by others"), std::string::npos) << refused;
    EXPECT_NE(refused.find("exit=1"), std::string::npos) << refused;
    ASSERT_NE(Run("--serve " + folder.Path() + " --set news y").find("exit=0"), std::string::npos);
    EXPECT_EQ(Mode(folder.File("server.log")), 0600u);
}

// A server started twice on one port would take a share of the connections unseen, each with its own accounts.
// The second is refused before it writes to the folder it is given, the running server's own or a new one: one
// line says why, no log or database is begun beside the running one's, and none is made in a new folder.
TEST_F(ServerProcessTest, ASecondServerOnAPortInUseEndsWithOneLineAndTouchesNothing)
{
    std::optional<ChildProcess> server;
    int const port = Start(server);
    ASSERT_NE(port, 0);
    TempFolder fresh;
    std::filesystem::copy_file(certificates.localhost.chain, fresh.File("fullchain.pem"));
    std::filesystem::copy_file(certificates.localhost.key, fresh.File("privkey.pem"));
    // Each file's name, size and content, so a line appended or a file begun shows.
    auto const contents = [](std::string const& path) {
        return RunCommand("cd " + path + " && for f in *; do echo \"$f $(wc -c < \"$f\") $(md5sum < \"$f\")\"; done");
    };
    // Answered once first, so that what its first request writes is written before the folders are looked at.
    ASSERT_EQ(Curl(port, "/settings/", "-o /dev/null -w '%{http_code}'"), "200");
    for (std::string const& second : { folder.Path(), fresh.Path() }) {
        SCOPED_TRACE(second);
        std::string const before = contents(second);
        // A server that listened alongside would run until the time-out ended it.
        std::string const refused = RunCommand("timeout " + Patience() + " " + std::string(PSALMLANTERN_PROGRAM)
            + " --serve " + second + " --listen 127.0.0.1:" + std::to_string(port) + " 2>&1; echo \"exit=$?\"");
        EXPECT_EQ(refused,
            "Error: 127.0.0.1:" + std::to_string(port)
                + " is in use by another program, perhaps a server started before\nexit=1\n");
        EXPECT_EQ(contents(second), before);
    }
    EXPECT_EQ(Curl(port, "/settings/", "-o /dev/null -w '%{http_code}'"), "200");
    EXPECT_EQ(server->Stop(), 0);
}

// A first start killed while it wrote the key leaves at most its part file: the next start makes the key.
TEST_F(ServerProcessTest, AKeyLeftHalfWrittenByAKilledStartIsMadeAfresh)
{
    std::ofstream(folder.File("field.key.part")) << "half";
    ASSERT_NE(Run("--serve " + folder.Path() + " --set news x").find("exit=0"), std::string::npos);
    EXPECT_EQ(Mode(folder.File("field.key")), 0600u);
    EXPECT_EQ(std::filesystem::file_size(folder.File("field.key")), 64u);
    EXPECT_FALSE(std::filesystem::exists(folder.File("field.key.part")));
}

TEST_F(ServerProcessTest, ArgumentsItDoesNotUnderstandEndItWithTwo)
{
    for (std::string const& arguments : { std::string("--serve"), "--serve " + folder.Path() + " --listen 127.0.0.1",
             "--serve " + folder.Path() + " --listen 127.0.0.1:70000", "--serve " + folder.Path() + " --set news",
             "--serve " + folder.Path() + " --colour red" }) {
        std::string const output = Run(arguments);
        EXPECT_NE(output.find("Usage: psalmlantern --serve <folder>"), std::string::npos) << arguments;
        EXPECT_NE(output.find("exit=2"), std::string::npos) << arguments;
    }
    std::string const missing = Run("--serve " + folder.File("missing") + " --set news x");
    EXPECT_NE(missing.find("exit=1"), std::string::npos) << missing;
    EXPECT_FALSE(std::filesystem::exists(folder.File("missing")));
}

} // namespace
