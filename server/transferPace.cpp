/*
 * Keeps a transfer's counts from the server's looks: Begin sets every mark to the start, Look
 * moves the last count forward and slides a two-mark window, and IsSlowerLatelyThan compares two
 * paces over those windows.
 */
#include "server/transferPace.h"

void ClsTransferPace::Begin(unsigned long long now, unsigned long long moved)
{
    m_beganAt = m_lookedAt = m_movedAt = m_earlierAt = m_laterAt = now;
    m_beganMoved = m_moved = m_earlierMoved = m_laterMoved = moved;
}

void ClsTransferPace::Look(unsigned long long now, unsigned long long moved, unsigned long long window)
{
    // A look older than the last is dropped, so none of the differences taken later can wrap below
    // zero.
    if (now < m_lookedAt)
        return;
    // A count that went back (the system stopped telling) moves nothing.
    if (moved > m_moved) {
        m_moved = moved;
        m_movedAt = now;
    }
    m_lookedAt = now;
    if (now - m_laterAt >= window) {
        m_earlierAt = m_laterAt;
        m_earlierMoved = m_laterMoved;
        m_laterAt = now;
        m_laterMoved = m_moved;
    }
}

bool ClsTransferPace::IsSlowerLatelyThan(ClsTransferPace const& other) const
{
    if (!IsLookedAt() || !other.IsLookedAt())
        return IsLookedAt() && !other.IsLookedAt();
    unsigned long long const bytes = m_moved - m_earlierMoved;
    unsigned long long const ms = m_lookedAt - m_earlierAt;
    unsigned long long const otherBytes = other.m_moved - other.m_earlierMoved;
    unsigned long long const otherMs = other.m_lookedAt - other.m_earlierAt;
    // For example, 100 bytes in 50 ms against 300 in 100 ms gives 10000 < 15000, so this one is
    // slower.
    return bytes * otherMs < otherBytes * ms;
}
