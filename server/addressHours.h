// ClsAddressHours keeps what each network address did within its running hour, for the limits counted per address
// (the uploads' count and bytes, the usage events sent without an account, the sign-ups, the sign-ins, the computers
// registered): an hour that has passed starts anew, and past s_nKept addresses those whose hour has passed are
// forgotten, so that a stream of new addresses costs bounded memory. ClsAccountHours keeps the same by account id,
// for the limits counted per account (its usage events, feedback and sign-ins). Hour is an aggregate whose first
// member is `since`, the hour's start in ms. Used from the server's one thread.
#pragma once

#include "core/base/list.h"
#include "core/base/map.h"
#include "core/base/string2.h"

template <typename Hour, typename Key = ClsString> class ClsAddressHours {
public:
    static constexpr unsigned long long s_nHourMs = 3600ULL * 1000;
    static constexpr size_t s_nKept = 1024;

    // The address's running hour at now.
    Hour& Of(Key const& address, unsigned long long now)
    {
        Hour* hour = m_hours.Lookup(address);
        if (hour && now - hour->since >= s_nHourMs)
            *hour = Hour { now };
        if (hour)
            return *hour;
        if (m_hours.GetCount() >= s_nKept)
            ForgetPassed(now);
        if (!m_hours.SetAt(address, Hour { now })) {
            m_unkept = Hour { now };
            return m_unkept;
        }
        return *m_hours.Lookup(address);
    }
    // Every address starts anew, as a new server does; for the tests.
    void Clear() { m_hours.RemoveAll(); }

private:
    void ForgetPassed(unsigned long long now)
    {
        ClsList<Key> passed;
        m_hours.ForEach([&](Key const& key, Hour const& kept) {
            if (now - kept.since >= s_nHourMs)
                passed.AddTail(key);
            return true;
        });
        for (Key const& key : passed)
            m_hours.RemoveKey(key);
    }

    ClsMap<Key, Hour> m_hours; // by address (or account)
    Hour m_unkept; // the hour of an address the map had no room for
};

template <typename Hour> using ClsAccountHours = ClsAddressHours<Hour, long long>;
