// The mail queue against real mail servers on loopback: aiosmtpd takes the mails that arrive, scripted peers and
// a listener that hangs up play the failures, and the fake clock moves the times of the later tries.
#include "data/commerce/emailer.h"
#include "tests/data/commerce/mailFixture.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/fakeClock.h"
#include "tests/support/core/loopback.h"
#include "tests/support/core/scriptedPeer.h"

#include "core/formats/codecs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing::HasSubstr;
using testing::Not;

// The three standard error traces of the emailer: a connection that failed with the mail kept, a
// sending that failed with the mail kept, and a mail dropped. The tests match them as substrings
// or exactly.
constexpr char s_queued[] = "Error: Emailer failed to connect to server. Email queued\n";
constexpr char s_interrupted[] = "Error: Emailer failed to send email to server. Email queued\n";
constexpr char s_lost[] = "Error: Emailer failed to send email to server. Email lost\n";

// Builds the "host:port" text that UseMailServer takes.
std::string Local(char const* host, unsigned short port)
{
    return std::string(host) + ":" + std::to_string(port);
}

// A mail server that takes connections and hangs up at once, counting them.
class HangingUpServer {
public:
    HangingUpServer()
        : m_listener(socket(AF_INET, SOCK_STREAM, 0))
        , m_port(BindLoopback(m_listener))
    {
        listen(m_listener, 8);
        // The listener is non-blocking, so accept in HangUp returns a negative value when no
        // connection waits instead of blocking the test.
        fcntl(m_listener, F_SETFL, O_NONBLOCK);
    }
    ~HangingUpServer() { close(m_listener); }
    HangingUpServer(HangingUpServer const&) = delete;
    HangingUpServer& operator=(HangingUpServer const&) = delete;

    unsigned short Port() const { return m_port; }
    int Connections() const { return m_count; }
    // Hangs up on the connections that are waiting.
    void HangUp()
    {
        // Accepts and closes each waiting connection until none is left, counting every one.
        for (int connection; (connection = accept(m_listener, nullptr, nullptr)) >= 0; m_count++)
            close(connection);
    }

private:
    int m_listener;
    unsigned short m_port;
    int m_count = 0;
};

// The base64 text of a string, used to match the login lines the emailer sends.
std::string B64(char const* text)
{
    return static_cast<char const*>(base64(ClsString(text)));
}

// A mail server that speaks implicit TLS with the test leaf, greets, and logs the test's user in; then the steps.
std::vector<PeerStep> LoggedIn(std::vector<PeerStep> after)
{
    // The server speaks TLS first, then sends its greeting, expects EHLO, offers AUTH LOGIN, and
    // answers each login line with a 334 prompt and the last one with 235. The caller's steps
    // follow that.
    std::vector<PeerStep> script = {
        PeerStep::StartTls(),
        PeerStep::Send("220 mail.test ESMTP\r\n"),
        PeerStep::ExpectUntil("EHLO localhost\r\n"),
        PeerStep::Send("250-mail.test\r\n250 AUTH LOGIN\r\n"),
        PeerStep::ExpectUntil("AUTH LOGIN\r\n"),
        PeerStep::Send("334 VXNlcm5hbWU6\r\n"),
        PeerStep::ExpectUntil(B64(MailPeer::kUser) + "\r\n"),
        PeerStep::Send("334 UGFzc3dvcmQ6\r\n"),
        PeerStep::ExpectUntil(B64(MailPeer::kPassword) + "\r\n"),
        PeerStep::Send("235 2.7.0 Accepted\r\n"),
    };
    script.insert(script.end(), after.begin(), after.end());
    return script;
}

class EmailerTest : public MailFixture {
protected:
    // The subject is also the body. The result is SendEmail's, which the tests below show is false
    // when the mail is not taken into the queue.
    static bool Send(char const* subject)
    {
        std::string const text = std::string("Subject: ") + subject + "\n\n" + subject + "\n";
        return ClsEmailer::GetSingleton()->SendEmail(kNoreply, kSupport, text.c_str());
    }
    static std::vector<std::string> Subjects(std::vector<SpooledMail> const& mails)
    {
        std::vector<std::string> subjects;
        for (SpooledMail const& mail : mails)
            subjects.push_back(mail.text.substr(9, mail.text.find("\r\n") - 9));
        return subjects;
    }
};

TEST_F(EmailerTest, TwoMailsLeaveOnTwoConnectionsInQueueOrder)
{
    ClsEmailer* emailer = ClsEmailer::GetSingleton();
    ASSERT_TRUE(emailer->SendEmail(kNoreply, kSupport, "Subject: first\n\nOne\n.A line that starts with a dot\n"));
    ASSERT_TRUE(Send("second"));
    // Both mails are counted as waiting just after the second send, before either has left.
    EXPECT_EQ(emailer->Waiting(), 2u);
    ASSERT_TRUE(AwaitMails(2));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(emailer->Waiting(), 0u);

    std::vector<SpooledMail> const mails = Mails();
    ASSERT_EQ(mails.size(), 2u);
    // Each LF arrives as CRLF, and the line that starts with a dot arrives unchanged.
    EXPECT_EQ(mails[0].text, "Subject: first\r\n\r\nOne\r\n.A line that starts with a dot\r\n");
    EXPECT_EQ(Subjects(mails), (std::vector<std::string> { "first", "second" }));
    // The envelope takes the address out of "Name <address>".
    EXPECT_EQ(mails[0].from, "noreply@example.org");
    EXPECT_EQ(mails[0].to, kSupport);
    // Connection numbers rise, so each mail used its own connection, in the order it was queued.
    EXPECT_LT(mails[0].connection, mails[1].connection);
}

TEST_F(EmailerTest, EnvelopeAddressesAreTheAngleAddressOrTheWholeTextTrimmed)
{
    struct Case {
        char const* address;
        char const* envelope;
    } const cases[] = {
        { "a@example.org", "<a@example.org>" },
        { " a@example.org\t", "<a@example.org>" },
        { "<a@example.org>", "<a@example.org>" },
        { "Support & Help <help@example.org>", "<help@example.org>" },
        { "", "<>" },
    };
    // Whitespace around the text is trimmed, a display name is dropped for its angle address, and
    // an empty text gives "<>".
    for (Case const& c : cases)
        EXPECT_STREQ(EnvelopeAddress(c.address), c.envelope) << c.address;
}

// What the test's mail server does on the first connection; the second goes to aiosmtpd.
struct PassingFailure {
    char const* name;
    std::function<std::unique_ptr<ScriptedPeer>(TestCertificates const&)> peer; // null: a refused connection
    char const* trace;
};

TEST_F(EmailerTest, APassingFailureKeepsTheMailAtTheHeadForTheTryAMinuteLater)
{
    // With trusted false the peer presents the untrusted leaf, so the emailer's TLS handshake
    // fails.
    auto scripted = [](std::vector<PeerStep> script, bool trusted = true) {
        return [script, trusted](TestCertificates const& certificates) {
            TestCertificates::Leaf const& leaf = trusted ? certificates.localhost : certificates.untrustedLocalhost;
            return std::make_unique<ScriptedPeer>(script, leaf.chain, leaf.key);
        };
    };
    PassingFailure const cases[] = {
        { "connection refused", nullptr, s_queued },
        { "untrusted certificate", scripted({ PeerStep::StartTls(), PeerStep::ReadUntilClose() }, false), s_queued },
        { "login refused",
            scripted({ PeerStep::StartTls(), PeerStep::Send("220 mail.test ESMTP\r\n"),
                PeerStep::ExpectUntil("EHLO localhost\r\n"), PeerStep::Send("250-mail.test\r\n250 AUTH LOGIN\r\n"),
                PeerStep::ExpectUntil("AUTH LOGIN\r\n"), PeerStep::Send("535 5.7.8 Authentication failed\r\n"),
                PeerStep::ReadUntilClose() }),
            s_queued },
        { "dropped after EHLO",
            scripted({ PeerStep::StartTls(), PeerStep::Send("220 mail.test ESMTP\r\n"),
                PeerStep::ExpectUntil("EHLO localhost\r\n"), PeerStep::Abort() }),
            s_queued },
        { "dropped under the mail",
            scripted(LoggedIn({ PeerStep::ExpectUntil("\r\n"), PeerStep::Send("250 ok\r\n"),
                PeerStep::ExpectUntil("\r\n"), PeerStep::Send("250 ok\r\n"), PeerStep::ExpectUntil("DATA\r\n"),
                PeerStep::Send("354 go on\r\n"), PeerStep::ExpectUntil("\r\n.\r\n"), PeerStep::Abort() })),
            s_interrupted },
    };
    for (PassingFailure const& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        RefusingPort refusing;
        std::unique_ptr<ScriptedPeer> peer = c.peer ? c.peer(Certificates()) : nullptr;
        // The refused-connection case has no peer and points the emailer at the refusing port
        // instead.
        UseMailServer(Local("127.0.0.1", peer ? peer->Port() : refusing.Port()));
        size_t const before = Mails().size();
        // Both mails are sent inside the capture, so the later one is queued behind the one that
        // fails.
        std::string const traces = StderrDuring([&] {
            ASSERT_TRUE(Send(c.name));
            // The later mail waits behind it.
            ASSERT_TRUE(Send("after"));
            ASSERT_TRUE(AwaitIdle());
        });
        EXPECT_THAT(traces, HasSubstr(c.trace));
        EXPECT_THAT(traces, Not(HasSubstr("Email lost")));
        // After the failure both mails are still waiting.
        EXPECT_EQ(ClsEmailer::GetSingleton()->Waiting(), 2u);

        UseMailServer(Peer().Host());
        // One tick short of the first retry delay nothing is sent; one more tick sends the head
        // mail and then the mail behind it, to the aiosmtpd peer.
        clock.Advance(ClsEmailer::s_retryDelays[0] - 1);
        ClsEmailer::Tick();
        EXPECT_FALSE(ClsEmailer::GetSingleton()->Sending()) << "not before its minute";
        clock.Advance(1);
        ASSERT_TRUE(AwaitMails(before + 2));
        std::vector<SpooledMail> const mails = Mails();
        EXPECT_EQ(Subjects({ mails.begin() + static_cast<long>(before), mails.end() }),
            (std::vector<std::string> { c.name, "after" }));
        ASSERT_TRUE(AwaitIdle());
        // Frees this case's emailer, so the next case starts with an empty queue.
        ClsEmailer::Free();
    }
}

TEST_F(EmailerTest, AMailIsTriedAgainAfterOneFiveAndThirtyMinutesThenGivenUp)
{
    FakeClock clock;
    HangingUpServer server;
    UseMailServer(Local("127.0.0.1", server.Port()));
    ClsEmailer* emailer = ClsEmailer::GetSingleton();
    // Polls until the emailer stops sending, hanging up on any waiting connection each round, so
    // that no try is left waiting on the listener's backlog.
    auto await = [&] {
        return PollUntil([&] {
            server.HangUp();
            return !emailer->Sending();
        });
    };
    std::string traces = StderrDuring([&] {
        ASSERT_TRUE(Send("first"));
        ASSERT_TRUE(Send("second"));
        ASSERT_TRUE(await());
    });
    // The two mails made a single connection between them: after the head mail fails, the second
    // mail is not tried.
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_THAT(traces, HasSubstr(s_queued));

    struct Step {
        unsigned long long advance;
        int connections; // made so far
        size_t waiting;
        char const* trace; // of this step; empty for none
    } const timeline[] = {
        { 59999, 1, 2, "" },
        { 1, 2, 2, s_queued },
        { 299999, 2, 2, "" },
        { 1, 3, 2, s_queued },
        { 1799999, 3, 2, "" },
        // The fourth failure gives the first mail up; the second is tried at the next tick.
        { 1, 5, 1, s_lost },
        { 59999, 5, 1, "" },
        { 1, 6, 1, s_queued },
    };
    for (Step const& step : timeline) {
        SCOPED_TRACE(step.advance);
        clock.Advance(step.advance);
        traces = StderrDuring([&] {
            ClsEmailer::Tick();
            ASSERT_TRUE(await());
            // A pointer comparison, which works because the timeline's trace entries point at the
            // same arrays.
            if (step.trace == s_lost) {
                ClsEmailer::Tick();
                ASSERT_TRUE(await());
            }
        });
        EXPECT_EQ(server.Connections(), step.connections);
        EXPECT_EQ(emailer->Waiting(), step.waiting);
        // An empty trace in a step means nothing at all may be written.
        if (*step.trace)
            EXPECT_THAT(traces, HasSubstr(step.trace));
        else
            EXPECT_EQ(traces, "");
    }

    // The second mail is the head now, and is the one that arrives.
    UseMailServer(Peer().Host());
    // The second mail has failed twice now, on connections 5 and 6, so its next try waits
    // s_retryDelays[1].
    clock.Advance(ClsEmailer::s_retryDelays[1]);
    ASSERT_TRUE(AwaitMails(1));
    EXPECT_EQ(Subjects(Mails()), (std::vector<std::string> { "second" }));
}

TEST_F(EmailerTest, ARefusalOfTheMailIsFinalAndTheNextMailGoesOn)
{
    // Builds a script that accepts every step before the given one and answers that step with 554,
    // then expects QUIT and closes. For step 2, MAIL FROM and RCPT TO get 250 and DATA gets 554.
    auto refusedAt = [](int step) {
        // MAIL FROM, RCPT TO, DATA and the text, each answered as accepted until the refused one.
        std::vector<PeerStep> script;
        // MAIL FROM and RCPT TO are matched only by their line end.
        char const* expected[] = { "\r\n", "\r\n", "DATA\r\n", "\r\n.\r\n" };
        char const* accepted[] = { "250 ok\r\n", "250 ok\r\n", "354 go on\r\n", "250 queued\r\n" };
        for (int i = 0; i <= step; i++) {
            script.push_back(PeerStep::ExpectUntil(expected[i]));
            script.push_back(PeerStep::Send(i == step ? "554 5.7.1 Refused\r\n" : accepted[i]));
        }
        script.push_back(PeerStep::ExpectUntil("QUIT\r\n"));
        script.push_back(PeerStep::Send("221 bye\r\n"));
        script.push_back(PeerStep::Close());
        return LoggedIn(script);
    };
    char const* const steps[] = { "MAIL FROM", "RCPT TO", "DATA", "the text" };
    for (int step = 0; step < 4; step++) {
        SCOPED_TRACE(steps[step]);
        size_t const before = Mails().size();
        ScriptedPeer refusing(refusedAt(step), Certificates().localhost.chain, Certificates().localhost.key);
        UseMailServer(Local("127.0.0.1", refusing.Port()));
        std::string const traces = StderrDuring([&] {
            ASSERT_TRUE(Send("refused"));
            // The next connection, the second mail's, goes to aiosmtpd.
            UseMailServer(Peer().Host());
            ASSERT_TRUE(Send("next"));
            ASSERT_TRUE(AwaitMails(before + 1));
            ASSERT_TRUE(AwaitIdle());
        });
        EXPECT_THAT(traces, HasSubstr(s_lost));
        EXPECT_THAT(traces, Not(HasSubstr("Email queued")));
        // Completed shows that the emailer sent QUIT after the refusal.
        EXPECT_TRUE(refusing.Completed()) << "it quit after the refusal";
        std::vector<SpooledMail> const mails = Mails();
        EXPECT_EQ(Subjects({ mails.begin() + static_cast<long>(before), mails.end() }),
            (std::vector<std::string> { "next" }));
        EXPECT_EQ(ClsEmailer::GetSingleton()->Waiting(), 0u);
    }
}

TEST_F(EmailerTest, WithoutAPortTheMailServerIsReachedOnTheImplicitTlsPort)
{
    // The first port is the one used when the server text has no port, so here a bare host reaches
    // the peer.
    ClsSocketSmtp::SetPorts(Peer().Port(), 1);
    UseMailServer("127.0.0.1");
    ASSERT_TRUE(Send("default port"));
    // The result is kept so that the ports are restored to 465 and 587 before the ASSERT, which
    // could otherwise leave them changed for later tests.
    bool const arrived = AwaitMails(1) && AwaitIdle();
    ClsSocketSmtp::SetPorts(465, 587);
    ASSERT_TRUE(arrived);
    EXPECT_EQ(Subjects(Mails()), (std::vector<std::string> { "default port" }));
}

TEST_F(EmailerTest, MailsStillQueuedWhenTheEmailerIsFreedAreReportedLost)
{
    FakeClock clock;
    RefusingPort refusing;
    UseMailServer(Local("127.0.0.1", refusing.Port()));
    std::string const traces = StderrDuring([&] {
        ASSERT_TRUE(Send("one"));
        ASSERT_TRUE(Send("two"));
        ASSERT_TRUE(AwaitIdle());
        ClsEmailer::Free();
    });
    // The single failed connection writes one queued trace, and freeing the emailer then reports
    // each of the two waiting mails as lost.
    EXPECT_THAT(traces, testing::EndsWith(std::string(s_queued) + s_lost + s_lost));
}

// However many mails the server is asked for while its mail server is away or slow, the queue holds a bounded number
// of them and of their bytes; a mail beyond either is lost with a trace, and one sent makes room again.
TEST_F(EmailerTest, TheQueueHoldsABoundedNumberOfMailsAndBytesAndLosesTheRestWithATrace)
{
    ClsEmailer* emailer = ClsEmailer::GetSingleton();
    {
        RefusingPort refusing;
        UseMailServer(Local("127.0.0.1", refusing.Port()));
        std::string const traces = StderrDuring([&] {
            // While the server refuses connections, small mails fill the count bound, and the next
            // one is refused with the queue-lost trace.
            for (size_t i = 0; i < ClsEmailer::s_nQueuedMails; i++)
                ASSERT_TRUE(Send("small")) << i;
            EXPECT_FALSE(Send("one too many"));
        });
        EXPECT_THAT(traces, HasSubstr("Error: Emailer failed to add email to queue. Email lost\n"));
        EXPECT_EQ(emailer->Waiting(), ClsEmailer::s_nQueuedMails);
        (void)StderrDuring([] { ClsEmailer::Free(); });
    }

    UseMailServer(Peer().Host());
    emailer = ClsEmailer::GetSingleton();
    // Four of these fill the bytes, in lines the mail server takes.
    std::string const envelope = std::string(kNoreply) + kSupport;
    std::string text = "Subject: quarter\n\n";
    std::string const line(99, 'x');
    // Adds 100-character lines while they fit, then pads with y's so that text plus envelope is
    // exactly a quarter of the byte bound. If a quarter minus the envelope were 500, the
    // 18-character header grows to 418, and 81 y's plus a newline bring it to 500.
    while (text.size() + line.size() + 1 <= ClsEmailer::s_nQueuedBytes / 4 - envelope.size())
        text += line + "\n";
    text += std::string(ClsEmailer::s_nQueuedBytes / 4 - envelope.size() - text.size() - 1, 'y') + "\n";
    std::string const traces = StderrDuring([&] {
        for (int i = 0; i < 4; i++)
            ASSERT_TRUE(emailer->SendEmail(kNoreply, kSupport, text.c_str())) << i;
        // With four quarters queued the byte bound is full, so even a small fifth mail is refused.
        EXPECT_FALSE(Send("beyond the bytes"));
    });
    EXPECT_EQ(traces, "Error: Emailer failed to add email to queue. Email lost\n");
    ASSERT_TRUE(AwaitMails(4));
    ASSERT_TRUE(AwaitIdle());
    // Once the four have been sent, a new mail fits again.
    EXPECT_TRUE(Send("room again"));
    ASSERT_TRUE(AwaitMails(5));
    EXPECT_EQ(
        Subjects(Mails()), (std::vector<std::string> { "quarter", "quarter", "quarter", "quarter", "room again" }));
}

// A server run without a mail server sends no mail: nothing waits in memory for a server that never comes.
TEST_F(EmailerTest, WithoutAMailServerNothingIsQueued)
{
    UseMailServer("");
    // With no server set, Send still returns true, but nothing is queued or sending and the trace
    // says the mail was not sent.
    std::string const traces = StderrDuring([] { EXPECT_TRUE(Send("nowhere")); });
    EXPECT_EQ(traces, "Emailer has no mail server set (email_server). Email not sent\n");
    EXPECT_EQ(ClsEmailer::GetSingleton()->Waiting(), 0u);
    EXPECT_FALSE(ClsEmailer::GetSingleton()->Sending());
}

TEST_F(EmailerTest, TheTestSinkTakesEveryMailWholeAndDecidesTheResult)
{
    for (bool accepts : { true, false }) {
        SCOPED_TRACE(accepts);
        std::string seen;
        // The sink receives from, to and text exactly as passed, without CRLF conversion. Its
        // result becomes SendEmail's, a false one also writes the queue-lost trace, and either way
        // nothing is left waiting.
        ClsEmailer::SetSinkForTesting([&](ClsString const& from, ClsString const& to, ClsString const& text) {
            seen = std::string(from) + "|" + std::string(to) + "|" + std::string(text);
            return accepts;
        });
        EXPECT_EQ(StderrDuring([&] {
            EXPECT_EQ(ClsEmailer::GetSingleton()->SendEmail("a@example.org", "b@example.org", "text\n"), accepts);
        }),
            accepts ? "" : "Error: Emailer failed to add email to queue. Email lost\n");
        EXPECT_EQ(seen, "a@example.org|b@example.org|text\n");
        EXPECT_EQ(ClsEmailer::GetSingleton()->Waiting(), 0u);
    }
}

} // namespace
