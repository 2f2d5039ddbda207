#include "core/net/httpPool.h"

#include "tests/support/core/httpPeers.h"
#include "tests/support/core/loopback.h"
#include "tests/support/core/networkTest.h"
#include "tests/support/core/scriptedPeer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

class Requester : public ClsSocketHttpExchangeTarget {
public:
    struct Outcome {
        bool ok;
        int status;
        std::string body;
    };
    std::map<long long, std::vector<Outcome>> outcomes; // every report, by id

    void OnReceivedResponse(long long id, bool ok, ClsHttpResponse const& response, unsigned char* body,
        unsigned long length, bool&) override
    {
        outcomes[id].push_back({ ok, response.status,
            std::string(reinterpret_cast<char const*>(body ? body : (unsigned char*)""), length) });
    }
    size_t Reports() const
    {
        size_t count = 0;
        for (auto const& entry : outcomes)
            count += entry.second.size();
        return count;
    }
};

class PoolTest : public TlsFixture {
protected:
    ~PoolTest() override { ClsSocketHttp::SetPorts(80, 443); }

    static ClsHttpRequest Request(char const* method, char const* host, char const* path)
    {
        ClsHttpRequest request;
        request.method = method;
        request.host = host;
        request.path = path;
        return request;
    }
    long long Add(ClsSocketHttpExchange& pool, ClsHttpRequest const& request, std::string const& body = {})
    {
        long long id = 0;
        pool.AddRequest(&requester, request, MallocBlock(body), body.size(), false, id);
        return id;
    }

    Requester requester;
};

TEST_F(PoolTest, ReportsEachRequestOnceByIdAndOpensConnectionsPerHost)
{
    EchoServer server(certificates.localhost.chain, certificates.localhost.key);
    ClsSocketHttp::SetPorts(server.Port(), server.Port());
    ClsSocketHttpExchange pool(8);
    EXPECT_EQ(Add(pool, Request("GET", "localhost", "/one")), 1);
    EXPECT_EQ(Add(pool, Request("POST", "127.0.0.1", "/two"), "data"), 2);
    EXPECT_EQ(Add(pool, Request("GET", "localhost", "/three")), 3);
    ASSERT_TRUE(PollUntil([&] { return requester.Reports() >= 3; }));
    PollFor(100);
    ASSERT_EQ(requester.Reports(), 3u);
    EXPECT_EQ(requester.outcomes[1][0].body, "GET /one");
    EXPECT_EQ(requester.outcomes[2][0].body, "POST /two 4 data");
    EXPECT_EQ(requester.outcomes[3][0].body, "GET /three");
    // Idle connections are closed once nothing waits.
    ASSERT_TRUE(PollUntil([&] {
        for (unsigned long i = 0; i < 8; i++) {
            if (pool.GetConnection(i).GetDescriptor() >= 0)
                return false;
        }
        return true;
    }));
}

TEST_F(PoolTest, QueuedRequestsToTheSameHostReuseTheConnection)
{
    // The peer accepts one connection only: every request must come over it.
    std::vector<PeerStep> script = { PeerStep::StartTls() };
    for (char const* path : { "/a", "/b", "/c" }) {
        script.push_back(PeerStep::ExpectUntil("\r\n\r\n"));
        script.push_back(
            PeerStep::Send(std::string("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n") + (path + 1) + "!"));
    }
    script.push_back(PeerStep::ReadUntilClose());
    ScriptedPeer peer(script, certificates.localhost.chain, certificates.localhost.key);
    ClsSocketHttp::SetPorts(peer.Port(), peer.Port());
    ClsSocketHttpExchange pool(1);
    for (char const* path : { "/a", "/b", "/c" })
        Add(pool, Request("GET", "localhost", path));
    EXPECT_EQ(pool.GetQueued(), 2u);
    ASSERT_TRUE(PollUntil([&] { return requester.Reports() >= 3; }));
    EXPECT_EQ(requester.outcomes[1][0].body, "a!");
    EXPECT_EQ(requester.outcomes[2][0].body, "b!");
    EXPECT_EQ(requester.outcomes[3][0].body, "c!");
    std::string received = peer.Received();
    EXPECT_LT(received.find("GET /a "), received.find("GET /b "));
    EXPECT_LT(received.find("GET /b "), received.find("GET /c "));
}

TEST_F(PoolTest, RetriesIdempotentRequestsWhoseReplyWentMissing)
{
    struct {
        char const* what;
        char const* method;
        int drops;
        bool ok;
        char const* body;
        size_t attempts;
    } const cases[] = {
        { "succeeds on the third attempt", "GET", 2, true, "attempt 3", 3 },
        { "gives up after four attempts", "GET", 10, false, "", 4 },
        { "a POST is not sent twice", "POST", 1, false, "", 1 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        FlakyServer server(certificates.localhost.chain, certificates.localhost.key, c.drops);
        ASSERT_NE(server.Port(), 0);
        ClsSocketHttp::SetPorts(server.Port(), server.Port());
        Requester requester;
        ClsSocketHttpExchange pool(2);
        long long id = 0;
        pool.AddRequest(&requester, Request(c.method, "localhost", "/flaky"), nullptr, 0, false, id);
        ASSERT_TRUE(PollUntil([&] { return requester.Reports() >= 1; }));
        PollFor(200);
        ASSERT_EQ(requester.outcomes[id].size(), 1u) << "reported once";
        EXPECT_EQ(requester.outcomes[id][0].ok, c.ok);
        EXPECT_EQ(requester.outcomes[id][0].body, c.body);
        EXPECT_EQ(server.Requests(c.attempts).size(), c.attempts);
        EXPECT_EQ(server.Requests(c.attempts + 1, 300).size(), c.attempts) << "and no more";
    }
}

TEST_F(PoolTest, CancelledRequestsAreNeverReported)
{
    ScriptedPeer peer({ PeerStep::StartTls(), PeerStep::ExpectUntil("\r\n\r\n"), PeerStep::Hold() },
        certificates.localhost.chain, certificates.localhost.key);
    ClsSocketHttp::SetPorts(peer.Port(), peer.Port());
    ClsSocketHttpExchange pool(1);
    long long inFlight = Add(pool, Request("GET", "localhost", "/slow"));
    long long queued = Add(pool, Request("GET", "localhost", "/later"));
    Requester other;
    long long kept = 0;
    pool.AddRequest(&other, Request("GET", "other.example", "/kept"), nullptr, 0, false, kept);
    EXPECT_EQ(pool.GetQueued(), 2u);
    ASSERT_TRUE(PollUntil([&] { return pool.GetConnection(0).IsReceiving(); }));
    EXPECT_TRUE(pool.CancelRequest(&requester, queued));
    EXPECT_EQ(pool.GetQueued(), 1u);
    EXPECT_TRUE(pool.CancelRequest(&requester, inFlight));
    PollFor(300);
    peer.Release();
    EXPECT_EQ(requester.Reports(), 0u);
    // The slot moved on to the other target's request (which fails: no such host here).
    ASSERT_TRUE(PollUntil([&] { return other.Reports() == 1; }));
    EXPECT_FALSE(other.outcomes[kept][0].ok);
    EXPECT_TRUE(pool.CancelRequests(&other));
}

TEST_F(PoolTest, RequestsThatCannotConnectAreReportedOnceEach)
{
    RefusingPort refusing;
    ASSERT_NE(refusing.Port(), 0);
    ClsSocketHttp::SetPorts(refusing.Port(), refusing.Port());
    ClsSocketHttpExchange pool(1);
    for (int i = 0; i < 3; i++)
        Add(pool, Request("GET", "127.0.0.1", "/"));
    ASSERT_TRUE(PollUntil([&] { return requester.Reports() >= 3; }));
    PollFor(200);
    EXPECT_EQ(requester.Reports(), 3u);
    for (long long id = 1; id <= 3; id++) {
        ASSERT_EQ(requester.outcomes[id].size(), 1u);
        EXPECT_FALSE(requester.outcomes[id][0].ok);
        EXPECT_EQ(requester.outcomes[id][0].status, 0);
    }
    EXPECT_EQ(pool.GetQueued(), 0u);
}

} // namespace
