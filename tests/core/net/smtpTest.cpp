#include "core/net/smtp.h"

#include "core/formats/codecs.h"
#include "tests/support/core/allocationPeak.h"
#include "tests/support/core/networkTest.h"
#include "tests/support/core/scriptedPeer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

class SmtpRecorder : public ClsSocketSmtpTarget {
public:
    std::vector<std::string> events;
    void OnConnect(void*, bool ok) override { events.push_back(ok ? "connect ok" : "connect failed"); }
    void OnSentEmail(void*, bool ok) override { events.push_back(ok ? "sent ok" : "sent failed"); }
    void OnClose(void*, bool ok) override { events.push_back(ok ? "close ok" : "close failed"); }
};

std::string B64(char const* text)
{
    return static_cast<char const*>(base64(ClsString(text)));
}

// The login on a TLS connection: greeting, a multi-line EHLO reply, AUTH LOGIN with both prompts.
std::vector<PeerStep> Login(std::vector<PeerStep> after)
{
    std::vector<PeerStep> script = {
        PeerStep::Send("220 mail.test ESMTP\r\n"),
        PeerStep::ExpectUntil("EHLO localhost\r\n"),
        PeerStep::Send("250-mail.test\r\n250-AUTH LOGIN PLAIN\r\n250 SIZE 1000\r\n"),
        PeerStep::ExpectUntil("AUTH LOGIN\r\n"),
        PeerStep::Send("334 VXNlcm5hbWU6\r\n"),
        PeerStep::ExpectUntil(B64("user@test") + "\r\n"),
        PeerStep::Send("334 UGFzc3dvcmQ6\r\n"),
        PeerStep::ExpectUntil(B64("secret") + "\r\n"),
    };
    script.insert(script.end(), after.begin(), after.end());
    return script;
}

// The lines of the socket's last reply, as "code text".
std::vector<std::string> Replies(ClsSocketSmtp const& socket)
{
    std::vector<std::string> replies;
    for (auto const& reply : socket.GetReplies())
        replies.push_back(std::to_string(reply.code) + " " + static_cast<char const*>(reply.text));
    return replies;
}

std::vector<PeerStep> WithTls(std::vector<PeerStep> script)
{
    script.insert(script.begin(), PeerStep::StartTls());
    return script;
}

class SmtpTest : public TlsFixture {
protected:
    SmtpTest() { socket.SetTarget(&recorder, nullptr); }
    ~SmtpTest() override { ClsSocketSmtp::SetPorts(465, 587); }

    void ConnectTo(ScriptedPeer& peer, bool secure)
    {
        ClsSocketSmtp::SetPorts(peer.Port(), peer.Port());
        ASSERT_TRUE(socket.Open(secure, true, true));
        EXPECT_TRUE(socket.Connect("localhost", "user@test", "secret"));
    }
    bool Await(size_t count)
    {
        return PollUntil([&] { return recorder.events.size() >= count; });
    }

    SmtpRecorder recorder;
    ClsSocketSmtp socket;
};

TEST_F(SmtpTest, LogsInSendsAMailAndQuitsOverImplicitTls)
{
    ScriptedPeer peer(WithTls(Login({
                          PeerStep::Send("235 2.7.0 Accepted\r\n"),
                          PeerStep::ExpectUntil("MAIL FROM:<a@test>\r\n"),
                          PeerStep::Send("250 ok\r\n"),
                          PeerStep::ExpectUntil("RCPT TO:<b@test>\r\n"),
                          PeerStep::Send("250 ok\r\n"),
                          PeerStep::ExpectUntil("DATA\r\n"),
                          PeerStep::Send("354 go on\r\n"),
                          PeerStep::ExpectUntil("\r\n.\r\n"),
                          PeerStep::Send("250 queued\r\n"),
                          PeerStep::ExpectUntil("QUIT\r\n"),
                          PeerStep::Send("221 bye\r\n"),
                          PeerStep::Close(),
                      })),
        certificates.localhost.chain, certificates.localhost.key);
    ConnectTo(peer, true);
    ASSERT_TRUE(Await(1));
    EXPECT_EQ(recorder.events, (std::vector<std::string> { "connect ok" }));
    EXPECT_EQ(socket.GetState(), ClsSocketSmtp::eReady);

    EXPECT_TRUE(socket.SendEmail("<a@test>", "<b@test>", "Subject: x\n\n.hidden\nline\r\nlast"));
    ASSERT_TRUE(Await(2));
    EXPECT_EQ(recorder.events.back(), "sent ok");
    EXPECT_TRUE(socket.Close());
    ASSERT_TRUE(Await(3));
    EXPECT_EQ(recorder.events.back(), "close ok");
    EXPECT_EQ(socket.GetState(), ClsSocketSmtp::eIdle);

    std::string expected = "EHLO localhost\r\nAUTH LOGIN\r\n" + B64("user@test") + "\r\n" + B64("secret")
        + "\r\nMAIL FROM:<a@test>\r\nRCPT TO:<b@test>\r\nDATA\r\n"
          "Subject: x\r\n\r\n..hidden\r\nline\r\nlast\r\n.\r\nQUIT\r\n";
    EXPECT_EQ(peer.Received(), expected);
    EXPECT_EQ(Replies(socket), (std::vector<std::string> { "221 bye" }));
}

TEST_F(SmtpTest, AHostWithAPortIsReachedOnThatPortAndABadFormIsRefusedAtOnce)
{
    RefusingPort refusing;
    ClsSocketSmtp::SetPorts(refusing.Port(), refusing.Port());
    for (char const* bad : { "localhost:", "localhost:0", "localhost:65536", "localhost:2x", ":25", "" }) {
        ASSERT_TRUE(socket.Open(true, true, true));
        EXPECT_FALSE(socket.Connect(bad, "user@test", "secret")) << bad;
        socket.Close3();
    }
    EXPECT_TRUE(recorder.events.empty());

    ScriptedPeer peer(WithTls(Login({ PeerStep::Send("235 ok\r\n"), PeerStep::Hold() })), certificates.localhost.chain,
        certificates.localhost.key);
    ASSERT_TRUE(socket.Open(true, true, true));
    // The certificate names localhost: the port is not part of the name it is checked against.
    EXPECT_TRUE(socket.Connect(("localhost:" + std::to_string(peer.Port())).c_str(), "user@test", "secret"));
    ASSERT_TRUE(Await(1));
    EXPECT_EQ(recorder.events, (std::vector<std::string> { "connect ok" }));
    peer.Release();
}

TEST_F(SmtpTest, SubmissionPortStartsTlsBeforeTheLogin)
{
    std::vector<PeerStep> script = {
        PeerStep::Send("220 mail.test ESMTP\r\n"),
        PeerStep::ExpectUntil("EHLO localhost\r\n"),
        PeerStep::Send("250-mail.test\r\n250-starttls\r\n250 8BITMIME\r\n"),
        PeerStep::ExpectUntil("STARTTLS\r\n"),
        PeerStep::Send("220 ready\r\n"),
        PeerStep::StartTls(),
    };
    // The server greets once; after TLS the dialogue starts again with EHLO.
    for (auto& step : Login({ PeerStep::Send("235 ok\r\n") })) {
        if (step.kind != PeerStep::eSend || step.bytes.rfind("220", 0) != 0)
            script.push_back(step);
    }
    script.push_back(PeerStep::Hold());
    ScriptedPeer peer(script, certificates.localhost.chain, certificates.localhost.key);
    ConnectTo(peer, false);
    ASSERT_TRUE(Await(1));
    EXPECT_EQ(recorder.events, (std::vector<std::string> { "connect ok" }));
    EXPECT_TRUE(socket.IsSecure());
    peer.Release();
    socket.Close3();
    EXPECT_EQ(peer.Received(),
        "EHLO localhost\r\nSTARTTLS\r\nEHLO localhost\r\nAUTH LOGIN\r\n" + B64("user@test") + "\r\n" + B64("secret")
            + "\r\n");
}

TEST_F(SmtpTest, LoginFailuresAreReportedOnceAndKeepThePasswordBack)
{
    struct {
        char const* what;
        std::vector<PeerStep> script;
        bool secure;
        int state;
        char const* notSent;
    } const cases[] = {
        { "credentials refused", WithTls(Login({ PeerStep::Send("535 5.7.8 bad credentials\r\n"), PeerStep::Hold() })),
            true, ClsSocketSmtp::ePasswordSent, "MAIL" },
        { "no STARTTLS on the submission port",
            { PeerStep::Send("220 mail.test\r\n"), PeerStep::ExpectUntil("EHLO localhost\r\n"),
                PeerStep::Send("250-mail.test\r\n250 AUTH LOGIN\r\n"), PeerStep::Hold() },
            false, ClsSocketSmtp::eEhloSent, "AUTH" },
        { "greeting refused", WithTls({ PeerStep::Send("554 go away\r\n"), PeerStep::Hold() }), true,
            ClsSocketSmtp::eConnecting, "EHLO" },
        { "server hangs up during the login", WithTls({ PeerStep::Send("220 hi\r\n"), PeerStep::Close() }), true,
            ClsSocketSmtp::eIdle, "AUTH" },
        { "untrusted certificate", { PeerStep::StartTls() }, true, ClsSocketSmtp::eConnecting, "EHLO" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        bool untrusted = std::string(c.what) == "untrusted certificate";
        auto const& leaf = untrusted ? certificates.untrustedLocalhost : certificates.localhost;
        ScriptedPeer peer(c.script, leaf.chain, leaf.key);
        SmtpRecorder recorder;
        ClsSocketSmtp socket;
        socket.SetTarget(&recorder, nullptr);
        ClsSocketSmtp::SetPorts(peer.Port(), peer.Port());
        ASSERT_TRUE(socket.Open(c.secure, true, true));
        EXPECT_TRUE(socket.Connect("localhost", "user@test", "secret"));
        ASSERT_TRUE(PollUntil([&] { return !recorder.events.empty(); }));
        PollFor(100);
        EXPECT_EQ(recorder.events, (std::vector<std::string> { "connect failed" }));
        EXPECT_EQ(socket.GetState(), c.state);
        EXPECT_FALSE(socket.SendEmail("<a@test>", "<b@test>", "text")) << "not logged in";
        peer.Release();
        socket.Close3();
        EXPECT_EQ(peer.Received().find(c.notSent), std::string::npos);
    }
}

// A server decides how many lines a reply has: the socket holds the lines of one reply, and no more than a
// reply may hold.
TEST_F(SmtpTest, KeepsOneReplyAtATimeAndRefusesAnEndlessOne)
{
    {
        ScriptedPeer peer({ PeerStep::Send("220 mail.test\r\n"), PeerStep::ExpectUntil("EHLO localhost\r\n"),
            PeerStep::Send("250-mail.test\r\n250 AUTH LOGIN\r\n"), PeerStep::Hold() });
        ConnectTo(peer, false);
        ASSERT_TRUE(Await(1));
        EXPECT_EQ(recorder.events.back(), "connect failed") << "no STARTTLS offered";
        EXPECT_EQ(Replies(socket), (std::vector<std::string> { "250 mail.test", "250 AUTH LOGIN" }));
        peer.Release();
        socket.Close3();
    }
    std::string endless;
    for (int i = 0; i < 60000; i++)
        endless += "220-x\r\n";
    ScriptedPeer peer({ PeerStep::Send(endless), PeerStep::Hold() });
    std::optional<size_t> peak = AllocationPeakDuring([&] {
        ConnectTo(peer, false);
        ASSERT_TRUE(Await(2));
    });
    EXPECT_EQ(recorder.events.back(), "connect failed");
    EXPECT_LE(socket.GetReplies().GetCount() * 7, ClsSocketSmtp::s_replyLimit);
    if (peak) {
        EXPECT_LT(*peak, 1u << 20) << "bytes held at most";
    }
    peer.Release();
    socket.Close3();
}

TEST_F(SmtpTest, RefusedRecipientFailsTheMailOnly)
{
    ScriptedPeer peer(WithTls(Login({
                          PeerStep::Send("235 ok\r\n"),
                          PeerStep::ExpectUntil("MAIL FROM:<a@test>\r\n"),
                          PeerStep::Send("250 ok\r\n"),
                          PeerStep::ExpectUntil("RCPT TO:<nobody@test>\r\n"),
                          PeerStep::Send("550 no such user\r\n"),
                          PeerStep::Hold(),
                      })),
        certificates.localhost.chain, certificates.localhost.key);
    ConnectTo(peer, true);
    ASSERT_TRUE(Await(1));
    EXPECT_FALSE(socket.SendEmail("<a@test>\r\nRSET", "<b@test>", "text")) << "a line break in an address";
    EXPECT_TRUE(socket.SendEmail("<a@test>", "<nobody@test>", "text"));
    ASSERT_TRUE(Await(2));
    PollFor(100);
    EXPECT_EQ(recorder.events, (std::vector<std::string> { "connect ok", "sent failed" }));
    EXPECT_EQ(socket.GetState(), ClsSocketSmtp::eRcptSent);
    peer.Release();
}

class EmailDataTest : public SmtpTest { };

TEST_F(EmailDataTest, MailsTheAttachmentInLinesOf76AndReportsRefusals)
{
    std::string payload(200, '\0');
    for (size_t i = 0; i < payload.size(); i++)
        payload[i] = static_cast<char>(i * 7);
    struct {
        char const* what;
        char const* rcptReply;
        char const* dataReply;
        bool sent;
    } const cases[] = {
        { "accepted", "250 ok\r\n", "354 go\r\n", true },
        { "recipient refused", "550 no\r\n", nullptr, false },
        { "data refused", "250 ok\r\n", "554 no\r\n", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PeerStep> after = { PeerStep::Send("235 ok\r\n"), PeerStep::ExpectUntil("MAIL FROM:<a@test>\r\n"),
            PeerStep::Send("250 ok\r\n"), PeerStep::ExpectUntil("RCPT TO:<b@test>\r\n"), PeerStep::Send(c.rcptReply) };
        if (c.dataReply) {
            after.push_back(PeerStep::ExpectUntil("DATA\r\n"));
            after.push_back(PeerStep::Send(c.dataReply));
            if (c.sent) {
                after.push_back(PeerStep::ExpectUntil("\r\n.\r\n"));
                after.push_back(PeerStep::Send("250 queued\r\n"));
            }
        }
        after.push_back(PeerStep::ExpectUntil("QUIT\r\n"));
        after.push_back(PeerStep::Send("221 bye\r\n"));
        after.push_back(PeerStep::Close());
        ScriptedPeer peer(WithTls(Login(after)), certificates.localhost.chain, certificates.localhost.key);
        ClsSocketSmtp::SetPorts(peer.Port(), peer.Port());
        EXPECT_EQ(EmailData(reinterpret_cast<unsigned char*>(payload.data()), payload.size(), "Log file", "text/plain",
                      "log.txt", "localhost", "user@test", "secret", "<a@test>", "<b@test>"),
            c.sent);
        if (!c.sent)
            continue;
        std::string received = peer.Received();
        size_t start = received.find("DATA\r\n") + 6;
        std::string text = received.substr(start, received.find("\r\n.\r\n") - start);
        EXPECT_EQ(text.rfind("From: <a@test>\r\nTo: <b@test>\r\nDate: ", 0), 0u);
        EXPECT_NE(text.find("\r\nSubject: Log file\r\nMIME-Version: 1.0\r\nContent-Type: text/plain\r\n"
                            "Content-Transfer-Encoding: base64\r\n"
                            "Content-Disposition: attachment; filename=\"log.txt\"\r\n\r\n"),
            std::string::npos);
        std::string body = text.substr(text.find("\r\n\r\n") + 4);
        std::string joined;
        size_t at = 0;
        while (at < body.size()) {
            size_t end = body.find("\r\n", at);
            std::string line = body.substr(at, end == std::string::npos ? std::string::npos : end - at);
            EXPECT_LE(line.size(), 76u);
            if (end != std::string::npos) {
                EXPECT_EQ(line.size(), 76u) << "every line but the last is full";
            }
            joined += line;
            at = end == std::string::npos ? body.size() : end + 2;
        }
        char* expected = base64_encode(reinterpret_cast<unsigned char const*>(payload.data()), 200);
        EXPECT_EQ(joined, expected);
        free(expected);
    }
}

TEST_F(EmailDataTest, RefusesHeaderValuesWithLineBreaks)
{
    unsigned char data[] = "x";
    EXPECT_FALSE(
        EmailData(data, 1, "Hi\r\nBcc: c@test", "text/plain", "a.txt", "localhost", "u", "p", "<a@test>", "<b@test>"));
    EXPECT_FALSE(
        EmailData(data, 1, "Hi", "text/plain", "a.txt\"\nX: y", "localhost", "u", "p", "<a@test>", "<b@test>"));
}

} // namespace
