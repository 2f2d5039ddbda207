// ClsReplyPieces, a reply's body as the request server holds it while its client takes it: in pieces, each let go as
// soon as the system has taken it whole, so that what a reply read slowly costs the server, and counts against the
// bounds on replies, is what the system has not yet taken. One per connection, on the server's one thread.
#pragma once

#include "core/net/socketHttp.h"
#include "server/heldBytes.h"

class ClsReplyPieces final : public ClsHttpBodySource {
public:
    // Small enough that what a reply holds is counted to within a piece, large enough that a reply of megabytes
    // takes few allocations.
    static constexpr unsigned long s_nPieceBytes = 64UL << 10;

    ClsReplyPieces() = default;
    ~ClsReplyPieces() { Release(); }
    ClsReplyPieces(ClsReplyPieces const&) = delete;
    ClsReplyPieces& operator=(ClsReplyPieces const&) = delete;

    // Holds a copy of the body in place of what it held, each counter growing by what it holds (held, not owned:
    // both outlive the pieces, or their Release). False, holding nothing, when memory runs short.
    [[nodiscard]] bool Hold(
        char const* body, unsigned long length, unsigned long long& addressBytes, unsigned long long& allBytes);
    // The bytes held: of the piece being sent and those after it.
    unsigned long long Held() const { return m_count.Held(); }
    // Lets go of every piece, the counters going down by as much.
    void Release();

    // ClsHttpBodySource: the piece handed out before has been taken whole, and goes.
    unsigned char* Next(unsigned long& length) override;

private:
    struct Piece {
        Piece* next;
        unsigned long length;
        unsigned char* Bytes() { return reinterpret_cast<unsigned char*>(this + 1); }
    };

    void DropFirst();

    Piece* m_first = nullptr; // malloc'd with its bytes behind it; owned, as is the chain
    Piece* m_last = nullptr;
    bool m_sending = false; // the first piece is handed out
    ClsHeldBytes m_count;
};
