/*
 * Holds a reply's body as a chain of malloc'd pieces, each with its bytes behind it. Hold fills
 * the chain; Next hands pieces out one at a time, and m_count keeps the counters equal to what
 * remains.
 */
#include "server/replyPieces.h"

#include <cstdlib>
#include <cstring>

bool ClsReplyPieces::Hold(
    char const* body, unsigned long length, unsigned long long& addressBytes, unsigned long long& allBytes)
{
    Release();
    for (unsigned long at = 0; at < length;) {
        // For 150000 bytes: pieces of 65536, 65536 and 18928.
        unsigned long const size = length - at < s_nPieceBytes ? length - at : s_nPieceBytes;
        auto* piece = static_cast<Piece*>(malloc(sizeof(Piece) + size));
        if (!piece) {
            Release();
            return false;
        }
        piece->next = nullptr;
        piece->length = size;
        memcpy(piece->Bytes(), body + at, size);
        (m_last ? m_last->next : m_first) = piece;
        m_last = piece;
        m_count.Add(size, addressBytes, allBytes);
        at += size;
    }
    return true;
}

void ClsReplyPieces::Release()
{
    while (m_first)
        DropFirst();
    m_sending = false;
    m_count.Release();
}

unsigned char* ClsReplyPieces::Next(unsigned long& length)
{
    // The piece handed out by the last call has been taken and goes. The first call drops nothing;
    // an empty chain gives null and length 0.
    if (m_sending)
        DropFirst();
    m_sending = m_first != nullptr;
    length = m_first ? m_first->length : 0;
    return m_first ? m_first->Bytes() : nullptr;
}

void ClsReplyPieces::DropFirst()
{
    Piece* const first = m_first;
    m_first = first->next;
    if (!m_first)
        m_last = nullptr;
    m_count.Drop(first->length);
    free(first);
}
