// For tests of the socket layer: polling every socket until a condition holds (giving up after kPatience, when
// a test has gone wrong), and a clock for the socket time-outs that the test moves by hand.
#pragma once

#include "core/net/socket.h"
#include "tests/support/core/patience.h"

#include <chrono>
#include <functional>
#include <thread>

inline bool PollUntil(std::function<bool()> const& done)
{
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        ClsSocket::Poll(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The sockets' clock for the life of the object; it stands still until Advance.
class ManualSocketClock {
public:
    ManualSocketClock() { ClsSocket::SetClock(&Read); }
    ~ManualSocketClock() { ClsSocket::SetClock(nullptr); }
    ManualSocketClock(ManualSocketClock const&) = delete;
    ManualSocketClock& operator=(ManualSocketClock const&) = delete;

    void Advance(unsigned long long milliseconds) { Now() += milliseconds; }

private:
    static unsigned long long& Now()
    {
        static unsigned long long now = 1000;
        return now;
    }
    static unsigned long long Read() { return Now(); }
};
