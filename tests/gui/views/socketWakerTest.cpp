// The socket waiter: it posts to the polling loop once a parked socket is ready and not again until the loop
// has handed it a fresh set, and the application's sockets complete on the loop thread without waiting for
// the timer's tick.
#include "gui/views/socketWaker.h"

#include "core/system/event.h"
#include "core/system/messageloop.h"
#include "tests/support/core/loopback.h"
#include "tests/support/core/patience.h"
#include "tests/support/core/socketPolling.h"
#include "tests/support/gui/loopFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

// An asynchronous client that keeps one receive running and notes on which thread its data arrived.
class ReceivingSocket : public ClsSocket {
public:
    bool ReceiveNext() { return Receive(m_buffer, sizeof m_buffer, kPatienceMs); }

    std::atomic<bool> connected { false };
    std::string received;
    std::thread::id receivedOn;

protected:
    void OnConnect(int result) override { connected = result == 0; }
    void OnSecure(int) override { }
    void OnListen(int) override { }
    void OnSend(int) override { }
    void OnReceive(int result) override
    {
        if (result <= 0)
            return;
        received.append(m_buffer, static_cast<size_t>(result));
        receivedOn = std::this_thread::get_id();
        EXPECT_TRUE(ReceiveNext());
    }
    void OnClose(int) override { }

private:
    char m_buffer[64];
};

// A plain POSIX listener on loopback and the one connection it accepts.
class Peer {
public:
    Peer()
        : m_listener(socket(AF_INET, SOCK_STREAM, 0))
        , m_port(BindLoopback(m_listener))
    {
        EXPECT_EQ(listen(m_listener, 1), 0);
    }
    ~Peer()
    {
        if (m_connection >= 0)
            close(m_connection);
        close(m_listener);
    }
    int Port() const { return m_port; }
    void Accept() { m_connection = accept(m_listener, nullptr, nullptr); }
    void Write(std::string const& text)
    {
        EXPECT_EQ(write(m_connection, text.data(), text.size()), ssize_t(text.size()));
    }

private:
    int m_listener;
    unsigned short m_port;
    int m_connection = -1;
};

class Counter : public ClsMessageTarget {
public:
    bool OnMessage(int id, void*) override
    {
        posted++;
        arrived.Signal(id);
        return true;
    }
    std::atomic<int> posted { 0 };
    ClsEvent arrived;
};

TEST(SocketWakerTest, PostsOnceAParkedSocketIsReadyAndWaitsForTheNextHandOver)
{
    Peer peer;
    ReceivingSocket client;
    ASSERT_TRUE(client.Open(false, true, true));
    ASSERT_TRUE(client.Connect("127.0.0.1", peer.Port(), kPatienceMs));
    peer.Accept();
    ASSERT_TRUE(PollUntil([&] { return client.connected.load(); }));
    ASSERT_TRUE(client.ReceiveNext());

    ClsMessageLoop loop;
    ASSERT_TRUE(loop.Start(0));
    Counter counter;
    ClsSocketWaker waker;
    ASSERT_TRUE(waker.Start(&loop, &counter, 2));
    waker.Refresh();
    peer.Write("hello");
    EXPECT_EQ(counter.arrived.WaitTime(kPatienceMs), 2) << "the ready socket was not reported";
    // Until the loop polls and hands over a fresh set, the same readiness is not reported again.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(counter.posted, 1);

    ASSERT_TRUE(ClsSocket::Poll(0));
    EXPECT_EQ(client.received, "hello");
    waker.Refresh();
    peer.Write("again");
    EXPECT_EQ(counter.arrived.WaitTime(kPatienceMs), 2) << "the fresh set was not waited on";
    EXPECT_TRUE(waker.Stop());
    EXPECT_TRUE(loop.Stop());
}

TEST(SocketWakerTest, StopsWhileWaitingAndAfterAPost)
{
    ClsMessageLoop loop;
    Counter counter;
    ClsSocketWaker waker;
    ASSERT_TRUE(waker.Start(&loop, &counter, 2));
    EXPECT_TRUE(waker.Start(&loop, &counter, 2)) << "a running waiter stays";
    EXPECT_TRUE(waker.Stop());
    EXPECT_FALSE(waker.IsRunning());
    ASSERT_TRUE(waker.Start(&loop, &counter, 2)) << "a stopped waiter starts again";
    waker.Refresh();
    EXPECT_TRUE(waker.Stop());
    EXPECT_EQ(counter.posted, 0);
}

// Every exchange of the application's sockets runs on the loop thread, each step started by the park hook
// or the waiter; the timer's 500 ms tick alone would take over ten seconds for these twenty exchanges.
TEST(SocketWakerTest, TheApplicationsSocketsRunOnTheLoopThread)
{
    // Declared first, so the loop has stopped by the time the socket goes: it lives on the loop thread.
    Peer peer;
    ReceivingSocket client;
    LoopFixture fixture;
    std::thread::id loopThread = fixture.RunOnLoop([] { return std::this_thread::get_id(); });
    ASSERT_TRUE(fixture.RunOnLoop(
        [&] { return client.Open(false, true, true) && client.Connect("127.0.0.1", peer.Port(), kPatienceMs); }));
    peer.Accept();
    auto until = [&](std::function<bool()> const& done) {
        auto const deadline = std::chrono::steady_clock::now() + kPatience;
        while (!fixture.RunOnLoop(done)) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    };
    ASSERT_TRUE(until([&] { return client.connected.load(); }));
    ASSERT_TRUE(fixture.RunOnLoop([&] { return client.ReceiveNext(); }));
    std::string expected;
    for (int exchange = 0; exchange < 20; exchange++) {
        std::string const text = std::to_string(exchange) + ";";
        expected += text;
        peer.Write(text);
        ASSERT_TRUE(until([&] { return client.received == expected; })) << exchange;
    }
    EXPECT_EQ(client.receivedOn, loopThread);
}

} // namespace
