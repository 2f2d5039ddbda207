// ClsSocket's life: opening, the mode, connecting, listening and accepting, the orderly and the immediate
// close, addresses, and the error reporter every step shares. The poll list, TLS and the transfer steps
// have files of their own (socketPoll.cpp, socketTls.cpp, socketTransfer.cpp).
#include "core/net/socket.h"

#include "core/base/trace.h"
#include "core/system/time2.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <netdb.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

unsigned long s_blockingTimeout = 60000;
unsigned long long (*s_clock)() = nullptr;

// A peer that vanishes must not kill the process: OpenSSL writes to the descriptor with write(), which
// raises SIGPIPE on a connection the peer has reset.
void IgnoreBrokenPipe()
{
    static bool const ignored = signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)ignored;
}

} // namespace

ClsSocket::ClsSocket() = default;

ClsSocket::~ClsSocket()
{
    Close3();
    // Should the descriptor refuse to go back to blocking mode, it must still not outlive its socket in the
    // list that Poll walks.
    if (m_descriptor >= 0) {
        close(m_descriptor);
        m_descriptor = -1;
        Forget();
    }
}

unsigned long long ClsSocket::Now()
{
    return s_clock ? s_clock() : ClsTime::GetMilliseconds();
}

void ClsSocket::SetBlockingTimeout(unsigned long milliseconds)
{
    s_blockingTimeout = milliseconds;
}

void ClsSocket::SetClock(unsigned long long (*clock)())
{
    s_clock = clock;
}

unsigned long ClsSocket::Error(char const* what, bool ssl)
{
    if (ssl) {
        unsigned long code = ERR_get_error();
        if (code != 0) {
            Trace("%s() failed; SSL error = %lu:%s\n", what, code, ERR_error_string(code, nullptr));
            return code;
        }
    }
    int error = errno;
    if (error != 0) {
        Trace("%s() failed; error = %d\n", what, error);
        // The caller may still tell the cause from errno (an address in use), which the trace may have changed.
        errno = error;
        return static_cast<unsigned long>(error);
    }
    Trace("%s() failed\n", what);
    return 0;
}

int ClsSocket::ErrorResult(unsigned long code)
{
    // OpenSSL marks system errors with the top bit of 32; the errno below it is what matters.
    int value = static_cast<int>(code & INT_MAX);
    // 0, 1 and 2 would read as success, parked and timed out.
    if (value <= 2)
        return -EIO;
    return -value;
}

int ClsSocket::GetLastSocketError()
{
    return errno;
}

bool ClsSocket::WouldBlock(int error)
{
    return error == EWOULDBLOCK || error == EAGAIN || error == EINPROGRESS;
}

bool ClsSocket::Open(bool secure, bool asynchronous, bool stream)
{
    if (m_descriptor >= 0)
        return false;
    if (!stream && secure) {
        Assert("!bSecure", __FILE__, __LINE__);
        secure = false;
    }
    IgnoreBrokenPipe();
    m_descriptor = socket(AF_INET, stream ? SOCK_STREAM : SOCK_DGRAM, 0);
    if (m_descriptor < 0) {
        Error("socket", false);
        return false;
    }
    if (secure) {
        UseTLS();
        m_secure = true;
    }
    return Enlist(stream, asynchronous);
}

// A new descriptor joins the sockets Poll walks, gets the blocking time-outs, then the mode asked for.
bool ClsSocket::Enlist(bool stream, bool asynchronous)
{
    m_stream = stream;
    Join();
    m_asynchronous = false;
    ApplyBlockingTimeouts();
    return SetAsynchronous(asynchronous);
}

// A blocking call must not wait for a silent peer for ever: it runs on the loop thread.
bool ClsSocket::ApplyBlockingTimeouts()
{
    timeval limit {};
    limit.tv_sec = static_cast<time_t>(s_blockingTimeout / 1000);
    limit.tv_usec = static_cast<suseconds_t>(s_blockingTimeout % 1000 * 1000);
    if (setsockopt(m_descriptor, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) {
        Error("setsockopt[SO_RCVTIMEO]", false);
        return false;
    }
    if (setsockopt(m_descriptor, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0) {
        Error("setsockopt[SO_SNDTIMEO]", false);
        return false;
    }
    return true;
}

bool ClsSocket::SetAsynchronous(bool on)
{
    if (on == m_asynchronous)
        return true;
    unsigned long value = on ? 1 : 0;
    if (!IOCtl(FIONBIO, value))
        return false;
    m_asynchronous = on;
    return true;
}

bool ClsSocket::IOCtl(unsigned long request, unsigned long& value)
{
    int argument = static_cast<int>(value);
    if (ioctl(m_descriptor, request, &argument) != 0) {
        Error("ioctlsocket", false);
        return false;
    }
    value = static_cast<unsigned long>(argument);
    return true;
}

bool ClsSocket::Connect(ClsString const& host, int port, unsigned long timeout)
{
    if (m_connected)
        return false;
    m_hostName = host;
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    char service[16];
    snprintf(service, sizeof service, "%d", port);
    addrinfo* found = nullptr;
    int resolved = getaddrinfo(host, service, &hints, &found);
    if (resolved != 0 || !found) {
        // Only EAI_SYSTEM leaves a meaningful errno behind.
        if (resolved != EAI_SYSTEM)
            errno = 0;
        unsigned long code = Error("getaddrinfo", false);
        if (found)
            freeaddrinfo(found);
        OnConnect(ErrorResult(code));
        return false;
    }
    m_startTime = Now();
    m_timeout = timeout;
    int connected = connect(m_descriptor, found->ai_addr, found->ai_addrlen);
    int error = errno;
    freeaddrinfo(found);
    if (connected == 0)
        return Connect2(false);
    // A blocking connect reports its SO_SNDTIMEO time-out as "in progress".
    if (WouldBlock(error))
        return Wait(&ClsSocket::Connect2, false, nullptr);
    errno = error;
    OnConnect(ErrorResult(Error("connect", false)));
    return false;
}

bool ClsSocket::Connect2(bool timedOut)
{
    if (timedOut) {
        OnConnect(-1);
        return false;
    }
    // Writable also means the attempt ended in failure, such as a refusal; only SO_ERROR tells which.
    int pending = 0;
    socklen_t size = sizeof pending;
    if (getsockopt(m_descriptor, SOL_SOCKET, SO_ERROR, &pending, &size) != 0 || pending != 0) {
        if (pending != 0)
            errno = pending;
        OnConnect(ErrorResult(Error("connect", false)));
        return false;
    }
    if (!m_secure) {
        m_connected = true;
        OnConnect(0);
        return true;
    }
    if (char const* failed = StartClientTLS()) {
        OnConnect(ErrorResult(Error(failed, true)));
        return false;
    }
    return Connect3(false);
}
bool ClsSocket::Listen(int port, bool broadcast)
{
    if (m_secure && !GetSSLContext(nullptr))
        return false;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(static_cast<uint32_t>(m_address));
    address.sin_port = htons(static_cast<uint16_t>(port));
    m_port = static_cast<unsigned short>(port);
    int on = 1;
    if (setsockopt(m_descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        Error("setsockopt[SO_REUSEADDR]", false);
        return false;
    }
    // Datagram receivers of one broadcast may share the port; a stream listener never does, or a second server
    // started on its port would take a share of the connections unseen.
    if (broadcast) {
        if (setsockopt(m_descriptor, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0) {
            Error("setsockopt[SO_REUSEPORT]", false);
            return false;
        }
        if (setsockopt(m_descriptor, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
            Error("setsockopt[SO_BROADCAST]", false);
            return false;
        }
    }
    if (bind(m_descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // A port in use is the one failure here its user can mend, so the caller explains it in the user's words
        // (it reads errno); a raw line would stand before that explanation.
        if (errno != EADDRINUSE)
            Error("bind", false);
        return false;
    }
    if (broadcast)
        return true;
    if (listen(m_descriptor, 128) != 0) {
        Error("listen", false);
        return false;
    }
    m_startTime = Now();
    m_timeout = 0;
    Park(&ClsSocket::Listen2, true);
    return true;
}

bool ClsSocket::Listen2(bool timedOut)
{
    m_startTime = Now();
    m_timeout = 0;
    Park(&ClsSocket::Listen2, true);
    OnListen(timedOut ? 1 : 0);
    return true;
}

void ClsSocket::PauseListening(bool paused)
{
    if (paused && m_readStep == &ClsSocket::Listen2)
        m_readStep = nullptr;
    else if (!paused && !m_readStep && m_descriptor >= 0 && m_stream)
        Park(&ClsSocket::Listen2, true);
}

bool ClsSocket::Accept(ClsSocket& client)
{
    if (client.m_descriptor >= 0) {
        Trace(" = error, socket already open\n");
        return false;
    }
    sockaddr_in peer {};
    socklen_t size = sizeof peer;
    int descriptor = accept(m_descriptor, reinterpret_cast<sockaddr*>(&peer), &size);
    if (descriptor < 0) {
        // Out of descriptors the listener stays ready and every poll would fail the same way: the caller hears
        // it from GetLastSocketError and decides how often it is worth a line.
        if (errno == EMFILE || errno == ENFILE)
            return false;
        Trace("\n");
        Error("accept", false);
        return false;
    }
    client.m_descriptor = descriptor;
    client.m_address = ntohl(peer.sin_addr.s_addr);
    client.m_port = ntohs(peer.sin_port);
    client.Enlist(true, m_asynchronous);
    if (m_secure) {
        UseTLS();
        client.m_secure = true;
        if (char const* failed = client.StartServerTLS()) {
            Error(failed, true);
            return false;
        }
    }
    client.m_connected = true;
    client.OnConnect(0);
    return true;
}

bool ClsSocket::Close(unsigned long timeout)
{
    if (!m_connected)
        return Close3();
    m_connected = false;
    m_startTime = Now();
    m_timeout = timeout;
    return Close2(false);
}

bool ClsSocket::Close2(bool timedOut)
{
    if (timedOut) {
        Close3();
        OnClose(-2);
        return false;
    }
    if (m_secure && m_pSSL)
        return CloseTLS();
    if (m_shutDown) {
        Close3();
        OnClose(0);
        return true;
    }
    m_connected = false;
    if (shutdown(m_descriptor, SHUT_WR) != 0) {
        // A peer that has closed may have reset the connection on our TLS close_notify: nothing is left to
        // shut down, and the close is as orderly as the peer made it.
        if (errno == ENOTCONN && m_peerClosed) {
            Close3();
            OnClose(0);
            return true;
        }
        unsigned long code = Error("shutdown", false);
        Close3();
        OnClose(ErrorResult(code));
        return false;
    }
    m_shutDown = true;
    // A receive still running gets no more data: OnClose ends it.
    m_receiveBuffer = nullptr;
    m_receiveLength = 0;
    m_readStep = nullptr;
    m_draining = true;
    return Receive2(false);
}

bool ClsSocket::Close3(bool)
{
    if (m_descriptor >= 0) {
        if (m_asynchronous) {
            unsigned long blocking = 0;
            if (!IOCtl(FIONBIO, blocking))
                return false;
            m_asynchronous = false;
        }
        m_shutDown = false;
        m_connected = false;
        m_draining = false;
        m_peerClosed = false;
        if (close(m_descriptor) != 0)
            Error("close", false);
        m_descriptor = -1;
        Forget();
    }
    m_writeStep = nullptr;
    m_readStep = nullptr;
    m_startTime = 0;
    m_timeout = 0;
    m_sendBuffer = nullptr;
    m_receiveBuffer = nullptr;
    m_sendLength = 0;
    m_receiveLength = 0;
    if (m_secure)
        EndTLS();
    return true;
}

ClsString ClsSocket::GetAddress(eDirection direction) const
{
    in_addr address {};
    address.s_addr = htonl(static_cast<uint32_t>(direction == eDatagramTarget ? m_targetAddress : m_address));
    char text[INET_ADDRSTRLEN];
    if (!inet_ntop(AF_INET, &address, text, sizeof text))
        return ClsString();
    return ClsString(text);
}

unsigned short ClsSocket::GetLocalPort() const
{
    sockaddr_in local {};
    socklen_t size = sizeof local;
    if (m_descriptor < 0 || getsockname(m_descriptor, reinterpret_cast<sockaddr*>(&local), &size) != 0)
        return 0;
    return ntohs(local.sin_port);
}
