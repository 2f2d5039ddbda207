// What requests cost the program's server in memory as they arrive, with the server as a process and
// hostileClients.py as its clients: bodies claimed and left coming slowly from many addresses, heads that grow, heads
// of many parts or counted with their bodies, and bodies in chunks, each bounded per address and in all while a fresh
// address still finds room, and an upload beside them is never the one to give way.
#include "tests/support/core/childProcess.h"
#include "tests/support/core/serverProcess.h"

#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

class RequestBodiesTest : public testing::Test {
protected:
    std::vector<std::string> Hostile(std::string const& command) const
    {
        return { kPython, std::string(PSALM_SOURCE_DIR) + "tests/server/hostileClients.py", command,
            certificates.caFile, Port() };
    }
    std::string Port() const { return server->Host().substr(server->Host().find(':') + 1); }
    std::string Log() const { return RunCommand("cat " + server->File("server.log")); }

    TempFolder certificateFolder;
    TestCertificates certificates { certificateFolder.Path() };
    std::optional<ServerProcess> server { std::in_place, PSALMLANTERN_PROGRAM, certificates.localhost,
        certificates.caFile };
};

// Bodies of 1 MB claimed and begun slowly, from many addresses one connection after another: an address's share of
// 2 MiB takes two, and the bound of 8 MiB in all takes eight, its last eighth kept from addresses that hold some
// already; the rest are turned away. A body as large from a fresh address still finds room: in the reserve where the
// crowd left it, else by the body under way that moved least lately, of an address holding more, giving way. The
// clock stands still but for the test, so no body stands still long enough to end, and none moves before the clock
// does: until then none has been looked at, and none may give way.
TEST_F(RequestBodiesTest, BodiesFromManyAddressesHoldTheirSharesAndAFreshAddressFindsRoom)
{
    struct {
        char const* what;
        int addresses;
        int each;
        int moveMs; // before the probe
        char const* crowd;
        char const* ended;
    } const cases[] = {
        // The fourth address's second body would take the reserve.
        { "the reserve", 4, 2, 0, "held at most 2 per address, 7 in all; 1 turned away", "crowd ended 0" },
        // Fresh addresses of the crowd took the reserve too.
        { "giving way", 6, 3, 1, "held at most 2 per address, 8 in all; 10 turned away", "crowd ended 1" },
    };
    int network = 10;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        server.emplace(PSALMLANTERN_PROGRAM, certificates.localhost, certificates.caFile);
        ASSERT_TRUE(server->Set("bodies_per_address_mb", "2"));
        ASSERT_TRUE(server->Set("bodies_mb", "8"));
        server->DriveClock();
        ASSERT_TRUE(server->Start());
        std::vector<std::string> arguments = Hostile("bodies");
        std::string const prefix = "127." + std::to_string(network++) + ".0.";
        arguments.insert(arguments.end(), { "1000000", prefix + "100" });
        for (int address = 1; address <= c.addresses; address++)
            arguments.push_back(prefix + std::to_string(address) + ":" + std::to_string(c.each));
        ChildProcess client(arguments);
        EXPECT_EQ(client.ReadLine(), c.crowd);
        ASSERT_TRUE(server->MoveClock(c.moveMs));
        ASSERT_TRUE(client.Signal(SIGUSR1, 0));
        EXPECT_EQ(client.ReadLine(), "probe HTTP/1.1 400 Bad Request");
        EXPECT_EQ(client.ReadLine(), c.ended);
        EXPECT_EQ(server->Stop(), 0);
    }
    EXPECT_NE(Log().find("gave way to a request from an address holding less"), std::string::npos) << Log();
}

// Heads left unfinished count as they grow, and give way as bodies do: from two addresses they fill the bound of 1 MiB
// in all less its reserve, and a body of 300 KB from a fresh address, more than the reserve, has heads of the addresses
// holding more give way, those that moved least lately. The clock stands still but for a millisecond, so that the
// heads have been under way a while when the body comes, and none of them ends meanwhile.
TEST_F(RequestBodiesTest, UnfinishedHeadsGiveWayToAFreshAddressHoldingLess)
{
    ASSERT_TRUE(server->Set("bodies_per_address_mb", "1"));
    ASSERT_TRUE(server->Set("bodies_mb", "1"));
    server->DriveClock();
    ASSERT_TRUE(server->Start());
    std::vector<std::string> arguments = Hostile("halfheads");
    arguments.insert(arguments.end(), { "300000", "127.9.0.100", "127.9.0.1:8", "127.9.0.2:8" });
    ChildProcess client(arguments);
    ASSERT_EQ(client.ReadLine(), "sent");
    // A turn of the server's past all the client sent, a millisecond on.
    ASSERT_TRUE(server->MoveClock(1));
    ASSERT_TRUE(client.Signal(SIGUSR1, 0));
    EXPECT_EQ(client.ReadLine(), "probe HTTP/1.1 400 Bad Request");
    std::string const ended = client.ReadLine();
    ASSERT_EQ(ended.rfind("heads ended ", 0), 0u) << ended;
    EXPECT_GE(std::stoi(ended.substr(12)), 1) << ended;
    EXPECT_EQ(server->Stop(), 0);
    EXPECT_NE(Log().find("gave way to a request from an address holding less"), std::string::npos) << Log();
}

// An upload's body goes to disk and its head is one of the few its slots admit: it holds nothing of the bound on
// requests, and no request gives it way, however full the bound. Bodies from fresh addresses fill the bound of 1 MiB
// beside an upload under way, and a bare GET from another fresh address, its head more than the room they left, has a
// body give way; the upload, which has moved least lately, goes on to its end. The clock stands still but for a
// millisecond, so that the bodies and the upload have been under way a while when the GET comes.
TEST_F(RequestBodiesTest, AnUploadNeverGivesWayToABareRequest)
{
    ASSERT_TRUE(server->Set("bodies_per_address_mb", "1"));
    ASSERT_TRUE(server->Set("bodies_mb", "1"));
    server->DriveClock();
    ASSERT_TRUE(server->Start());
    std::vector<std::string> arguments = Hostile("beside");
    arguments.push_back(server->SignedIn("church"));
    ChildProcess client(arguments);
    std::string const filled = client.ReadLine();
    ASSERT_EQ(filled.rfind("filled ", 0), 0u) << filled;
    ASSERT_TRUE(server->MoveClock(1));
    ASSERT_TRUE(client.Signal(SIGUSR1, 0));
    EXPECT_EQ(client.ReadLine(), "probe HTTP/1.1 200 OK");
    EXPECT_EQ(client.ReadLine(), "upload HTTP/1.1 200 OK");
    EXPECT_EQ(server->Stop(), 0);
    EXPECT_NE(Log().find("gave way to a request from an address holding less"), std::string::npos) << Log();
}

// A head of more parts than any client's is answered 431 as it arrives, however short: each part costs the server some
// hundreds of bytes parsed. A header line is a part, and each of its values or attributes another ("a: b" two,
// "a: b;c;d" four), and each parameter of its query one: at the bound a head is read, one part past it refused. Curl
// sends no header of its own but Host, two parts.
TEST_F(RequestBodiesTest, AHeadOfMorePartsThanAnyClientsIsAnswered431)
{
    ASSERT_TRUE(server->Start());
    auto const lines = [](int count) {
        std::string headers = " -H 'User-Agent:' -H 'Accept:'";
        for (int line = 0; line < count; line++)
            headers += " -H 'X-Part-" + std::to_string(line) + ": a'";
        return headers;
    };
    auto const repeated = [](int count, std::string const& text) {
        std::string all;
        for (int time = 0; time < count; time++)
            all += text;
        return all;
    };
    struct {
        char const* what;
        std::string headers;
        char const* status;
    } const cases[] = {
        { "128 plain header lines", lines(127), "200" },
        { "129 plain header lines", lines(128), "431" },
        { "a line of 253 attributes", lines(0) + " -H 'X-Parts: " + repeated(253, "a;") + "'", "200" },
        { "a line of 254 attributes", lines(0) + " -H 'X-Parts: " + repeated(254, "a;") + "'", "431" },
        { "254 query parameters", lines(0) + " -G -d '" + repeated(253, "a=1&") + "b=1'", "200" },
        { "255 query parameters", lines(0) + " -G -d '" + repeated(254, "a=1&") + "b=1'", "431" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(server->Curl("/settings/", c.headers + " -o /dev/null -w '%{http_code}'"), c.status);
    }
    EXPECT_EQ(server->Stop(), 0);
}

// A head counts with its body for what it was parsed into, some hundreds of bytes a line: a body claimed as large as an
// address's share of 1 MiB takes less, is read, and is answered by its resource; with a hundred and twenty header
// lines of some 200 bytes it is past the share and answered 503 as its head arrives.
TEST_F(RequestBodiesTest, AHeadCountsWithItsBodyAsParsed)
{
    ASSERT_TRUE(server->Set("bodies_per_address_mb", "1"));
    ASSERT_TRUE(server->Start());
    std::ofstream(server->File("body.json"), std::ios::binary) << std::string(1000000, '{');
    std::string padding;
    for (int line = 0; line < 120; line++)
        padding += " -H 'X-Pad-" + std::to_string(line) + ": " + std::string(190, 'p') + "'";
    auto const post = [&](std::string const& headers) {
        return server->Curl("/settings/",
            "-H 'Expect: 100-continue' --data-binary @" + server->File("body.json") + headers
                + " -o /dev/null -w '%{http_code}'");
    };
    EXPECT_EQ(post(""), "400") << "read, and refused by the settings, which take no POST";
    EXPECT_EQ(post(padding), "503");
    EXPECT_EQ(server->Stop(), 0);
}

// A head stays counted for what it was parsed into while its body comes, as the body's claimed length does: a body of
// 500,000 bytes taken with 120 padded header lines holds, with its head, enough of its address's share of 1 MiB that a
// second as large with a plain head is turned away, the first still open. The clock stands still, so the first never
// stands still long enough to end.
TEST_F(RequestBodiesTest, AHeadStaysCountedWhileItsBodyComes)
{
    ASSERT_TRUE(server->Set("bodies_per_address_mb", "1"));
    server->DriveClock();
    ASSERT_TRUE(server->Start());
    std::vector<std::string> arguments = Hostile("weighed");
    arguments.insert(arguments.end(), { "500000", "120", "190" });
    EXPECT_EQ(ChildProcess(arguments).ReadLine(),
        "first HTTP/1.1 100 Continue, second HTTP/1.1 503 Service Unavailable, first open");
    EXPECT_EQ(server->Stop(), 0);
}

// A head counts as it grows, past its first 4 KiB: an address's heads of 60 KiB fill its share of 1 MiB at 17, and
// those past it are answered 503 while they arrive; one longer than 64 KiB ends its connection. A body in chunks
// counts as its block grows: at 1 MiB, its resource's limit, it is past the share. Another address is answered.
TEST_F(RequestBodiesTest, HeadsAndChunksCountAsTheyArrive)
{
    ASSERT_TRUE(server->Set("bodies_per_address_mb", "1"));
    server->DriveClock();
    ASSERT_TRUE(server->Start());
    // What the server made of so many heads of so many bytes.
    auto const heads = [&](int count, int bytes) {
        std::vector<std::string> arguments = Hostile("heads");
        arguments.insert(arguments.end(), { std::to_string(count), std::to_string(bytes) });
        ChildProcess client(arguments);
        if (client.ReadLine() != "sent")
            return std::string("not sent");
        // A turn of the server's past all the client sent: it has read every byte of it.
        if (!server->MoveClock(0) || !client.Signal(SIGUSR1, 0))
            return std::string("no turn");
        return client.ReadLine();
    };
    // Which heads are turned away depends on the order their bytes are read in, not how many stay.
    std::string const many = heads(20, 60 << 10);
    std::string const refused = "HTTP/1.1 503 Service Unavailable ";
    ASSERT_EQ(many.rfind(refused, 0), 0u) << many;
    size_t const open = many.find(", open ");
    ASSERT_NE(open, std::string::npos) << many;
    EXPECT_EQ(std::stoi(many.substr(open + 7)), 17) << many;
    EXPECT_EQ(std::stoi(many.substr(refused.size())), 3) << many;
    EXPECT_EQ(heads(1, 70 << 10), "closed 1");
    std::vector<std::string> chunks = Hostile("chunks");
    chunks.insert(chunks.end(), { "/settings/", std::to_string(1 << 20) });
    EXPECT_EQ(ChildProcess(chunks).ReadLine(), "HTTP/1.1 503 Service Unavailable");
    EXPECT_EQ(server->Curl("/settings/", "--interface 127.0.0.3 -o /dev/null -w '%{http_code}'"), "200");
    EXPECT_EQ(server->Stop(), 0);
}

} // namespace
