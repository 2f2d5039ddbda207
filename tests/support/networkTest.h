// Shared pieces of the network tests above the socket layer: polling the sockets for a while, and a fixture
// whose TLS clients trust a CA made for the test.
#pragma once

#include "core/socket.h"
#include "tests/support/socketPolling.h"
#include "tests/support/tempFolder.h"
#include "tests/support/testCertificates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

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
