// ClsSocketHttp, one HTTP/1.x connection: every HTTP exchange of the program (the sync, the forms' and
// downloads' requests, diagnostics uploads, the request pool, the server mode) goes through it, plainly, over
// TLS, or through the HTTP proxy with a CONNECT tunnel. Replies reach their requester through ClsSocketHttpTarget.
#pragma once

#include "core/base/string2.h"
#include "core/net/httpMessage.h"
#include "core/net/socketData.h"

struct HttpVersion {
    short major = 0;
    short minor = 0;

    // Reads "HTTP/1.1": "HTTP/", digits, ".", digits. False for anything else (the text comes from a peer), leaving
    // 0.0.
    bool FromString(ClsString const& text);
    // "HTTP/1.0", "HTTP/1.1", "HTTP/2".
    ClsString ToString() const;
    bool operator<(HttpVersion const& other) const
    {
        return major != other.major ? major < other.major : minor < other.minor;
    }
};

// Takes a request's body piece by piece as it arrives, in place of the memory block: a server's upload goes to
// disk and the server's memory does not grow with it.
class ClsHttpBodySink {
public:
    // The next bytes of the body, on the polling thread; they stay the connection's. 0 takes them; a status
    // refuses them and the rest of the body: the request is answered with it and the reason at once, and the
    // connection closes, as a refusal by the head does.
    virtual int Take(unsigned char const* bytes, unsigned long length, ClsString& reason) = 0;

protected:
    ~ClsHttpBodySink() = default;
};

// Gives a response's body piece by piece, in place of one memory block: a server lets go of each piece once the
// system has taken it whole, so a reply its client reads slowly holds only what the system has not yet taken.
class ClsHttpBodySource {
public:
    // The next piece of the body, on the polling thread: the first once the header has gone, each further one once
    // the system has taken the one before whole. The piece stays the source's and must last until the next call or
    // the end of the send (ClsSocketHttpTarget::OnSentResponse, or the connection's end). Null when none is left.
    virtual unsigned char* Next(unsigned long& length) = 0;

protected:
    ~ClsHttpBodySource() = default;
};

// What a server does with a request's body, decided once the head has arrived and before a byte of the body is
// read (ClsSocketHttpTarget::OnReceivedRequestHead).
struct ClsHttpBodyPlan {
    // The largest body taken: a longer one, claimed or sent in chunks, is answered 413 and the connection closes.
    unsigned long limit = 0;
    // Not 0: the request is answered with this status at once, its body unread, and the connection closes.
    int refusal = 0;
    ClsString reason;
    // Not 0 with a refusal: the seconds after which the client may ask again ("Retry-After").
    unsigned long retryAfter = 0;
    // Not owned, null for the memory block; it must last until the request is delivered. The delivered body is
    // then empty.
    ClsHttpBodySink* sink = nullptr;
};

// The listener of a connection. Slots are called on the thread that polls the sockets (inside the call, for
// a blocking socket); user is the pointer given to SetTarget. A slot may delete the connection.
//
// Bodies: release is true on entry, and the connection frees the malloc'd body after the call unless the
// slot sets it to false and so takes the block. The message pointer is valid during the call only, but for a
// request delivered on a connection taking one request at a time (SetOneRequestAtATime), which stays valid until
// its reply is given to SendResponse or the connection ends.
class ClsSocketHttpTarget {
public:
    // 0 when connected (and, for HTTPS, the handshake done, through the tunnel when there is a proxy);
    // negative on failure: -1 for a time-out or a refused tunnel.
    virtual void OnConnect(void* user, int result) { (void)user, (void)result; }
    // A connection waits on a listening socket.
    virtual void OnListen(void* user, int result) { (void)user, (void)result; }
    virtual void OnSentRequest(
        void* user, bool ok, ClsHttpRequest* request, unsigned char* body, unsigned long length, bool& release)
    {
        (void)user, (void)ok, (void)request, (void)body, (void)length, (void)release;
    }
    // Server side: the head of a request has arrived, its body not yet; length is its Content-Length, -1 for
    // chunks. The plan comes with the connection's own limit. Not called for a head that cannot be framed.
    virtual void OnReceivedRequestHead(
        void* user, ClsHttpRequest const& request, long long length, ClsHttpBodyPlan& plan)
    {
        (void)user, (void)request, (void)length, (void)plan;
    }
    virtual void OnReceivedRequest(
        void* user, bool ok, ClsHttpRequest* request, unsigned char* body, unsigned long length, bool& release)
    {
        (void)user, (void)ok, (void)request, (void)body, (void)length, (void)release;
    }
    // Server side: what the connection holds in memory of the request being read is about to grow by the bytes: its
    // head's block past the first 4 KiB, a chunk's size line past as much, or the body's block (which, for a body of
    // known length, never passes that length). A refusal set in the plan answers the request with it at once and
    // closes the connection, as a refusal by the head does; the growth does not happen.
    virtual void OnReceiveGrows(void* user, unsigned long long bytes, ClsHttpBodyPlan& plan)
    {
        (void)user, (void)bytes, (void)plan;
    }
    virtual void OnSentResponse(
        void* user, bool ok, ClsHttpResponse* response, unsigned char* body, unsigned long length, bool& release)
    {
        (void)user, (void)ok, (void)response, (void)body, (void)length, (void)release;
    }
    // ok false: the transfer failed, the reply could not be read, or the connection ended before it was
    // complete; the response and body hold what was read.
    virtual void OnReceivedResponse(
        void* user, bool ok, ClsHttpResponse* response, unsigned char* body, unsigned long length, bool& release)
    {
        (void)user, (void)ok, (void)response, (void)body, (void)length, (void)release;
    }
    // The connection ended: 0 orderly, -2 time-out, another negative value an error. Follows the
    // OnReceivedResponse of the last reply, also of one that was cut short; not reported when the slot
    // before it opened the connection anew.
    virtual void OnClose(void* user, int result) { (void)user, (void)result; }
};

class ClsSocketHttp : public ClsSocketData {
public:
    // The largest header block and body accepted from a peer.
    static constexpr unsigned long s_headerLimit = 1UL << 20;
    static constexpr unsigned long s_bodyLimit = 1UL << 30;

    ClsSocketHttp();
    ~ClsSocketHttp() override;

    void SetTarget(ClsSocketHttpTarget* target, void* user);
    // Opens a stream socket; with a proxy set, a secure connection starts plain and turns to TLS once the
    // tunnel is up.
    [[nodiscard]] bool Open(bool secure, bool asynchronous);
    // Connects to host on 443 (secure) or 80, or on the port of a "host:port" form, or to the proxy; the Host
    // header keeps the port, the certificate check and the server name take the host alone. keepAlive asks
    // the server to keep the connection for further requests, else it closes after the reply. On a blocking
    // socket the tunnel and the TLS handshake are done when it returns, and the result says whether all of it
    // succeeded. False at once for an empty host or a port that is not a number from 1 to 65535.
    [[nodiscard]] bool Connect(ClsString const& host, bool keepAlive);
    // Sends the request with Host, Content-Length and Connection set here. The body must be malloc'd (or
    // null); from the call on it belongs to the connection, unless the call returns false at once because a
    // request is still running (being sent or awaiting its reply). An asynchronous connection then reads the reply by
    // itself. A blocking one returns when the request is written, true when it was. False while an earlier request
    // waits for its reply.
    [[nodiscard]] bool SendRequest(ClsHttpRequest& request, unsigned char* body, unsigned long length);
    // Reads a reply. Asynchronous: it arrives in OnReceivedResponse. Blocking: it has arrived when the call
    // returns; the response is copied to the caller's and the body (malloc'd, now the caller's) and its length
    // are handed over when asked for; false when the reply could not be read. False when a receive runs.
    bool ReceiveResponse(ClsHttpResponse* response, unsigned char** body, unsigned long* length);
    // Orderly close, reported through OnClose; a connection that is not connected is released at once
    // without a notification. A close already under way is left to finish.
    bool Close(unsigned long timeout);

    // The server side, used by the server mode (server/): listens on the port of the address SetListenAddress
    // gave (every interface by default); 0 lets the system choose, which GetLocalPort tells afterwards.
    bool Listen(int port);
    // The client's listener must be set first: its OnConnect follows at once.
    bool Accept(ClsSocketHttp& client);
    bool ReceiveRequest();
    // Sends a response with Date, Server, Content-Length and Connection set here; the body as for
    // SendRequest.
    [[nodiscard]] bool SendResponse(ClsHttpResponse& response, unsigned char* body, unsigned long length);
    // The same with a body of length bytes that the source gives in pieces (not owned: it must outlive the send);
    // OnSentResponse then hands over no body. Pieces that fall short of the length end the connection.
    [[nodiscard]] bool SendResponse(ClsHttpResponse& response, ClsHttpBodySource& source, unsigned long length);

    HttpVersion GetVersion() const { return m_version; }
    static void SetMaxVersion(HttpVersion version);
    // The largest reply body this connection takes, at most s_bodyLimit (the default): a reply announcing or
    // bringing more fails as soon as that shows.
    void SetBodyLimit(unsigned long limit) { m_bodyLimit = limit < s_bodyLimit ? limit : s_bodyLimit; }
    // Server side: how long a kept connection waits for the next request, as its replies' Keep-Alive header
    // tells the client (0, the default: as long as any wait of the connection).
    void SetIdleSeconds(unsigned long seconds) { m_idleSeconds = seconds; }
    // Server side: the largest request head taken, at most s_headerLimit (the default); a longer one ends the
    // connection.
    void SetHeadLimit(unsigned long limit) { m_headLimit = limit < s_headerLimit ? limit : s_headerLimit; }
    // Server side: on, the next request's head is read only once the reply to the last has gone, so the listener
    // may answer a request later than its delivery, and requests a client sends ahead wait in the client's own
    // connection, not in the server's memory. Off (the default), it is read as the request is delivered.
    void SetOneRequestAtATime(bool on) { m_oneAtATime = on; }
    // The highest version spoken, 1.1 unless set otherwise; connections opened later use it.
    static HttpVersion s_max_version;
    // Test seam: the ports outgoing connections use instead of 80 and 443, also in the Host header and the
    // CONNECT line.
    static void SetPorts(int plain, int secure);

protected:
    void OnConnect(int result) override;
    void OnSecure(int result) override;
    void OnListen(int result) override;
    void OnClose(int result) override;
    void OnSentData(bool ok, unsigned long length, unsigned char* data) override;
    void OnReceivedData(bool ok, unsigned long length, unsigned char* data) override;
    bool MayGrow(unsigned long long bytes) override;

private:
    static constexpr unsigned long s_timeout = 60000; // of every wait of a connection

    // socketHttp.cpp
    bool UsesProxy() const;
    int TargetPort() const;
    ClsString Authority() const;
    void ReportConnect(int result);
    void ResetExchange();
    void FreeBodies();
    void FreeOutgoing();
    void FreeIncoming();
    void BeginConnection(bool server, bool asynchronous);

    // socketHttpSend.cpp
    bool Respond(ClsHttpResponse& response);
    bool Transmit(ClsString const& header, unsigned char* body, unsigned long length);
    bool SendBody();
    void SendCompleted(bool ok);

    // socketHttpReceive.cpp
    bool StartHeaderBlock();
    void ReceiveHeaderBlock(bool ok, unsigned long length, unsigned char* data);
    bool ExamineHeaders();
    bool TakeContentLength(ClsString const& value);
    void TakeConnection(ClsString const& value, bool& keepAliveNamed);
    bool TakeTransferEncoding(ClsString const& value, bool& chunked);
    void SendContinue();
    bool SettleFraming(bool chunked, bool keepAliveNamed);
    bool PlanBody();
    bool MayHold(unsigned long long bytes, ClsHttpBodyPlan& refusal);
    void RefuseBody(int status, ClsString const& reason, unsigned long retryAfter = 0);
    bool FlushToSink();
    void StartBody();
    bool ReceiveBodyBytes(unsigned long long count);
    bool ReceiveBodyPiece();
    bool BodyPieceArrived(bool ok, unsigned long length);
    void Deliver(bool ok);
    unsigned char* TakeBody(unsigned long& length);
    void DeliverRequest(bool ok);
    void DeliverResponse(bool ok);
    // Whether a response of the status carries a body: not 1xx, 204 or 304.
    static bool StatusHasBody(int status);

    // socketHttpChunked.cpp
    void ReceiveChunked(bool ok, unsigned long length, unsigned char* data);
    void DropUnfinishedChunk();
    void ReceiveTrailer(ClsString const& line);
    bool ReadLine();

    // socketHttpTunnel.cpp
    void RequestTunnel();
    void TunnelReplied(bool ok);
    void TunnelEstablished(bool ok, int status);

    int m_sendPhase = 0; // 0 idle or header text going; 1 body going
    int m_receivePhase = 0; // 0 idle or header block awaited; 1 body being read
    int m_tunnelPending = 0; // a CONNECT is out and its reply awaited
    ClsString m_hostName;
    int m_nPort = 0; // of a "host:port" Connect; 0 for the scheme's own
    unsigned long m_bodyLimit = s_bodyLimit;
    unsigned long m_idleSeconds = 0;
    unsigned long m_headLimit = s_headerLimit;
    // Set when the listener refused a delimited receive's growth (MayGrow): the receive fails, and the refusal is
    // the reply.
    ClsHttpBodyPlan m_growthRefusal;
    unsigned long m_messageLimit = s_bodyLimit; // of the body being read: the connection's, or a request's plan
    unsigned long long m_bodyTaken = 0; // chunk bytes of the body being read, to hold it to the limit
    ClsHttpBodySink* m_sink = nullptr; // the request's plan's, not owned
    bool m_expectContinue = false; // the request being read waits for "100 Continue" before its body
    HttpVersion m_version;
    ClsHttpRequest m_request;
    ClsHttpResponse m_response;
    ClsString m_outText; // the header text being sent; the socket sends straight from it
    unsigned char* m_outBody = nullptr; // owned, malloc'd
    unsigned long m_outLength = 0;
    ClsHttpBodySource* m_outSource = nullptr; // not owned: the body's pieces in place of m_outBody
    unsigned long m_outSent = 0; // of the source's pieces, the bytes the system has taken
    unsigned char* m_inBody = nullptr; // owned, malloc'd
    unsigned long m_inLength = 0;
    unsigned long m_inCapacity = 0; // of m_inBody while it grows piece by piece
    unsigned long long m_bodyPending = 0; // bytes still to come of the body run being read
    unsigned long m_trailerLength = 0; // of the trailer lines read so far
    ClsSocketHttpTarget* m_pTarget = nullptr; // not owned
    void* m_pUser = nullptr;
    bool m_server = false;
    bool m_oneAtATime = false;
    bool m_listening = false;
    bool m_secureRequested = false;
    bool m_skipBody = false;
    bool m_close = false;
    bool m_keepAlive = false;
    bool m_chunked = false;
    int m_chunkState = -1; // -1 a size line awaited; n > 0 a chunk of n bytes (and its CRLF) being read; 0 trailers
    int m_interim = 0; // a "100 Continue" is being sent
    long long m_contentLength = -1; // of the message being read; -1 none given
    bool m_untilClose = false; // the body runs until the peer closes
    bool m_exchange = false; // client: a request is out and its reply not yet delivered
    bool m_headRequest = false; // client: the request out is a HEAD, whose reply has no body
    bool m_closing = false; // our own orderly close is under way
    bool m_delivered = false; // blocking: a message is kept for ReceiveResponse
    bool m_deliveredOk = false;
    bool m_sendOk = false; // blocking: how the last send ended
    int m_connectResult = 0; // blocking: what the listener was told about the connection
    bool m_delivering = false; // an asynchronous reply is being handed out
    bool m_closeWhileDelivering = false;
    int m_closeResult = 0;
    unsigned long m_generation = 0; // counts the connections this object has opened
    bool m_async = false; // the mode given to Open or taken by Accept; the socket forgets it once closed
    ClsString m_interimText; // "100 Continue" while it is being sent
};
