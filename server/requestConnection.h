// ClsRequestServer's connection: an HTTP connection with what the server keeps of it, for the server's own sources
// (requestServer.cpp: admission, deadlines and ends; requestServerTurns.cpp: requests and replies).
#pragma once

#include "server/requestServer.h"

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
    // The request waiting for its turn (the connection's own, valid until the reply has gone), its body (malloc'd,
    // owned) and its entry among the waiting.
    ClsHttpRequest const* request = nullptr;
    unsigned char* body = nullptr;
    unsigned long length = 0;
    ClsListNode<ClsConnection*>* waiting = nullptr;
    unsigned long long replyBytes = 0; // of the reply being sent
    // The body under way, or the reply the system's buffers could not take at once: when it began and how far it had
    // come then (ClsRequestServer::Moved); how far it had come at the last look, and when a look last found it further.
    unsigned long long transferStart = 0;
    unsigned long long movedAtStart = 0;
    unsigned long long moved = 0;
    unsigned long long movedAt = 0;
    bool spared = false; // while room is made at the cap: its transfer keeps the floor
};

// A body of known length or a reply may take until then.
inline unsigned long long TransferDeadline(unsigned long long now, unsigned long long bytes)
{
    return now + ClsRequestServer::s_nTransferMs + bytes / ClsRequestServer::s_nSlowestBytesPerMs;
}
