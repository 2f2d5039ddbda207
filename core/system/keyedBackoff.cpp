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

void ClsKeyedBackoff::Count(std::string const& key)
{
    unsigned long long const now = ClsTime::GetMilliseconds();
    auto found = m_entries.find(key);
    if (found == m_entries.end()) {
        MakeRoom(now);
        found = m_entries.emplace(key, Entry()).first;
    } else if (Stale(found->second, now)) {
        found->second = Entry();
    }
    Entry& entry = found->second;
    entry.last = now;
    if (++entry.count <= m_policy.free)
        return;
    // Doubling from the first wait, but a shift of 63 or more would overflow long before the cap matters.
    unsigned const beyond = std::min(entry.count - m_policy.free - 1, 40u);
    unsigned long long const wait = std::min(m_policy.firstWaitMs << beyond, m_policy.longestWaitMs);
    entry.until = now + wait;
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
    Count(key);
    m_entries[key].held = 0;
    return true;
}

void ClsKeyedBackoff::Forget(std::string const& key)
{
    m_entries.erase(key);
}

void ClsKeyedBackoff::MakeRoom(unsigned long long now)
{
    if (m_entries.size() < m_policy.keys)
        return;
    std::erase_if(m_entries, [&](auto const& item) { return Stale(item.second, now); });
    if (m_entries.size() < m_policy.keys)
        return;
    auto stalest = std::min_element(
        m_entries.begin(), m_entries.end(), [](auto const& a, auto const& b) { return a.second.last < b.second.last; });
    m_entries.erase(stalest);
}
