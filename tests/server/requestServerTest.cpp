// What one client can cost the program's server, as a process with curl and hostileClients.py as its clients: a
// search that would hold the only thread, slow searches in a loop, idle and busy connections beyond the caps,
// bodies claimed beyond their resource's limit or left standing, replies nobody reads, and uploads beyond an
// address's share, its quota, the folder's cap or the disk's reserve; and, with the server in the test's own
// process, a request already waiting when the server takes its connection.
#include "server/requestServer.h"
#include "data/settings.h"
#include "server/uploadIntake.h"
#include "tests/server/serverFixture.h"
#include "tests/support/core/fakeClock.h"
#include "tests/support/core/patience.h"
#include "tests/support/core/serverProcess.h"
#include "tests/support/core/socketPolling.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

class RequestServerTest : public testing::Test {
protected:
    // hostileClients.py's output for the command and its arguments against the server.
    std::string Hostile(std::string const& command, std::string const& arguments = std::string())
    {
        return RunCommand(std::string(kPython) + " " + PSALM_SOURCE_DIR + "tests/server/hostileClients.py " + command
            + " " + certificates.caFile + " " + Port() + " " + arguments);
    }
    std::string Port() const { return server->Host().substr(server->Host().find(':') + 1); }
    // kPatience in seconds, for curl's --max-time.
    static std::string Patience() { return std::to_string(std::chrono::seconds(kPatience).count()); }
    // The session of a new account holding count services with names of that many letters: replies and searches
    // larger than a church makes.
    std::string AccountWithServices(int count, int nameLength) const
    {
        std::string const token = server->SignedIn("anna");
        server->Sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count)
            + ") INSERT INTO Services (idUser, name) SELECT (SELECT idUser FROM Sessions WHERE value = '" + token
            + "'), printf('%.*c', " + std::to_string(nameLength) + ", 'a') FROM n;");
        return token;
    }
    std::string Log() const { return RunCommand("cat " + server->File("server.log")); }
    // A round of hostileClients.py's readers: the replies begun read their pace, the clock moves on, and the client is
    // told what the server says it did, the log noting the probes' requests for the settings as it answers them: the
    // client's line for the probe, its status once the server has answered it more than answered times, else
    // "waiting". The server acknowledges a move once it can do no more before the clock moves again, so what a round
    // did holds however the client and the server see the replies come and go.
    std::string ReadersRound(ChildProcess& client, int moveMs, long answered)
    {
        if (!client.Signal(SIGUSR1, 0))
            return "client gone";
        if (std::string const ready = client.ReadLine(); ready != "ready")
            return "not ready: '" + ready + "'";
        if (!server->MoveClock(moveMs))
            return "clock not moved";
        std::string const log = Log();
        long seen = 0;
        for (size_t at = log.find("GET /settings/ "); at != std::string::npos; at = log.find("GET /settings/ ", at + 1))
            seen++;
        if (!client.Signal(seen > answered ? SIGUSR2 : SIGUSR1, 0))
            return "client gone";
        return client.ReadLine();
    }
    // Waits until the server has spent so many milliseconds of processor time in all; false after kPatience.
    bool Busy(long long milliseconds) const
    {
        auto const deadline = std::chrono::steady_clock::now() + kPatience;
        while (server->CpuMilliseconds() < milliseconds) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    // The stored uploads, without the parts of those still arriving.
    std::vector<std::filesystem::path> Uploads() const
    {
        std::vector<std::filesystem::path> files;
        std::error_code ignored;
        for (auto const& entry : std::filesystem::directory_iterator(server->File("uploads"), ignored))
            files.push_back(entry.path());
        return files;
    }

    TempFolder certificateFolder;
    TestCertificates certificates { certificateFolder.Path() };
    std::optional<ServerProcess> server { std::in_place, PSALMLANTERN_PROGRAM, certificates.localhost,
        certificates.caFile };
};

// A search that keeps its statements past the bound is cut short, and the other clients are answered meanwhile. The
// bound is kept on the server's clock, which the test moves just past it while the search runs.
TEST_F(RequestServerTest, ASearchPastItsBoundIsAnswered503WhileAnotherClientIsServed)
{
    int const limitMs = 500;
    ASSERT_TRUE(server->Set("statement_time_limit_ms", std::to_string(limitMs)));
    server->DriveClock();
    ASSERT_TRUE(server->Start());
    std::string const anna = AccountWithServices(40, 1000000);
    ASSERT_EQ(anna.size(), 20u);
    std::string const cookie = "-H 'Cookie: SESSIONID=" + anna + "' -o /dev/null -w '%{http_code}' ";

    std::string const slow = std::string(255, 'a') + "b";
    // Each client's line is written at once: two writes each would interleave with the other client's.
    std::string const curl = "curl -s --noproxy '*' --max-time " + Patience() + " --cacert " + certificates.caFile;
    long long const idle = server->CpuMilliseconds();
    ChildProcess both({ "sh", "-c",
        "echo \"$(" + curl + " " + cookie + "https://" + server->Host() + "/services/?name=" + slow
            + ") slow\" & echo \"$(" + curl + " -o /dev/null -w '%{http_code}' https://" + server->Host()
            + "/settings/) settings\"; wait" });
    // Nothing the server does takes a second of its time but the search's statement: it is running.
    ASSERT_TRUE(Busy(idle + 1000));
    ASSERT_TRUE(server->MoveClock(limitMs + 1));
    std::string const lines = both.ReadLine() + "\n" + both.ReadLine();
    EXPECT_NE(lines.find("503 slow"), std::string::npos) << lines;
    EXPECT_NE(lines.find("200 settings"), std::string::npos) << lines;
    EXPECT_EQ(server->Curl("/services/?name=" + std::string(257, 'a'), cookie), "400") << "a page is no search";
    EXPECT_EQ(server->Stop(), 0);
}

// However many connections an address keeps busy with slow requests, another address waits behind at most one of
// them beyond the one under way: the addresses take turns, and each request is held to the time limit as a whole. The
// probe asks with all the searches waiting, as they keep asking while it connects; the server's log tells which it
// answered after the probe was sent, however late their replies reach the client.
TEST_F(RequestServerTest, AnotherAddressWaitsBehindOneSlowRequestAtMost)
{
    ASSERT_TRUE(server->Set("statement_time_limit_ms", "300"));
    ASSERT_TRUE(server->Start());
    std::string const anna = AccountWithServices(40, 1000000);
    std::string const output = Hostile("turns", anna + " 6 " + server->File("server.log"));
    std::string const answered = "probe HTTP/1.1 200 OK behind ";
    ASSERT_EQ(output.rfind(answered, 0), 0u) << output;
    // The one under way as the probe arrived, and the address's next, already waiting: a new address joins the round
    // behind it.
    EXPECT_LE(std::stoi(output.substr(answered.size())), 2) << output;
    EXPECT_EQ(server->Stop(), 0);
}

// Replies nobody reads hold at most their address's share, and all of them the server's, before further requests
// wait; a reply that stands still ends its connection, whatever its size, and the requests waiting behind it follow.
// The clock moves only once the replies stand still, so none ends before the server has made all it may hold.
TEST_F(RequestServerTest, RepliesNobodyReadsHoldTheirSharesAndEndOnceTheyStandStill)
{
    // Each reply is 16 MB, of which the system's buffers take 4.3 MB at most (as Linux sizes them by default) while
    // its client reads nothing: the server holds 11.7 MB of it at least, and all of it at most. An address's 16 MiB
    // then hold two replies, and the server's 64 MiB leave that bound alone to stop two addresses at four; 36 MiB,
    // less the reserve an address holding replies leaves (4.5 MiB), stop them at three.
    struct {
        char const* repliesMb;
        char const* inAll; // the most replies held together
    } const cases[] = { { "64", "4" }, { "36", "3" } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.repliesMb);
        server.emplace(PSALMLANTERN_PROGRAM, certificates.localhost, certificates.caFile);
        ASSERT_TRUE(server->Set("replies_mb", c.repliesMb));
        ASSERT_TRUE(server->Set("transfer_stall_ms", "1000"));
        server->DriveClock();
        ASSERT_TRUE(server->Start());
        std::string const anna = AccountWithServices(16, 1000000);
        ChildProcess client({ kPython, std::string(PSALM_SOURCE_DIR) + "tests/server/hostileClients.py", "unread",
            certificates.caFile, Port(), anna, "3", c.inAll });
        std::string line = client.ReadLine();
        for (int round = 0; line == "standing" && round < 6; round++, line = client.ReadLine()) {
            // A turn of the server's past all the clients sent, at the same time: whatever more it would hold, it
            // holds by now, and the client looks once more.
            ASSERT_TRUE(server->MoveClock(0));
            ASSERT_TRUE(client.Signal(SIGUSR1, 0));
            ASSERT_EQ(client.ReadLine(), "looked");
            // Past the stall, and far from every other deadline, until every reply the client looked at has ended:
            // one whose system sent a byte more as the clock moved stands still through the next move.
            std::string seen;
            for (int move = 0; move < 4 && seen != "ended"; move++) {
                ASSERT_TRUE(server->MoveClock(2000));
                ASSERT_TRUE(client.Signal(SIGUSR2, 0));
                seen = client.ReadLine();
            }
            ASSERT_EQ(seen, "ended");
        }
        std::string output = line + "\n";
        for (line = client.ReadLine(); !line.empty(); line = client.ReadLine())
            output += line + "\n";
        EXPECT_EQ(output,
            "probe HTTP/1.1 200 OK\nheld at most 2 per address, " + std::string(c.inAll) + " in all\nended 6 of 6\n");
        EXPECT_EQ(server->Stop(), 0);
    }
}

// However many connections read their replies slowly, from however many addresses, a request waiting behind them at
// a bound on replies is answered once it has waited its while: the reply that moved least lately gives way, of any
// address at the bound in all, of the address's own at its share, where another address's reply, read not at all,
// ends whole. The stall is far off, and the probes ask once the crowd's replies have begun: the bound is full whether
// a reply counts whole or for what the server still holds of it. A probe the server reads only after the clock has
// moved has waited no while yet at that move: the server has the crowd's last requests answered and leaves the
// replies it would judge for the next.
TEST_F(RequestServerTest, RepliesReadSlowlyGiveWayToRequestsWaitingBehindThem)
{
    std::vector<std::string> crowd;
    for (int address = 1; address <= 8; address++)
        crowd.push_back("127.6.0." + std::to_string(address) + ":2:16384");
    struct {
        char const* what;
        char const* repliesMb;
        int sendBuffer; // 0: as the system sizes it
        char const* first; // the replies begun before the first probe asks
        char const* probes;
        std::vector<std::string> groups; // 'address:connections:bytes read a round'
        std::vector<std::string> shown;
    } const cases[] = {
        // Three replies are held, the bound in all less its reserve stopping the crowd; each probe, from an address
        // not seen before, waits behind the rest of it.
        { "in all", "32", 0, "3", "127.0.0.3,127.0.0.5", crowd, { "in all whole " } },
        // The address's two replies hold its share, each read a quarter MiB a round; the other address's reply,
        // read not at all, moves least but is none of its.
        { "per address", "128", 0, "3", "127.0.0.2", { "127.0.0.2:2:262144", "127.0.0.4:1:0" },
            { "127.0.0.2 whole 1 cut 1\n127.0.0.4 whole 1 cut 0\nin all whole 2 cut 1\n" } },
        // Through send buffers of 64 KiB the server holds some 15 MiB of each reply: two fill the bound of 24 MiB,
        // and at the first move the third address's request is the crowd's last, answered as one gives way. The
        // probe, read after that move, has the next one give way.
        { "read after the move", "24", 64 << 10, "2", "127.0.0.3:late",
            { "127.6.1.1:1:16384", "127.6.1.2:1:16384", "127.6.1.3:1:16384" }, { "in all whole 1 cut 2\n" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        server.emplace(PSALMLANTERN_PROGRAM, certificates.localhost, certificates.caFile);
        ASSERT_TRUE(server->Set("replies_mb", c.repliesMb));
        ASSERT_TRUE(server->Set("transfer_stall_ms", "60000"));
        server->DriveClock();
        if (c.sendBuffer > 0)
            server->SendBuffers(c.sendBuffer);
        ASSERT_TRUE(server->Start());
        std::string const anna = AccountWithServices(16, 1000000);
        std::vector<std::string> arguments
            = { kPython, std::string(PSALM_SOURCE_DIR) + "tests/server/hostileClients.py", "readers",
                  certificates.caFile, Port(), anna, c.first, c.probes };
        arguments.insert(arguments.end(), c.groups.begin(), c.groups.end());
        ChildProcess client(arguments);
        std::string const probes = c.probes;
        for (long probe = 0; probe <= std::count(probes.begin(), probes.end(), ','); probe++) {
            ASSERT_EQ(client.ReadLine(), "asked");
            // Each round the clock passes the while a waiting request has, and the replies the server may judge give
            // way while requests wait for room, one a tick: as many rounds as the crowd ahead of the probe takes, as
            // a reply that has just begun is not judged before a look has seen it, and one more where the server read
            // the probe only as the clock moved.
            std::string line = "waiting";
            for (int round = 0; round < 8 && line == "waiting"; round++)
                line = ReadersRound(client, static_cast<int>(ClsRequestServer::s_nGiveWayMs), probe);
            ASSERT_EQ(line, "probe HTTP/1.1 200 OK") << "probe " << probe << "\n" << Log();
        }
        std::string output;
        for (std::string line = client.ReadLine(); !line.empty(); line = client.ReadLine())
            output += line + "\n";
        for (auto const& shown : c.shown)
            EXPECT_NE(output.find(shown), std::string::npos) << output;
        size_t const cut = output.find(" cut ", output.find("in all whole "));
        ASSERT_NE(cut, std::string::npos) << output;
        EXPECT_GE(std::stoi(output.substr(cut + 5)), 1) << output;
        EXPECT_EQ(server->Stop(), 0);
        EXPECT_NE(Log().find("gave way to a request waiting for room"), std::string::npos);
    }
}

// Addresses holding replies leave the last eighth of the bound in all to addresses holding none, and a reply is smaller
// than that eighth: however many connections they ask on, a request from a fresh address is answered at once, the
// clock standing still, so that nothing gives way. Of the 18 replies of 12 MB asked for, twelve filled the bound when
// whole replies were counted, and all of them would, counting what the server holds, without the reserve.
TEST_F(RequestServerTest, AFreshAddressFindsTheRoomThatAddressesHoldingRepliesLeave)
{
    ASSERT_TRUE(server->Set("replies_per_address_mb", "128"));
    server->DriveClock();
    ASSERT_TRUE(server->Start());
    std::string const anna = AccountWithServices(12, 1000000);
    std::vector<std::string> arguments = { kPython, std::string(PSALM_SOURCE_DIR) + "tests/server/hostileClients.py",
        "readers", certificates.caFile, Port(), anna, "12", "127.0.0.3" };
    for (int address = 1; address <= 6; address++)
        arguments.push_back("127.7.0." + std::to_string(address) + ":3:0");
    ChildProcess client(arguments);
    ASSERT_EQ(client.ReadLine(), "asked");
    // A turn of the server's past the probe, the clock standing still: it has been read, and answered.
    EXPECT_EQ(ReadersRound(client, 0, 0), "probe HTTP/1.1 200 OK") << Log();
    EXPECT_EQ(server->Stop(), 0);
}

// A request answered lets go of its head, however slowly its client reads the reply, which counts with the replies.
// GETs whose heads are padded to some 300 KB parsed, each from a fresh address and its large reply left standing,
// filled the bound on requests of 1 MiB when their heads stayed counted until their replies had gone, and a fresh
// address's request as large was turned away at once. The clock stands still, so nothing ends or gives way.
TEST_F(RequestServerTest, ARequestLetsGoOfItsHeadOnceAnsweredHoweverSlowlyItsReplyIsRead)
{
    ASSERT_TRUE(server->Set("bodies_mb", "1"));
    server->DriveClock();
    // Replies of some 2 MB, far more than what the system buffers for a connection of the server's, 128 KiB, and the
    // client's: a reply that left at once would let go of its head as soon, whenever the server did.
    server->SendBuffers(64 << 10);
    ASSERT_TRUE(server->Start());
    // Without it the system may take a whole reply at once, and the test would pass whatever the server held.
    ASSERT_NE(Log().find("PSALMLANTERN_TEST_SEND_BUFFER is set: each connection sends through 65536 bytes"),
        std::string::npos)
        << Log();
    std::string const anna = AccountWithServices(2, 1000000);
    EXPECT_EQ(Hostile("padded", anna + " 100 600 5"), "answered 5 of 5, probe HTTP/1.1 200 OK\n");
    EXPECT_EQ(server->Stop(), 0);
}

// A body that stops coming ends its connection once it has stood still for the stall time, whatever its claimed
// length or its resource's limit would allow, and nothing of an upload stays. Only the stall ends them: no other
// deadline comes near on a clock that moves at the test's word.
TEST_F(RequestServerTest, ABodyThatStandsStillEndsItsConnection)
{
    int const stallMs = 500;
    ASSERT_TRUE(server->Set("transfer_stall_ms", std::to_string(stallMs)));
    server->DriveClock();
    ASSERT_TRUE(server->Start());
    ChildProcess client(
        { kPython, std::string(PSALM_SOURCE_DIR) + "tests/server/hostileClients.py", "stall", certificates.caFile,
            Port(), "/settings/:length", "/settings/:chunks", "/emailFile:length", "/emailFile:chunks" });
    ASSERT_EQ(client.ReadLine(), "sent");
    // A turn of the server's past all the clients sent: each body has moved for the last time.
    ASSERT_TRUE(server->MoveClock(0));
    ASSERT_TRUE(server->MoveClock(stallMs - 1));
    ASSERT_TRUE(client.Signal(SIGUSR1, 0));
    EXPECT_EQ(client.ReadLine(), "open open open open") << "ended before they stood still for the stall time";
    ASSERT_TRUE(server->MoveClock(2));
    ASSERT_TRUE(client.Signal(SIGUSR1, 0));
    EXPECT_EQ(client.ReadLine(), "ended ended ended ended");
    EXPECT_EQ(server->Curl("/settings/", "-o /dev/null -w '%{http_code}'"), "200");
    EXPECT_EQ(server->Stop(), 0);
    EXPECT_TRUE(Uploads().empty());
}

// A 65th connection of an address takes the place of that address's oldest idle one, and is refused only while all
// 64 are busy. At the server's cap, the address holding the most gives up its oldest connection, whatever it waits
// for, so a fresh address is answered.
TEST_F(RequestServerTest, ANewConnectionTakesThePlaceOfTheOldestOfTheAddressHoldingMost)
{
    struct {
        char const* shell; // before the server starts
        char const* groups;
        char const* probe;
        std::vector<std::string> shown;
        std::vector<std::string> unseen;
    } const cases[] = {
        { "", "127.0.0.2:64:idle", "127.0.0.2", { "HTTP/1.1 200 OK\n127.0.0.2 lost 1\n" }, {} },
        { "", "127.0.0.2:64:head", "127.0.0.2", { "closed\n127.0.0.2 lost 0\n" }, {} },
        // 136 connections fit under 200 descriptors: the last of the third address's take the others' room.
        { "ulimit -n 200; ", "127.0.0.2:64:head 127.0.0.3:64:head 127.0.0.4:12:head", "127.0.0.5",
            { "HTTP/1.1 200 OK\n", "127.0.0.4 lost 0\n" },
            { "127.0.0.2 lost 0\n", "127.0.0.3 lost 0\n", "(not the oldest)", "refused" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.groups);
        server.emplace(PSALMLANTERN_PROGRAM, certificates.localhost, certificates.caFile);
        // On a clock that stands still no connection reaches a deadline or stalls, however slowly the crowd
        // gathers: only the caps end them.
        server->DriveClock();
        ASSERT_TRUE(server->Start(c.shell));
        std::string const output = Hostile("crowd", std::string(c.probe) + " " + c.groups);
        for (auto const& line : c.shown)
            EXPECT_NE(output.find(line), std::string::npos) << output;
        for (auto const& line : c.unseen)
            EXPECT_EQ(output.find(line), std::string::npos) << output;
        EXPECT_EQ(server->Stop(), 0);
    }
}

// Under a descriptor limit, connections that send nothing take the room of one another, never of a client with
// a request; one address holds no more than its share, and running short is never logged per connection.
TEST_F(RequestServerTest, IdleConnectionsBeyondTheCapsLeaveRoomForAClientWithARequest)
{
    // No idle connection reaches its deadline while the crowd gathers: only the caps end them.
    server->DriveClock();
    ASSERT_TRUE(server->Start("ulimit -n 200; "));
    std::string const output = Hostile("idle");
    EXPECT_NE(output.find("HTTP/1.1 200 OK\n"), std::string::npos) << output;
    size_t const at = output.find("greedy closed ");
    ASSERT_NE(at, std::string::npos) << output;
    EXPECT_GE(std::stoi(output.substr(at + 14)), 16) << output;
    EXPECT_EQ(server->Stop(), 0);
    std::string const log = Log();
    EXPECT_EQ(log.find("accept() failed"), std::string::npos) << log;
    EXPECT_NE(log.find("GET /settings/ 200"), std::string::npos) << log;
}

// A body beyond its resource's limit is refused as its head arrives, before a byte of it is sent or held.
TEST_F(RequestServerTest, ABodyBeyondItsResourcesLimitIsRefusedAsItsHeadArrives)
{
    ASSERT_TRUE(server->Start());
    struct {
        char const* command;
        char const* arguments;
        char const* reply;
    } const cases[] = {
        { "claim", "/settings/ 103809024", "HTTP/1.1 413 Payload Too Large" },
        { "claim", "/settings/ 1048577", "HTTP/1.1 413 Payload Too Large" },
        { "claim", "/emailFile 104857601", "HTTP/1.1 413 Payload Too Large" },
        { "claim", "/emailFile 99999999999999999999", "closed" },
        { "chunks", "/settings/ 4194304", "HTTP/1.1 413 Payload Too Large" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(Hostile(c.command, c.arguments), std::string(c.reply) + "\n") << c.command << " " << c.arguments;
    EXPECT_EQ(server->Curl("/settings/", "-o /dev/null -w '%{http_code}'"), "200");
    EXPECT_EQ(server->Stop(), 0);
    EXPECT_NE(Log().find("POST /settings/ 413"), std::string::npos) << Log();
}

// An upload goes to disk as it arrives and is stored whole; beyond the address's hourly quota it is answered
// 429, beyond the folder's cap 507, past a few at once 503, and nothing of a refused one stays.
TEST_F(RequestServerTest, UploadsAreStoredAsTheyArriveWithinTheQuotaAndTheFoldersCap)
{
    ASSERT_TRUE(server->Set("uploads_hourly_quota_mb", "3"));
    ASSERT_TRUE(server->Set("uploads_limit_mb", "4"));
    // The trickling uploads never stall and the hour never passes, however long the others take.
    server->DriveClock();
    ASSERT_TRUE(server->Start());
    std::string body;
    for (int i = 0; body.size() < (1500u << 10); i++)
        body += "line " + std::to_string(i) + " of the diagnostics\n";
    std::ofstream(server->File("diagnostics.zip"), std::ios::binary) << body;
    struct {
        char const* from;
        char const* framing;
        char const* status;
    } const cases[] = {
        { "127.0.0.1", "", "200" }, { "127.0.0.1", "-H 'Transfer-Encoding: chunked'", "200" },
        { "127.0.0.1", "", "429" }, // 4.5 MiB would pass the address's 3 MiB
        { "127.0.0.2", "", "507" }, // 4.5 MiB would pass the folder's 4 MiB
    };
    for (auto const& c : cases) {
        std::string const status = server->Curl("/emailFile?filename=diagnostics.zip",
            std::string("--interface ") + c.from + " " + c.framing + " --data-binary @"
                + server->File("diagnostics.zip") + " -o /dev/null -w '%{http_code}'");
        EXPECT_EQ(status, c.status) << c.from << " " << c.framing;
    }
    // A few at once from one address, however slowly they come: the one past them is told to come back, and
    // another address's upload is taken meanwhile.
    EXPECT_EQ(Hostile("uploads", std::to_string(ClsUploadIntake::s_nParallelPerAddress + 1)),
        "at once HTTP/1.1 503 Service Unavailable\nprobe HTTP/1.1 200 OK\nHTTP/1.1 200 OK\nHTTP/1.1 200 OK\n");
    int whole = 0;
    std::vector<std::filesystem::path> const stored = Uploads();
    for (auto const& file : stored) {
        EXPECT_EQ(file.extension(), ".zip");
        std::ifstream in(file, std::ios::binary);
        std::string const content(std::istreambuf_iterator<char>(in), {});
        whole += content == body;
        EXPECT_TRUE(content == body || content == std::string(1000, 'x') || content == "x") << file;
    }
    EXPECT_EQ(stored.size(), 5u);
    EXPECT_EQ(whole, 2);
    EXPECT_EQ(server->Stop(), 0);
}

// Chunks claim no length, so they count as they arrive: two chunked uploads side by side cannot pass together
// what each would fit alone, the address's quota or the folder's cap. Which of them is refused depends on the
// order the server reads them in; never are both stored.
TEST_F(RequestServerTest, ChunkedUploadsCountAgainstTheQuotaAndTheCapAsTheyArrive)
{
    ASSERT_TRUE(server->Set("uploads_hourly_quota_mb", "2"));
    ASSERT_TRUE(server->Set("uploads_limit_mb", "2"));
    // The first upload waits while the second sends; it never stalls, and the hour never passes.
    server->DriveClock();
    ASSERT_TRUE(server->Start());
    std::string const each = std::to_string(1200 << 10);
    struct {
        char const* from;
        char const* refusal;
    } const cases[] = {
        { "127.0.0.2 127.0.0.2", "HTTP/1.1 429 Too Many Requests" }, // 2.4 MiB of one address
        { "127.0.0.3 127.0.0.4", "HTTP/1.1 507 Insufficient Storage" }, // 2.4 MiB in the folder
    };
    for (auto const& c : cases) {
        std::string const output = Hostile("race", each + " " + c.from);
        EXPECT_EQ(output.find("HTTP/1.1 200 OK\nHTTP/1.1 200 OK\n"), std::string::npos) << c.from << "\n" << output;
        EXPECT_NE(output.find(c.refusal), std::string::npos) << c.from << "\n" << output;
    }
    unsigned long long stored = 0;
    for (auto const& file : Uploads())
        stored += std::filesystem::file_size(file);
    EXPECT_LE(stored, 2u << 20);
    EXPECT_EQ(server->Stop(), 0);
}

// However small, an address's uploads are counted too: each is a file and a mail. Past the count within the hour
// the address is answered 429, another address is not.
TEST_F(RequestServerTest, AnAddressesUploadsAreCountedWithinTheHour)
{
    ASSERT_TRUE(server->Set("uploads_hourly_count", "3"));
    // The hour never passes, however slowly the uploads come.
    server->DriveClock();
    ASSERT_TRUE(server->Start());
    std::string statuses;
    for (char const* from : { "127.0.0.1", "127.0.0.1", "127.0.0.1", "127.0.0.1", "127.0.0.2" })
        statuses += server->Curl("/emailFile",
                        std::string("--interface ") + from + " --data-binary '' -o /dev/null -w '%{http_code}'")
            + " ";
    EXPECT_EQ(statuses, "200 200 200 429 200 ");
    EXPECT_EQ(Uploads().size(), 4u);
    EXPECT_EQ(server->Stop(), 0);
}

// A killed server leaves the parts of the uploads it was taking; the next start removes them, so they count
// against the folder's cap no longer, and keeps what was stored. Uploads leave the disk's reserve free for the
// database: with a reserve beyond any disk, every upload is answered 507, claimed or sent in chunks.
TEST_F(RequestServerTest, AStartRemovesUnfinishedUploadsAndUploadsLeaveTheDisksReserve)
{
    ASSERT_TRUE(server->Set("uploads_limit_mb", "2"));
    std::filesystem::create_directory(server->File("uploads"));
    std::ofstream(server->File("uploads/20240101000000abcdefgh.part"), std::ios::binary) << std::string(2 << 20, 'p');
    std::ofstream(server->File("uploads/20240101000000stuvwxyz.zip"), std::ios::binary) << "stored";
    ASSERT_TRUE(server->Start());
    EXPECT_FALSE(std::filesystem::exists(server->File("uploads/20240101000000abcdefgh.part")));
    EXPECT_TRUE(std::filesystem::exists(server->File("uploads/20240101000000stuvwxyz.zip")));
    std::string const upload = "-o /dev/null -w '%{http_code}' --data-binary ";
    EXPECT_EQ(server->Curl("/emailFile", upload + "within-the-cap"), "200");
    EXPECT_EQ(server->Stop(), 0);

    ASSERT_TRUE(server->Set("uploads_disk_reserve_mb", "100000000"));
    ASSERT_TRUE(server->Start());
    EXPECT_EQ(server->Curl("/emailFile", upload + "x"), "507");
    EXPECT_EQ(Hostile("chunks", "/emailFile 65536"), "HTTP/1.1 507 Insufficient Storage\n");
    EXPECT_EQ(Uploads().size(), 2u);
    EXPECT_EQ(server->Stop(), 0);
}

// An address never seen before joins the round behind the addresses already waiting, so a client that keeps its
// connection is answered after at most one request of each other address however fast an attacker changes
// addresses, each of its requests from one not seen before.
TEST_F(RequestServerTest, AKeptClientWaitsBehindOneRequestOfEachAddressHoweverManyNewOnesCome)
{
    ASSERT_TRUE(server->Set("statement_time_limit_ms", "200"));
    ASSERT_TRUE(server->Start());
    std::string const anna = AccountWithServices(40, 1000000);
    int const workers = 8;
    std::string const output = Hostile("changing", anna + " " + std::to_string(workers) + " 4");
    std::string const answered = "kept HTTP/1.1 200 OK behind at most ";
    ASSERT_EQ(output.rfind(answered, 0), 0u) << output;
    // One search of each worker waiting as the kept client's request arrived, and one of each that may have been on
    // its way to its worker as the client asked.
    EXPECT_LE(std::stoi(output.substr(answered.size())), 2 * workers) << output;
    EXPECT_EQ(server->Stop(), 0);
}

// At the server's cap, bare connections from thousands of addresses hold one each, as the upload's address does:
// they make way for one another, never for the upload under way, which is stored whole.
TEST_F(RequestServerTest, BareConnectionsFromManyAddressesLeaveAnUploadUnderWay)
{
    // Nothing ends by its deadline, however long the crowd takes to come.
    server->DriveClock();
    // 136 connections fit under 200 descriptors.
    ASSERT_TRUE(server->Start("ulimit -n 200; "));
    std::string const output = Hostile("busy", "300");
    EXPECT_EQ(output.rfind("upload HTTP/1.1 100 Continue\nprobe HTTP/1.1 200 OK\nupload HTTP/1.1 200 OK\n", 0), 0u)
        << output;
    EXPECT_EQ(server->Stop(), 0);
    std::vector<std::filesystem::path> const stored = Uploads();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(stored[0]), 8u << 16);
}

// Two uploads from each of sixteen addresses hold every slot, one trickling a byte now and then, the other well above
// the floor. Past its first seconds, each trickling one makes way for an upload from a fresh address; in its first
// seconds none does, and one above the floor never does: it is stored whole.
TEST_F(RequestServerTest, UploadsTricklingBelowTheFloorMakeWayForAFreshAddress)
{
    server->DriveClock();
    ASSERT_TRUE(server->Start());
    int const addresses = ClsUploadIntake::s_nParallel / ClsUploadIntake::s_nParallelPerAddress;
    ChildProcess hostile({ kPython, std::string(PSALM_SOURCE_DIR) + "tests/server/hostileClients.py", "floor",
        certificates.caFile, Port(), std::to_string(addresses) });
    std::string const each = std::to_string(addresses);
    ASSERT_EQ(hostile.ReadLine(), "trickling " + each + " fast " + each);
    std::string const refused = "fresh HTTP/1.1 503 Service Unavailable";
    std::string const taken = "fresh HTTP/1.1 100 Continue";
    // The clock's moves, each followed by fresh uploads and what they were answered: at 4 seconds the uploads are
    // still in their first 5, at 6 past them. The fast uploads have sent 32 KiB, above 4096 bytes a second; the
    // trickling ones a byte. No body has stood still as long as ends it.
    struct {
        int moveMs;
        int fresh;
        std::string const& status;
    } const steps[] = {
        // A turn of the server's past all the uploads sent: it has counted every byte of theirs.
        { 0, 1, refused },
        { 4000, 1, refused },
        { 2000, addresses, taken },
        // Left: the fast ones, and the fresh ones in their first seconds.
        { 0, 1, refused },
    };
    int elapsedMs = 0;
    for (auto const& step : steps) {
        ASSERT_TRUE(server->MoveClock(step.moveMs));
        elapsedMs += step.moveMs;
        for (int i = 0; i < step.fresh; i++) {
            ASSERT_TRUE(hostile.Signal(SIGUSR1, 0));
            EXPECT_EQ(hostile.ReadLine(), step.status) << "at " << elapsedMs << " ms, fresh upload " << i;
        }
    }
    ASSERT_TRUE(hostile.Signal(SIGUSR2, 0));
    EXPECT_EQ(hostile.ReadLine(), "fast " + each + " HTTP/1.1 200 OK");
    EXPECT_EQ(server->Stop(), 0);
}

// The request server in the test's own process over plain HTTP, so that the test decides when the server reads:
// a client's bytes can wait for it before it takes the connection.
class HeldRequestServerTest : public ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        server.ListenPlainForTesting();
        ClsString error;
        ASSERT_TRUE(server.Listen("127.0.0.1", 0, error)) << error;
    }

    ClsRequestServer server;
};

// A server held up between a client's connect and its accept finds the client's head there as it takes the
// connection, and reads it before the accept returns. The upload still counts against its address from the start:
// the address's next upload, on the same connection, is refused by the quota it would pass.
TEST_F(HeldRequestServerTest, AnUploadReadAsItsConnectionIsTakenCountsAgainstItsAddress)
{
    // No deadline passes and the hour stays, however slowly the client sends.
    FakeClock clock;
    ASSERT_TRUE(ClsSettings::GetSingleton()->Set("uploads_hourly_quota_mb", "1"));
    ChildProcess client({ kPython, std::string(PSALM_SOURCE_DIR) + "tests/server/hostileClients.py", "early", "-",
        std::to_string(server.Port()), std::to_string(700 << 10) });
    // Until the client has sent the head, the server does not poll.
    ASSERT_EQ(client.ReadLine(), "sent");
    std::vector<std::string> replies;
    std::atomic<bool> done { false };
    std::thread reader([&] {
        replies = { client.ReadLine(), client.ReadLine() };
        done = true;
    });
    // The server answers its requests between polls, as the server's loop ticks it.
    EXPECT_TRUE(PollUntil([&] {
        server.Tick();
        return done.load();
    }));
    reader.join();
    EXPECT_EQ(replies, (std::vector<std::string> { "HTTP/1.1 200 OK", "HTTP/1.1 429 Too Many Requests" }));
}

// A reply its client reads slowly moves, though what the client frees of the system's buffers is too little for the
// server's socket to wake within the stall: it is not ended as standing still, and arrives whole. It holds more than
// the bounds on replies all along, and gives way to nobody, as nobody waits behind it.
TEST_F(RequestServerTest, AReplyReadSlowlyIsNotEndedAsStandingStill)
{
    ASSERT_TRUE(server->Set("transfer_stall_ms", "2000"));
    ASSERT_TRUE(server->Set("replies_per_address_mb", "1"));
    ASSERT_TRUE(server->Set("replies_mb", "1"));
    server->DriveClock();
    ASSERT_TRUE(server->Start());
    // 8 MB: more than the server's send buffer and the client's small receive buffer take together.
    std::string const anna = AccountWithServices(8, 1000000);
    int const rounds = 4;
    ChildProcess client({ kPython, std::string(PSALM_SOURCE_DIR) + "tests/server/hostileClients.py", "reader",
        certificates.caFile, Port(), anna, std::to_string(rounds), std::to_string(128 << 10) });
    ASSERT_EQ(client.ReadLine(), "standing");
    for (int round = 0; round < rounds; round++) {
        ASSERT_TRUE(client.Signal(SIGUSR1, 0));
        ASSERT_EQ(client.ReadLine(), "read");
        // 128 KiB every three quarters of the stall, some 85 KB a second: past the stall from the reply's start by
        // the second round, and past the while a request waits before a reply gives way.
        ASSERT_TRUE(server->MoveClock(1500));
    }
    EXPECT_EQ(client.ReadLine(), "HTTP/1.1 200 OK whole");
    EXPECT_EQ(server->Stop(), 0);
}

// At the server's cap, slow bodies from ever more addresses make way for one another, never for an upload or a reply
// moving at the uploads' floor or faster, past its first seconds: both end whole.
TEST_F(RequestServerTest, SlowBodiesFromManyAddressesLeaveAnUploadAndAReplyMovingAtAnHonestRate)
{
    server->DriveClock();
    // 136 connections fit under 200 descriptors.
    ASSERT_TRUE(server->Start("ulimit -n 200; "));
    std::string const anna = AccountWithServices(8, 1000000);
    int const before = 20;
    int const after = 300;
    ChildProcess client({ kPython, std::string(PSALM_SOURCE_DIR) + "tests/server/hostileClients.py", "honest",
        certificates.caFile, Port(), anna, std::to_string(before), std::to_string(after) });
    ASSERT_EQ(client.ReadLine(), "upload HTTP/1.1 100 Continue");
    ASSERT_EQ(client.ReadLine(), "moving");
    // Past the floor's first seconds, the upload's 256 KiB and the reply's 1 MiB keep it, a byte does not; nothing
    // has stood still as long as ends it.
    ASSERT_TRUE(server->MoveClock(static_cast<int>(ClsUploadIntake::s_nFloorAfterMs) + 1000));
    ASSERT_TRUE(client.Signal(SIGUSR1, 0));
    std::string output;
    for (std::string line = client.ReadLine(); !line.empty(); line = client.ReadLine())
        output += line + "\n";
    EXPECT_EQ(
        output.rfind("probe HTTP/1.1 200 OK\nupload HTTP/1.1 200 OK\nreply HTTP/1.1 200 OK whole\nslow ended ", 0), 0u)
        << output;
    size_t const at = output.find("slow ended ");
    ASSERT_NE(at, std::string::npos) << output;
    // The crowd went far past the cap.
    EXPECT_GE(std::stoi(output.substr(at + 11)), after - 136) << output;
    EXPECT_EQ(server->Stop(), 0);
    std::vector<std::filesystem::path> const stored = Uploads();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(stored[0]), 8u << 16);
}

} // namespace
