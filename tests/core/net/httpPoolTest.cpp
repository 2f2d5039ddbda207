/*
 * Drives ClsSocketHttpExchange, a pool of HTTP connections that queues requests, against local TLS
 * peers: an echo server, a flaky server, scripted peers that follow fixed steps, and ports that
 * refuse connections. Requests go in through AddRequest, which writes back an id, and answers come
 * back through the target's OnReceivedResponse. Requester records each answer by id, so tests can
 * check that every request is reported exactly once, with the right body and in the right order.
 * ClsSocketHttp::SetPorts is static, so each test points it at its own peer and the fixture
 * restores 80 and 443 afterwards. Settled marks the point after which no further report can
 * arrive.
 */
#include "core/net/httpPool.h"

#include "tests/support/core/httpPeers.h"
#include "tests/support/core/loopback.h"
#include "tests/support/core/networkTest.h"
#include "tests/support/core/scriptedPeer.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

class Requester : public ClsSocketHttpExchangeTarget {
public:
    // One report as it arrived: whether it succeeded, the response status, and the body as text.
    struct Outcome {
        bool ok;
        int status;
        std::string body;
    };
    std::map<long long, std::vector<Outcome>> outcomes; // every report, by id

    void OnReceivedResponse(long long id, bool ok, ClsHttpResponse const& response, unsigned char* body,
        unsigned long length, bool&) override
    {
        // Copies length bytes of the body, with "" in place of a null body.
        outcomes[id].push_back({ ok, response.status,
            std::string(reinterpret_cast<char const*>(body ? body : (unsigned char*)""), length) });
    }
    // Sums the reports over all ids, so a duplicate report for one id pushes it past the number of
    // requests made.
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
    // The ports are shared by every ClsSocketHttp, so they are set back to 80 and 443 when each
    // test's fixture is destroyed.
    ~PoolTest() override { ClsSocketHttp::SetPorts(80, 443); }

    static ClsHttpRequest Request(char const* method, std::string const& host, char const* path)
    {
        ClsHttpRequest request;
        request.method = method;
        request.host = host.c_str();
        request.path = path;
        return request;
    }
    static long long Add(
        ClsSocketHttpExchange& pool, Requester& target, ClsHttpRequest const& request, std::string const& body = {})
    {
        long long id = 0;
        // The id stays 0 unless AddRequest writes one; in these tests ids count from 1 in the
        // order requests are added.
        pool.AddRequest(&target, request, MallocBlock(body), body.size(), false, id);
        return id;
    }
    long long Add(ClsSocketHttpExchange& pool, ClsHttpRequest const& request, std::string const& body = {})
    {
        return Add(pool, requester, request, body);
    }
    // Once nothing waits and every connection has closed, no report can follow any more.
    static bool Settled(ClsSocketHttpExchange& pool)
    {
        return PollUntil([&] { return pool.GetQueued() == 0 && pool.GetOpenConnections() == 0; });
    }

    Requester requester;
};

TEST_F(PoolTest, ReportsEachRequestOnceByIdAndClosesIdleConnections)
{
    EchoServer server(certificates.localhost.chain, certificates.localhost.key);
    ClsSocketHttp::SetPorts(server.Port(), server.Port());
    // Eight connections let the three requests to two hosts run side by side. The echo server
    // answers with the method and path, plus the body's length and text when there is a body, as
    // in "POST /two 4 data".
    ClsSocketHttpExchange pool(8);
    EXPECT_EQ(Add(pool, Request("GET", "localhost", "/one")), 1);
    EXPECT_EQ(Add(pool, Request("POST", "127.0.0.1", "/two"), "data"), 2);
    EXPECT_EQ(Add(pool, Request("GET", "localhost", "/three")), 3);
    ASSERT_TRUE(PollUntil([&] { return requester.Reports() >= 3; }));
    ASSERT_TRUE(Settled(pool)) << "idle connections are closed once nothing waits";
    // Checked only after settling, so a late duplicate report would still show in the count.
    ASSERT_EQ(requester.Reports(), 3u);
    EXPECT_EQ(requester.outcomes[1][0].body, "GET /one");
    EXPECT_EQ(requester.outcomes[2][0].body, "POST /two 4 data");
    EXPECT_EQ(requester.outcomes[3][0].body, "GET /three");
}

TEST_F(PoolTest, QueuedRequestsToTheSameHostReuseTheConnection)
{
    // The peer accepts one connection only: every request must come over it.
    std::vector<PeerStep> script = { PeerStep::StartTls() };
    // For each path the peer reads one request head and sends a 2-byte body made from the path, so
    // "/a" gets "a!".
    for (char const* path : { "/a", "/b", "/c" }) {
        script.push_back(PeerStep::ExpectUntil("\r\n\r\n"));
        script.push_back(
            PeerStep::Send(std::string("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n") + (path + 1) + "!"));
    }
    script.push_back(PeerStep::ReadUntilClose());
    ScriptedPeer peer(script, certificates.localhost.chain, certificates.localhost.key);
    ClsSocketHttp::SetPorts(peer.Port(), peer.Port());
    // One connection: the first request takes it and the other two wait, which is why two are
    // queued.
    ClsSocketHttpExchange pool(1);
    for (char const* path : { "/a", "/b", "/c" })
        Add(pool, Request("GET", "localhost", path));
    EXPECT_EQ(pool.GetQueued(), 2u);
    ASSERT_TRUE(PollUntil([&] { return requester.Reports() >= 3; }));
    EXPECT_EQ(requester.outcomes[1][0].body, "a!");
    EXPECT_EQ(requester.outcomes[2][0].body, "b!");
    EXPECT_EQ(requester.outcomes[3][0].body, "c!");
    std::string received = peer.Received();
    // The peer saw the requests in the order they were added.
    EXPECT_LT(received.find("GET /a "), received.find("GET /b "));
    EXPECT_LT(received.find("GET /b "), received.find("GET /c "));
}

TEST_F(PoolTest, RetriesIdempotentRequestsWhoseReplyWentMissing)
{
    // drops is how many connections the flaky server drops before it answers with "attempt N", and
    // attempts is how many times the request must reach it. With 10 drops a GET is tried 4 times
    // and then reported failed. A PUT is sent again with its body, while a POST fails on its first
    // drop without a second try.
    struct {
        char const* what;
        char const* method;
        char const* body;
        int drops;
        bool ok;
        char const* reply;
        int attempts;
    } const cases[] = {
        { "succeeds on the third attempt", "GET", "", 2, true, "attempt 3", 3 },
        { "gives up after four attempts", "GET", "", 10, false, "", 4 },
        { "the body goes again with each attempt", "PUT", "data", 1, true, "attempt 2", 2 },
        { "a POST is not sent twice", "POST", "data", 1, false, "", 1 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        FlakyServer server(certificates.localhost.chain, certificates.localhost.key, c.drops);
        ASSERT_NE(server.Port(), 0);
        ClsSocketHttp::SetPorts(server.Port(), server.Port());
        Requester requester;
        // One connection: a late attempt of the request would go out before the marker behind it.
        ClsSocketHttpExchange pool(1);
        long long const id = Add(pool, requester, Request(c.method, "localhost", "/flaky"), c.body);
        ASSERT_TRUE(PollUntil([&] { return requester.Reports() >= 1; }));
        // The marker is queued only after the first report, so on the single connection every
        // attempt of the flaky request has gone out before it, and the lines read before "GET
        // /marker" are exactly those attempts.
        long long const marker = Add(pool, requester, Request("GET", "localhost", "/marker"));
        ASSERT_TRUE(PollUntil([&] { return requester.Reports() >= 2; }));
        ASSERT_EQ(requester.outcomes[id].size(), 1u) << "reported once";
        EXPECT_EQ(requester.outcomes[id][0].ok, c.ok);
        EXPECT_EQ(requester.outcomes[id][0].body, c.reply);
        EXPECT_TRUE(requester.outcomes[marker][0].ok);
        // The line the server records for each attempt, e.g. "PUT /flaky data" or "GET /flaky".
        std::string const attempt = std::string(c.method) + " /flaky" + (*c.body ? std::string(" ") + c.body : "");
        std::vector<std::string> const expected(size_t(c.attempts), attempt);
        std::vector<std::string> seen;
        // An empty line means the server ran out of recorded requests before the marker came.
        for (std::string line = server.NextRequest(); line != "GET /marker"; line = server.NextRequest()) {
            ASSERT_FALSE(line.empty()) << "the marker never came";
            seen.push_back(line);
        }
        EXPECT_EQ(seen, expected);
    }
}

TEST_F(PoolTest, CancelledRequestsAreNeverReported)
{
    EchoServer other(certificates.localhost.chain, certificates.localhost.key);
    // "127.0.0.1:port" reaches the echo server past the ports set for the scripted peer.
    std::string const otherHost = "127.0.0.1:" + std::to_string(other.Port());
    // Both ways of cancelling run against a fresh peer, pool and pair of targets.
    for (bool all : { false, true }) {
        SCOPED_TRACE(all ? "all of the target's" : "one by one");
        // The reply to the request in flight comes only after the cancel.
        ScriptedPeer peer(
            { PeerStep::StartTls(), PeerStep::ExpectUntil("\r\n\r\n"), PeerStep::Hold(),
                PeerStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nlate"), PeerStep::ReadUntilClose() },
            certificates.localhost.chain, certificates.localhost.key);
        ClsSocketHttp::SetPorts(peer.Port(), peer.Port());
        Requester cancelled;
        Requester kept;
        ClsSocketHttpExchange pool(1);
        // Both requests to be cancelled belong to one target, so CancelRequests can drop them
        // together while the other target's request stays.
        long long const inFlight = Add(pool, cancelled, Request("GET", "localhost", "/slow"));
        long long const queued = Add(pool, cancelled, Request("GET", "localhost", "/later"));
        long long const keptId = Add(pool, kept, Request("GET", otherHost, "/kept"));
        // /slow takes the one connection, leaving /later and /kept in the queue.
        EXPECT_EQ(pool.GetQueued(), 2u);
        // Waits until /slow is on the wire and the peer is holding its answer, so the cancel hits
        // a request in flight.
        ASSERT_TRUE(PollUntil([&] { return pool.GetConnection(0).IsReceiving(); }));
        ASSERT_TRUE(peer.WaitUntilHolding());
        if (all) {
            EXPECT_TRUE(pool.CancelRequests(&cancelled));
        } else {
            EXPECT_TRUE(pool.CancelRequest(&cancelled, queued));
            EXPECT_EQ(pool.GetQueued(), 1u) << "a queued one is simply removed";
            EXPECT_TRUE(pool.CancelRequest(&cancelled, inFlight));
        }
        EXPECT_EQ(pool.GetQueued(), 1u);
        // The late answer now arrives for a cancelled request and must not be reported.
        peer.Release();
        // The one connection moves on to the other target's request only once the cancelled one has closed.
        ASSERT_TRUE(PollUntil([&] { return kept.Reports() == 1; }));
        ASSERT_TRUE(Settled(pool));
        EXPECT_TRUE(kept.outcomes[keptId][0].ok);
        EXPECT_EQ(kept.outcomes[keptId][0].body, "GET /kept");
        EXPECT_EQ(cancelled.Reports(), 0u);
        EXPECT_EQ(peer.Received().find("/later"), std::string::npos) << "the cancelled queued request never went";
    }
}

TEST_F(PoolTest, ASendThatFailsReportsThatRequestAloneAndTheNextOneStillGoes)
{
    EchoServer other(certificates.localhost.chain, certificates.localhost.key);
    std::string const otherHost = "127.0.0.1:" + std::to_string(other.Port());
    // The peer reads the head and drops the connection with the body, far more than the sockets buffer, unread:
    // the connection is reset under the send.
    ScriptedPeer peer({ PeerStep::StartTls(), PeerStep::ExpectUntil("\r\n\r\n"), PeerStep::Abort() },
        certificates.localhost.chain, certificates.localhost.key);
    ClsSocketHttp::SetPorts(peer.Port(), peer.Port());
    ClsSocketHttpExchange pool(1);
    // 8 << 20 is 8 MiB of body, for a connection that the peer resets mid-send.
    long long const failing = Add(pool, Request("POST", "localhost", "/upload"), std::string(8 << 20, 'x'));
    // Goes to the echo server by explicit port, so it can succeed once the reset connection has
    // been given up.
    long long const next = Add(pool, Request("GET", otherHost, "/next"));
    ASSERT_TRUE(PollUntil([&] { return requester.Reports() >= 2; }));
    ASSERT_TRUE(Settled(pool));
    ASSERT_EQ(requester.outcomes[failing].size(), 1u);
    EXPECT_FALSE(requester.outcomes[failing][0].ok);
    ASSERT_EQ(requester.outcomes[next].size(), 1u);
    EXPECT_TRUE(requester.outcomes[next][0].ok) << "the request behind the failed one was never tried";
    EXPECT_EQ(requester.outcomes[next][0].body, "GET /next");
}

TEST_F(PoolTest, RequestsThatCannotConnectAreReportedOnceEach)
{
    RefusingPort refusing;
    // A port of 0 means no refusing port could be set up, and the test stops.
    ASSERT_NE(refusing.Port(), 0);
    ClsSocketHttp::SetPorts(refusing.Port(), refusing.Port());
    ClsSocketHttpExchange pool(1);
    for (int i = 0; i < 3; i++)
        Add(pool, Request("GET", "127.0.0.1", "/"));
    ASSERT_TRUE(PollUntil([&] { return requester.Reports() >= 3; }));
    ASSERT_TRUE(Settled(pool));
    EXPECT_EQ(requester.Reports(), 3u);
    for (long long id = 1; id <= 3; id++) {
        ASSERT_EQ(requester.outcomes[id].size(), 1u);
        EXPECT_FALSE(requester.outcomes[id][0].ok);
        // A request that never connected is reported with status 0.
        EXPECT_EQ(requester.outcomes[id][0].status, 0);
    }
}

// A target that files its requests by id before it queues them, as a screen does, and counts the reports that find
// no id filed: those it could not tell what they were for.
class FilingRequester : public Requester {
public:
    // Reads the next id and files it before queuing, so even a report made inside AddRequest finds
    // its id known. The id AddRequest writes back must equal the one named.
    long long Add(ClsSocketHttpExchange& pool, ClsHttpRequest const& request)
    {
        long long const named = pool.GetNextId();
        filed.insert(named);
        long long id = 0;
        EXPECT_TRUE(pool.AddRequest(this, request, nullptr, 0, false, id)) << "queued, whatever becomes of it";
        EXPECT_EQ(id, named);
        return id;
    }
    void OnReceivedResponse(long long id, bool ok, ClsHttpResponse const& response, unsigned char* body,
        unsigned long length, bool& release) override
    {
        // A report whose id was not filed yet counts as unfiled.
        if (!filed.count(id))
            unfiled++;
        Requester::OnReceivedResponse(id, ok, response, body, length, release);
    }

    std::set<long long> filed;
    int unfiled = 0;
};

TEST_F(PoolTest, ARequestThatCannotStartIsReportedOnceUnderTheIdNamedBeforeItWasQueued)
{
    EchoServer server(certificates.localhost.chain, certificates.localhost.key);
    std::string const good = "127.0.0.1:" + std::to_string(server.Port());
    RefusingPort refusing;
    ASSERT_NE(refusing.Port(), 0);
    // A name that does not resolve fails inside AddRequest; a refused port may, or a moment later.
    for (std::string const& host :
        { std::string("no-such-host.invalid"), "127.0.0.1:" + std::to_string(refusing.Port()) }) {
        SCOPED_TRACE(host);
        // With one connection the failing requests queue behind each other; with eight they may
        // each start at once. Either way each must be reported once.
        for (unsigned long connections : { 1ul, 8ul }) {
            FilingRequester target;
            ClsSocketHttpExchange pool(connections);
            long long const first = target.Add(pool, Request("GET", host, "/"));
            long long const second = target.Add(pool, Request("DELETE", host, "/sessions/5"));
            // A request to a reachable host behind the two failing ones must still be sent and
            // succeed.
            long long const behind = target.Add(pool, Request("GET", good, "/behind"));
            ASSERT_TRUE(PollUntil([&] { return target.Reports() >= 3; }));
            ASSERT_TRUE(Settled(pool));
            EXPECT_EQ(target.Reports(), 3u);
            EXPECT_EQ(target.unfiled, 0) << "a report came before its id was known";
            for (long long id : { first, second }) {
                ASSERT_EQ(target.outcomes[id].size(), 1u);
                EXPECT_FALSE(target.outcomes[id][0].ok);
            }
            ASSERT_EQ(target.outcomes[behind].size(), 1u);
            EXPECT_TRUE(target.outcomes[behind][0].ok);
            EXPECT_EQ(target.outcomes[behind][0].body, "GET /behind");
        }
    }
}

TEST_F(PoolTest, AQueuedRequestThatCannotStartHoldsUpNoneBehindIt)
{
    EchoServer other(certificates.localhost.chain, certificates.localhost.key);
    std::string const otherHost = "127.0.0.1:" + std::to_string(other.Port());
    // The one connection is busy until the peer has answered; the two requests behind wait for it, and the first
    // of them then fails as it starts, in the connection's own event.
    ScriptedPeer peer(
        { PeerStep::StartTls(), PeerStep::ExpectUntil("\r\n\r\n"),
            PeerStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nA!"), PeerStep::ReadUntilClose() },
        certificates.localhost.chain, certificates.localhost.key);
    ClsSocketHttp::SetPorts(peer.Port(), peer.Port());
    ClsSocketHttpExchange pool(1);
    // Holds the only connection until the peer answers, so the next two requests start from the
    // queue.
    long long const busy = Add(pool, Request("GET", "localhost", "/a"));
    long long const failing = Add(pool, Request("GET", "no-such-host.invalid", "/"));
    long long const behind = Add(pool, Request("GET", otherHost, "/behind"));
    ASSERT_TRUE(PollUntil([&] { return requester.Reports() >= 3; }));
    ASSERT_TRUE(Settled(pool));
    // The peer's answer to /a comes back first, as its body "A!".
    EXPECT_EQ(requester.outcomes[busy][0].body, "A!");
    ASSERT_EQ(requester.outcomes[failing].size(), 1u);
    EXPECT_FALSE(requester.outcomes[failing][0].ok);
    ASSERT_EQ(requester.outcomes[behind].size(), 1u);
    EXPECT_TRUE(requester.outcomes[behind][0].ok) << "the request behind the failed one was never tried";
    EXPECT_EQ(requester.outcomes[behind][0].body, "GET /behind");
}

} // namespace
