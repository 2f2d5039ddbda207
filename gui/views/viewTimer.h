// ClsViewTimer: the periodic tick a view asks for (the stack view tidies up after its slides with one). The
// default runs a ClsTimer that posts to the application's loop, so ticks arrive on the loop thread like every
// other message; tests give the view a stand-in they tick by hand on the fake clock.
#pragma once

#include "core/system/messageloop.h"

#include <functional>
#include <memory>

class ClsViewTimer {
public:
    virtual ~ClsViewTimer() = default;
    // Ticks reach target->OnMessage(id, nullptr) on the loop thread every intervalMs; a running timer takes
    // the new values. False when it cannot run, as without an application.
    virtual bool Start(ClsMessageTarget* target, int id, int intervalMs) = 0;
    // No tick is posted after it; one already queued is still delivered.
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;

    // A ClsTimer on the application's loop, or what the factory makes while one is set.
    static std::unique_ptr<ClsViewTimer> MakeLoopTimer();
    // Test seam for trees whose views make their own timers: set it before those views are made; an empty
    // factory puts back the loop timers. Not for use while views are being made on another thread.
    static void SetFactory(std::function<std::unique_ptr<ClsViewTimer>()> factory);
};
