// ClsHeldBytes, bytes the request server counts against an address's share and against its bound in all while a
// connection holds them: a request's head, from its first growth, and its body, from its head, both until the request
// is answered (an upload's head only until it is parsed, requestServerBodies.cpp), and what it still holds of a reply
// (ClsReplyPieces). On the server's one thread.
#pragma once

class ClsHeldBytes {
public:
    ClsHeldBytes() = default;
    ~ClsHeldBytes() { Release(); }
    ClsHeldBytes(ClsHeldBytes const&) = delete;
    ClsHeldBytes& operator=(ClsHeldBytes const&) = delete;

    // Counts the bytes more, in each counter too (held, not owned: both outlive this count, or its Release). The
    // counters are those given first since the last Release.
    void Add(unsigned long long bytes, unsigned long long& addressBytes, unsigned long long& allBytes)
    {
        if (!m_addressBytes) {
            m_addressBytes = &addressBytes;
            m_allBytes = &allBytes;
        }
        m_held += bytes;
        *m_addressBytes += bytes;
        *m_allBytes += bytes;
    }
    unsigned long long Held() const { return m_held; }
    // Counts the bytes, of those held, no more.
    void Drop(unsigned long long bytes)
    {
        m_held -= bytes;
        if (m_addressBytes) {
            *m_addressBytes -= bytes;
            *m_allBytes -= bytes;
        }
    }
    // Counts nothing any more, the counters going down by as much.
    void Release()
    {
        if (m_addressBytes) {
            *m_addressBytes -= m_held;
            *m_allBytes -= m_held;
        }
        m_held = 0;
        m_addressBytes = nullptr;
        m_allBytes = nullptr;
    }

private:
    unsigned long long m_held = 0;
    unsigned long long* m_addressBytes = nullptr;
    unsigned long long* m_allBytes = nullptr;
};
