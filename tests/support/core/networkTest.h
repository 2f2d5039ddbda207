// Shared pieces of the network tests: polling the sockets for a while, running a command that talks to the
// test's own sockets, body blocks as the connections take them, and a fixture whose TLS clients trust a CA
// made for the test.
#pragma once

#include "core/net/socket.h"
#include "tests/support/core/childProcess.h"
#include "tests/support/core/socketPolling.h"
#include "tests/support/core/tempFolder.h"
#include "tests/support/core/testCertificates.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

// Polls for a while whatever happens, to show that nothing more arrives.
inline void PollFor(int milliseconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < deadline)
        ClsSocket::Poll(10);
}

// Runs a command through the shell and returns its standard output; the sockets are polled meanwhile, so the
// command may talk to this process (until it ends, or kPatience), and betweenPolls (when given) runs after each poll.
inline std::string RunCommandWhilePolling(
    std::string const& command, std::function<void()> const& betweenPolls = nullptr)
{
    std::atomic<bool> done { false };
    std::string output;
    std::thread runner([&] {
        output = RunCommand(command);
        done = true;
    });
    PollUntil([&] {
        if (betweenPolls)
            betweenPolls();
        return done.load();
    });
    runner.join();
    return output;
}

// A copy of the text in a block from malloc, as the connections and the pool take bodies; null for no text.
inline unsigned char* MallocBlock(std::string const& text)
{
    if (text.empty())
        return nullptr;
    auto* block = static_cast<unsigned char*>(malloc(text.size()));
    memcpy(block, text.data(), text.size());
    return block;
}

class TlsFixture : public ::testing::Test {
protected:
    TlsFixture()
        : certificates(folder.Path())
    {
        ClsSocket::SetTrustedCAFile(certificates.caFile.c_str());
    }
    ~TlsFixture() override { ClsSocket::SetTrustedCAFile(""); }

    TempFolder folder;
    TestCertificates certificates;
};
