// ClsRequestServer, the server's HTTPS endpoint: it listens on one address and port, accepts connections (kept
// alive between requests), reads each request whole and answers it through ClsServerDispatcher, one request of a
// connection at a time. Everything runs on the thread that polls the sockets (ClsSocket::Poll), which is the
// server's one thread: the requests that have arrived are answered between two polls (Tick), their addresses
// taking turns, so that a client waits behind at most one request of each other address however many connections
// that address holds or however many new addresses come (an IPv6 /64 counts as one address, ClientNetwork). TLS takes
// "./fullchain.pem" and "./privkey.pem" of the working folder (ClsSocket's server context).
//
// No client holds more than its share: connections are capped in all (by the process's descriptor limit, less a
// reserve for the database, the log, mail and uploads; at the cap, a body or reply keeping the uploads' floor goes
// last) and per address; a connection has deadlines for its TLS handshake and first request head, for each body and
// reply by its size, and for idleness between requests, and a body or reply that stands still ends it. What the
// server holds of replies the system has not yet taken is bounded per address and in all, the last part of the bound
// in all kept for addresses holding none: past the bound, requests wait, and one that waits long has the reply that
// moved least lately give way. What it holds of requests until they are answered, their heads and bodies but those of
// uploads (their bodies go to disk, and their slots bound their heads), is bounded likewise: a body's claimed length
// counts from its head, chunks as they come, and a request past a bound is answered 503 at once, but for one from an
// address holding less than others, for which the request under way that moved least lately, of an address holding
// more, gives way (a head or body arriving, or a request waiting for its turn). A read's statements share one time
// limit (ClsServerDispatcher). A body beyond its resource's limit, or a head of too many parts, is refused as its head
// arrives, and uploads go to disk as they come (ClsUploadIntake).
#pragma once

#include "core/base/list.h"
#include "core/base/map.h"
#include "core/net/socketHttp.h"
#include "server/dispatcher.h"
#include "server/uploadIntake.h"

// What a connection and an address may cost before the server ends the connection or lets its requests wait.
struct ClsConnectionLimits {
    // A body or a reply that moves nothing for this long ends its connection, however large it is: a client
    // that stops reading holds its reply no longer.
    unsigned long long stallMs = 10000;
    // While the server holds this many bytes of an address's replies that the system has not yet taken, the
    // address's further requests wait.
    unsigned long long repliesPerAddress = 16ULL << 20;
    // While it holds this many of all replies, every request waits; from the bound less its reserve
    // (ClsRequestServer::s_nReservePart), those of an address holding any.
    unsigned long long repliesInAll = 128ULL << 20;
    // What the server may hold of an address's requests until they are answered (their heads and bodies but uploads',
    // a body counted for its claimed length from its head on), and of all requests, the last part of the bound
    // in all kept for addresses holding none (ClsRequestServer::s_nReservePart): a church's computers send a handful
    // of small bodies at once, feedback forms of 1 MiB at most.
    unsigned long long bodiesPerAddress = 16ULL << 20;
    unsigned long long bodiesInAll = 128ULL << 20;

    // The defaults, each replaced by its setting where that is a positive number: "transfer_stall_ms",
    // "replies_per_address_mb", "replies_mb", "bodies_per_address_mb" and "bodies_mb".
    static ClsConnectionLimits FromSettings();
};

class ClsRequestServer : public ClsSocketHttpTarget {
public:
    // From the accept, the TLS handshake and the first request's head must be done within this time.
    static constexpr unsigned long long s_nHeadMs = 10000;
    // A kept connection may wait this long for its next request's head.
    static constexpr unsigned long long s_nIdleMs = 15000;
    // A body of known length or a reply may take this long, plus a millisecond for each s_nSlowestBytesPerMs
    // bytes of it.
    static constexpr unsigned long long s_nTransferMs = 30000;
    static constexpr unsigned long long s_nSlowestBytesPerMs = 8;
    // The orderly close of a connection that has had its last reply.
    static constexpr unsigned long long s_nClosingMs = 10000;
    // After the process ran out of descriptors, accepting rests this long.
    static constexpr unsigned long long s_nRestMs = 1000;
    // Answering goes on this long between two polls; then the poll looks for new requests first, which take their
    // turn before the addresses answered meanwhile.
    static constexpr unsigned long long s_nTurnMs = 10;
    // Connections one address may hold; a church behind one address runs a handful of computers.
    static constexpr unsigned long s_nPerAddress = 64;
    // Descriptors kept back from connections for the database, the log, mail, payments and uploads.
    static constexpr unsigned long s_nReserve = 64;
    // The part of the bound on replies, or on requests, in all that an address holding some does not reach (an
    // eighth): a fresh address's small request, and its reply, find room however much others hold.
    static constexpr unsigned long long s_nReservePart = 8;
    // The largest request head taken; the program's own are well under a kilobyte, and a head's every line costs
    // some hundreds of bytes once parsed.
    static constexpr unsigned long s_nHeadBytes = 64UL << 10;
    // The most parts a request head may hold, its header lines, each of their values or attributes (a plain value is
    // one: "a: b" holds two parts) and its query's parameters together, each of which costs some hundreds of bytes
    // parsed however short it is: the program's own heads hold about a dozen, a browser's under a hundred. A head of
    // more is answered 431.
    static constexpr unsigned long s_nHeadParts = 256;
    // A request past a bound on what requests hold is told to come back after so many seconds.
    static constexpr unsigned long s_nRetryAfterS = 2;
    // At most so many requests under way give way to one arriving request; past them it is refused.
    static constexpr int s_nGiveWayRequests = 4;
    // A request waiting this long at a bound on replies has the reply under way that moved least lately, of its
    // address at the address's bound, of all at the bound in all, give way: its connection ends.
    static constexpr unsigned long long s_nGiveWayMs = 2000;
    // How often a reply under way is looked at for how far it has moved, each look a system call; once more before
    // it is ended as standing still.
    static constexpr unsigned long long s_nLookMs = 1000;

    ClsRequestServer();
    // Closes every connection at once.
    ~ClsRequestServer();
    ClsRequestServer(ClsRequestServer const&) = delete;
    ClsRequestServer& operator=(ClsRequestServer const&) = delete;

    // Listens on the dotted IPv4 address and the port (0: one the system chooses); the port is never shared with
    // another listener. False with the reason when the address does not read, the TLS files cannot be used or the
    // port cannot be taken. Listening, it removes the part files of uploads a killed server left unfinished.
    [[nodiscard]] bool Listen(ClsString const& address, int port, ClsString& error);
    // Test seam, before Listen: plain HTTP in place of TLS, for a test that places a client's bytes where the
    // server finds them as it takes the connection.
    void ListenPlainForTesting() { m_secure = false; }
    // Test seam (0: the system's own, which it grows as it sees fit): each connection's send buffer, so that a test's
    // reply outlasts what the system's buffers take however much the host lets them grow.
    void SetSendBufferForTesting(int bytes) { m_sendBuffer = bytes; }
    // The port listened on.
    unsigned short Port() const { return m_listener.GetLocalPort(); }
    // The connections held now, and how many may be held.
    unsigned long Connections() const { return m_connections.GetCount(); }
    unsigned long Capacity() const { return m_nCapacity; }
    void SetLimits(ClsConnectionLimits const& limits) { m_limits = limits; }
    // Held, not owned (null: none); see ClsServerDispatcher::SetStatementDeadline.
    void SetStatementDeadline(ClsStatementDeadline* deadline) { m_dispatcher.SetStatementDeadline(deadline); }
    // Between two polls: ends the connections past their deadline or standing still and deletes those that have
    // ended (a connection may end inside any of its own calls, so it is deleted here, never from its own
    // notification), takes connections again after a rest, and answers the requests that have arrived, in turn.
    // True when a reply gave way in it: the next tick may have another give way at the same time, one a tick.
    bool Tick();
    // Whether a request may be answered at once: the next poll should only look for news, not wait for it.
    bool HasRequestInTurn() const { return NextInTurn() != nullptr; }

    // ClsSocketHttpTarget
    void OnConnect(void* user, int result) override;
    void OnListen(void* user, int result) override;
    void OnReceivedRequestHead(
        void* user, ClsHttpRequest const& request, long long length, ClsHttpBodyPlan& plan) override;
    void OnReceiveGrows(void* user, unsigned long long bytes, ClsHttpBodyPlan& plan) override;
    void OnReceivedRequest(void* user, bool ok, ClsHttpRequest* request, unsigned char* body, unsigned long length,
        bool& release) override;
    void OnSentResponse(void* user, bool ok, ClsHttpResponse* response, unsigned char* body, unsigned long length,
        bool& release) override;

private:
    class ClsConnection;
    // What the connections of one address hold together, and when its requests last had their turn.
    struct ClsAddressShare {
        unsigned long connections = 0; // not yet deleted; the entry goes with the last of them
        unsigned long long replyBytes = 0; // held of its replies, what the system has not yet taken
        unsigned long long requestBytes = 0; // held of its requests until they are answered (ClsHeldBytes)
        // The turn of its last request answered; before that, the turns taken when its first request arrived.
        unsigned long long lastTurn = 0;
        bool joined = false; // whether a request of it has arrived
    };

    bool Admit(ClsConnection& connection);
    bool MakeRoom(ClsConnection const& arrived);
    ClsConnection* OldestOfMost(ClsConnection const& arrived, ClsMap<ClsString, unsigned long> const& held) const;
    ClsConnection* SlowestOf(ClsConnection const& arrived) const;
    ClsConnection* OldestOf(ClsString const& address, ClsConnection const& arrived, bool idle) const;
    void Rest(unsigned long long now);
    static unsigned long long Moved(ClsConnection const& connection);
    static void BeginTransfer(ClsConnection& connection, unsigned long long now);
    void Look(ClsConnection& connection, unsigned long long now) const;
    static bool IsTransferring(ClsConnection const& connection);
    bool IsStalled(ClsConnection& connection, unsigned long long now) const;
    static void Reset(ClsConnection& connection);
    void Forget(ClsConnection& connection);
    void EndUpload(ClsConnection& connection);
    // requestServerBodies.cpp
    static void TurnAway(ClsHttpBodyPlan& plan);
    bool MakeRoomForRequest(ClsConnection const& arrived, unsigned long long bytes);
    ClsConnection* SlowestRequest(unsigned long long after) const;
    bool HasRoomForRequest(ClsAddressShare const& share, unsigned long long bytes) const;
    static void ReleaseRequest(ClsConnection& connection);
    void Queue(ClsConnection& connection, ClsHttpRequest const& request, unsigned char* body, unsigned long length);
    bool HasRoom(ClsConnection const& waiting) const;
    ClsConnection* NextInTurn() const;
    void TakeTurns();
    bool GiveWay(unsigned long long now);
    template <typename Held> ClsConnection* SlowestLately(Held held) const;
    void Answer(ClsConnection& connection);
    void Reply(ClsConnection& connection, ClsHttpResponse& response, ClsString const& text);
    void ReleaseReply(ClsConnection& connection);
    // "GET /services/ 200": one line a request, written before its reply leaves, so whoever holds the reply
    // finds the request in the log.
    void NoteRequest(ClsHttpRequest const& request, int status);

    ClsSocketHttp m_listener;
    ClsList<ClsConnection*> m_connections; // owned, in the order they were accepted
    ClsList<ClsConnection*> m_waiting; // held, not owned: the connections whose request awaits its turn, by arrival
    ClsMap<ClsString, ClsAddressShare> m_shares; // by address, of every connection held
    ClsServerDispatcher m_dispatcher;
    ClsUploadIntake m_intake;
    ClsConnectionLimits m_limits;
    unsigned long m_nCapacity;
    unsigned long long m_replyBytes = 0; // held of all replies, what the system has not yet taken
    unsigned long long m_requestBytes = 0; // held of all requests until they are answered
    unsigned long long m_turns = 0; // requests taken in turn so far
    unsigned long long m_restUntil = 0; // accepting rests until then; 0 when it does not
    unsigned long long m_lastRestReport = 0;
    bool m_secure = true;
    int m_sendBuffer = 0;
};
