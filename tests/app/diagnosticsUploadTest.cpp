// The diagnostics upload against peers on 127.0.0.1 speaking TLS with a test CA: the request on the wire byte
// for byte, the reply's status deciding the outcome, one error text per failing step, and the archive gone
// after every outcome, a peer that stops answering included.
#include "app/diagnosticsUpload.h"

#include "core/base/directories.h"
#include "core/formats/zipWriter.h"
#include "core/net/socket.h"
#include "data/session.h"
#include "tests/support/core/childProcess.h"
#include "tests/support/core/fakeServer.h"
#include "tests/support/core/files.h"
#include "tests/support/core/scriptedPeer.h"
#include "tests/support/core/tempFolder.h"
#include "tests/support/core/testCertificates.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

// The third figure of a line of /proc/sys/net/ipv4/tcp_rmem or tcp_wmem: the largest buffer the system grows.
size_t LargestBuffer(char const* file)
{
    std::ifstream limits(file);
    size_t least = 0, initial = 0, largest = 0;
    limits >> least >> initial >> largest;
    return largest;
}

// The silent peer's case measures this time-out. It must outlast each step before the wait for the reply, the
// TLS handshake with an in-process peer under a sanitizer on a busy machine included.
constexpr unsigned long kSilentPeerTimeoutMs = 5000;

class DiagnosticsUploadTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedHost = g_host;
        ClsSocket::SetTrustedCAFile(m_certificates.caFile.c_str());
        g_hostConfigured = true;
        ClsSession::SetCurrentSession(ClsSession());
        WriteText(m_folder.File("client.db"), "SQLite format 3\nthe operator's songs and services\n");
    }
    void TearDown() override
    {
        ClsSocket::SetTrustedCAFile("");
        ClsSocket::SetBlockingTimeout(60000);
        ClsSession::SetCurrentSession(ClsSession());
        g_host = m_savedHost;
        g_hostConfigured = false;
    }

    // Points the web host at the port on 127.0.0.1.
    static void UseHost(unsigned short port) { g_host = ("127.0.0.1:" + std::to_string(port)).c_str(); }
    // Sends the folder's client.db as the settings screen does.
    bool Send(ClsString& error, char const* file = "client.db")
    {
        return sendFileForEmail(m_folder.Path().c_str(), file, "application database", error);
    }
    // The archive compressFile makes of the file: the same bytes the upload sends, as an entry carries no date.
    std::string Archive(char const* file = "client.db")
    {
        std::string const copy = m_other.File("expected.zip");
        EXPECT_TRUE(compressFile(m_folder.File(file).c_str(), copy.c_str()));
        return ReadFile(copy);
    }
    bool ArchiveLeft() { return std::filesystem::exists(m_folder.File("client.db.zip")); }
    static std::string Reply(char const* statusLine)
    {
        return std::string(statusLine) + "\r\nContent-Length: 0\r\n\r\n";
    }
    ScriptedPeer Peer(std::vector<PeerStep> steps)
    {
        return ScriptedPeer(std::move(steps), m_certificates.localhost.chain, m_certificates.localhost.key);
    }

    TempFolder m_folder;
    TempFolder m_other;
    TempFolder m_certificateFolder;
    TestCertificates m_certificates { m_certificateFolder.Path() };

private:
    ClsString m_savedHost;
};

TEST_F(DiagnosticsUploadTest, TheRequestGoesOutAsPrintedAndCarriesTheArchive)
{
    std::string const archive = Archive();
    std::string const head
        = "POST /emailFile?filename=client.db.zip&subject=Application%20Diagnostics%201.0.2%20%283%29"
          "&contentType=application%2Fzip HTTP/1.1\r\n";
    std::string const headers = "Cookie: SESSIONID=\r\n"; // signed out: the cookie with an empty value
    ScriptedPeer peer = Peer({ PeerStep::StartTls(), PeerStep::ExpectUntil("\r\n\r\n"), PeerStep::Expect(archive),
        PeerStep::Send(Reply("HTTP/1.1 200 OK")), PeerStep::Close() });
    UseHost(peer.Port());
    ClsString error("untouched");
    EXPECT_TRUE(Send(error));
    EXPECT_EQ(error, "untouched");
    std::string const host = "127.0.0.1:" + std::to_string(peer.Port());
    EXPECT_EQ(peer.Received(),
        head + headers + "Host: " + host + "\r\nContent-Length: " + std::to_string(archive.size())
            + "\r\nConnection: keep-alive\r\n\r\n" + archive);
    EXPECT_FALSE(ArchiveLeft());

    // What arrived unpacks to the file sent.
    std::string const received = peer.Received().substr(peer.Received().size() - archive.size());
    WriteText(m_other.File("received.zip"), received);
    EXPECT_EQ(
        RunCommand("unzip -p '" + m_other.File("received.zip") + "' client.db"), ReadFile(m_folder.File("client.db")));
}

TEST_F(DiagnosticsUploadTest, TheReplysStatusDecides)
{
    struct Case {
        char const* statusLine;
        bool sent;
        char const* error;
    };
    Case const cases[] = {
        { "HTTP/1.1 500 Mailbox Unavailable", false, "Mailbox Unavailable" },
        { "HTTP/1.1 299 Odd But Fine", true, "before" },
        { "HTTP/1.1 300 Multiple Choices", false, "Multiple Choices" },
        { "HTTP/1.1 200 OK", true, "before" },
    };
    ClsSession session;
    session.value = "ABCDEFGHIJ";
    ClsSession::SetCurrentSession(session);
    for (Case const& c : cases) {
        ScriptedPeer peer = Peer({ PeerStep::StartTls(), PeerStep::ExpectUntil("\r\n\r\n"), PeerStep::Expect(Archive()),
            PeerStep::Send(Reply(c.statusLine)), PeerStep::Close() });
        UseHost(peer.Port());
        ClsString error("before");
        EXPECT_EQ(Send(error), c.sent) << c.statusLine;
        EXPECT_EQ(error, c.error) << c.statusLine;
        EXPECT_NE(peer.Received().find("\r\nCookie: SESSIONID=ABCDEFGHIJ\r\n"), std::string::npos);
        EXPECT_FALSE(ArchiveLeft()) << c.statusLine;
    }
}

TEST_F(DiagnosticsUploadTest, EachFailingStepSaysWhichAndLeavesNoArchive)
{
    // Random, so it does not pack small, and larger than the peer's receive buffer and the sender's send buffer
    // together can ever hold: a peer that stops reading after the header and then aborts always finds the body
    // still going.
    size_t const inFlight = LargestBuffer("/proc/sys/net/ipv4/tcp_rmem") + LargestBuffer("/proc/sys/net/ipv4/tcp_wmem");
    ASSERT_GT(inFlight, 0u);
    std::string noise(inFlight + (1 << 20), '\0');
    ASSERT_TRUE(std::ifstream("/dev/urandom").read(noise.data(), std::streamsize(noise.size())));
    WriteText(m_folder.File("large.db"), noise);

    struct Case {
        char const* what;
        char const* file;
        std::function<std::optional<ScriptedPeer>()> serve; // none: the host refuses connections
        char const* error;
        unsigned long timeoutMs = 60000; // of each blocking step
    };
    Case const cases[] = {
        { "a missing file", "missing.db", [] { return std::nullopt; },
            "Could not compress application diagnostics file" },
        { "a refused connection", "client.db", [] { return std::nullopt; },
            "Could not connect to PsalmLantern server" },
        { "a peer that closes during the body", "large.db",
            [&] {
                return std::optional<ScriptedPeer>(std::in_place,
                    std::vector<PeerStep> {
                        PeerStep::StartTls(), PeerStep::ExpectUntil("\r\n\r\n"), PeerStep::Abort() },
                    m_certificates.localhost.chain, m_certificates.localhost.key);
            },
            "Could not send application database" },
        { "a peer that holds still", "client.db",
            [&] {
                return std::optional<ScriptedPeer>(std::in_place,
                    std::vector<PeerStep> { PeerStep::StartTls(), PeerStep::ExpectUntil("\r\n\r\n"),
                        PeerStep::Expect(Archive()), PeerStep::Hold() },
                    m_certificates.localhost.chain, m_certificates.localhost.key);
            },
            "Could not recieve server response", kSilentPeerTimeoutMs },
    };
    for (Case const& c : cases) {
        ClsSocket::SetBlockingTimeout(c.timeoutMs);
        std::optional<ScriptedPeer> peer = c.serve();
        RefusingPort refusing;
        UseHost(peer ? peer->Port() : refusing.Port());
        ClsString error;
        EXPECT_FALSE(Send(error, c.file)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_FALSE(std::filesystem::exists(m_folder.File((std::string(c.file) + ".zip").c_str()))) << c.what;
        if (peer)
            peer->Release();
    }
}

TEST_F(DiagnosticsUploadTest, OfflineItFailsAtTheConnectionWithoutReachingTheServer)
{
    FakeServer server(m_certificates.localhost.chain, m_certificates.localhost.key);
    g_host = server.Host().c_str();
    g_hostConfigured = false;
    ClsString error;
    EXPECT_FALSE(Send(error));
    EXPECT_EQ(error, "Could not connect to PsalmLantern server");
    EXPECT_FALSE(ArchiveLeft());
    EXPECT_EQ(server.Connections(), 0);
}

} // namespace
