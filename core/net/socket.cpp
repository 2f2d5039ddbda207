#include "core/net/socket.h"

#include "core/base/trace.h"
#include "core/system/scopedLock.h"
#include "core/system/time2.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

ClsList<ClsSocket*> ClsSocket::s_Sockets;
unsigned int ClsSocket::s_SSLCount = 0;
SSL_CTX* ClsSocket::s_SSLContextClient = nullptr;
ClsMap<ClsString, SSL_CTX*> ClsSocket::s_SSLContextServer;

namespace {

unsigned long s_blockingTimeout = 60000;
unsigned long long (*s_clock)() = nullptr;
ClsString s_trustedCAFile;

// Poll's descriptor set; it only grows, so a poll allocates nothing once the set is big enough.
pollfd* s_pollSet = nullptr;
size_t s_pollCapacity = 0;
bool s_polling = false;

// The socket list, the TLS count and the contexts are shared by every socket. Asynchronous sockets live on
// the polling thread, but a blocking socket may be opened and closed on another; the lock keeps those calls
// apart from a running Poll. It is recursive, so slots called inside Poll may open and close sockets.
ClsMutex& SharedStateLock()
{
    static ClsMutex lock;
    return lock;
}

bool WouldBlock(int error)
{
    return error == EWOULDBLOCK || error == EAGAIN || error == EINPROGRESS;
}

// A peer that vanishes must not kill the process: OpenSSL writes to the descriptor with write(), which
// raises SIGPIPE on a connection the peer has reset.
void IgnoreBrokenPipe()
{
    static bool const ignored = signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)ignored;
}

bool IsAddressLiteral(char const* host)
{
    in_addr v4;
    in6_addr v6;
    return inet_pton(AF_INET, host, &v4) == 1 || inet_pton(AF_INET6, host, &v6) == 1;
}

// The name a TLS client asks for is the peer's choice: only a plain host name may become part of a file
// name, so "../x" or "/etc/x" never reach the file system.
bool IsSafeServerName(char const* name)
{
    if (!name || !*name || name[0] == '.' || strstr(name, ".."))
        return false;
    for (char const* p = name; *p; p++) {
        char c = *p;
        bool allowed
            = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

bool IsReadable(ClsString const& path)
{
    return access(path, R_OK) == 0;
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

void ClsSocket::SetTrustedCAFile(ClsString const& path)
{
    s_trustedCAFile = path;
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

void ClsSocket::UseTLS()
{
    ClsScopedLock shared(SharedStateLock());
    if (s_SSLCount == 0) {
        OPENSSL_init_ssl(0, nullptr);
        OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    }
    s_SSLCount++;
}

void ClsSocket::ReleaseTLS()
{
    ClsScopedLock shared(SharedStateLock());
    if (s_SSLCount == 0 || --s_SSLCount > 0)
        return;
    SSL_CTX_free(s_SSLContextClient);
    s_SSLContextClient = nullptr;
    s_SSLContextServer.ForEach([](ClsString const&, SSL_CTX* context) {
        SSL_CTX_free(context);
        return true;
    });
    s_SSLContextServer.RemoveAll();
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
    m_pollIndex = -1;
    {
        ClsScopedLock shared(SharedStateLock());
        s_Sockets.AddTail(this);
    }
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

void ClsSocket::Park(Step step, bool read)
{
    if (read)
        m_readStep = step;
    else
        m_writeStep = step;
}

// An operation that cannot finish now. A blocking socket has waited inside the call already, as long as its
// SO_RCVTIMEO/SO_SNDTIMEO allows, so its step ends as timed out; an asynchronous one parks the step for Poll
// and reports -1 (not finished) where the slot expects it.
bool ClsSocket::Wait(Step step, bool read, void (ClsSocket::*report)(int))
{
    if (!m_asynchronous)
        return (this->*step)(true);
    Park(step, read);
    if (report)
        (this->*report)(-1);
    return true;
}

bool ClsSocket::IsTimedOut(unsigned long long now) const
{
    return m_startTime != 0 && m_timeout != 0 && now > m_startTime + m_timeout;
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

char const* ClsSocket::StartClientTLS()
{
    ERR_clear_error();
    errno = 0;
    ClsString host = m_hostName;
    m_hostName.Free();
    ClsScopedLock shared(SharedStateLock());
    if (!s_SSLContextClient) {
        SSL_CTX* context = SSL_CTX_new(TLS_client_method());
        if (!context)
            return "SSL_CTX_new";
        SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
        // Bodies that end with the connection end cleanly even when the server leaves out its close_notify.
        SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF);
        SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
        if (SSL_CTX_set_default_verify_paths(context) != 1) {
            SSL_CTX_free(context);
            return "SSL_CTX_set_default_verify_paths";
        }
        if (s_trustedCAFile.HasContent() && SSL_CTX_load_verify_locations(context, s_trustedCAFile, nullptr) != 1) {
            SSL_CTX_free(context);
            return "SSL_CTX_load_verify_locations";
        }
        s_SSLContextClient = context;
    }
    if (!m_pSSL) {
        m_pSSL = SSL_new(s_SSLContextClient);
        if (!m_pSSL)
            return "SSL_new";
    }
    if (SSL_set_fd(m_pSSL, m_descriptor) != 1)
        return "SSL_set_fd";
    SSL_set_connect_state(m_pSSL);
    // Without a name there is nothing to check the certificate against, and any trusted site would pass.
    if (host.IsEmpty() || SSL_set1_host(m_pSSL, host) != 1)
        return "SSL_set1_host";
    // Server name indication carries host names only, never address literals.
    if (!IsAddressLiteral(host) && SSL_set_tlsext_host_name(m_pSSL, static_cast<char const*>(host)) != 1)
        return "SSL_set_tlsext_host_name";
    return nullptr;
}

bool ClsSocket::Connect3(bool timedOut)
{
    return Handshake(timedOut, &ClsSocket::Connect3, &ClsSocket::OnConnect);
}

bool ClsSocket::Secure2(bool timedOut)
{
    return Handshake(timedOut, &ClsSocket::Secure2, &ClsSocket::OnSecure);
}

bool ClsSocket::Handshake(bool timedOut, Step step, void (ClsSocket::*report)(int))
{
    if (timedOut) {
        (this->*report)(-1);
        return false;
    }
    ERR_clear_error();
    errno = 0;
    int done = SSL_connect(m_pSSL);
    if (done == 1) {
        m_connected = true;
        (this->*report)(0);
        return true;
    }
    int reason = SSL_get_error(m_pSSL, done);
    if (reason == SSL_ERROR_WANT_READ || reason == SSL_ERROR_WANT_WRITE) {
        return Wait(step, reason == SSL_ERROR_WANT_READ, nullptr);
    }
    (this->*report)(ErrorResult(Error("SSL_connect", reason != SSL_ERROR_SYSCALL)));
    return false;
}

bool ClsSocket::Secure(ClsString const& host, unsigned long)
{
    if (m_secure)
        return true;
    UseTLS();
    m_secure = true;
    if (host.HasContent())
        m_hostName = host;
    if (!m_connected) {
        OnSecure(0);
        return true;
    }
    if (char const* failed = StartClientTLS()) {
        OnSecure(ErrorResult(Error(failed, true)));
        return false;
    }
    return Secure2(false);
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
    if (setsockopt(m_descriptor, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0) {
        Error("setsockopt[SO_REUSEPORT]", false);
        return false;
    }
    if (broadcast) {
        if (setsockopt(m_descriptor, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
            Error("setsockopt[SO_BROADCAST]", false);
            return false;
        }
    }
    if (bind(m_descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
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
        ERR_clear_error();
        ClsScopedLock shared(SharedStateLock());
        SSL_CTX** context = s_SSLContextServer.Lookup(ClsString());
        if (!context) {
            Error("s_SSLContextServer.Lookup(\"\")", true);
            return false;
        }
        client.m_pSSL = SSL_new(*context);
        if (!client.m_pSSL) {
            Error("SSL_new", true);
            return false;
        }
        // The server-name callback reaches the socket through its session, not through the listener,
        // which may be gone by the time a client's handshake runs.
        SSL_set_app_data(client.m_pSSL, &client);
        if (SSL_set_fd(client.m_pSSL, descriptor) != 1) {
            Error("SSL_set_fd", true);
            return false;
        }
        SSL_set_accept_state(client.m_pSSL);
    }
    client.m_connected = true;
    client.OnConnect(0);
    return true;
}

bool ClsSocket::Send(void const* data, int length, unsigned long timeout)
{
    m_sendBuffer = data;
    m_sendLength = length;
    m_startTime = Now();
    m_timeout = timeout;
    return Send2(false);
}

bool ClsSocket::SendTo(void const* data, int length, unsigned long address, unsigned short port, unsigned long timeout)
{
    m_targetAddress = address;
    m_targetPort = port;
    return Send(data, length, timeout);
}

bool ClsSocket::Send2(bool timedOut)
{
    if (timedOut) {
        OnSend(-1);
        return false;
    }
    if (m_secure && m_pSSL) {
        ERR_clear_error();
        errno = 0;
        int sent = SSL_write(m_pSSL, m_sendBuffer, m_sendLength);
        if (sent > 0) {
            m_sendBuffer = nullptr;
            OnSend(sent);
            return true;
        }
        int reason = SSL_get_error(m_pSSL, sent);
        if (reason == SSL_ERROR_WANT_READ || reason == SSL_ERROR_WANT_WRITE) {
            return Wait(&ClsSocket::Send2, reason == SSL_ERROR_WANT_READ, &ClsSocket::OnSend);
        }
        OnSend(ErrorResult(Error("SSL_write", reason != SSL_ERROR_SYSCALL)));
        return false;
    }
    ssize_t sent;
    if (m_connected) {
        sent = send(m_descriptor, m_sendBuffer, static_cast<size_t>(m_sendLength), MSG_NOSIGNAL);
    } else {
        sockaddr_in target {};
        target.sin_family = AF_INET;
        target.sin_addr.s_addr = htonl(static_cast<uint32_t>(m_targetAddress));
        target.sin_port = htons(m_targetPort);
        sent = sendto(m_descriptor, m_sendBuffer, static_cast<size_t>(m_sendLength), MSG_NOSIGNAL,
            reinterpret_cast<sockaddr*>(&target), sizeof target);
    }
    if (sent >= 0) {
        m_sendBuffer = nullptr;
        OnSend(static_cast<int>(sent));
        return true;
    }
    if (WouldBlock(errno)) {
        return Wait(&ClsSocket::Send2, false, &ClsSocket::OnSend);
    }
    OnSend(ErrorResult(Error("send", false)));
    return false;
}

bool ClsSocket::Receive(void* buffer, int length, unsigned long timeout)
{
    m_receiveBuffer = buffer;
    m_receiveLength = length;
    m_startTime = Now();
    m_timeout = timeout;
    return Receive2(false);
}

bool ClsSocket::ReceiveFrom(void* buffer, int length, unsigned long address, unsigned long timeout)
{
    m_address = address;
    return Receive(buffer, length, timeout);
}

bool ClsSocket::Receive2(bool timedOut)
{
    if (timedOut) {
        if (m_connected) {
            OnReceive(-2);
        } else {
            Close3();
            OnClose(-2);
        }
        return false;
    }
    if (m_draining)
        return Drain();
    unsigned long code;
    if (m_secure && m_pSSL) {
        ERR_clear_error();
        errno = 0;
        int received = SSL_read(m_pSSL, m_receiveBuffer, m_receiveLength);
        if (received > 0) {
            m_receiveBuffer = nullptr;
            OnReceive(received);
            return true;
        }
        int reason = SSL_get_error(m_pSSL, received);
        if (reason == SSL_ERROR_WANT_READ || reason == SSL_ERROR_WANT_WRITE) {
            return Wait(&ClsSocket::Receive2, reason == SSL_ERROR_WANT_READ, &ClsSocket::OnReceive);
        }
        if (reason == SSL_ERROR_ZERO_RETURN) {
            m_peerClosed = true;
            return Close2(false);
        }
        code = Error("SSL_read", reason != SSL_ERROR_SYSCALL);
    } else {
        ssize_t received;
        if (m_connected || m_shutDown) {
            received = recv(m_descriptor, m_receiveBuffer, static_cast<size_t>(m_receiveLength), 0);
        } else {
            sockaddr_in source {};
            source.sin_family = AF_INET;
            source.sin_addr.s_addr = htonl(static_cast<uint32_t>(m_address));
            socklen_t size = sizeof source;
            received = recvfrom(m_descriptor, m_receiveBuffer, static_cast<size_t>(m_receiveLength), 0,
                reinterpret_cast<sockaddr*>(&source), &size);
            if (received >= 0) {
                m_address = ntohl(source.sin_addr.s_addr);
                m_port = ntohs(source.sin_port);
            }
        }
        // An empty datagram is a message of its own; only a stream ends with 0 bytes.
        if (received > 0 || (received == 0 && !m_stream)) {
            m_receiveBuffer = nullptr;
            OnReceive(static_cast<int>(received));
            return true;
        }
        if (received == 0) {
            m_peerClosed = true;
            return Close2(false);
        }
        if (WouldBlock(errno)) {
            return Wait(&ClsSocket::Receive2, true, &ClsSocket::OnReceive);
        }
        code = Error("receive", false);
    }
    if (m_shutDown) {
        Close3();
        OnClose(ErrorResult(code));
    } else {
        OnReceive(ErrorResult(code));
    }
    return false;
}

// After the write side is shut, whatever still arrives is read and dropped until the peer closes, so the
// final close() does not reset a connection whose peer is still talking.
bool ClsSocket::Drain()
{
    char scratch[4096];
    for (;;) {
        ssize_t received = recv(m_descriptor, scratch, sizeof scratch, 0);
        if (received > 0)
            continue;
        if (received == 0) {
            m_peerClosed = true;
            return Close2(false);
        }
        if (WouldBlock(errno)) {
            return Wait(&ClsSocket::Receive2, true, nullptr);
        }
        unsigned long code = Error("receive", false);
        Close3();
        OnClose(ErrorResult(code));
        return false;
    }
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
    if (m_secure && m_pSSL) {
        // A session whose handshake never finished has nothing to close; TLS refuses to try.
        int done = 1;
        if (SSL_is_init_finished(m_pSSL)) {
            // The first call sends our close_notify, the second waits for the peer's.
            for (int attempt = 0; attempt < 2; attempt++) {
                ERR_clear_error();
                errno = 0;
                done = SSL_shutdown(m_pSSL);
                m_shutDown = true;
                if (done != 0)
                    break;
            }
        }
        int reason = done == 1 ? SSL_ERROR_NONE : done == 0 ? SSL_ERROR_WANT_READ : SSL_get_error(m_pSSL, done);
        // The peer's close_notify, or its plain end of the connection, completes the TLS close as well.
        if (reason == SSL_ERROR_NONE || reason == SSL_ERROR_ZERO_RETURN) {
            EndTLS();
            m_shutDown = false;
            return Close2(false);
        }
        if (reason == SSL_ERROR_WANT_READ || reason == SSL_ERROR_WANT_WRITE) {
            return Wait(&ClsSocket::Close2, reason == SSL_ERROR_WANT_READ, nullptr);
        }
        unsigned long code = Error("SSL_shutdown", reason != SSL_ERROR_SYSCALL);
        Close3();
        OnClose(ErrorResult(code));
        return false;
    }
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

void ClsSocket::EndTLS()
{
    SSL_free(m_pSSL);
    m_pSSL = nullptr;
    ReleaseTLS();
    m_secure = false;
}

// Only Poll unlinks entries, so a walk under way never loses the node it stands on.
void ClsSocket::Forget()
{
    ClsScopedLock shared(SharedStateLock());
    for (auto* node = s_Sockets.GetHead(); node; node = node->next) {
        if (node->data == this) {
            node->data = nullptr;
            return;
        }
    }
    Assert("false", __FILE__, __LINE__);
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

ClsString ClsSocket::GetSSLServerName() const
{
    if (!m_pSSL)
        return ClsString();
    return ClsString(SSL_get_servername(m_pSSL, TLSEXT_NAMETYPE_host_name));
}

unsigned short ClsSocket::GetLocalPort() const
{
    sockaddr_in local {};
    socklen_t size = sizeof local;
    if (m_descriptor < 0 || getsockname(m_descriptor, reinterpret_cast<sockaddr*>(&local), &size) != 0)
        return 0;
    return ntohs(local.sin_port);
}

ClsString ClsSocket::getCertificateChainFilename(ClsString name)
{
    if (name.IsEmpty())
        return "./fullchain.pem";
    return "./" + name + ".fullchain.pem";
}

ClsString ClsSocket::getPrivateKeyFilename(ClsString name)
{
    if (name.IsEmpty())
        return "./privkey.pem";
    return "./" + name + ".privkey.pem";
}

bool ClsSocket::GetSSLContext(SSL* session)
{
    ClsScopedLock shared(SharedStateLock());
    ERR_clear_error();
    ClsString name;
    if (session) {
        char const* asked = SSL_get_servername(session, TLSEXT_NAMETYPE_host_name);
        if (IsSafeServerName(asked))
            name = asked;
    }
    SSL_CTX** found = s_SSLContextServer.Lookup(name);
    // A name without files of its own is served by the default context.
    if (!found && name.HasContent()
        && !(IsReadable(getCertificateChainFilename(name)) && IsReadable(getPrivateKeyFilename(name)))) {
        name.Free();
        found = s_SSLContextServer.Lookup(name);
    }
    if (found) {
        if (session && !SSL_set_SSL_CTX(session, *found)) {
            Error("SSL_set_SSL_CTX", true);
            return false;
        }
        return true;
    }
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context) {
        Error("SSL_CTX_new", true);
        return false;
    }
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF);
    char const* failed = nullptr;
    if (SSL_CTX_use_certificate_chain_file(context, getCertificateChainFilename(name)) != 1)
        failed = "SSL_CTX_use_certificate_chain_file";
    else if (SSL_CTX_use_PrivateKey_file(context, getPrivateKeyFilename(name), SSL_FILETYPE_PEM) != 1)
        failed = "SSL_CTX_use_PrivateKey_file";
    else if (SSL_CTX_set_tlsext_servername_callback(context, &ClsSocket::SSLServerNameCallback) != 1)
        failed = "SSL_CTX_set_tlsext_servername_callback";
    else if (!s_SSLContextServer.SetAt(name, context))
        failed = "s_SSLContextServer.Insert";
    if (failed) {
        Error(failed, true);
        SSL_CTX_free(context);
        return false;
    }
    if (session && !SSL_set_SSL_CTX(session, context)) {
        Error("SSL_set_SSL_CTX", true);
        return false;
    }
    return true;
}

int ClsSocket::SSLServerNameCallback(SSL* session, int*, void*)
{
    auto* socket = static_cast<ClsSocket*>(SSL_get_app_data(session));
    if (socket && socket->GetSSLContext(session))
        return SSL_TLSEXT_ERR_OK;
    return SSL_TLSEXT_ERR_NOACK;
}

bool ClsSocket::Poll(int milliseconds)
{
    ClsScopedLock shared(SharedStateLock());
    // A slot that polled again would unlink entries under the walk that called it.
    if (s_polling)
        return true;
    size_t count = 0;
    for (auto* node = s_Sockets.GetHead(); node;) {
        auto* next = node->next;
        ClsSocket* socket = node->data;
        if (!socket) {
            s_Sockets.Remove(node);
            node = next;
            continue;
        }
        socket->m_pollIndex = -1;
        if (socket->m_descriptor >= 0 && (socket->m_writeStep || socket->m_readStep)) {
            if (count == s_pollCapacity) {
                size_t capacity = s_pollCapacity ? 2 * s_pollCapacity : 16;
                auto* grown = static_cast<pollfd*>(realloc(s_pollSet, capacity * sizeof(pollfd)));
                if (!grown)
                    return false;
                s_pollSet = grown;
                s_pollCapacity = capacity;
            }
            pollfd& entry = s_pollSet[count];
            entry.fd = socket->m_descriptor;
            entry.events = static_cast<short>((socket->m_writeStep ? POLLOUT : 0) | (socket->m_readStep ? POLLIN : 0));
            entry.revents = 0;
            socket->m_pollIndex = static_cast<long>(count++);
        }
        node = next;
    }
    if (count == 0)
        return true;
    if (poll(s_pollSet, count, milliseconds) < 0) {
        if (errno != 0)
            Trace("poll() failed; error = %d\n", errno);
        return false;
    }
    s_polling = true;
    unsigned long long now = Now();
    auto gone = [](ClsListNode<ClsSocket*>* node) { return !node->data || node->data->m_descriptor < 0; };
    for (auto* node = s_Sockets.GetHead(); node;) {
        if (gone(node)) {
            auto* next = node->next;
            s_Sockets.Remove(node);
            node = next;
            continue;
        }
        ClsSocket* socket = node->data;
        short ready = 0;
        if (socket->m_pollIndex >= 0 && s_pollSet[socket->m_pollIndex].fd == socket->m_descriptor)
            ready = s_pollSet[socket->m_pollIndex].revents;
        socket->m_pollIndex = -1;
        // As select would: an error or hang-up makes the descriptor both readable and writable, so the step
        // runs and meets the failure.
        short const failed = POLLERR | POLLHUP | POLLNVAL;
        bool timedOut = socket->IsTimedOut(now);
        if (((ready & (POLLOUT | failed)) || timedOut) && socket->m_writeStep) {
            Step step = socket->m_writeStep;
            socket->m_writeStep = nullptr;
            socket->m_startTime = now;
            (socket->*step)(timedOut);
        }
        if (!gone(node)) {
            timedOut = socket->IsTimedOut(now);
            if (((ready & (POLLIN | failed)) || timedOut) && socket->m_readStep) {
                Step step = socket->m_readStep;
                socket->m_readStep = nullptr;
                socket->m_startTime = now;
                (socket->*step)(timedOut);
            }
        }
        auto* next = node->next;
        if (gone(node))
            s_Sockets.Remove(node);
        node = next;
    }
    s_polling = false;
    return true;
}
