// Work that must run on the platform's main thread (SDL's clipboard and screen-saver calls), asked for from any
// thread. On the main thread it runs at once; other threads queue it as an SDL user event, which the shell's
// event loop hands to HandleEvent.
#pragma once

#include <SDL2/SDL_events.h>

#include <functional>

class ClsMainThreadSdl {
public:
    // Makes the calling thread the main thread and registers the event type. The shell calls it once, first, on
    // the thread that runs SDL's events; until then every request is refused.
    static void Init();
    static bool IsMainThread();

    // Runs task on the main thread and waits at most timeoutMs for it to start; false when it could not be queued
    // or did not start in time, and it then never runs. A task that has started is waited for to its end, so it
    // may write to the caller's variables.
    static bool Run(std::function<void()> task, int timeoutMs);
    // Runs task on the main thread without waiting for it; false when it could not be queued.
    static bool Post(std::function<void()> task);

    // For the main thread's event loop: runs the work an event carries and returns true; false for other events.
    static bool HandleEvent(SDL_Event const& event);
    // Takes every queued request out of SDL's queue and runs it (those given up skip): for the main thread before
    // it stops handling events, so that none is left holding its caller or its memory.
    static void RunPending();
};
