// A message target that only counts what reaches it: paced by a timer beside the one under test, its ticks show
// that time enough has passed for a stray tick to have come, however slowly the machine runs.
#pragma once

#include "core/system/messageloop.h"
#include "tests/support/core/patience.h"

#include <atomic>
#include <chrono>
#include <thread>

class TickWitness : public ClsMessageTarget {
public:
    bool OnMessage(int, void*) override
    {
        ++ticks;
        return true;
    }
    // True once `count` ticks came; false only when kPatience passed first.
    bool WaitForTicks(int count) const
    {
        auto const deadline = std::chrono::steady_clock::now() + kPatience;
        while (ticks < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return ticks >= count;
    }
    std::atomic<int> ticks { 0 };
};
