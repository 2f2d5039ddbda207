// 200 feedback mails through the server's mail queue to aiosmtpd on loopback, one connection each as the queue
// sends them (implicit TLS, login, one mail, quit), beside Python's smtplib sending the same 200 messages the
// same way to the same peer. The figure to read is the time per batch; the goal is within 1.5 times smtplib's.
#include "bench/quietStderr.h"
#include "bench/require.h"
#include "core/net/socket.h"
#include "core/net/socketHttp.h"
#include "core/storage/database.h"
#include "data/commerce/emailer.h"
#include "data/feedback.h"
#include "data/settings.h"
#include "tests/support/core/mailPeer.h"
#include "tests/support/core/tempFolder.h"
#include "tests/support/core/testCertificates.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kMails = 200;

// The peer, a database holding the mail settings, and the 200 feedbacks. Made once for both benchmarks.
class MailRun {
public:
    MailRun()
    {
        // A secure socket held open for the run stands for the server's HTTPS listener, whose share of the TLS
        // library keeps the client context (with the system's trust store read once) alive between the mails;
        // with no secure socket open, every connection would read the store again.
        Require(m_tlsShare.Open(true, false), "open a secure socket");
        ClsSettings::Free();
        ClsDatabase::FreeSingleton();
        Require(ClsDatabase::GetSingleton()->Connect(m_folder.File("server.db").c_str(), 30000), "open server.db");
        ClsSocket::SetTrustedCAFile(m_certificates.caFile.c_str());
        ClsSettings* settings = ClsSettings::GetSingleton();
        Require(settings->Set("email_server", m_peer.Host().c_str()) && settings->Set("email_username", MailPeer::kUser)
                && settings->Set("email_password", MailPeer::kPassword)
                && settings->Set("email_address_noreply", "noreply@example.org")
                && settings->Set("email_address_support", "support@example.org"),
            "store the mail settings");
        for (int i = 0; i < kMails; i++) {
            ClsFeedback feedback;
            feedback.name = "App Feedback";
            for (auto const& [name, value] : { std::pair { "yourName", "Bob" }, { "email", "bob@example.org" },
                     { "Feedback", "The fade between the verses is too short\nand the last slide stays dark" } }) {
                ClsPointer<ClsFeedbackItem> item(new ClsFeedbackItem);
                item->name = name;
                item->value = value;
                feedback.items.AddTail(item);
            }
            m_feedbacks.push_back(feedback);
        }
        // The texts smtplib sends are those the queue sends.
        ClsEmailer::SetSinkForTesting([this](ClsString const&, ClsString const&, ClsString const& text) {
            std::ofstream(m_folder.File("mail" + std::to_string(m_texts++) + ".txt"), std::ios::binary)
                << static_cast<char const*>(text);
            return true;
        });
        for (ClsFeedback& feedback : m_feedbacks)
            Require(feedback.SendEmail(), "compose a feedback mail");
        ClsEmailer::SetSinkForTesting(nullptr);
    }
    ~MailRun()
    {
        ClsEmailer::Free();
        ClsSocket::SetTrustedCAFile("");
        ClsSettings::Free();
        ClsDatabase::FreeSingleton();
    }
    MailRun(MailRun const&) = delete;
    MailRun& operator=(MailRun const&) = delete;

    std::vector<ClsFeedback>& Feedbacks() { return m_feedbacks; }
    MailPeer const& Peer() const { return m_peer; }
    std::string Folder() const { return m_folder.Path(); }
    std::string CaFile() const { return m_certificates.caFile; }

private:
    TempFolder m_folder;
    TestCertificates m_certificates { m_folder.Path() };
    MailPeer m_peer { m_certificates.localhost.chain, m_certificates.localhost.key };
    std::vector<ClsFeedback> m_feedbacks;
    int m_texts = 0;
    ClsSocketHttp m_tlsShare;
};

MailRun& SharedMailRun()
{
    static MailRun s_run;
    return s_run;
}

void BM_FeedbackMailsThroughTheQueue(benchmark::State& state)
{
    MailRun& run = SharedMailRun();
    QuietStderr quiet;
    for (auto _ : state) {
        size_t const before = run.Peer().Count();
        for (ClsFeedback& feedback : run.Feedbacks())
            Require(feedback.SendEmail(), "queue a feedback mail");
        // Driven as the server's poll loop drives it; the queue is watched rather than the peer's spool folder,
        // whose listing would compete with the peer.
        ClsEmailer* emailer = ClsEmailer::GetSingleton();
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
        while (emailer->Waiting() > 0 || emailer->Sending()) {
            Require(std::chrono::steady_clock::now() < deadline, "the queue is sent");
            ClsSocket::Poll(200);
            ClsEmailer::Tick();
        }
        state.PauseTiming();
        Require(run.Peer().Count() == before + kMails, "all mails arrive");
        state.ResumeTiming();
    }
    state.counters["mails_per_s"]
        = benchmark::Counter(double(state.iterations()) * kMails, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FeedbackMailsThroughTheQueue)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same messages by smtplib, one SMTP_SSL connection each with the same login; timed inside Python, so that
// its start is not counted.
void BM_SmtplibSameMails(benchmark::State& state)
{
    MailRun& run = SharedMailRun();
    std::string const script = run.Folder() + "send.py";
    std::ofstream(script) << "import smtplib, ssl, sys, time\n"
                             "folder, ca, port, user, password, count = sys.argv[1:7]\n"
                             "texts = [open(folder + 'mail%d.txt' % i).read() for i in range(int(count))]\n"
                             "context = ssl.create_default_context(cafile=ca)\n"
                             "start = time.perf_counter()\n"
                             "for text in texts:\n"
                             "    with smtplib.SMTP_SSL('127.0.0.1', int(port), context=context) as s:\n"
                             "        s.login(user, password)\n"
                             "        s.sendmail('noreply@example.org', ['support@example.org'], text)\n"
                             "print(time.perf_counter() - start)\n";
    std::string const command = "/usr/bin/python3 " + script + " " + run.Folder() + " " + run.CaFile() + " "
        + std::to_string(run.Peer().Port()) + " '" + MailPeer::kUser + "' '" + MailPeer::kPassword + "' "
        + std::to_string(kMails);
    for (auto _ : state) {
        std::string output = RunCommand(command);
        double seconds = 0;
        Require(sscanf(output.c_str(), "%lf", &seconds) == 1, "smtplib sends the mails");
        state.SetIterationTime(seconds);
    }
    state.counters["mails_per_s"]
        = benchmark::Counter(double(state.iterations()) * kMails, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SmtplibSameMails)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
