// A message target that holds a loop's thread, for the message loop and timer tests: whatever they queue
// behind it waits until the test opens the gate.
#pragma once

#include "core/system/event.h"
#include "core/system/messageloop.h"

// Its first message signals entered, then holds the loop thread until the gate opens.
class Blocker : public ClsMessageTarget {
public:
    bool OnMessage(int, void*) override
    {
        entered.Signal(1);
        gate.Wait();
        return true;
    }
    ClsEvent entered, gate;
};
