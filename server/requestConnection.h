// ClsRequestServer's connection: an HTTP connection with what the server keeps of it, for the server's own sources
// (requestServer.cpp: admission, deadlines and ends; requestServerBodies.cpp: requests as they arrive;
// requestServerTurns.cpp: requests and replies).
#pragma once

#include "server/heldBytes.h"
#include "server/replyPieces.h"
#include "server/requestServer.h"
#include "server/transferPace.h"

#include <cstdlib>
#include <memory>

class ClsRequestServer::ClsConnection : public ClsSocketHttp {
public:
    enum eStage {
        eAwaitingHead, // between requests: it may make way for a new connection
        eReadingBody,
        eWaitingTurn, // a request has arrived whole and waits to be answered
        eReplying,
        eEnding, // refused or failed: closing
    };

    ~ClsConnection() override { free(body); }

    ClsString address;
    ClsAddressShare* share = nullptr; // its address's entry; null until admitted
    eStage stage = eAwaitingHead;
    unsigned long long deadline = 0; // when the connection is ended unless it moves on; 0 none
    std::unique_ptr<ClsUploadPart> upload; // the body on its way to disk
    // The request waiting for its turn (the connection's own, valid until it is answered), its body (malloc'd, owned)
    // and its entry among the waiting.
    ClsHttpRequest const* request = nullptr;
    unsigned char* body = nullptr;
    unsigned long length = 0;
    ClsListNode<ClsConnection*>* waiting = nullptr;
    // When its request was first found waiting at a bound on replies, while it still does; 0 when it does not.
    unsigned long long heldSince = 0;
    // What it holds of its request until it is answered, as counted against the bounds on requests: its head (growing
    // as it comes, then what it was parsed into, but an upload's) and its body (the claimed length, or the block of a
    // body sent in chunks as it grows; an upload's goes to disk).
    ClsHeldBytes heldHead;
    ClsHeldBytes heldBody;
    bool claimed = false; // the body under way has a known length, counted as its head came
    ClsReplyPieces reply; // what the server holds of the reply being sent
    // The head or body under way, or the reply the system's buffers could not take at once, as looks found it moving
    // (ClsRequestServer::Moved).
    ClsTransferPace pace;
    bool spared = false; // while room is made at the cap: its transfer keeps the floor
};

// Of the connections under way whose held tells a count of bytes (0: none to judge), the one that moved least lately as
// looks found it, the one holding most among those that moved as little. Only a transfer a look has seen since it began
// is judged, so none is ended before it has had a while to move.
template <typename Held> ClsRequestServer::ClsConnection* ClsRequestServer::SlowestLately(Held held) const
{
    ClsConnection* slowest = nullptr;
    unsigned long long slowestHeld = 0;
    for (ClsConnection* connection : m_connections) {
        if (connection->GetDescriptor() < 0 || !connection->pace.IsLookedAt())
            continue;
        unsigned long long const bytes = held(*connection);
        if (bytes == 0)
            continue;
        if (!slowest || connection->pace.IsSlowerLatelyThan(slowest->pace)
            || (!slowest->pace.IsSlowerLatelyThan(connection->pace) && bytes > slowestHeld)) {
            slowest = connection;
            slowestHeld = bytes;
        }
    }
    return slowest;
}

// A body of known length or a reply may take until then.
inline unsigned long long TransferDeadline(unsigned long long now, unsigned long long bytes)
{
    return now + ClsRequestServer::s_nTransferMs + bytes / ClsRequestServer::s_nSlowestBytesPerMs;
}
