// A set of numbered signals that any thread raises and one thread waits for: the wake-up of every ClsThread
// and the completion of a waited message. With it, the helpers on the 32-bit masks such sets are made of.
#pragma once

#include <pthread.h>

// Bit numbers are taken modulo 32.
bool bitTest(int mask, int bit);
void bitSet(int& mask, int bit);
void bitClear(int& mask, int bit);
// The lowest set bit among bits 0 to 3 (the signals waits look at), or -1.
int bitFind(int mask);

// Signals are latched bits, not counts: any number of Signal(n) before a wait is seen once. Signal n sets
// bit n - 1 (numbers 1 to 32, taken modulo 32), but the waits return only signals 1 to 4.
class ClsEvent {
public:
    ClsEvent();
    ~ClsEvent();
    ClsEvent(ClsEvent const&) = delete;
    ClsEvent& operator=(ClsEvent const&) = delete;

    // Any thread; wakes one waiter. The waiter may destroy the event as soon as its wait returns.
    void Signal(int n);
    // Blocks until a signal is pending, then clears and returns the lowest of 1 to 4. With only higher
    // signals pending it returns 0 at once, clears signal 32 and leaves the others.
    int Wait();
    // Like Wait, but gives up after ms milliseconds and returns 0 then.
    int WaitTime(int ms);
    // Clears every pending signal.
    void Reset();

private:
    int TakeSignal();

    pthread_mutex_t m_mutex;
    pthread_cond_t m_condition;
    int m_signal;
};
