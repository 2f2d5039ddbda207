// ClsSocket, the program's one network endpoint: an IPv4 stream or datagram socket, blocking or not, with TLS
// through OpenSSL. ClsSocketData and through it the HTTP and SMTP sockets build on it.
#pragma once

#include "core/base/list.h"
#include "core/base/map.h"
#include "core/base/string2.h"

#include <memory>

class ClsMutex;
struct pollfd;
typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

// The TLS library's handles, each freed by the library's own function when its holder lets go.
struct ClsSslFree {
    void operator()(SSL* session) const;
    void operator()(SSL_CTX* context) const;
};
using ClsSslSession = std::unique_ptr<SSL, ClsSslFree>;
using ClsSslContext = std::unique_ptr<SSL_CTX, ClsSslFree>;

// Every operation is split into steps. A step that cannot finish at once is parked, and ClsSocket::Poll
// resumes it when the descriptor is ready or its time-out has passed; the outcome always arrives through one
// of the On... slots, never through the call chain of a parked step. A blocking socket finishes inside the call.
//
// Results given to the slots: >= 0 success (OnSend and OnReceive: the bytes moved); -1 OnSend/OnReceive parked
// and not finished, or OnConnect/OnSecure/OnSend timed out; -2 OnReceive (while connected) or OnClose timed out;
// any other negative value a failure (the negated system or TLS error, see ErrorResult).
//
// Asynchronous sockets run all their steps and slots on the thread that calls Poll. A slot may close, delete,
// open or reuse sockets, its own included: nothing touches a socket after the slot that deleted it.
class ClsSocket {
public:
    enum eDirection {
        eDatagramTarget = 0,
        eLocalOrPeer = 1,
    };

    ClsSocket();
    // Closes at once, as Close3, without a notification.
    virtual ~ClsSocket();
    ClsSocket(ClsSocket const&) = delete;
    ClsSocket& operator=(ClsSocket const&) = delete;

    // False when a descriptor is open or none can be made. A datagram socket cannot be secure.
    [[nodiscard]] bool Open(bool secure, bool asynchronous, bool stream);
    bool SetAsynchronous(bool on);
    // Reports through OnConnect; a secure socket completes the TLS handshake, checking that the peer's
    // certificate is trusted and names the host, before OnConnect(0).
    [[nodiscard]] bool Connect(ClsString const& host, int port, unsigned long timeout);
    // Starts TLS on a plain socket (after an HTTP proxy tunnel); the certificate must name host, the origin
    // server. On a socket not connected yet it only records the wish and reports OnSecure(0). The time-out
    // is not used: the handshake waits with the time-out of the running operation.
    bool Secure(ClsString const& host, unsigned long timeout);
    // Listens on the port of every interface (or the address SetListenAddress gave); OnListen(0) per
    // incoming connection. With broadcast: a datagram receiver, bound only. A port in use (EADDRINUSE) fails
    // without a trace.
    bool Listen(int port, bool broadcast);
    // The client must be closed. It takes the connection and the listener's mode, then gets OnConnect(0). False
    // when no connection could be taken; out of descriptors (EMFILE, ENFILE) without a trace.
    bool Accept(ClsSocket& client);
    // A listener that cannot take connections for a while (out of descriptors) stops waiting for them, so the
    // poll does not wake for them; false listens again.
    void PauseListening(bool paused);
    // One call moves what the system takes; OnSend reports how much. The buffer must stay until then.
    [[nodiscard]] bool Send(void const* data, int length, unsigned long timeout);
    [[nodiscard]] bool SendTo(
        void const* data, int length, unsigned long address, unsigned short port, unsigned long timeout);
    bool Receive(void* buffer, int length, unsigned long timeout);
    bool ReceiveFrom(void* buffer, int length, unsigned long address, unsigned long timeout);
    // Orderly close of a connected socket (TLS close, write side shut, read until the peer closes), reported
    // through OnClose; any other socket is released at once without a notification.
    bool Close(unsigned long timeout);
    // Immediate release without a notification; the flag is ignored.
    bool Close3(bool timedOut = false);
    bool IOCtl(unsigned long request, unsigned long& value);

    // Dotted IPv4 text; empty when it cannot be converted.
    ClsString GetAddress(eDirection direction) const;
    // The server name a TLS client asked this accepted socket for; empty without one.
    ClsString GetSSLServerName() const;
    static int GetLastSocketError();

    int GetDescriptor() const { return m_descriptor; }
    bool IsConnected() const { return m_connected; }
    bool IsSecure() const { return m_secure; }
    bool IsAsynchronous() const { return m_asynchronous; }
    // The time-out of the running (or last) operation, in milliseconds.
    unsigned long long GetTimeout() const { return m_timeout; }
    // When the running operation started or last moved on, on the clock of the time-outs: a transfer that stands
    // still keeps it, so its owner can end one that has moved nothing for less than the time-out.
    unsigned long long GetLastActivity() const { return m_startTime; }
    // The bytes received so far (after TLS), counted as they are read: a server tells by it how fast a body comes.
    unsigned long long GetBytesReceived() const { return m_bytesReceived; }
    // The port the socket is bound to (getsockname), so a listener on port 0 can tell which one it got.
    unsigned short GetLocalPort() const;

    // Runs the parked steps whose descriptor is ready or whose time-out has passed, waiting at most
    // milliseconds for readiness. True at once when nothing is parked; false when the wait itself failed.
    static bool Poll(int milliseconds);
    // For a thread that waits for readiness on the polling thread's behalf. ParkedDescriptors fills set with
    // the descriptors of the parked steps and their directions, up to capacity entries, and answers how many
    // there are; call it on the polling thread. The hook (null: none) runs on the thread that parks a step,
    // so such a waiter learns that its set is stale.
    static size_t ParkedDescriptors(pollfd* set, size_t capacity);
    static void SetParkHook(void (*hook)());

    // Maps an error code (errno or an OpenSSL code, which may exceed INT_MAX) to a slot result that is always
    // a failure: negative, and never 0, -1 or -2, which mean success, parked and timed out.
    static int ErrorResult(unsigned long code);
    // Whether a failed connection's result says the peer's certificate was refused: not signed by a trusted
    // CA, out of date, or not naming the host.
    static bool IsCertificateRefused(int result);

    // Test seams. The bind address of Listen (host byte order; default any).
    void SetListenAddress(unsigned long address) { m_address = address; }
    // The receive and send time-out of blocking sockets opened later (default 60,000 ms).
    static void SetBlockingTimeout(unsigned long milliseconds);
    // The clock of the time-outs (default ClsTime::GetMilliseconds); null restores it.
    static void SetClock(unsigned long long (*clock)());
    // A CA file trusted besides the system store by TLS clients made after the next rebuild of the client
    // context (when no TLS socket is open); empty for the system store alone.
    static void SetTrustedCAFile(ClsString const& path);

protected:
    using Step = bool (ClsSocket::*)(bool timedOut);

    virtual void OnConnect(int result) = 0;
    virtual void OnSecure(int result) = 0;
    virtual void OnListen(int result) = 0;
    virtual void OnSend(int result) = 0;
    virtual void OnReceive(int result) = 0;
    virtual void OnClose(int result) = 0;
    // The certificate chain and key a TLS server offers for a server name ("" for the default context). Only
    // names of letters, digits, dots and hyphens ever reach them.
    virtual ClsString getCertificateChainFilename(ClsString name);
    virtual ClsString getPrivateKeyFilename(ClsString name);

    // The steps; Poll passes true when the time-out passed, the first call false.
    bool Connect2(bool timedOut);
    bool Connect3(bool timedOut);
    bool Secure2(bool timedOut);
    bool Listen2(bool timedOut);
    bool Send2(bool timedOut);
    bool Receive2(bool timedOut);
    bool Close2(bool timedOut);

    // Traces the failure of what and returns its code: the OpenSSL error (ssl), else errno, else 0.
    static unsigned long Error(char const* what, bool ssl);
    // Whether the step waits for Poll, in either direction.
    bool IsParked(Step step) const { return m_writeStep == step || m_readStep == step; }

private:
    // socket.cpp
    bool Enlist(bool stream, bool asynchronous);
    bool ApplyBlockingTimeouts();
    static unsigned long long Now();
    static bool WouldBlock(int error);

    // socketPoll.cpp: the list Poll walks and the parking of steps.
    static ClsMutex& SharedStateLock();
    void Join();
    void Forget();
    void Park(Step step, bool read);
    bool Wait(Step step, bool read, void (ClsSocket::*report)(int));
    bool IsTimedOut(unsigned long long now) const;
    static bool CollectParked(size_t& count);
    static void ResumeReady(unsigned long long now);
    void Resume(Step& parked, bool ready, unsigned long long now);

    // socketTransfer.cpp
    bool Drain();

    // socketTls.cpp. The Start... steps give null on success, else the name of the OpenSSL call that failed.
    static void UseTLS();
    static void ReleaseTLS();
    // Frees the session and gives back this socket's share of the TLS library.
    void EndTLS();
    static char const* MakeClientContext();
    char const* StartClientTLS();
    char const* StartServerTLS();
    bool Handshake(bool timedOut, Step step, void (ClsSocket::*report)(int));
    bool CloseTLS();
    bool GetSSLContext(SSL* session);
    ClsString ServedName(SSL* session);
    SSL_CTX* MakeServerContext(ClsString const& name);
    static bool SwitchContext(SSL* session, SSL_CTX* context);
    static int SSLServerNameCallback(SSL* session, int* alert, void* argument);

    int m_descriptor = -1;
    ClsSslSession m_pSSL;
    bool m_secure = false;
    bool m_asynchronous = false;
    bool m_connected = false;
    bool m_shutDown = false;
    bool m_stream = true;
    bool m_draining = false; // write side shut: reading on, discarding, until the peer closes
    bool m_peerClosed = false; // the peer ended the connection (end of stream or close_notify)
    Step m_writeStep = nullptr;
    Step m_readStep = nullptr;
    unsigned long long m_startTime = 0;
    unsigned long long m_timeout = 0;
    unsigned long long m_bytesReceived = 0; // over the socket's life
    void const* m_sendBuffer = nullptr; // the caller's, not owned
    void* m_receiveBuffer = nullptr; // the caller's, not owned
    int m_sendLength = 0;
    int m_receiveLength = 0;
    unsigned long long m_targetAddress = 0;
    unsigned long long m_address = 0;
    unsigned short m_targetPort = 0;
    unsigned short m_port = 0;
    ClsString m_hostName;
    long m_pollIndex = -1; // this socket's entry in the current Poll's descriptor set

    static ClsList<ClsSocket*> s_Sockets;
    static unsigned int s_SSLCount;
    static ClsSslContext& s_SSLContextClient;
    static ClsMap<ClsString, ClsSslContext>& s_SSLContextServer; // by server name; "" the default
};
