// ClsAddressHours keeps what each network address did within its running hour, for the limits counted per address
// (the uploads' count and bytes, the usage events and feedback sent without an account, the sign-ups, the reset
// requests, the sign-ins, the computers registered): an hour that has passed starts anew, and past s_nKept addresses
// those whose hour has passed are forgotten. However many new addresses come within an hour, it keeps at most the
// setting "hourly_count_keys" (s_nDefaultMost unless set) of them: the addresses that find no room share one hour, so
// that a stream of new addresses costs bounded memory and none of them an hour of its own. ClsAccountHours keeps the
// same by account id, for the limits counted per account (its usage events, feedback, sign-ins and writes that may
// call a payment service). Hour is an aggregate whose first member is `since`, the hour's start in ms. Used from the
// server's one thread.
#pragma once

#include "core/base/list.h"
#include "core/base/map.h"
#include "core/base/string2.h"
#include "data/settings.h"

template <typename Hour, typename Key = ClsString> class ClsAddressHours {
public:
    static constexpr unsigned long long s_nHourMs = 3600ULL * 1000;
    static constexpr size_t s_nKept = 1024;
    static constexpr long s_nDefaultMost = 100000;

    // The address's running hour at now.
    Hour& Of(Key const& address, unsigned long long now)
    {
        Hour* hour = m_hours.Lookup(address);
        if (hour && now - hour->since >= s_nHourMs)
            *hour = Hour { now };
        if (hour)
            return *hour;
        auto const most = static_cast<size_t>(PositiveSetting("hourly_count_keys", s_nDefaultMost));
        if (m_hours.GetCount() >= s_nKept || m_hours.GetCount() >= most)
            ForgetPassed(now);
        if (m_hours.GetCount() >= most || !m_hours.SetAt(address, Hour { now }))
            return Unkept(now);
        return *m_hours.Lookup(address);
    }
    // Every address starts anew, as a new server does; for the tests.
    void Clear()
    {
        m_hours.RemoveAll();
        m_unkeptStarted = false;
        m_nextPassed = 0;
    }

private:
    // Nothing passes before the earliest kept hour does, so a stream of new addresses does not search the table each.
    void ForgetPassed(unsigned long long now)
    {
        if (now < m_nextPassed)
            return;
        ClsList<Key> passed;
        unsigned long long earliest = now;
        m_hours.ForEach([&](Key const& key, Hour const& kept) {
            if (now - kept.since >= s_nHourMs)
                passed.AddTail(key);
            else if (kept.since < earliest)
                earliest = kept.since;
            return true;
        });
        for (Key const& key : passed)
            m_hours.RemoveKey(key);
        m_nextPassed = earliest + s_nHourMs;
    }
    Hour& Unkept(unsigned long long now)
    {
        if (!m_unkeptStarted || now - m_unkept.since >= s_nHourMs)
            m_unkept = Hour { now };
        m_unkeptStarted = true;
        return m_unkept;
    }

    ClsMap<Key, Hour> m_hours; // by address (or account)
    Hour m_unkept; // the hour the addresses the map has no room for share
    bool m_unkeptStarted = false;
    unsigned long long m_nextPassed = 0; // no kept hour passes before this time
};

template <typename Hour> using ClsAccountHours = ClsAddressHours<Hour, long long>;
