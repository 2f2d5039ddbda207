// The server process on a clock its test drives: a deadline passes when the test moves the clock past it, and not
// before, whatever the machine's speed.
#include "server/drivenClock.h"
#include "tests/support/core/loopback.h"
#include "tests/support/core/patience.h"
#include "tests/support/core/serverProcess.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <poll.h>
#include <string>

namespace {

// Whether the server has ended the connection, waiting up to milliseconds for it to.
bool EndedWithin(int descriptor, int milliseconds)
{
    pollfd ready { descriptor, POLLIN, 0 };
    if (poll(&ready, 1, milliseconds) <= 0)
        return false;
    char byte;
    return recv(descriptor, &byte, 1, 0) <= 0;
}

// A connection that never starts its handshake is given 10 seconds: at 9 it stands, past 10 it is ended. A server
// started so says it in its log, lest one set by mistake freeze its deadlines unnoticed.
TEST(DrivenClockTest, AConnectionsDeadlinePassesWhenTheTestMovesTheClockPastIt)
{
    TempFolder certificateFolder;
    TestCertificates certificates { certificateFolder.Path() };
    ServerProcess server { PSALMLANTERN_PROGRAM, certificates.localhost, certificates.caFile };
    server.DriveClock();
    ASSERT_TRUE(server.Start());
    std::ifstream logFile(server.File("server.log"));
    std::string const log((std::istreambuf_iterator<char>(logFile)), {});
    EXPECT_NE(log.find(std::string("Warning: ") + s_drivenClockWarning + "\n"), std::string::npos) << log;
    int const silent = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address
        = LoopbackAddress(static_cast<unsigned short>(std::stoi(server.Host().substr(server.Host().find(':') + 1))));
    ASSERT_EQ(connect(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Answered, so the server has taken the silent connection before the clock moves.
    EXPECT_EQ(server.Curl("/settings/", "-o /dev/null -w '%{http_code}'"), "200");

    ASSERT_TRUE(server.MoveClock(9000));
    EXPECT_FALSE(EndedWithin(silent, 0)) << "ended before its deadline";
    ASSERT_TRUE(server.MoveClock(2000));
    EXPECT_TRUE(EndedWithin(silent, kPatienceMs));
    close(silent);
    EXPECT_EQ(server.Stop(), 0);
}

} // namespace
