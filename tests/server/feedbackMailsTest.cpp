// What feedback may cost the server in mail, against the program's server as a process with curl as every client:
// an account's feedback is mailed to support once in the quiet time, as an address's without an account is; while
// the mail server is away, the mails waiting for it stay within the queue's bound however many feedbacks arrive; and
// with no mail server set, none waits at all.
#include "data/commerce/emailer.h"
#include "data/commerce/supportNotices.h"
#include "data/feedback.h"
#include "tests/support/core/loopback.h"
#include "tests/support/core/mailPeer.h"
#include "tests/support/core/patience.h"
#include "tests/support/core/serverProcess.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

class FeedbackMailsTest : public testing::Test {
protected:
    // The server's clock stands still: no quiet time passes and no mail is tried again while the test runs.
    FeedbackMailsTest() { server.DriveClock(); }

    // Mails go to the mail server, from the address of the settings.
    bool UseMailServer(std::string const& host)
    {
        std::pair<char const*, std::string> const settings[] = { { "email_server", host },
            { "email_username", MailPeer::kUser }, { "email_password", MailPeer::kPassword },
            { "email_address_noreply", "noreply@example.org" }, { "email_address_support", "support@example.org" } };
        for (auto const& [key, value] : settings) {
            if (!server.Set(key, value))
                return false;
        }
        return true;
    }
    // curl's status for a feedback as the feedback form sends it, by the account when one is given, from the address.
    std::string Feedback(
        std::string const& text, char const* from, long long idUser = 0, std::string const& token = std::string()) const
    {
        std::ofstream(server.File("feedback.json"), std::ios::binary)
            << "{\"idUser\":" << idUser << ",\"name\":\"App Feedback\",\"items\":[{\"name\":\"Feedback\",\"value\":\""
            << text << "\"}]}";
        return server.Curl("/feedbacks/",
            std::string("--interface ") + from + " --data-binary @" + server.File("feedback.json")
                + (token.empty() ? std::string() : " -H 'Cookie: SESSIONID=" + token + "'")
                + " -o /dev/null -w '%{http_code}'");
    }
    // How many lines of the server's log hold the text.
    int Logged(std::string const& text) const
    {
        std::ifstream log(server.File("server.log"));
        int count = 0;
        for (std::string line; std::getline(log, line);)
            count += line.find(text) != std::string::npos;
        return count;
    }

    TempFolder certificateFolder;
    TestCertificates certificates { certificateFolder.Path() };
    ServerProcess server { PSALMLANTERN_PROGRAM, certificates.localhost, certificates.caFile };
};

// An account's feedback is heard of once in the quiet time, from whichever address it comes; the account's next mail
// says how many more were stored meanwhile. Another account is heard of as it comes.
TEST_F(FeedbackMailsTest, AnAccountsFeedbackIsMailedOnceInTheQuietTimeAndTheNextMailCountsTheRest)
{
    MailPeer mail(certificates.localhost.chain, certificates.localhost.key);
    ASSERT_TRUE(UseMailServer(mail.Host()));
    ASSERT_TRUE(server.Start());
    ClsJson const anna = ServerProcess::Parsed(server.SignUpAndIn(
        "anna", "password", server.Register("anna computer"), ServerProcess::Identity("anna computer")));
    std::string const token(anna["value"].GetString());
    long long const id = anna["idUser"].GetInteger();
    ASSERT_NE(id, 0);
    std::string statuses;
    for (char const* from : { "127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5" })
        statuses += Feedback(std::string("From ") + from, from, id, token) + " ";
    EXPECT_EQ(statuses, "200 200 200 200 200 ");
    ASSERT_TRUE(server.MoveClock(static_cast<int>(ClsSupportNotices::s_nQuietMs)));
    EXPECT_EQ(Feedback("After the quiet time", "127.0.0.1", id, token), "200");

    // The queue sends in order: once the later mail is there, any held-back one would be too.
    auto const deadline = std::chrono::steady_clock::now() + kPatience;
    while (mail.Count() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::vector<SpooledMail> const mails = mail.Mails();
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_NE(mails[0].text.find("From 127.0.0.1"), std::string::npos) << mails[0].text;
    EXPECT_NE(mails[0].text.find("<p>Feedback forms from the same account within 10 minutes are stored without a "
                                 "notice.</p>"),
        std::string::npos)
        << mails[0].text;
    EXPECT_NE(mails[1].text.find("After the quiet time"), std::string::npos) << mails[1].text;
    EXPECT_NE(mails[1].text.find("<p>4 more feedback forms from the same account were stored without a notice since "
                                 "the last one.</p>"),
        std::string::npos)
        << mails[1].text;
    EXPECT_EQ(server.Sql("SELECT count(*) FROM Feedbacks"), "6\n");
    EXPECT_EQ(server.Stop(), 0);
}

// While the mail server refuses every connection, each feedback's mail waits for the next try, a long form's with
// only the part a mail shows: past the queue's bytes the mails are lost with a trace, never the forms.
TEST_F(FeedbackMailsTest, WhileTheMailServerIsAwayTheWaitingMailsStayWithinTheQueuesBound)
{
    RefusingPort refusing;
    ASSERT_TRUE(UseMailServer("127.0.0.1:" + std::to_string(refusing.Port())));
    ASSERT_TRUE(server.Start());
    // Each mail shows 64 KiB of "<", four times as long escaped: the queue takes fewer than 64 of them.
    std::string const text(2 * ClsFeedback::s_nMailedText, '<');
    int const forms = static_cast<int>(ClsEmailer::s_nQueuedBytes / (4 * ClsFeedback::s_nMailedText)) + 6;
    std::string statuses;
    for (int i = 0; i < forms; i++) {
        // From an address each, so that each is mailed.
        std::string const from = "127.0.1." + std::to_string(i + 1);
        statuses += Feedback(text, from.c_str());
    }
    EXPECT_EQ(statuses, [&] {
        std::string all;
        for (int i = 0; i < forms; i++)
            all += "200";
        return all;
    }());
    EXPECT_EQ(server.Sql("SELECT count(*) FROM Feedbacks"), std::to_string(forms) + "\n");
    EXPECT_EQ(server.Sql("SELECT min(length(value)) FROM FeedbackItems"), std::to_string(text.size()) + "\n");
    EXPECT_EQ(server.Stop(), 0);
    // A mail's headers and markup take a few KiB beside its text.
    int const lost = Logged("Error: Emailer failed to add email to queue. Email lost");
    EXPECT_GE(lost, 6);
    EXPECT_GE(forms - lost, static_cast<int>(ClsEmailer::s_nQueuedBytes / (4 * ClsFeedback::s_nMailedText + 8192)));
}

// Without a mail server set the server sends no mail, and keeps none waiting for one.
TEST_F(FeedbackMailsTest, WithNoMailServerSetNoMailWaits)
{
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(Feedback("Hello", "127.0.0.1"), "200");
    EXPECT_EQ(server.Stop(), 0);
    EXPECT_EQ(Logged("Emailer has no mail server set (email_server). Email not sent"), 1);
    EXPECT_EQ(Logged("Email queued"), 0);
}

} // namespace
