#include "core/system/keyedBackoff.h"

#include "core/system/time2.h"

#include <algorithm>

ClsKeyedBackoff::ClsKeyedBackoff(Policy const& policy)
    : m_policy(policy)
{
}

bool ClsKeyedBackoff::Stale(Entry const& entry, unsigned long long now) const
{
    return now >= entry.until && now - entry.last >= m_policy.windowMs;
}

unsigned long long ClsKeyedBackoff::Wait(std::string const& key)
{
    auto found = m_entries.find(key);
    if (found == m_entries.end())
        return 0;
    unsigned long long const now = ClsTime::GetMilliseconds();
    return found->second.until > now ? found->second.until - now : 0;
}

bool ClsKeyedBackoff::Count(std::string const& key)
{
    unsigned long long const now = ClsTime::GetMilliseconds();
    auto found = m_entries.find(key);
    if (found == m_entries.end()) {
        if (!MakeRoom(now))
            return false;
        found = m_entries.emplace(key, Entry()).first;
    } else if (Stale(found->second, now)) {
        found->second = Entry();
    }
    Entry& entry = found->second;
    entry.last = now;
    if (++entry.count <= m_policy.free)
        return true;
    // Doubling from the first wait, but a shift of 63 or more would overflow long before the cap matters.
    unsigned const beyond = std::min(entry.count - m_policy.free - 1, 40u);
    unsigned long long const wait = std::min(m_policy.firstWaitMs << beyond, m_policy.longestWaitMs);
    entry.until = now + wait;
    return true;
}

bool ClsKeyedBackoff::Admit(std::string const& key, unsigned long long& held)
{
    auto found = m_entries.find(key);
    if (Wait(key) != 0) {
        found->second.held++;
        return false;
    }
    // Read before Count, which starts a stale key anew: what was held back is told however long ago it was.
    held = found == m_entries.end() ? 0 : found->second.held;
    if (!Count(key))
        return false;
    m_entries[key].held = 0;
    return true;
}

void ClsKeyedBackoff::Forget(std::string const& key)
{
    // The room it leaves may go to a key that is not waiting, which a later search must find.
    if (m_entries.erase(key) != 0)
        m_fullUntil = 0;
}

bool ClsKeyedBackoff::MakeRoom(unsigned long long now)
{
    if (m_entries.size() < m_policy.keys)
        return true;
    if (now < m_fullUntil)
        return false;
    std::erase_if(m_entries, [&](auto const& item) { return Stale(item.second, now); });
    if (m_entries.size() < m_policy.keys)
        return true;
    auto stalest = m_entries.end();
    unsigned long long firstFree = ~0ULL;
    for (auto item = m_entries.begin(); item != m_entries.end(); ++item) {
        Entry const& entry = item->second;
        if (entry.until > now)
            firstFree = std::min(firstFree, entry.until);
        else if (stalest == m_entries.end() || entry.last < stalest->second.last)
            stalest = item;
    }
    if (stalest == m_entries.end()) {
        m_fullUntil = firstFree;
        return false;
    }
    m_entries.erase(stalest);
    return true;
}
