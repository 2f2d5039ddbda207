// Shared pieces of the network tests above the socket layer: polling the sockets until a condition holds,
// and a fixture whose TLS clients trust a CA made for the test.
#pragma once

#include "core/socket.h"
#include "tests/support/tempFolder.h"
#include "tests/support/testCertificates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

// Polls as the application's loop does, without its 500 ms pause; false when the condition did not come
// within a minute (the tests share a busy machine).
inline bool PollUntil(std::function<bool()> done, int seconds = 60)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        ClsSocket::Poll(10);
    }
    return true;
}

// Polls for a while whatever happens, to show that nothing more arrives.
inline void PollFor(int milliseconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < deadline)
        ClsSocket::Poll(10);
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
