// The README's steps for a local server, run as the README writes them against the program's server as a process:
// the account made with its curl line, and a password reset asked for and completed with its two curl lines, the
// value taken from the link of the mail the mail server received.
#include "tests/support/core/mailPeer.h"
#include "tests/support/core/patience.h"
#include "tests/support/core/serverProcess.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// The commands of the README's shell blocks, without their comments: a line continued with a backslash, or inside a
// quote, is joined to the next.
std::vector<std::string> ReadmeCommands()
{
    std::ifstream readme(std::string(PSALM_SOURCE_DIR) + "README.md");
    std::vector<std::string> commands;
    bool inShell = false;
    std::string pending;
    char quote = 0; // the quote open at the end of pending, 0 for none
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("```", 0) == 0) {
            inShell = line == "```sh";
            continue;
        }
        if (!inShell)
            continue;
        for (size_t i = 0; i < line.size(); i++) {
            char const c = line[i];
            if (quote) {
                quote = c == quote ? 0 : quote;
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == '#' && (i == 0 || line[i - 1] == ' ')) {
                line.erase(i);
                break;
            }
        }
        pending += line;
        if (quote) {
            pending += "\n";
            continue;
        }
        if (!pending.empty() && pending.back() == '\\') {
            pending.pop_back();
            continue;
        }
        if (pending.find_first_not_of(' ') != std::string::npos)
            commands.push_back(pending);
        pending.clear();
    }
    return commands;
}

// The README's commands that hold the text, in its order.
std::vector<std::string> CommandsWith(std::string const& text)
{
    std::vector<std::string> found;
    for (std::string const& command : ReadmeCommands()) {
        if (command.find(text) != std::string::npos)
            found.push_back(command);
    }
    return found;
}

void ReplaceAll(std::string& text, std::string const& from, std::string const& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

class LocalServerStepsTest : public testing::Test {
protected:
    // The README's command aimed at this test's server and CA, run by the shell; its output.
    std::string Run(std::string command) const
    {
        ReplaceAll(command, "~/psalmlantern-server/ca.pem", certificates.caFile);
        ReplaceAll(command, "https://127.0.0.1:8443", "https://" + server.Host());
        ReplaceAll(command, "curl ", "curl -s --noproxy '*' ");
        return RunCommand(command);
    }
    // The status of a sign-in as the sign-in form sends it.
    std::string SignIn(std::string const& password) const
    {
        return server.Curl("/sessions/",
            "-X POST -o /dev/null -w '%{http_code}' -H 'username: operator' -H 'password: " + password
                + "' -H 'client: operator computer' -H 'identity: OPERATORCOMPUTER'");
    }

    TempFolder certificateFolder;
    TestCertificates certificates { certificateFolder.Path() };
    ServerProcess server { PSALMLANTERN_PROGRAM, certificates.localhost, certificates.caFile };
};

TEST_F(LocalServerStepsTest, TheReadmesResetLinesSetANewPasswordWithTheValueOfTheMailedLink)
{
    MailPeer mail(certificates.localhost.chain, certificates.localhost.key);
    for (auto const& [key, value] : mail.ServerSettings())
        ASSERT_TRUE(server.Set(key, value)) << key;
    ASSERT_TRUE(server.Start());
    std::vector<std::string> const account = CommandsWith("https://127.0.0.1:8443/users/");
    ASSERT_EQ(account.size(), 1u);
    std::string const made = Run(account[0]);
    ASSERT_EQ(SignIn("password"), "200") << account[0] << "\n" << made;

    std::vector<std::string> const reset = CommandsWith("resets/");
    std::vector<std::string> const value = CommandsWith("value=");
    ASSERT_EQ(reset.size(), 2u) << "the request and the completion";
    ASSERT_EQ(value.size(), 1u);
    Run(reset[0]);
    auto const deadline = std::chrono::steady_clock::now() + kPatience;
    while (mail.Count() < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::vector<SpooledMail> const mails = mail.Mails();
    ASSERT_EQ(mails.size(), 1u) << "the reset's, the account having no welcome without a payment service";
    std::string const& text = mails[0].text;
    size_t const at = text.find("&value=");
    ASSERT_NE(at, std::string::npos) << text;
    std::string const mailed = text.substr(at + 7, 20);
    EXPECT_EQ(mailed.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << mailed;

    // The value line, with the mailed letters in place of the README's, sets the shell's variable for the completion.
    std::string const given = value[0].substr(value[0].find('=') + 1, 20);
    std::string valueLine = value[0];
    ReplaceAll(valueLine, given, mailed);
    Run(valueLine + "\n" + reset[1]);
    EXPECT_EQ(SignIn("a new password"), "200");
    EXPECT_NE(SignIn("password"), "200");
    EXPECT_EQ(server.Sql("SELECT done FROM Resets"), "1\n");
    EXPECT_EQ(server.Stop(), 0);
}

} // namespace
