#include "core/net/socketHttp.h"

#include "core/net/proxy.h"
#include "tests/support/core/allocationPeak.h"
#include "tests/support/core/httpPeers.h"
#include "tests/support/core/loopback.h"
#include "tests/support/core/networkTest.h"
#include "tests/support/core/patience.h"
#include "tests/support/core/repeatedText.h"
#include "tests/support/core/scriptedPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <utility>
#include <vector>

namespace {

// curl's ceiling for a request to the test's own server, which answers between the test's polls.
std::string MaxTime()
{
    return "--max-time " + std::to_string(std::chrono::seconds(kPatience).count()) + " ";
}

// Records what a connection reports, with the body as text.
class HttpRecorder : public ClsSocketHttpTarget {
public:
    std::vector<std::string> events;
    int status = 0;
    std::string body;
    ClsHttpResponse response;
    bool keepBody = false; // take the body instead of letting the connection free it

    bool Has(std::string const& prefix) const
    {
        for (auto const& e : events) {
            if (e.rfind(prefix, 0) == 0)
                return true;
        }
        return false;
    }
    void OnConnect(void*, int result) override { events.push_back("connect " + std::to_string(result)); }
    void OnSentRequest(void*, bool ok, ClsHttpRequest*, unsigned char*, unsigned long, bool&) override
    {
        events.push_back(ok ? "sent" : "send failed");
    }
    void OnReceivedResponse(
        void*, bool ok, ClsHttpResponse* reply, unsigned char* data, unsigned long length, bool& release) override
    {
        events.push_back(ok ? "response" : "response failed");
        status = reply->status;
        response = *reply;
        body.assign(reinterpret_cast<char const*>(data ? data : reinterpret_cast<unsigned char const*>("")), length);
        if (keepBody) {
            release = false;
            free(data);
        }
    }
    void OnClose(void*, int result) override { events.push_back("close " + std::to_string(result)); }
};

TEST(HttpVersionTest, ReadsTwoNumbersAndNothingElse)
{
    struct {
        char const* text;
        bool read;
        short major;
        short minor;
    } const cases[] = {
        { "HTTP/1.1", true, 1, 1 },
        { "HTTP/1.0", true, 1, 0 },
        { "HTTP/1.1 ", true, 1, 1 },
        { "HTTP/10.25", true, 10, 25 },
        { "HTTP/2", false, 0, 0 },
        { "HTTX/1.1", false, 0, 0 },
        { "HTTP/-1.1", false, 0, 0 },
        { "HTTP/1.1x", false, 0, 0 },
        { "HTTP/99999.1", false, 0, 0 },
        { "", false, 0, 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        HttpVersion version { 7, 7 };
        EXPECT_EQ(version.FromString(c.text), c.read);
        EXPECT_EQ(version.major, c.major);
        EXPECT_EQ(version.minor, c.minor);
    }
}

class HttpTest : public TlsFixture {
protected:
    ~HttpTest() override
    {
        ClsSocket::SetBlockingTimeout(60000);
        ClsSocketHttp::SetPorts(80, 443);
        ClsSocketHttp::SetMaxVersion({ 1, 1 });
        g_strProxy.Free();
        g_nProxyPort = 0;
    }

    // Connects asynchronously to the port on 127.0.0.1 and waits for the outcome.
    int ConnectTo(ClsSocketHttp& connection, HttpRecorder& recorder, unsigned short port, bool secure,
        char const* host = "localhost", bool keepAlive = true)
    {
        ClsSocketHttp::SetPorts(port, port);
        connection.SetTarget(&recorder, nullptr);
        EXPECT_TRUE(connection.Open(secure, true));
        // What the tests read is the outcome, also of a connect that fails at once, in OnConnect.
        (void)connection.Connect(host, keepAlive);
        if (!PollUntil([&] { return recorder.Has("connect"); }))
            return 1;
        return std::stoi(recorder.events.front().substr(8));
    }
    static ClsHttpRequest Get(char const* path)
    {
        ClsHttpRequest request;
        request.method = "GET";
        request.path = path;
        return request;
    }
};

TEST_F(HttpTest, WritesTheRequestWithHostLengthAndConnectionHeaders)
{
    // The peer holds its first reply until released, so the first request is surely still running.
    ScriptedPeer peer({ PeerStep::ExpectUntil("\r\n\r\n"), PeerStep::Hold(),
        PeerStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"), PeerStep::ExpectUntil("\r\n\r\nbody"),
        PeerStep::Send("HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n"), PeerStep::ReadUntilClose() });
    ClsSocketHttp connection;
    HttpRecorder recorder;
    ASSERT_EQ(ConnectTo(connection, recorder, peer.Port(), false), 0);
    ClsHttpRequest request = Get("/a b");
    request.addParameter("q", "x&y");
    request.setHeader("Host", "ignored.example");
    ASSERT_TRUE(connection.SendRequest(request, nullptr, 0));
    EXPECT_FALSE(connection.SendRequest(request, nullptr, 0)) << "one request at a time";
    peer.Release();
    ASSERT_TRUE(PollUntil([&] { return recorder.Has("response"); }));
    EXPECT_EQ(recorder.body, "ok");

    ClsHttpRequest post;
    post.method = "POST";
    post.path = "/p";
    ASSERT_TRUE(connection.SendRequest(post, MallocBlock("body"), 4));
    ASSERT_TRUE(PollUntil([&] { return recorder.status == 201; }));
    connection.Close3();
    std::string port = std::to_string(peer.Port());
    EXPECT_EQ(peer.Received(),
        "GET /a%20b?q=x%26y HTTP/1.1\r\nHost: localhost:" + port
            + "\r\nContent-Length: 0\r\nConnection: keep-alive\r\n\r\n"
              "POST /p HTTP/1.1\r\nHost: localhost:"
            + port + "\r\nContent-Length: 4\r\nConnection: keep-alive\r\n\r\nbody");
    EXPECT_EQ(recorder.events, (std::vector<std::string> { "connect 0", "sent", "response", "sent", "response" }));
}

TEST_F(HttpTest, ReadsEveryKindOfReplyBody)
{
    struct {
        char const* what;
        std::string reply;
        bool closeAfter;
        bool ok;
        int status;
        char const* body;
    } const cases[] = {
        { "length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, true, 200, "hello" },
        { "chunked with extension and trailer",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n4;name=x\r\nabcd\r\n"
            "A\r\n0123456789\r\n0\r\nX-Trailer: 1\r\n\r\n",
            false, true, 200, "abcd0123456789" },
        { "chunked wins over a length",
            "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n0\r\n\r\n", false,
            true, 200, "abcd" },
        { "until the close", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nuntil close", true, true, 200,
            "until close" },
        { "interim reply skipped", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx", false,
            true, 200, "x" },
        { "no body for 204", "HTTP/1.1 204 No Content\r\n\r\n", false, true, 204, "" },
        { "no body for 304", "HTTP/1.1 304 Not Modified\r\nContent-Length: 10\r\n\r\n", false, true, 304, "" },
        { "no body for HEAD", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n", false, true, 200, "" },
        { "a non-2xx status is a reply", "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nnope", false, true, 404,
            "nope" },
        { "two different lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc", false, false,
            200, "" },
        { "unreadable length", "HTTP/1.1 200 OK\r\nContent-Length: -3\r\n\r\nabc", false, false, 200, "" },
        { "absurd length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999\r\n\r\n", false, false, 200, "" },
        { "chunked in HTTP/1.0", "HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n0\r\n\r\n", false,
            false, 200, "" },
        { "bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabcd\r\n0\r\n\r\n", false,
            false, 200, "" },
        { "chunk without its line end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabcd\r\n0\r\n\r\n",
            false, false, 200, "" },
        { "unreadable status line", "HTTP/1.1 OK\r\n\r\n", false, false, 0, "" },
        { "no HTTP version", "HTTX/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx", false, false, 200, "" },
        { "trailer lines longer than a header block",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\na\r\n0\r\n"
                + Repeated("X-Trailer: " + std::string(50, 't') + "\r\n", 20000) + "\r\n",
            false, false, 200, "a" },
        { "cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true, false, 200, "" },
        { "cut short in the header block", "HTTP/1.1 200 OK\r\nContent-Le", true, false, 0, "" },
        { "no reply at all", "", true, false, 0, "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PeerStep> script = { PeerStep::ExpectUntil("\r\n\r\n") };
        if (!c.reply.empty())
            script.push_back(PeerStep::Dribble(c.reply.substr(0, 20)));
        if (c.reply.size() > 20)
            script.push_back(PeerStep::Send(c.reply.substr(20)));
        script.push_back(c.closeAfter ? PeerStep::Close() : PeerStep::Hold());
        ScriptedPeer peer(script);
        ClsSocketHttp connection;
        HttpRecorder recorder;
        recorder.keepBody = true;
        ASSERT_EQ(ConnectTo(connection, recorder, peer.Port(), false), 0);
        ClsHttpRequest request = Get("/");
        if (std::string(c.what) == "no body for HEAD")
            request.method = "HEAD";
        ASSERT_TRUE(connection.SendRequest(request, nullptr, 0));
        ASSERT_TRUE(PollUntil([&] { return recorder.Has("response"); }));
        EXPECT_EQ(recorder.events[2], c.ok ? "response" : "response failed");
        EXPECT_EQ(recorder.status, c.status);
        EXPECT_EQ(recorder.body, c.body);
        if (c.closeAfter) {
            // The end of the connection follows the reply, never comes before it.
            ASSERT_TRUE(PollUntil([&] { return recorder.Has("close"); }));
            EXPECT_EQ(recorder.events.size(), 4u);
            EXPECT_EQ(recorder.events[3], "close 0");
        }
        peer.Release();
    }
}

TEST_F(HttpTest, AnHttp10ReplyLowersTheVersionOfLaterRequests)
{
    ScriptedPeer peer({ PeerStep::ExpectUntil("\r\n\r\n"),
        PeerStep::Send("HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nContent-Length: 2\r\n\r\nhi"),
        PeerStep::ExpectUntil("\r\n\r\n"), PeerStep::Send("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nho"),
        PeerStep::ReadUntilClose() });
    ClsSocketHttp connection;
    HttpRecorder recorder;
    ASSERT_EQ(ConnectTo(connection, recorder, peer.Port(), false), 0);
    ClsHttpRequest request = Get("/a");
    ASSERT_TRUE(connection.SendRequest(request, nullptr, 0));
    ASSERT_TRUE(PollUntil([&] { return recorder.body == "hi"; }));
    EXPECT_EQ(connection.GetVersion().ToString(), ClsString("HTTP/1.0"));
    request = Get("/b");
    ASSERT_TRUE(connection.SendRequest(request, nullptr, 0));
    // Without keep-alive an HTTP/1.0 server closes after its reply: the connection closes too.
    ASSERT_TRUE(PollUntil([&] { return recorder.Has("close"); }));
    EXPECT_EQ(recorder.body, "ho");
    EXPECT_NE(peer.Received().find("GET /b HTTP/1.0\r\n"), std::string::npos);
}

TEST_F(HttpTest, ClosesAfterTheReplyWhenNotKeptAlive)
{
    ScriptedPeer peer({ PeerStep::ExpectUntil("\r\n\r\n"),
        PeerStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"), PeerStep::ReadUntilClose() });
    ClsSocketHttp connection;
    HttpRecorder recorder;
    ASSERT_EQ(ConnectTo(connection, recorder, peer.Port(), false, "localhost", false), 0);
    ClsHttpRequest request = Get("/");
    ASSERT_TRUE(connection.SendRequest(request, nullptr, 0));
    ASSERT_TRUE(PollUntil([&] { return recorder.Has("close"); }));
    EXPECT_EQ(recorder.events, (std::vector<std::string> { "connect 0", "sent", "response", "close 0" }));
    EXPECT_NE(peer.Received().find("\r\nConnection: close\r\n"), std::string::npos);
    EXPECT_EQ(peer.Received().find("Content-Length"), std::string::npos) << "no body, no keep-alive";
}

TEST_F(HttpTest, RefusesHeaderValuesThatWouldSplitTheRequest)
{
    ScriptedPeer peer({ PeerStep::Hold() });
    ClsSocketHttp connection;
    HttpRecorder recorder;
    ASSERT_EQ(ConnectTo(connection, recorder, peer.Port(), false), 0);
    ClsHttpRequest request = Get("/");
    request.setHeader("X-Name", "a\r\nX-Injected: 1");
    EXPECT_FALSE(connection.SendRequest(request, MallocBlock("body"), 4));
    peer.Release();
}

TEST_F(HttpTest, TalksToIndependentServers)
{
    EchoServer plain;
    EchoServer secure(certificates.localhost.chain, certificates.localhost.key);
    ASSERT_NE(plain.Port(), 0);
    ASSERT_NE(secure.Port(), 0);
    struct {
        char const* what;
        unsigned short port;
        bool secure;
    } const cases[] = { { "plain", plain.Port(), false }, { "TLS", secure.Port(), true } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        ClsSocketHttp connection;
        HttpRecorder recorder;
        ASSERT_EQ(ConnectTo(connection, recorder, c.port, c.secure), 0);
        ClsHttpRequest post;
        post.method = "POST";
        post.path = "/echo";
        ASSERT_TRUE(connection.SendRequest(post, MallocBlock("payload"), 7));
        ASSERT_TRUE(PollUntil([&] { return recorder.Has("response"); }));
        EXPECT_EQ(recorder.body, "POST /echo 7 payload");
        ClsHttpRequest get = Get("/second");
        ASSERT_TRUE(connection.SendRequest(get, nullptr, 0));
        ASSERT_TRUE(PollUntil([&] { return recorder.body == "GET /second"; }));
        EXPECT_FALSE(recorder.Has("close")) << "kept alive";
    }
}

TEST_F(HttpTest, BlockingConnectionSendsAndReceivesInsideTheCalls)
{
    TempFolder files;
    {
        std::ofstream out(files.File("file.txt"));
        out << "file content";
    }
    ChildProcess server(
        { kPython, "-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory", files.Path(), "0" });
    std::string banner = server.ReadLine();
    size_t at = banner.find(" port ");
    ASSERT_NE(at, std::string::npos) << banner;
    unsigned short port = static_cast<unsigned short>(std::stoi(banner.substr(at + 6)));
    ClsSocketHttp::SetPorts(port, port);
    struct {
        char const* path;
        int status;
        char const* body;
    } const cases[] = { { "/file.txt", 200, "file content" }, { "/missing", 404, nullptr } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        ClsSocketHttp connection;
        ASSERT_TRUE(connection.Open(false, false));
        ASSERT_TRUE(connection.Connect("127.0.0.1", false));
        ClsHttpRequest request = Get(c.path);
        ASSERT_TRUE(connection.SendRequest(request, nullptr, 0));
        ClsHttpResponse response;
        unsigned char* body = nullptr;
        unsigned long length = 0;
        ASSERT_TRUE(connection.ReceiveResponse(&response, &body, &length));
        EXPECT_EQ(response.status, c.status);
        if (c.body) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(body), length), c.body);
        }
        free(body);
        connection.Close3();
    }
}

TEST_F(HttpTest, BlockingReceiveGivesUpOnASilentServer)
{
    ClsSocket::SetBlockingTimeout(300);
    ScriptedPeer peer({ PeerStep::ExpectUntil("\r\n\r\n"),
        PeerStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\npart"), PeerStep::Hold() });
    ClsSocketHttp::SetPorts(peer.Port(), peer.Port());
    ClsSocketHttp connection;
    ASSERT_TRUE(connection.Open(false, false));
    ASSERT_TRUE(connection.Connect("127.0.0.1", true));
    ClsHttpRequest request = Get("/");
    ASSERT_TRUE(connection.SendRequest(request, nullptr, 0));
    ClsHttpResponse response;
    unsigned char* body = nullptr;
    unsigned long length = 0;
    EXPECT_FALSE(connection.ReceiveResponse(&response, &body, &length));
    EXPECT_EQ(response.status, 200);
    free(body);
    peer.Release();
}

TEST_F(HttpTest, ReadsABodyThatEndsWithTheConnection)
{
    // openssl's -www answers HTTP/1.0 without a length and closes when done.
    HeldPort held;
    unsigned short const port = held.Port();
    ChildProcess server({ "openssl", "s_server", "-quiet", "-accept", "127.0.0.1:" + std::to_string(port), "-cert",
        certificates.localhost.chain, "-key", certificates.localhost.key, "-www" });
    ASSERT_TRUE(WaitForPort(port));
    ClsSocketHttp connection;
    HttpRecorder recorder;
    ASSERT_EQ(ConnectTo(connection, recorder, port, true), 0);
    ClsHttpRequest request = Get("/");
    ASSERT_TRUE(connection.SendRequest(request, nullptr, 0));
    ASSERT_TRUE(PollUntil([&] { return recorder.Has("close"); }));
    ASSERT_TRUE(recorder.Has("response"));
    EXPECT_EQ(recorder.events[2], "response");
    EXPECT_EQ(recorder.status, 200);
    EXPECT_NE(recorder.body.find("</BODY></HTML>"), std::string::npos) << recorder.body;
}

TEST_F(HttpTest, AHostWithItsPortConnectsThereAndKeepsThePortInTheHostHeader)
{
    // The default ports lead nowhere: only the port in the host's own form reaches the peers.
    ClsSocketHttp::SetPorts(1, 1);
    ScriptedPeer plain({ PeerStep::ExpectUntil("\r\n\r\n"),
        PeerStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"), PeerStep::ReadUntilClose() });
    std::string const plainHost = "127.0.0.1:" + std::to_string(plain.Port());
    ClsSocketHttp connection;
    ASSERT_TRUE(connection.Open(false, false));
    ASSERT_TRUE(connection.Connect(plainHost.c_str(), false));
    ClsHttpRequest request = Get("/");
    ASSERT_TRUE(connection.SendRequest(request, nullptr, 0));
    ClsHttpResponse response;
    unsigned char* body = nullptr;
    unsigned long length = 0;
    ASSERT_TRUE(connection.ReceiveResponse(&response, &body, &length));
    free(body);
    connection.Close3();
    EXPECT_NE(plain.Received().find("\r\nHost: " + plainHost + "\r\n"), std::string::npos) << plain.Received();

    // The certificate names the host alone, without the port.
    HeldPort held;
    unsigned short const port = held.Port();
    ChildProcess server({ "openssl", "s_server", "-quiet", "-accept", "127.0.0.1:" + std::to_string(port), "-cert",
        certificates.localhost.chain, "-key", certificates.localhost.key, "-www" });
    ASSERT_TRUE(WaitForPort(port));
    ClsSocketHttp secure;
    HttpRecorder recorder;
    secure.SetTarget(&recorder, nullptr);
    ASSERT_TRUE(secure.Open(true, true));
    ASSERT_TRUE(secure.Connect(("localhost:" + std::to_string(port)).c_str(), false));
    ASSERT_TRUE(PollUntil([&] { return recorder.Has("connect"); }));
    EXPECT_EQ(recorder.events.front(), "connect 0");
}

TEST_F(HttpTest, RefusesAHostWhosePortIsNoPort)
{
    for (char const* host : { "", ":8080", "localhost:", "localhost:0", "localhost:65536", "localhost:123456",
             "localhost:80a", "localhost:+80", "localhost:-1" }) {
        SCOPED_TRACE(host);
        ClsSocketHttp connection;
        ASSERT_TRUE(connection.Open(false, false));
        EXPECT_FALSE(connection.Connect(host, false));
    }
}

TEST_F(HttpTest, ABodyLimitFailsALargerReplyAsSoonAsItShows)
{
    struct {
        char const* what;
        std::string reply;
        bool ok;
    } const cases[] = {
        { "length at the limit", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nabcd", true },
        { "length above it", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nabcde", false },
        { "chunks above it", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n",
            false },
        { "until the close above it", "HTTP/1.1 200 OK\r\n\r\nabcde", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPeer peer({ PeerStep::ExpectUntil("\r\n\r\n"), PeerStep::Send(c.reply), PeerStep::Close() });
        ClsSocketHttp connection;
        HttpRecorder recorder;
        connection.SetBodyLimit(4);
        ASSERT_EQ(ConnectTo(connection, recorder, peer.Port(), false), 0);
        ClsHttpRequest request = Get("/");
        ASSERT_TRUE(connection.SendRequest(request, nullptr, 0));
        ASSERT_TRUE(PollUntil([&] { return recorder.Has("response"); }));
        EXPECT_EQ(recorder.events[2], c.ok ? "response" : "response failed");
    }
}

// A claimed length reserves memory only as its bytes arrive; bodies that do arrive come whole, in any framing,
// across the pieces they are read in.
TEST_F(HttpTest, ABodyTakesMemoryAsItArrivesNotAsItIsClaimed)
{
    std::string large(1000000, '\0');
    for (size_t i = 0; i < large.size(); i++)
        large[i] = char('a' + i % 23);
    std::string chunks = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (size_t at = 0; at < large.size(); at += 300000) {
        std::string chunk = large.substr(at, 300000);
        char size[16];
        snprintf(size, sizeof size, "%zx\r\n", chunk.size());
        chunks += size + chunk + "\r\n";
    }
    chunks += "0\r\nX-Trailer: 1\r\n\r\n";
    struct {
        char const* what;
        std::string reply;
        bool ok;
        std::string body;
        size_t mostHeld;
    } const cases[] = {
        { "a gibibyte claimed by its length", "HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\nabc", false, "",
            256 << 10 },
        { "a gibibyte claimed by one chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n40000000\r\nabc",
            false, "", 256 << 10 },
        { "a megabyte by its length", "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n" + large, true, large,
            4 << 20 },
        { "a megabyte in chunks", chunks, true, large, 4 << 20 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPeer peer({ PeerStep::ExpectUntil("\r\n\r\n"), PeerStep::Send(c.reply), PeerStep::Close() });
        ClsSocketHttp connection;
        HttpRecorder recorder;
        ASSERT_EQ(ConnectTo(connection, recorder, peer.Port(), false), 0);
        std::optional<size_t> peak = AllocationPeakDuring([&] {
            ClsHttpRequest request = Get("/");
            ASSERT_TRUE(connection.SendRequest(request, nullptr, 0));
            // A failed reply closes the connection; one that succeeds leaves it kept alive.
            ASSERT_TRUE(PollUntil([&] { return recorder.Has(c.ok ? "response" : "close"); }));
        });
        EXPECT_EQ(recorder.events[2], c.ok ? "response" : "response failed");
        EXPECT_TRUE(recorder.body == c.body) << recorder.body.size() << " bytes";
        if (peak) {
            EXPECT_LT(*peak, c.mostHeld) << "bytes held at most";
        }
    }
}

class HttpProxyTest : public HttpTest {
protected:
    void UseProxy(unsigned short port)
    {
        g_strProxy = "127.0.0.1";
        g_nProxyPort = port;
    }
};

TEST_F(HttpProxyTest, AsksTheProxyForATunnelAndVerifiesTheOriginThroughIt)
{
    ScriptedPeer proxy({ PeerStep::ExpectUntil("\r\n\r\n"), PeerStep::Send("HTTP/1.0 403 Forbidden\r\n\r\n"),
        PeerStep::ReadUntilClose() });
    UseProxy(proxy.Port());
    ClsSocketHttp::SetPorts(8080, 8443);
    ClsSocketHttp refused;
    HttpRecorder recorder;
    refused.SetTarget(&recorder, nullptr);
    ASSERT_TRUE(refused.Open(true, true));
    EXPECT_TRUE(refused.Connect("origin.example", true));
    ASSERT_TRUE(PollUntil([&] { return recorder.Has("connect"); }));
    EXPECT_EQ(recorder.events.front(), "connect -1");
    EXPECT_EQ(proxy.Received(), "CONNECT origin.example:8443 HTTP/1.1\r\nHost: origin.example:8443\r\n\r\n");

    // Through tinyproxy to a TLS server whose certificate names localhost.
    EchoServer origin(certificates.localhost.chain, certificates.localhost.key);
    EchoServer otherName(certificates.other.chain, certificates.other.key);
    Tinyproxy tinyproxy(folder.Path(), { origin.Port(), otherName.Port() });
    ASSERT_TRUE(tinyproxy.Ready());
    UseProxy(tinyproxy.Port());
    for (char const* host : { "localhost", "127.0.0.1" }) {
        SCOPED_TRACE(host);
        ClsSocketHttp connection;
        HttpRecorder through;
        ASSERT_EQ(ConnectTo(connection, through, origin.Port(), true, host), 0);
        EXPECT_TRUE(connection.IsSecure());
        ClsHttpRequest request = Get("/tunnelled");
        ASSERT_TRUE(connection.SendRequest(request, nullptr, 0));
        ASSERT_TRUE(PollUntil([&] { return through.Has("response"); }));
        EXPECT_EQ(through.body, "GET /tunnelled");
        EXPECT_EQ(connection.GetVersion().ToString(), ClsString("HTTP/1.1")) << "the proxy's 1.0 is its own";
    }
    // An origin whose certificate names another host is refused inside the tunnel as well.
    ClsSocketHttp wrongName;
    HttpRecorder refusedName;
    EXPECT_LT(ConnectTo(wrongName, refusedName, otherName.Port(), true, "localhost"), 0);
}

TEST_F(HttpProxyTest, BlockingConnectRunsTheTunnelBeforeItReturns)
{
    EchoServer origin(certificates.localhost.chain, certificates.localhost.key);
    Tinyproxy tinyproxy(folder.Path(), { origin.Port() });
    ASSERT_TRUE(tinyproxy.Ready());
    UseProxy(tinyproxy.Port());
    ClsSocketHttp::SetPorts(origin.Port(), origin.Port());
    ClsSocketHttp connection;
    ASSERT_TRUE(connection.Open(true, false));
    ASSERT_TRUE(connection.Connect("localhost", false));
    ClsHttpRequest request;
    request.method = "PUT";
    request.path = "/upload";
    ASSERT_TRUE(connection.SendRequest(request, MallocBlock("diagnostics"), 11));
    ClsHttpResponse response;
    unsigned char* body = nullptr;
    unsigned long length = 0;
    ASSERT_TRUE(connection.ReceiveResponse(&response, &body, &length));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(body), length), "PUT /upload 11 diagnostics");
    free(body);
}

TEST_F(HttpProxyTest, PlainRequestsGoToTheProxyWithTheAbsoluteUrl)
{
    ScriptedPeer proxy({ PeerStep::ExpectUntil("\r\n\r\n"),
        PeerStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"), PeerStep::Hold() });
    UseProxy(proxy.Port());
    ClsSocketHttp::SetPorts(80, 443);
    ClsSocketHttp connection;
    HttpRecorder recorder;
    connection.SetTarget(&recorder, nullptr);
    ASSERT_TRUE(connection.Open(false, true));
    EXPECT_TRUE(connection.Connect("content.example", true));
    ASSERT_TRUE(PollUntil([&] { return recorder.Has("connect"); }));
    ClsHttpRequest request = Get("/path");
    ASSERT_TRUE(connection.SendRequest(request, nullptr, 0));
    ASSERT_TRUE(PollUntil([&] { return recorder.Has("response"); }));
    proxy.Release();
    connection.Close3();
    EXPECT_EQ(proxy.Received().substr(0, proxy.Received().find("\r\n")), "GET http://content.example/path HTTP/1.1");

    // And through tinyproxy to a plain server.
    EchoServer origin;
    Tinyproxy tinyproxy(folder.Path(), { origin.Port() });
    ASSERT_TRUE(tinyproxy.Ready());
    UseProxy(tinyproxy.Port());
    ClsSocketHttp viaTinyproxy;
    HttpRecorder through;
    ASSERT_EQ(ConnectTo(viaTinyproxy, through, origin.Port(), false, "127.0.0.1"), 0);
    request = Get("/proxied");
    ASSERT_TRUE(viaTinyproxy.SendRequest(request, nullptr, 0));
    ASSERT_TRUE(PollUntil([&] { return through.Has("response"); }));
    EXPECT_EQ(through.body, "GET /proxied");
}

// Our server side answering curl: echoes method, path, body length and body.
class EchoService : public ClsSocketHttpTarget {
public:
    ClsSocketHttp listener;
    std::vector<std::unique_ptr<ClsSocketHttp>> clients;
    std::vector<std::string> methods;

    // Listens on a port of 127.0.0.1 the system chooses; false when it cannot.
    bool Listen()
    {
        listener.SetTarget(this, nullptr);
        listener.SetListenAddress(INADDR_LOOPBACK);
        return listener.Open(false, true) && listener.Listen(0);
    }
    void OnListen(void*, int) override
    {
        clients.push_back(std::make_unique<ClsSocketHttp>());
        clients.back()->SetTarget(this, clients.back().get());
        listener.Accept(*clients.back());
    }
    void OnReceivedRequest(
        void* user, bool ok, ClsHttpRequest* request, unsigned char* body, unsigned long length, bool&) override
    {
        if (!ok)
            return;
        methods.push_back(static_cast<char const*>(request->method));
        std::string text = std::string(request->method) + " " + static_cast<char const*>(request->path) + " "
            + std::to_string(length) + " "
            + std::string(reinterpret_cast<char*>(body ? body : (unsigned char*)""), length);
        ClsHttpResponse response;
        response.status = 200;
        response.reason = "OK";
        response.addHeader("Content-Type", "text/plain");
        EXPECT_TRUE(static_cast<ClsSocketHttp*>(user)->SendResponse(response, MallocBlock(text), text.size()));
    }
};

TEST_F(HttpTest, ServerSideAnswersCurl)
{
    EchoService service;
    ASSERT_TRUE(service.Listen());
    std::string base = "http://127.0.0.1:" + std::to_string(service.listener.GetLocalPort());
    struct Case {
        char const* what;
        std::string arguments;
        std::vector<std::string> expected;
        size_t connections;
    };
    Case const cases[] = {
        { "HEAD", "-I " + base + "/head", { "HTTP/1.1 200 OK\r\n", "Content-Length: 12\r\n", "Server: HttpServer\r\n" },
            1 },
        { "expect 100-continue", "-i -H 'Expect: 100-continue' --data-binary xyz " + base + "/post",
            { "HTTP/1.1 100 Continue\r\n", "\r\n\r\nPOST /post 3 xyz" }, 1 },
        { "chunked upload", "-H 'Transfer-Encoding: chunked' --data-binary hello " + base + "/chunk",
            { "POST /chunk 5 hello" }, 1 },
        { "keep-alive", base + "/a " + base + "/b", { "GET /a 0 GET /b 0 " }, 1 },
    };
    // A request whose end could be read two ways is refused, and the connection closed.
    std::string raw = std::string(kPython) + " -c \"import socket; s = socket.create_connection(('127.0.0.1', "
        + std::to_string(service.listener.GetLocalPort())
        + ")); s.sendall(b'POST /x HTTP/1.1\\r\\nHost: h\\r\\nContent-Length: 3\\r\\n"
          "Transfer-Encoding: chunked\\r\\n\\r\\n3\\r\\nabc\\r\\n0\\r\\n\\r\\n'); "
          "print(repr(s.recv(100)))\"";
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({ "length and chunks together", raw, { "b''" }, 1 });
    for (auto const& c : all) {
        SCOPED_TRACE(c.what);
        service.clients.clear();
        std::string output = RunCommandWhilePolling(
            c.arguments.rfind(kPython, 0) == 0 ? c.arguments : "curl -s --noproxy '*' " + MaxTime() + c.arguments);
        for (auto const& piece : c.expected)
            EXPECT_NE(output.find(piece), std::string::npos) << output;
        EXPECT_EQ(service.clients.size(), c.connections);
    }
    EXPECT_EQ(service.methods.front(), "GET") << "HEAD is answered as GET without the body";
}

// A server that decides on each body by its head: "/small" takes 4 bytes, "/refused" none, "/sink" writes the body
// to a string as it arrives, and "/stingy" does so up to 4 bytes and refuses what would pass them.
class PlanningService : public EchoService, public ClsHttpBodySink {
public:
    std::string sunk;
    int takes = 0;
    bool stingy = false;

    void OnReceivedRequestHead(void*, ClsHttpRequest const& request, long long, ClsHttpBodyPlan& plan) override
    {
        if (request.path == "/small")
            plan.limit = 4;
        if (request.path == "/refused") {
            plan.refusal = 429;
            plan.reason = "Too Many Requests";
        }
        if (request.path == "/sink" || request.path == "/stingy")
            plan.sink = this;
        stingy = request.path == "/stingy";
    }
    int Take(unsigned char const* bytes, unsigned long length, ClsString& reason) override
    {
        if (stingy && sunk.size() + length > 4) {
            reason = "Insufficient Storage";
            return 507;
        }
        sunk.append(reinterpret_cast<char const*>(bytes), length);
        takes++;
        return 0;
    }
};

TEST_F(HttpTest, AServerDecidesOnABodyByItsHeadBeforeReadingIt)
{
    PlanningService service;
    ASSERT_TRUE(service.Listen());
    std::string const port = std::to_string(service.listener.GetLocalPort());
    std::string const base = "http://127.0.0.1:" + port;
    std::string const chunked = "-H 'Transfer-Encoding: chunked' ";
    struct {
        char const* what;
        std::string arguments;
        std::vector<std::string> expected;
        std::string sunk;
    } const cases[] = {
        { "within the limit", "--data-binary 1234 " + base + "/small", { "200 OK", "POST /small 4 1234" }, "" },
        { "claimed beyond it", "--data-binary 12345 " + base + "/small",
            { "413 Payload Too Large", "Connection: close" }, "" },
        { "chunks beyond it", chunked + "--data-binary 123456 " + base + "/small", { "413 Payload Too Large" }, "" },
        { "refused, with no 100 Continue", "-H 'Expect: 100-continue' --data-binary xyz " + base + "/refused",
            { "HTTP/1.1 429 Too Many Requests\r\n" }, "" },
        { "to a sink", chunked + "--data-binary hello " + base + "/sink", { "POST /sink 0 \n" }, "hello" },
        { "refused by its sink", chunked + "--data-binary hello " + base + "/stingy",
            { "HTTP/1.1 507 Insufficient Storage\r\n", "Connection: close" }, "" },
        { "refused by its sink, claimed", "--data-binary hello " + base + "/stingy",
            { "HTTP/1.1 507 Insufficient Storage\r\n" }, "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        service.sunk.clear();
        std::string const output
            = RunCommandWhilePolling("curl -s -i --noproxy '*' " + MaxTime() + c.arguments + "; echo");
        for (auto const& piece : c.expected)
            EXPECT_NE(output.find(piece), std::string::npos) << output;
        EXPECT_EQ(output.find("100 Continue"), std::string::npos) << output;
        EXPECT_EQ(service.sunk, c.sunk);
    }
    // Chunks of every size reach the sink whole and without their framing, however the pieces arrive.
    service.sunk.clear();
    std::string const output = RunCommandWhilePolling(std::string(kPython)
        + " -c \"import socket; s = socket.create_connection(('127.0.0.1', " + port
        + ")); body = b'1\\r\\na\\r\\n2\\r\\nbc\\r\\n3\\r\\ndef\\r\\n10\\r\\nghijklmnopqrstuv\\r\\n0\\r\\n\\r\\n'; "
          "s.sendall(b'POST /sink HTTP/1.1\\r\\nHost: h\\r\\nTransfer-Encoding: chunked\\r\\nConnection: "
          "close\\r\\n\\r\\n'); "
          "[s.sendall(body[i:i + 1]) for i in range(len(body))]; print(repr(b''.join(iter(lambda: s.recv(1000), "
          "b''))))\"");
    EXPECT_NE(output.find("POST /sink 0 "), std::string::npos) << output;
    EXPECT_EQ(service.sunk, "abcdefghijklmnopqrstuv");
    // A small first chunk leaves the pieces of the next ones their size: they come in a few takes, not by the byte.
    service.sunk.clear();
    service.takes = 0;
    std::string const large = RunCommandWhilePolling(std::string(kPython)
        + " -c \"import socket; s = socket.create_connection(('127.0.0.1', " + port
        + ")); s.sendall(b'POST /sink HTTP/1.1\\r\\nHost: h\\r\\nTransfer-Encoding: chunked\\r\\nConnection: "
          "close\\r\\n\\r\\n1\\r\\na\\r\\n10000\\r\\n' + b'b' * 65536 + b'\\r\\n0\\r\\n\\r\\n'); "
          "print(repr(b''.join(iter(lambda: s.recv(1000), b''))))\"");
    EXPECT_NE(large.find("POST /sink 0 "), std::string::npos) << large;
    EXPECT_EQ(service.sunk, "a" + std::string(65536, 'b'));
    EXPECT_LT(service.takes, 100);
}

// A server whose replies' bodies come from a source, piece by piece: it claims a length and counts the pieces asked
// for.
class PiecesService : public EchoService, public ClsHttpBodySource {
public:
    std::vector<std::string> pieces;
    unsigned long claimed = 0;
    size_t asked = 0; // pieces handed out
    std::vector<bool> sent; // how each reply's send ended

    void OnReceivedRequest(void* user, bool ok, ClsHttpRequest*, unsigned char*, unsigned long, bool&) override
    {
        if (!ok)
            return;
        asked = 0;
        ClsHttpResponse response;
        response.status = 200;
        response.reason = "OK";
        EXPECT_TRUE(static_cast<ClsSocketHttp*>(user)->SendResponse(response, *this, claimed));
    }
    unsigned char* Next(unsigned long& length) override
    {
        if (asked == pieces.size())
            return nullptr;
        std::string& piece = pieces[asked++];
        length = piece.size();
        return reinterpret_cast<unsigned char*>(piece.data());
    }
    void OnSentResponse(void*, bool ok, ClsHttpResponse*, unsigned char*, unsigned long, bool&) override
    {
        sent.push_back(ok);
    }
};

// A body given in pieces goes out whole, each piece asked for once the one before has gone; pieces that fall short
// of the length claimed end the connection, and the client sees the body cut.
TEST_F(HttpTest, AServerSendsABodyGivenInPieces)
{
    PiecesService service;
    ASSERT_TRUE(service.Listen());
    std::string const url = "http://127.0.0.1:" + std::to_string(service.listener.GetLocalPort()) + "/";
    std::string const large(200000, 'x');
    struct {
        char const* what;
        std::vector<std::string> pieces;
        unsigned long claimed;
        std::string output;
        bool sent;
    } const cases[] = {
        { "whole", { "abc", large, "yz" }, 200005, "abc" + large + "yz 0", true },
        { "falling short", { "abcd" }, 10, "abcd 18", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        service.pieces = c.pieces;
        service.claimed = c.claimed;
        service.sent.clear();
        EXPECT_EQ(
            RunCommandWhilePolling("curl -s --noproxy '*' " + MaxTime() + url + "; echo \" $?\""), c.output + "\n");
        EXPECT_EQ(service.asked, c.pieces.size());
        EXPECT_EQ(service.sent, std::vector<bool> { c.sent });
    }
}

// A server that answers between polls, as the program's server does, rather than in the delivery's slot.
class LaterService : public EchoService {
public:
    std::vector<std::pair<ClsSocketHttp*, std::string>> unanswered;
    size_t mostUnanswered = 0;
    // The requests delivered, as their connections hold them.
    std::vector<ClsHttpRequest const*> delivered;

    void OnListen(void*, int) override
    {
        clients.push_back(std::make_unique<ClsSocketHttp>());
        clients.back()->SetTarget(this, clients.back().get());
        clients.back()->SetOneRequestAtATime(true);
        listener.Accept(*clients.back());
    }
    void OnReceivedRequest(void* user, bool ok, ClsHttpRequest* request, unsigned char*, unsigned long, bool&) override
    {
        if (!ok)
            return;
        unanswered.emplace_back(static_cast<ClsSocketHttp*>(user), static_cast<char const*>(request->path));
        mostUnanswered = std::max(mostUnanswered, unanswered.size());
        delivered.push_back(request);
    }
    void AnswerAll()
    {
        std::vector<std::pair<ClsSocketHttp*, std::string>> taken;
        taken.swap(unanswered);
        for (auto const& [connection, path] : taken) {
            ClsHttpResponse response;
            response.status = 200;
            response.reason = "OK";
            EXPECT_TRUE(connection->SendResponse(response, MallocBlock(path), path.size()));
        }
    }
};

// Requests sent ahead of their replies wait in the client's connection, and are answered in order.
TEST_F(HttpTest, AServerTakingOneRequestAtATimeReadsTheNextAfterTheReply)
{
    LaterService service;
    ASSERT_TRUE(service.Listen());
    std::string const output = RunCommandWhilePolling(std::string(kPython)
            + " -c \"import socket; s = socket.create_connection(('127.0.0.1', "
            + std::to_string(service.listener.GetLocalPort())
            + ")); s.sendall(b'GET /first HTTP/1.1\\r\\nHost: h\\r\\n\\r\\nGET /second HTTP/1.1\\r\\nHost: "
              "h\\r\\nConnection: close\\r\\n\\r\\n'); print(repr(b''.join(iter(lambda: s.recv(1000), b''))))\"",
        [&] { service.AnswerAll(); });
    EXPECT_EQ(service.mostUnanswered, 1u);
    size_t const first = output.find("/first");
    ASSERT_NE(first, std::string::npos) << output;
    EXPECT_NE(output.find("/second", first), std::string::npos) << output;
}

// What was parsed of a request's head goes as its reply is given, not once the reply has gone, which takes as long as
// its client takes to read it: a head of many short lines costs the server far more than its size.
TEST_F(HttpTest, AServerTakingOneRequestAtATimeLetsGoOfTheRequestAsItReplies)
{
    LaterService service;
    ASSERT_TRUE(service.Listen());
    // A client that asks with a head of a hundred lines and reads nothing of the reply.
    ChildProcess client({ kPython, "-c",
        "import signal, socket, sys\n"
        "s = socket.socket()\n"
        "s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)\n"
        "s.connect(('127.0.0.1', int(sys.argv[1])))\n"
        "s.sendall(b'GET / HTTP/1.1\\r\\nHost: h\\r\\n' + b''.join(b'X-Line-%d: a\\r\\n' % i for i in range(100))"
        " + b'\\r\\n')\n"
        "signal.pause()\n",
        std::to_string(service.listener.GetLocalPort()) });
    ASSERT_TRUE(PollUntil([&] { return !service.unanswered.empty(); }));
    ClsSocketHttp* const connection = service.unanswered.back().first;
    ClsHttpRequest const* const request = service.delivered.back();
    EXPECT_GT(request->headers.GetCount(), 100u);
    // A reply far beyond what the system buffers for the connection, its sending side held to 128 KiB whatever the
    // host lets it grow to: one that left at once would let go of the request as soon, whenever the connection did.
    int const buffer = 64 << 10;
    ASSERT_EQ(setsockopt(connection->GetDescriptor(), SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer), 0);
    std::string const reply(4 << 20, 'x');
    ClsHttpResponse response;
    response.status = 200;
    response.reason = "OK";
    ASSERT_TRUE(connection->SendResponse(response, MallocBlock(reply), reply.size()));
    ASSERT_TRUE(connection->IsSending());
    EXPECT_TRUE(request->headers.IsEmpty());
}

} // namespace
