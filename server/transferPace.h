// ClsTransferPace, how a body or a reply moves as the request server sees it at its looks: since it began (whether it
// keeps the uploads' floor at the connection cap), since a look last found it further (whether it stands still), and
// over the last stall time (which reply gives way to a request waiting at a bound on replies). What it has moved is
// the server's to tell at each look; the pace only keeps the counts, on the server's one thread.
#pragma once

class ClsTransferPace {
public:
    // The transfer begins at now, the connection having moved so many bytes in all before it.
    void Begin(unsigned long long now, unsigned long long moved);
    // A look at now found the connection's bytes moved in all so far. What moved lately is kept over a window of at
    // least window ms once the transfer is that old, and at most about twice as long.
    void Look(unsigned long long now, unsigned long long moved, unsigned long long window);

    unsigned long long Began() const { return m_beganAt; }
    unsigned long long LookedAt() const { return m_lookedAt; }
    // When a look last found it further, or when it began.
    unsigned long long MovedAt() const { return m_movedAt; }
    // Whether a look has been taken since it began: before one, how it moves is not known.
    bool IsLookedAt() const { return m_lookedAt > m_beganAt; }
    // Since it began, to the last look.
    unsigned long long Bytes() const { return m_moved - m_beganMoved; }
    unsigned long long Age() const { return m_lookedAt - m_beganAt; }
    // Whether it has moved more slowly lately than the other, bytes a millisecond compared without the division's
    // rounding; one not looked at since it began counts as the fastest.
    bool IsSlowerLatelyThan(ClsTransferPace const& other) const;

private:
    unsigned long long m_beganAt = 0;
    unsigned long long m_beganMoved = 0;
    unsigned long long m_lookedAt = 0;
    unsigned long long m_moved = 0; // at the last look
    unsigned long long m_movedAt = 0;
    // The window of what moved lately runs from the earlier mark to the last look; the later mark becomes the earlier
    // once the window from it is long enough.
    unsigned long long m_earlierAt = 0;
    unsigned long long m_earlierMoved = 0;
    unsigned long long m_laterAt = 0;
    unsigned long long m_laterMoved = 0;
};
