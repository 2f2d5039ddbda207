// A message target that only counts what reaches it: paced by a timer beside the one under test, its ticks show
// that time enough has passed for a stray tick to have come, however slowly the machine runs.
#pragma once

#include "core/system/event.h"
#include "core/system/messageloop.h"
#include "tests/support/core/patience.h"

#include <atomic>
#include <chrono>

// True once `counter` reached `count`; false only when kPatience passed first. Whoever steps the counter signals
// `stepped`, so the wait ends with the step, not at a pace of its own.
inline bool WaitForCount(const std::atomic<int>& counter, int count, ClsEvent& stepped)
{
    auto const deadline = std::chrono::steady_clock::now() + kPatience;
    while (counter < count) {
        stepped.WaitTime(100);
        if (std::chrono::steady_clock::now() > deadline)
            return counter >= count;
    }
    return true;
}

class TickWitness : public ClsMessageTarget {
public:
    bool OnMessage(int, void*) override
    {
        ++ticks;
        ticked.Signal(1);
        return true;
    }
    // True once `count` ticks came; false only when kPatience passed first.
    bool WaitForTicks(int count) { return WaitForCount(ticks, count, ticked); }
    std::atomic<int> ticks { 0 };
    ClsEvent ticked;
};
