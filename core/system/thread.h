// A worker thread with a fixed loop shape: subclasses fill in OnStartLoop, OnWork and OnEndLoop. The message
// loop, the timers, the render threads, the audio fill threads and the video decoder are built on it.
#pragma once

#include "core/system/event.h"
#include "core/system/mutex.h"

#include <atomic>
#include <pthread.h>

// Start and Stop may be called from any thread but the loop thread itself (a timer is often stopped by its
// own tick, on the message loop's thread). A subclass stops the thread in its own destructor: by the time
// ~ClsThread runs, the subclass's OnWork is gone.
class ClsThread {
public:
    // Orders the priority from background to interactive.
    enum ePriority : int { ePriorityBackground = -1, ePriorityDefault = 0, ePriorityInteractive = 1 };

    ClsThread();
    virtual ~ClsThread();
    ClsThread(ClsThread const&) = delete;
    ClsThread& operator=(ClsThread const&) = delete;

    // timeoutMs 0: the loop waits for Signal and runs OnWork once per wake-up. More than 0: it runs OnWork
    // every timeoutMs milliseconds and ends on any signal. On a running thread only the timeout changes, from
    // the loop's next wait on. True once OnStartLoop has run on the new thread; false when the thread cannot
    // be created or OnStartLoop fails.
    [[nodiscard]] bool Start(int timeoutMs);
    // Ends the loop and waits for the thread to finish; true (also when nothing runs). False, with an
    // assertion report, on the loop thread itself.
    bool Stop();
    // Asks a running loop for one more OnWork; wake-ups before the loop gets to them collapse into one, so
    // OnWork does all the work that is pending. Any thread.
    bool Signal();
    // False once the loop has ended, whether by Stop, by a signal to a timed thread or by an exception.
    bool IsRunning() const;
    // Sets the calling thread's priority; false for any other value or when the system refuses.
    static bool SetPriority(ePriority priority);

protected:
    // Run on the new thread before Start returns.
    virtual void OnStartLoop() { }
    // Run on the thread for each wake-up or each period.
    virtual void OnWork() = 0;
    // Run on the thread after the loop has ended, before Stop returns.
    virtual void OnEndLoop() { }
    // Whether the caller runs on this object's thread.
    bool IsCurrentThread() const;

private:
    static void* threadProc(void* arg);
    void Loop();
    void Join();

    ClsMutex m_control; // makes Start and Stop one at a time; guards m_thread and m_bJoinable
    pthread_t m_thread;
    bool m_bJoinable;
    std::atomic<bool> m_bRunning;
    ClsEvent m_started; // 1: the loop has begun; 2: it ended before it began
    ClsEvent m_event; // 1: stop; 2: work
    ClsEvent m_stopped; // 1: the loop has ended
    std::atomic<int> m_timeout;
};
