#include "core/net/socketData.h"

#include "tests/support/core/scriptedPeer.h"
#include "tests/support/core/socketPolling.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

class DataSocket : public ClsSocketData {
public:
    struct Report {
        bool ok;
        std::string data;
    };

    std::vector<Report> sent;
    std::vector<Report> received;
    std::vector<int> connects;
    std::vector<int> closes;
    // Runs last in OnReceivedData / OnSentData, so it may delete the socket.
    std::function<void(DataSocket&)> afterReceived;
    std::function<void(DataSocket&)> afterSent;
    int depth = 0;
    int deepest = 0;
    unsigned char fixed[64];

    bool ReceiveFixed(unsigned long length) { return ReceiveData(fixed, length); }
    bool ReceiveLine(char const* delimiter, unsigned long limit = s_defaultReceiveLimit)
    {
        return ReceiveDataUntilDelimiter(
            reinterpret_cast<unsigned char*>(const_cast<char*>(delimiter)), strlen(delimiter), limit);
    }

protected:
    void OnConnect(int result) override { connects.push_back(result); }
    void OnListen(int) override { }
    void OnClose(int result) override
    {
        closes.push_back(result);
        ClsSocketData::OnClose(result);
    }
    void OnSentData(bool ok, unsigned long length, unsigned char* data) override
    {
        sent.push_back({ ok, std::string(reinterpret_cast<char*>(data), length) });
        if (afterSent)
            afterSent(*this);
    }
    void OnReceivedData(bool ok, unsigned long length, unsigned char* data) override
    {
        depth++;
        deepest = std::max(deepest, depth);
        received.push_back({ ok, std::string(reinterpret_cast<char*>(data), length) });
        // Blocks this object allocated are the receiver's; the fixed buffer stays the test's.
        if (data != fixed)
            free(data);
        depth--;
        if (afterReceived)
            afterReceived(*this);
    }
};

void Connect(DataSocket& socket, ScriptedPeer const& peer, bool asynchronous = true)
{
    ASSERT_TRUE(socket.Open(false, asynchronous, true));
    EXPECT_TRUE(socket.Connect("127.0.0.1", peer.Port(), 60000));
    ASSERT_TRUE(PollUntil([&] { return !socket.connects.empty(); }));
    ASSERT_EQ(socket.connects[0], 0);
}

TEST(SocketDataTest, FindDelimiterTriesEveryStartingPoint)
{
    struct {
        char const* data;
        char const* delimiter;
        bool found;
        unsigned long start;
    } const cases[] = {
        { "\r\r\n\r\n", "\r\n\r\n", true, 1 },
        { "aab", "ab", true, 1 },
        { "abc", "c", true, 2 },
        { "abc", "abcd", false, 0 },
        { "abc", "x", false, 0 },
        { "", "x", false, 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.data);
        unsigned long start = 99;
        unsigned long end = 99;
        auto* data = reinterpret_cast<unsigned char*>(const_cast<char*>(c.data));
        auto* delimiter = reinterpret_cast<unsigned char*>(const_cast<char*>(c.delimiter));
        EXPECT_EQ(
            ClsSocketData::FindDelimiter(data, strlen(c.data), delimiter, strlen(c.delimiter), start, end), c.found);
        if (c.found) {
            EXPECT_EQ(start, c.start);
            EXPECT_EQ(end, c.start + strlen(c.delimiter));
        }
    }
}

TEST(SocketDataTest, DelimiterReceiveStopsAtTheDelimiterAndKeepsTheRest)
{
    // Heads of some kilobytes outgrow the receive's first block, with the delimiter across a block's end.
    std::string const nearFourKilobytes(4094, 'h');
    std::string const seventyKilobytes(70000, 'h');
    std::string const nearFourKilobytesStream = nearFourKilobytes + "\r\n\r\nafter";
    std::string const seventyKilobytesStream = seventyKilobytes + "\r\n\r\nafter";
    struct {
        char const* stream;
        char const* delimiter;
        char const* head;
        char const* rest;
    } const cases[] = {
        { "A\r\n\r\nB", "\r\n\r\n", "A", "B" },
        { "x\r\r\n\r\ny", "\r\n\r\n", "x\r", "y" },
        { "HTTP/1.1 200 OK\r\nA: b\r\n\r\nbody\r\n\r\nmore", "\r\n\r\n", "HTTP/1.1 200 OK\r\nA: b",
            "body\r\n\r\nmore" },
        { "\r\n\r\n", "\r\n\r\n", "", "" },
        { nearFourKilobytesStream.c_str(), "\r\n\r\n", nearFourKilobytes.c_str(), "after" },
        { seventyKilobytesStream.c_str(), "\r\n\r\n", seventyKilobytes.c_str(), "after" },
    };
    for (bool dribble : { false, true }) {
        for (auto const& c : cases) {
            // Dribbling takes milliseconds a byte.
            if (dribble && strlen(c.stream) > 100)
                continue;
            SCOPED_TRACE(std::string(dribble ? "dribbled " : "whole ") + std::to_string(strlen(c.head)) + " bytes");
            ScriptedPeer peer({ dribble ? PeerStep::Dribble(c.stream) : PeerStep::Send(c.stream), PeerStep::Close() });
            DataSocket client;
            Connect(client, peer);
            client.afterReceived = [](DataSocket& self) {
                if (self.received.size() == 1)
                    self.ReceiveDataUntilClose();
            };
            ASSERT_TRUE(client.ReceiveLine(c.delimiter));
            ASSERT_TRUE(PollUntil([&] { return client.received.size() == 2; }));
            EXPECT_TRUE(client.received[0].ok);
            EXPECT_EQ(client.received[0].data, c.head);
            EXPECT_TRUE(client.received[1].ok);
            EXPECT_EQ(client.received[1].data, c.rest);
        }
    }
}

TEST(SocketDataTest, LeftoverFeedsTheNextReceiveBeforeTheSocketIsRead)
{
    ScriptedPeer peer({ PeerStep::Send("A\r\n\r\nBC"), PeerStep::Hold() });
    DataSocket client;
    Connect(client, peer);
    ASSERT_TRUE(client.ReceiveLine("\r\n\r\n"));
    ASSERT_TRUE(PollUntil([&] { return client.received.size() == 1; }));
    EXPECT_EQ(client.received[0].data, "A");
    // The peer sends nothing more: only the kept bytes can complete this receive, inside the call.
    ASSERT_TRUE(client.ReceiveFixed(2));
    ASSERT_EQ(client.received.size(), 2u);
    EXPECT_TRUE(client.received[1].ok);
    EXPECT_EQ(client.received[1].data, "BC");
    EXPECT_FALSE(client.IsReceiving());
}

TEST(SocketDataTest, FixedLengthReceiveGathersDribbledBytesAndRefusesASecondReceive)
{
    ScriptedPeer peer({ PeerStep::Dribble("0123456789"), PeerStep::Hold() });
    DataSocket client;
    Connect(client, peer);
    ASSERT_TRUE(client.ReceiveFixed(10));
    EXPECT_TRUE(client.IsReceiving());
    EXPECT_FALSE(client.ReceiveFixed(3));
    EXPECT_FALSE(client.ReceiveDataUntilClose());
    ASSERT_TRUE(PollUntil([&] { return !client.received.empty(); }));
    ASSERT_EQ(client.received.size(), 1u);
    EXPECT_TRUE(client.received[0].ok);
    EXPECT_EQ(client.received[0].data, "0123456789");
}

TEST(SocketDataTest, LargeSendArrivesWholeAndASecondSendIsRefused)
{
    // A pattern whose period is no power of two, so that a block sent twice or out of order shows.
    std::string pattern;
    for (int i = 0; i < 4099; i++)
        pattern += static_cast<char>(i * 7 + i / 256);
    std::string block;
    while (block.size() < (32 << 20))
        block += pattern;
    // The peer reads nothing until released, so the send cannot finish before the checks.
    ScriptedPeer peer({ PeerStep::Hold(), PeerStep::Expect(block), PeerStep::Close() });
    DataSocket client;
    Connect(client, peer);
    auto* bytes = reinterpret_cast<unsigned char*>(block.data());
    ASSERT_TRUE(client.SendData(bytes, block.size()));
    EXPECT_TRUE(client.IsSending());
    EXPECT_FALSE(client.SendData(bytes, 1));
    peer.Release();
    ASSERT_TRUE(PollUntil([&] { return !client.sent.empty(); }));
    ASSERT_EQ(client.sent.size(), 1u);
    EXPECT_TRUE(client.sent[0].ok);
    EXPECT_TRUE(client.sent[0].data == block);
    EXPECT_TRUE(peer.Received() == block);
}

TEST(SocketDataTest, PeerCloseDeliversUntilCloseDataAndDropsOtherReceives)
{
    enum Mode { UntilClose, Fixed, Delimiter };
    for (Mode mode : { UntilClose, Fixed, Delimiter }) {
        SCOPED_TRACE(mode);
        ScriptedPeer peer({ PeerStep::Dribble("partial"), PeerStep::Close() });
        DataSocket client;
        Connect(client, peer);
        if (mode == UntilClose)
            client.ReceiveDataUntilClose();
        else if (mode == Fixed)
            client.ReceiveFixed(20);
        else
            client.ReceiveLine("\n");
        ASSERT_TRUE(PollUntil([&] { return !client.closes.empty(); }));
        EXPECT_EQ(client.closes[0], 0);
        EXPECT_FALSE(client.IsReceiving());
        if (mode == UntilClose) {
            ASSERT_EQ(client.received.size(), 1u);
            EXPECT_TRUE(client.received[0].ok);
            EXPECT_EQ(client.received[0].data, "partial");
        } else {
            EXPECT_TRUE(client.received.empty());
        }
    }
}

TEST(SocketDataTest, GrowingReceivesFailAtTheirLimit)
{
    std::string flood(200000, 'z');
    for (bool untilClose : { true, false }) {
        SCOPED_TRACE(untilClose ? "until close" : "delimiter");
        ScriptedPeer peer({ PeerStep::Send(flood), PeerStep::Close() });
        DataSocket client;
        Connect(client, peer);
        if (untilClose)
            client.ReceiveDataUntilClose(100000);
        else
            client.ReceiveLine("\r\n\r\n", 100000);
        ASSERT_TRUE(PollUntil([&] { return !client.received.empty(); }));
        EXPECT_FALSE(client.received[0].ok);
        EXPECT_EQ(client.received[0].data.size(), 100000u);
    }
}

TEST(SocketDataTest, ReceiveStartedInsideTheReportRunsInTheSameLoop)
{
    ScriptedPeer peer({ PeerStep::Send("one\ntwo\nthree\nfour\n"), PeerStep::Hold() });
    DataSocket client;
    Connect(client, peer);
    client.afterReceived = [](DataSocket& self) {
        if (self.received.size() < 4)
            self.ReceiveLine("\n");
    };
    client.ReceiveLine("\n");
    ASSERT_TRUE(PollUntil([&] { return client.received.size() == 4; }));
    EXPECT_EQ(client.received[3].data, "four");
    EXPECT_EQ(client.deepest, 1) << "reports must not nest";
}

TEST(SocketDataTest, SocketDeletedInsideItsReportIsNeverTouchedAgain)
{
    ScriptedPeer readPeer({ PeerStep::Send("a\nb\nc\n"), PeerStep::Hold() });
    ScriptedPeer writePeer({ PeerStep::ReadUntilClose() });
    auto* reader = new DataSocket;
    auto* writer = new DataSocket;
    Connect(*reader, readPeer);
    Connect(*writer, writePeer);
    bool readerGone = false;
    bool writerGone = false;
    // Kept bytes remain and a receive is asked for: a loop that went on would run on freed memory.
    reader->afterReceived = [&](DataSocket& self) {
        self.ReceiveLine("\n");
        readerGone = true;
        delete &self;
    };
    writer->afterSent = [&](DataSocket& self) {
        writerGone = true;
        delete &self;
    };
    reader->ReceiveLine("\n");
    static unsigned char note[] = "note";
    EXPECT_TRUE(writer->SendData(note, 4));
    ASSERT_TRUE(PollUntil([&] { return readerGone && writerGone; }));
    EXPECT_EQ(writePeer.Received(), "note");
}

TEST(SocketDataTest, TimedOutSocketWaitsEndTheirTransfers)
{
    ManualSocketClock clock;
    ScriptedPeer peer({ PeerStep::Hold() });
    DataSocket client;
    Connect(client, peer);
    // The peer reads nothing, so a large send parks once the buffers are full.
    std::string block(64 << 20, 'q');
    EXPECT_TRUE(client.SendData(reinterpret_cast<unsigned char*>(block.data()), block.size()));
    client.ReceiveFixed(8);
    ASSERT_TRUE(client.IsSending());
    ASSERT_TRUE(client.IsReceiving());
    ClsSocket::Poll(0);
    clock.Advance(60001);
    ClsSocket::Poll(0);
    // Both waits share the socket's clock, which the send's step restarted: the receive runs out next.
    EXPECT_TRUE(client.received.empty());
    clock.Advance(60001);
    ClsSocket::Poll(0);
    ASSERT_EQ(client.sent.size(), 1u);
    EXPECT_FALSE(client.sent[0].ok);
    EXPECT_LT(client.sent[0].data.size(), block.size());
    ASSERT_EQ(client.received.size(), 1u);
    EXPECT_FALSE(client.received[0].ok);
    EXPECT_FALSE(client.IsSending());
    EXPECT_FALSE(client.IsReceiving());
}

TEST(SocketDataTest, BlockingTransfersCompleteInsideTheCalls)
{
    ScriptedPeer peer(
        { PeerStep::Expect("EHLO me\r\n"), PeerStep::Dribble("250 fine\r\n354 go\r\n"), PeerStep::Close() });
    DataSocket client;
    Connect(client, peer, false);
    static unsigned char hello[] = "EHLO me\r\n";
    ASSERT_TRUE(client.SendData(hello, 9));
    ASSERT_EQ(client.sent.size(), 1u);
    EXPECT_TRUE(client.sent[0].ok);
    ASSERT_TRUE(client.ReceiveLine("\r\n"));
    ASSERT_TRUE(client.ReceiveLine("\r\n"));
    ASSERT_EQ(client.received.size(), 2u);
    EXPECT_EQ(client.received[0].data, "250 fine");
    EXPECT_EQ(client.received[1].data, "354 go");
    EXPECT_EQ(peer.Received(), "EHLO me\r\n");
}

} // namespace
