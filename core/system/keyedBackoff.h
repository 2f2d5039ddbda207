// ClsKeyedBackoff counts recent events per key (an account, a peer's address, a mailbox) and makes a key that
// has had too many of them wait, longer with every further one: the server's sign-in and password-reset
// throttles (server/signInThrottle.h), the limits on reset mails (data/reset.cpp) and on upload notices
// (server/uploads.cpp) are instances. Time is ClsTime::GetMilliseconds, so tests move it with the fake clock. Not
// thread-safe: each instance belongs to the thread that asks it, the server's one thread for every instance today.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

class ClsKeyedBackoff {
public:
    struct Policy {
        unsigned free; // events within the window that cost no wait
        unsigned long long windowMs; // a key without an event for this long starts again from nothing
        unsigned long long firstWaitMs; // the wait after the first event beyond the free ones, doubling after each
        unsigned long long longestWaitMs; // the doubling stops here, so nobody is locked out for long
        // The most keys held, so that a stream of new keys costs bounded memory. Beyond it the stalest key that is
        // not waiting goes; a key still waiting is never dropped, or a flood of others would end its wait early.
        size_t keys;
    };

    explicit ClsKeyedBackoff(Policy const& policy);

    // Milliseconds the key has still to wait before its next try; 0 when it may go ahead.
    unsigned long long Wait(std::string const& key);
    // Counts one event of the key; from the one beyond the free ones on, the key waits. False when the key is new
    // and every key held is still waiting: then nothing is kept and the caller decides what an uncounted event may do.
    bool Count(std::string const& key);
    // Whether the key may go ahead now, for what only tells of an event (a notice): then its event is counted and
    // held is how many of its events were held back since the last that went ahead; otherwise this one is held back
    // and counted among those, and its wait stays as it is. A new key that finds no room is held back, uncounted: a
    // notice that could not be counted would go ahead every time.
    bool Admit(std::string const& key, unsigned long long& held);
    // The key starts again from nothing.
    void Forget(std::string const& key);
    void Clear()
    {
        m_entries.clear();
        m_fullUntil = 0;
    }

private:
    struct Entry {
        unsigned count = 0;
        unsigned long long last = 0; // the time of the latest event
        unsigned long long until = 0; // no try before this time
        unsigned long long held = 0; // events held back by Admit since the last it let go ahead
    };

    bool Stale(Entry const& entry, unsigned long long now) const;
    bool MakeRoom(unsigned long long now);

    Policy m_policy;
    std::unordered_map<std::string, Entry> m_entries;
    // While full of waiting keys, no room before this time: a stream of new keys does not search the table each.
    unsigned long long m_fullUntil = 0;
};
