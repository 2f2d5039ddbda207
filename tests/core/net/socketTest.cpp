/*
 * Tests the socket class over loopback against scripted peers, in blocking and asynchronous mode,
 * over plain TCP, UDP and TLS, by checking what reaches its notification slots. TestSocket logs
 * every slot call with its result, can chain receives until the stream ends, supplies certificate
 * file names from a folder, and can accept incoming connections into a caller's vector.
 * Asynchronous work only moves forward inside ClsSocket::Poll, which the tests call directly or
 * through PollUntil, and ManualSocketClock lets time-outs fire without real waiting. Errors map
 * below -2, because -1 means parked and -2 means timed out.
 */
#include "core/net/socket.h"

#include "tests/support/core/assertions.h"
#include "tests/support/core/loopback.h"
#include "tests/support/core/networkTest.h"
#include "tests/support/core/patience.h"
#include "tests/support/core/scriptedPeer.h"
#include "tests/support/core/tempFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// Records every notification; receives on and on while asked to; runs a reaction last, so the reaction may
// delete the socket.
class TestSocket : public ClsSocket {
public:
    // One slot call: the slot's name and the result it was given.
    struct Event {
        std::string slot;
        int result;
    };

    // Kept in arrival order: Has and Outcome scan it from the front, Last from the back.
    std::vector<Event> events;
    // Bytes from every positive receive, appended, so data split over several receives still
    // compares as one string.
    std::string received;
    // When true, each positive receive starts the next one at once, so data keeps arriving until a
    // close, an error or a time-out ends the chain.
    bool keepReceiving = false;
    // Runs after the event is logged and is the last thing a slot does, so it may delete the
    // socket it was given.
    std::function<void(TestSocket&, std::string const&, int)> react;
    // Where the TLS server files live; names asked for are recorded.
    std::string certificates;
    // Shared with accepted sockets: OnListen copies the pointer, so names asked for during server
    // handshakes land in one list.
    std::vector<std::string>* askedNames = nullptr;
    // When set, every listen notification accepts into a new TestSocket owned by this vector.
    std::vector<std::unique_ptr<TestSocket>>* acceptInto = nullptr;

    // The timeout applies only to the first receive; chained receives use GetTimeout(). In
    // blocking mode the whole chain can run inside this call.
    bool StartReceiving(unsigned long timeout = 60000)
    {
        keepReceiving = true;
        // The buffer is reused by every receive, so OnReceive copies the bytes out before it
        // starts the next receive.
        return Receive(m_buffer, sizeof m_buffer, timeout);
    }
    // Takes a single receive and leaves none pending once data has arrived.
    bool ReceiveOnce()
    {
        keepReceiving = false;
        return Receive(m_buffer, sizeof m_buffer, 60000);
    }
    // True if the slot fired at all, whatever its result.
    bool Has(std::string const& slot) const
    {
        for (auto const& e : events) {
            if (e.slot == slot)
                return true;
        }
        return false;
    }
    // The last result given to the slot; INT_MIN when none.
    int Last(std::string const& slot) const
    {
        for (auto e = events.rbegin(); e != events.rend(); ++e) {
            if (e->slot == slot)
                return e->result;
        }
        // INT_MIN is below every real result, because ErrorResult's lowest value is -INT_MAX.
        return INT_MIN;
    }
    // The first result of the slot other than "parked".
    int Outcome(std::string const& slot) const
    {
        for (auto const& e : events) {
            // Skips -1, so an early "parked" report does not hide the final result of the same
            // slot.
            if (e.slot == slot && e.result != -1)
                return e.result;
        }
        return INT_MIN;
    }
    // The length is cast to int because Send takes an int count.
    bool SendText(std::string const& text) { return Send(text.data(), static_cast<int>(text.size()), 60000); }

protected:
    void OnConnect(int result) override { Note("connect", result); }
    void OnSecure(int result) override { Note("secure", result); }
    // The new socket goes into the vector before Accept, so the vector owns it even if Accept
    // fails. It inherits the folder and the name list, so its server handshake reads the same
    // certificate files.
    void OnListen(int result) override
    {
        if (acceptInto) {
            auto client = std::make_unique<TestSocket>();
            client->certificates = certificates;
            client->askedNames = askedNames;
            TestSocket* raw = client.get();
            acceptInto->push_back(std::move(client));
            if (Accept(*raw))
                raw->StartReceiving();
        }
        Note("listen", result);
    }
    void OnSend(int result) override { Note("send", result); }
    // A positive result while chaining is logged, then the next receive starts, then react runs
    // and the slot returns at once. Zero, negative or single receives go through Note instead.
    void OnReceive(int result) override
    {
        if (result > 0) {
            received.append(m_buffer, static_cast<size_t>(result));
            if (keepReceiving) {
                events.push_back({ "receive", result });
                // React runs after this line and the slot returns straight away, so a reaction
                // that deletes the socket leaves nothing to touch freed members.
                Receive(m_buffer, sizeof m_buffer, GetTimeout());
                if (react)
                    react(*this, "receive", result);
                return;
            }
        }
        Note("receive", result);
    }
    void OnClose(int result) override { Note("close", result); }
    // The name is recorded before the fallback, so an empty name is recorded as empty. For
    // example, certificates "d/" and name "other.example" give "d/other.example.fullchain.pem",
    // and an empty name gives "d/localhost.fullchain.pem".
    ClsString getCertificateChainFilename(ClsString name) override
    {
        if (askedNames)
            askedNames->push_back(static_cast<char const*>(name));
        return ClsString((certificates + (name.IsEmpty() ? "localhost" : static_cast<char const*>(name))).c_str())
            + ".fullchain.pem";
    }
    // Built the same way as the chain file name, with the ".privkey.pem" suffix, but the name is
    // not recorded.
    ClsString getPrivateKeyFilename(ClsString name) override
    {
        return ClsString((certificates + (name.IsEmpty() ? "localhost" : static_cast<char const*>(name))).c_str())
            + ".privkey.pem";
    }

private:
    // Logs the call first and calls react last, because react may delete this object.
    void Note(char const* slot, int result)
    {
        events.push_back({ slot, result });
        if (react)
            react(*this, slot, result);
    }

    // Each receive fills at most these 4096 bytes.
    char m_buffer[4096];
};

// Connects an asynchronous socket to the peer and polls until the outcome is known.
void ConnectAsync(TestSocket& socket, unsigned short port, bool secure = false, char const* host = "127.0.0.1")
{
    // The arguments are secure, asynchronous and stream; the datagram test passes false as the
    // last one.
    ASSERT_TRUE(socket.Open(secure, true, true));
    // What the tests read is the outcome, also of a connect that fails at once, in OnConnect.
    (void)socket.Connect(host, port, 60000);
    ASSERT_TRUE(PollUntil([&] { return socket.Has("connect"); }));
}

// SetBlockingTimeout is process-wide, so TearDown restores 60000 after a test lowers it.
class SocketTest : public ::testing::Test {
protected:
    void TearDown() override { ClsSocket::SetBlockingTimeout(60000); }
};

// Poll must not sleep out its timeout when no operation is parked, not even while an opened socket
// exists. The 4-second bound leaves margin below the 5000 ms timeout.
TEST_F(SocketTest, PollWithNothingParkedReturnsAtOnce)
{
    EXPECT_TRUE(ClsSocket::Poll(5000));
    TestSocket idle;
    ASSERT_TRUE(idle.Open(false, true, true));
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(ClsSocket::Poll(5000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

// Checks that the data arrives byte for byte whatever way the peer splits it, and that the peer's
// close gives close 0 and releases the descriptor.
TEST_F(SocketTest, AsynchronousExchangeMovesExactBytesAndEndsWithAnOrderlyClose)
{
    ScriptedPeer peer({ PeerStep::Expect("hello"), PeerStep::Dribble("world!"), PeerStep::Close() });
    TestSocket client;
    ConnectAsync(client, peer.Port());
    EXPECT_EQ(client.Last("connect"), 0);
    EXPECT_TRUE(client.IsConnected());
    ASSERT_TRUE(client.SendText("hello"));
    // 5 is the length of "hello": the send slot reports the byte count.
    ASSERT_TRUE(PollUntil([&] { return client.Last("send") == 5; }));
    client.StartReceiving();
    ASSERT_TRUE(PollUntil([&] { return client.Has("close"); }));
    EXPECT_EQ(client.received, "world!");
    EXPECT_EQ(client.Last("close"), 0);
    EXPECT_EQ(client.GetDescriptor(), -1);
    EXPECT_EQ(peer.Received(), "hello");
    EXPECT_TRUE(peer.Completed());
}

// With asynchronous set to false, every slot fires before its call returns, so no polling is
// needed.
TEST_F(SocketTest, BlockingExchangeCompletesInsideTheCalls)
{
    ScriptedPeer peer({ PeerStep::Expect("ping"), PeerStep::Dribble("pong"), PeerStep::Close() });
    TestSocket client;
    ASSERT_TRUE(client.Open(false, false, true));
    ASSERT_TRUE(client.Connect("127.0.0.1", peer.Port(), 60000));
    EXPECT_EQ(client.Last("connect"), 0);
    ASSERT_TRUE(client.SendText("ping"));
    EXPECT_EQ(client.Last("send"), 4);
    client.StartReceiving();
    // The peer's close ends the chain of receives inside the first call.
    EXPECT_EQ(client.received, "pong");
    EXPECT_EQ(client.Last("close"), 0);
    EXPECT_EQ(client.GetDescriptor(), -1);
    EXPECT_EQ(peer.Received(), "ping");
}

// RefusingPort supplies a port whose connects are refused. A blocking Connect returns false with
// the slot already fired. An asynchronous one may only start, and the refusal then arrives through
// Poll.
TEST_F(SocketTest, RefusedConnectIsAFailureInBothModes)
{
    RefusingPort refusing;
    for (bool asynchronous : { false, true }) {
        SCOPED_TRACE(asynchronous ? "asynchronous" : "blocking");
        TestSocket client;
        ASSERT_TRUE(client.Open(false, asynchronous, true));
        bool started = client.Connect("127.0.0.1", refusing.Port(), 60000);
        if (!asynchronous) {
            EXPECT_FALSE(started);
            EXPECT_TRUE(client.Has("connect")); // before Connect returned
        }
        ASSERT_TRUE(PollUntil([&] { return client.Has("connect"); }));
        // The result is the negated errno.
        EXPECT_EQ(client.Last("connect"), -ECONNREFUSED);
        EXPECT_FALSE(client.IsConnected());
    }
}

// ErrorResult must never return 0, -1 or -2. EPERM (1) and ENOENT (2) would negate into the parked
// and timed-out values, so they become -EIO. The top bit is dropped before mapping, and a code too
// large for an int is clamped to -INT_MAX.
TEST_F(SocketTest, ErrorCodesAlwaysGiveAFailureResult)
{
    struct {
        unsigned long code;
        int result;
    } const cases[] = {
        { ECONNREFUSED, -ECONNREFUSED },
        { 0, -EIO }, // no code at all must not read as success
        { EPERM, -EIO }, // -1 would read as parked
        { ENOENT, -EIO }, // -2 would read as timed out
        { 0x80000000UL | ECONNRESET, -ECONNRESET }, // OpenSSL 3's system errors carry the top bit
        { 0x0A000086UL, -0x0A000086 }, // certificate verify failed
        { 0xFFFFFFFFUL, -INT_MAX },
    };
    for (auto const& c : cases)
        EXPECT_EQ(ClsSocket::ErrorResult(c.code), c.result) << std::hex << c.code;
}

// The receive parks (-1) and stays parked until the manual clock passes its 60000 ms. 60001 is one
// past that, so the next Poll reports -2, while the connection itself stays open.
TEST_F(SocketTest, AsynchronousTimeOutsEndTheirOperations)
{
    ManualSocketClock clock;
    ScriptedPeer peer({ PeerStep::Hold() });
    TestSocket client;
    ConnectAsync(client, peer.Port());

    client.StartReceiving();
    EXPECT_EQ(client.Last("receive"), -1);
    ClsSocket::Poll(0);
    EXPECT_EQ(client.Last("receive"), -1) << "no time has passed";
    clock.Advance(60001);
    ClsSocket::Poll(0);
    EXPECT_EQ(client.Last("receive"), -2);
    EXPECT_TRUE(client.IsConnected());

    // The peer neither talks nor closes: the close runs out of time and releases the socket.
    ASSERT_TRUE(client.Close(60000));
    // The close was only started. It parks like a receive and reports nothing until its own
    // time-out passes.
    EXPECT_FALSE(client.Has("close"));
    ClsSocket::Poll(0);
    EXPECT_FALSE(client.Has("close"));
    clock.Advance(60001);
    ClsSocket::Poll(0);
    EXPECT_EQ(client.Last("close"), -2);
    EXPECT_EQ(client.GetDescriptor(), -1);
}

// The silent peer accepts TCP but never answers the TLS handshake. The loop gives the handshake up
// to 100 polls to start, and connect must still be unreported afterwards.
TEST_F(SocketTest, HandshakeTimeOutReportsMinusOneToConnect)
{
    ManualSocketClock clock;
    ScriptedPeer silent({ PeerStep::Hold() });
    TestSocket client;
    ASSERT_TRUE(client.Open(true, true, true));
    EXPECT_TRUE(client.Connect("localhost", silent.Port(), 60000));
    // Poll until the handshake has begun and waits for the server's answer.
    for (int i = 0; i < 100 && !client.Has("connect"); i++) {
        ClsSocket::Poll(10);
    }
    EXPECT_FALSE(client.Has("connect"));
    clock.Advance(60001);
    ClsSocket::Poll(0);
    // Running out of time during the handshake is reported to the connect slot as -1.
    EXPECT_EQ(client.Last("connect"), -1);
    EXPECT_FALSE(client.IsConnected());
}

// With a 100 ms blocking timeout, a blocking receive returns false with -2 and does not wait for
// its 60000 ms.
TEST_F(SocketTest, BlockingTimeOutsReportTimeOutResultsInsteadOfWaiting)
{
    ClsSocket::SetBlockingTimeout(100);
    ScriptedPeer peer({ PeerStep::Hold() });
    TestSocket client;
    ASSERT_TRUE(client.Open(false, false, true));
    ASSERT_TRUE(client.Connect("127.0.0.1", peer.Port(), 60000));

    EXPECT_FALSE(client.StartReceiving());
    EXPECT_EQ(client.Last("receive"), -2);

    // The peer reads nothing, so the buffers fill and a send runs out of time.
    std::vector<char> block(1 << 20, 'x');
    // Up to 256 blocks of 1 MiB each. The loop stops at the first failed send, once the peer's
    // unread buffers are full.
    for (int i = 0; i < 256; i++) {
        if (!client.Send(block.data(), static_cast<int>(block.size()), 60000))
            break;
    }
    // A send that runs out of time in blocking mode reports -1 to its slot.
    EXPECT_EQ(client.Last("send"), -1);
}

// Closing a socket that never connected returns true and releases the descriptor without firing
// any slot, even after a Poll.
TEST_F(SocketTest, CloseOfASocketThatNeverConnectedIsSilent)
{
    TestSocket socket;
    ASSERT_TRUE(socket.Open(false, true, true));
    EXPECT_TRUE(socket.Close(1000));
    EXPECT_EQ(socket.GetDescriptor(), -1);
    ClsSocket::Poll(0);
    EXPECT_TRUE(socket.events.empty());
    // Open refuses while a descriptor is open, and works again once closed.
    ASSERT_TRUE(socket.Open(false, true, true));
    EXPECT_FALSE(socket.Open(false, true, true));
}

// During Poll, doomed's reaction opens and connects another socket and then deletes doomed. Poll
// must survive both changes and still serve the survivor and the latecomer.
TEST_F(SocketTest, SlotsMayDeleteTheirSocketAndOpenOthersDuringPoll)
{
    ScriptedPeer first({ PeerStep::Send("a"), PeerStep::Hold() });
    ScriptedPeer second({ PeerStep::Send("b"), PeerStep::Hold() });
    ScriptedPeer third({ PeerStep::Send("c"), PeerStep::Hold() });
    // Heap-allocated so the reaction can delete it; it has no other owner.
    auto* doomed = new TestSocket;
    TestSocket survivor;
    TestSocket latecomer;
    ConnectAsync(*doomed, first.Port());
    ConnectAsync(survivor, second.Port());
    bool deleted = false;
    doomed->react = [&](TestSocket& self, std::string const& slot, int result) {
        if (slot != "receive" || result <= 0)
            return;
        ASSERT_TRUE(latecomer.Open(false, true, true));
        EXPECT_TRUE(latecomer.Connect("127.0.0.1", third.Port(), 60000));
        deleted = true;
        // OnReceive returns right after react, so nothing touches the deleted socket.
        delete &self;
    };
    survivor.StartReceiving();
    doomed->StartReceiving();
    ASSERT_TRUE(PollUntil([&] { return deleted && survivor.received == "b" && latecomer.Has("connect"); }));
    EXPECT_EQ(latecomer.Last("connect"), 0);
    latecomer.StartReceiving();
    ASSERT_TRUE(PollUntil([&] { return latecomer.received == "c"; }));
}

// Closing standard input frees descriptor 0, which the next socket then takes as the lowest free
// number. The exchange shows that 0 is treated as a real descriptor and not as "none", which is
// -1.
TEST_F(SocketTest, DescriptorZeroIsAValidSocket)
{
    ScriptedPeer peer({ PeerStep::Expect("zero"), PeerStep::Send("ok"), PeerStep::Close() });
    int savedInput = dup(0);
    close(0);
    {
        TestSocket client;
        ASSERT_TRUE(client.Open(false, true, true));
        EXPECT_EQ(client.GetDescriptor(), 0);
        EXPECT_TRUE(client.Connect("127.0.0.1", peer.Port(), 60000));
        ASSERT_TRUE(PollUntil([&] { return client.Has("connect"); }));
        EXPECT_EQ(client.Last("connect"), 0);
        client.SendText("zero");
        client.StartReceiving();
        EXPECT_TRUE(PollUntil([&] { return client.Has("close"); }));
        EXPECT_EQ(client.received, "ok");
        EXPECT_EQ(client.Last("close"), 0);
    }
    // Restores standard input only after the client's scope has closed descriptor 0.
    dup2(savedInput, 0);
    close(savedInput);
    EXPECT_EQ(peer.Received(), "zero");
}

// 1024 is the usual FD_SETSIZE limit of select(), so this checks that Poll handles higher
// descriptors. The soft limit is raised to 1200 if the hard limit allows it; otherwise the test is
// skipped.
TEST_F(SocketTest, DescriptorsAbove1024ArePolledLikeAnyOther)
{
    rlimit limit {};
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_max < 1200)
        GTEST_SKIP() << "the hard descriptor limit is below 1200";
    if (limit.rlim_cur < 1200) {
        limit.rlim_cur = 1200;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    }
    ScriptedPeer peer({ PeerStep::Expect("high"), PeerStep::Dribble("up"), PeerStep::Close() });
    std::vector<int> fillers;
    // Fills descriptors with /dev/null until one reaches 1100, then closes that one, so the socket
    // opened next gets a number above 1024.
    for (;;) {
        int descriptor = open("/dev/null", O_RDONLY);
        ASSERT_GE(descriptor, 0);
        if (descriptor >= 1100) {
            close(descriptor);
            break;
        }
        fillers.push_back(descriptor);
    }
    {
        TestSocket client;
        ConnectAsync(client, peer.Port());
        EXPECT_GE(client.GetDescriptor(), 1024);
        EXPECT_EQ(client.Last("connect"), 0);
        client.SendText("high");
        client.StartReceiving();
        EXPECT_TRUE(PollUntil([&] { return client.Has("close"); }));
        EXPECT_EQ(client.received, "up");
    }
    for (int descriptor : fillers)
        close(descriptor);
    EXPECT_EQ(peer.Received(), "high");
}

// The last Open argument false makes datagram sockets. Listening on port 0 binds a free port,
// which GetLocalPort reports to the sender.
TEST_F(SocketTest, DatagramsTravelToTheirTarget)
{
    TestSocket receiver;
    ASSERT_TRUE(receiver.Open(false, true, false));
    receiver.SetListenAddress(INADDR_LOOPBACK);
    ASSERT_TRUE(receiver.Listen(0, true));
    TestSocket sender;
    bool opened = false;
    // A datagram socket cannot be secure: the wish is reported and dropped.
    EXPECT_EQ(AssertionsDuring([&] { opened = sender.Open(true, true, false); }),
        std::vector<std::string> { "!bSecure @ core/net/socket.cpp" });
    // Open still succeeds after the assertion, with the secure request dropped.
    ASSERT_TRUE(opened);
    EXPECT_FALSE(sender.IsSecure());
    ASSERT_TRUE(sender.SendTo("note", 4, INADDR_LOOPBACK, receiver.GetLocalPort(), 1000));
    EXPECT_EQ(sender.Last("send"), 4);
    receiver.StartReceiving();
    ASSERT_TRUE(PollUntil([&] { return receiver.received == "note"; }));
    // For the receiver, eLocalOrPeer gives the address the datagram came from.
    EXPECT_EQ(receiver.GetAddress(ClsSocket::eLocalOrPeer), ClsString("127.0.0.1"));
}

class TlsTest : public TlsFixture { };

// Each case starts its own TLS peer with the given leaf. A rejected certificate must yield an
// error below -2, never the parked or timed-out value.
TEST_F(TlsTest, ClientChecksTheCertificateChainAndTheHostName)
{
    struct {
        char const* what;
        TestCertificates::Leaf const& leaf;
        char const* host;
        bool accepted;
    } const cases[] = {
        { "trusted, right name", certificates.localhost, "localhost", true },
        { "trusted, right address", certificates.localhost, "127.0.0.1", true },
        { "trusted, other name", certificates.other, "localhost", false },
        { "unknown CA", certificates.untrustedLocalhost, "localhost", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPeer peer({ PeerStep::StartTls(), PeerStep::Expect("ping"), PeerStep::Send("pong"), PeerStep::Close() },
            c.leaf.chain, c.leaf.key);
        TestSocket client;
        ConnectAsync(client, peer.Port(), true, c.host);
        if (!c.accepted) {
            EXPECT_LT(client.Last("connect"), -2);
            EXPECT_FALSE(client.IsConnected());
            continue;
        }
        ASSERT_EQ(client.Last("connect"), 0);
        client.SendText("ping");
        client.StartReceiving();
        ASSERT_TRUE(PollUntil([&] { return client.Has("close"); }));
        EXPECT_EQ(client.received, "pong");
        EXPECT_EQ(client.Last("close"), 0);
        EXPECT_EQ(peer.Received(), "ping");
    }
}

// The peer aborts without close_notify after the whole body. The client still receives the full
// body and reports an orderly close with result 0.
TEST_F(TlsTest, PeerThatDropsTheConnectionWithoutCloseNotifyEndsTheBodyCleanly)
{
    ScriptedPeer peer({ PeerStep::StartTls(), PeerStep::Send("whole body"), PeerStep::Abort() },
        certificates.localhost.chain, certificates.localhost.key);
    TestSocket client;
    ConnectAsync(client, peer.Port(), true, "localhost");
    ASSERT_EQ(client.Last("connect"), 0);
    client.StartReceiving();
    ASSERT_TRUE(PollUntil([&] { return client.Has("close"); }));
    EXPECT_EQ(client.received, "whole body");
    EXPECT_EQ(client.Last("close"), 0);
}

// A plain exchange comes first, then Secure starts TLS on the same connection with the given host
// as the expected name. The certificate only names localhost, so other.example must fail with an
// error.
TEST_F(TlsTest, SecureAfterAPlainExchangeChecksTheOriginHost)
{
    for (char const* host : { "localhost", "other.example" }) {
        SCOPED_TRACE(host);
        ScriptedPeer peer({ PeerStep::Expect("CONNECT"), PeerStep::Send("200"), PeerStep::StartTls(),
                              PeerStep::Expect("ping"), PeerStep::Send("pong"), PeerStep::Close() },
            certificates.localhost.chain, certificates.localhost.key);
        TestSocket client;
        ConnectAsync(client, peer.Port());
        client.SendText("CONNECT");
        // A single receive, so no plain receive is still pending when Secure starts.
        client.ReceiveOnce();
        ASSERT_TRUE(PollUntil([&] { return client.received == "200"; }));
        client.Secure(host, 60000);
        ASSERT_TRUE(PollUntil([&] { return client.Has("secure"); }));
        if (std::string(host) != "localhost") {
            EXPECT_LT(client.Last("secure"), -2);
            continue;
        }
        ASSERT_EQ(client.Last("secure"), 0);
        // Cleared so that only the data received over TLS is compared.
        client.received.clear();
        client.SendText("ping");
        client.StartReceiving();
        ASSERT_TRUE(PollUntil([&] { return client.received == "pong"; }));
        // The peer sees the plain bytes and the TLS bytes as one stream.
        EXPECT_EQ(peer.Received(), "CONNECTping");
    }
}

// The listener accepts into `accepted` during the client's connect polling, so the server socket
// already exists when ConnectAsync returns.
TEST_F(TlsTest, OwnServerAndClientTalkAndCloseOrderly)
{
    TestSocket listener;
    std::vector<std::unique_ptr<TestSocket>> accepted;
    listener.certificates = folder.Path();
    listener.acceptInto = &accepted;
    listener.SetListenAddress(INADDR_LOOPBACK);
    ASSERT_TRUE(listener.Open(true, true, true));
    ASSERT_TRUE(listener.Listen(0, false));

    TestSocket client;
    ConnectAsync(client, listener.GetLocalPort(), true, "localhost");
    ASSERT_EQ(client.Last("connect"), 0);
    ASSERT_EQ(accepted.size(), 1u);
    TestSocket& server = *accepted[0];
    EXPECT_EQ(server.Last("connect"), 0);
    // The server socket reports the name the client sent in its handshake.
    EXPECT_EQ(server.GetSSLServerName(), ClsString("localhost"));
    EXPECT_EQ(server.GetAddress(ClsSocket::eLocalOrPeer), ClsString("127.0.0.1"));

    client.SendText("question");
    ASSERT_TRUE(PollUntil([&] { return server.received == "question"; }));
    server.SendText("answer");
    client.StartReceiving();
    ASSERT_TRUE(PollUntil([&] { return client.received == "answer"; }));

    // The server answers the client's close_notify and shuts its side, which ends the client's close.
    ASSERT_TRUE(client.Close(60000));
    ASSERT_TRUE(PollUntil([&] { return server.Has("close") && client.Has("close"); }));
    EXPECT_EQ(client.Last("close"), 0);
    EXPECT_EQ(server.Last("close"), 0);
}

// openssl s_client sends each name. The subject it prints shows which certificate was chosen:
// names with no files, or with path parts, fall back to localhost. The name list must never
// contain '/' or "..", so such names never reach the file-name callback.
TEST_F(TlsTest, ServerNamesChooseCertificatesAndNeverBecomePaths)
{
    TestSocket listener;
    std::vector<std::unique_ptr<TestSocket>> accepted;
    std::vector<std::string> askedNames;
    listener.certificates = folder.Path();
    listener.askedNames = &askedNames;
    listener.acceptInto = &accepted;
    listener.SetListenAddress(INADDR_LOOPBACK);
    ASSERT_TRUE(listener.Open(true, true, true));
    ASSERT_TRUE(listener.Listen(0, false));

    struct {
        char const* asked;
        char const* served; // the subject the client sees
    } const cases[] = {
        { "other.example", "CN = other.example" },
        { "localhost", "CN = localhost" },
        { "missing.example", "CN = localhost" }, // no files of its own: the default
        { "../other.example", "CN = localhost" },
        { "other.example/..", "CN = localhost" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.asked);
        // The name is quoted for the shell; the listener keeps being polled while the command
        // runs.
        std::string command = "openssl s_client -connect 127.0.0.1:" + std::to_string(listener.GetLocalPort())
            + " -servername '" + c.asked + "' -CAfile " + certificates.caFile + " </dev/null 2>&1";
        std::string output = RunCommandWhilePolling(command);
        EXPECT_NE(output.find(std::string("subject=") + c.served), std::string::npos) << output;
        EXPECT_NE(output.find("Verify return code: 0 (ok)"), std::string::npos) << output;
    }
    for (std::string const& name : askedNames) {
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
        EXPECT_EQ(name.find(".."), std::string::npos) << name;
    }
    ASSERT_FALSE(accepted.empty());
}

// Checks the client's server-name extension against openssl s_server rather than our own listener.
TEST_F(TlsTest, ClientSendsTheServerNameToAnIndependentServer)
{
    // The server offers the other.example certificate unless the client names localhost; it answers each
    // line reversed.
    std::string command = "timeout " + std::to_string(std::chrono::seconds(kPatience).count())
        + " openssl s_server -rev -accept 127.0.0.1:0 -naccept 1 -cert " + certificates.other.chain + " -key "
        + certificates.other.key + " -servername localhost -cert2 " + certificates.localhost.chain + " -key2 "
        + certificates.localhost.key + " </dev/null 2>&1";
    // Port 0 lets s_server choose the port, which it prints on an "ACCEPT" line that is parsed
    // below; -naccept 1 makes it exit after one connection.
    FILE* server = popen(command.c_str(), "r");
    ASSERT_NE(server, nullptr);
    int port = 0;
    char line[4096];
    while (port == 0 && fgets(line, sizeof line, server))
        sscanf(line, "ACCEPT 127.0.0.1:%d", &port);
    ASSERT_NE(port, 0);
    {
        TestSocket client;
        ConnectAsync(client, static_cast<unsigned short>(port), true, "localhost");
        EXPECT_EQ(client.Last("connect"), 0);
        client.SendText("hello server\n");
        client.StartReceiving();
        // -rev makes s_server send each line back reversed.
        EXPECT_TRUE(PollUntil([&] { return client.received == "revres olleh\n"; })) << client.received;
        client.Close(60000);
        // Waits until the close has released the descriptor before the client leaves scope.
        PollUntil([&] { return client.GetDescriptor() == -1; });
    }
    std::string rest;
    // Reads to end of file, which comes once s_server exits after its single connection or is
    // stopped by timeout.
    while (fgets(line, sizeof line, server))
        rest += line;
    pclose(server);
    EXPECT_NE(rest.find("Hostname in TLS extension: \"localhost\""), std::string::npos) << rest;
}

// An empty folder has no certificate files, so a secure Listen fails and writes the OpenSSL
// failure to stderr.
TEST_F(TlsTest, SecureListenerWithoutCertificateFilesFails)
{
    TempFolder empty;
    TestSocket listener;
    listener.certificates = empty.Path();
    ASSERT_TRUE(listener.Open(true, true, true));
    std::string trace = StderrDuring([&] { EXPECT_FALSE(listener.Listen(0, false)); });
    EXPECT_NE(trace.find("SSL_CTX_use_certificate_chain_file() failed; SSL error = "), std::string::npos) << trace;
}

// Each call's scope destroys its peer and its client, leaving no TLS socket behind, which frees
// the client context. The second connect then runs in a freshly built context.
TEST_F(TlsTest, ClosingTheLastTlsSocketRebuildsTheClientContext)
{
    auto connect = [&] {
        ScriptedPeer peer(
            { PeerStep::StartTls(), PeerStep::Close() }, certificates.localhost.chain, certificates.localhost.key);
        TestSocket client;
        ConnectAsync(client, peer.Port(), true, "localhost");
        return client.Last("connect");
    };
    EXPECT_EQ(connect(), 0);
    // The test CA was trusted by the context just freed; the fresh one trusts the system store alone.
    ClsSocket::SetTrustedCAFile("");
    EXPECT_LT(connect(), -2);
}

} // namespace
