// ClsRequestServer, the server's HTTPS endpoint: it listens on one address and port, accepts connections (kept
// alive between requests), reads each request whole and answers it through ClsServerDispatcher before it reads
// the next one from that connection. Everything runs on the thread that polls the sockets (ClsSocket::Poll),
// which is the server's one thread. TLS takes "./fullchain.pem" and "./privkey.pem" of the working folder
// (ClsSocket's server context).
//
// No client holds more than its share: connections are capped in all (by the process's descriptor limit, less a
// reserve for the database, the log, mail and uploads) and per address; a connection has deadlines for its TLS
// handshake and first request head, for each body and reply by its size, and for idleness between requests. A
// body beyond its resource's limit is refused as its head arrives, and uploads go to disk as they come
// (ClsUploadIntake).
#pragma once

#include "core/base/list.h"
#include "core/net/socketHttp.h"
#include "server/dispatcher.h"
#include "server/uploadIntake.h"

class ClsRequestServer : public ClsSocketHttpTarget {
public:
    // From the accept, the TLS handshake and the first request's head must be done within this time.
    static constexpr unsigned long long s_nHeadMs = 10000;
    // A kept connection may wait this long for its next request's head.
    static constexpr unsigned long long s_nIdleMs = 15000;
    // A body or a reply may take this long, plus a millisecond for each s_nSlowestBytesPerMs bytes of it.
    static constexpr unsigned long long s_nTransferMs = 30000;
    static constexpr unsigned long long s_nSlowestBytesPerMs = 8;
    // The orderly close of a connection that has had its last reply.
    static constexpr unsigned long long s_nClosingMs = 10000;
    // After the process ran out of descriptors, accepting rests this long.
    static constexpr unsigned long long s_nRestMs = 1000;
    // Connections one address may hold; a church behind one address runs a handful of computers.
    static constexpr unsigned long s_nPerAddress = 64;
    // Descriptors kept back from connections for the database, the log, mail, payments and uploads.
    static constexpr unsigned long s_nReserve = 64;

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
    // The port listened on.
    unsigned short Port() const { return m_listener.GetLocalPort(); }
    // The connections held now, and how many may be held.
    unsigned long Connections() const { return m_connections.GetCount(); }
    unsigned long Capacity() const { return m_nCapacity; }
    // Held, not owned (null: none); see ClsServerDispatcher::SetStatementDeadline.
    void SetStatementDeadline(ClsStatementDeadline* deadline) { m_dispatcher.SetStatementDeadline(deadline); }
    // Between two polls: writes the lines of the requests answered since the last, ends the connections past
    // their deadline and deletes those that have ended (a connection may end inside any of its own calls, so it
    // is deleted here, never from its own notification), and takes connections again after a rest.
    void Tick();

    // ClsSocketHttpTarget
    void OnConnect(void* user, int result) override;
    void OnListen(void* user, int result) override;
    void OnReceivedRequestHead(
        void* user, ClsHttpRequest const& request, long long length, ClsHttpBodyPlan& plan) override;
    void OnReceivedRequest(void* user, bool ok, ClsHttpRequest* request, unsigned char* body, unsigned long length,
        bool& release) override;
    void OnSentResponse(void* user, bool ok, ClsHttpResponse* response, unsigned char* body, unsigned long length,
        bool& release) override;

private:
    class ClsConnection;

    bool Admit(ClsConnection& connection);
    bool MakeRoom(ClsConnection const& arrived);
    void Rest(unsigned long long now);
    void EndUpload(ClsConnection& connection);
    void Answer(ClsConnection& connection, ClsHttpRequest const& request, unsigned char* body, unsigned long length);
    // "GET /services/ 200": one line a request, written before its reply leaves, so whoever holds the reply
    // finds the request in the log.
    void NoteRequest(ClsHttpRequest const& request, int status);

    ClsSocketHttp m_listener;
    ClsList<ClsConnection*> m_connections; // owned, in the order they were accepted
    ClsServerDispatcher m_dispatcher;
    ClsUploadIntake m_intake;
    unsigned long m_nCapacity;
    unsigned long long m_restUntil = 0; // accepting rests until then; 0 when it does not
    unsigned long long m_lastRestReport = 0;
    bool m_secure = true;
};
