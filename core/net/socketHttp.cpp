// ClsSocketHttp's connection: versions, opening and connecting (directly or to the proxy), the listener's
// connect, listen and close notifications, and the reset between connections. Sending, receiving, the
// chunked reader and the proxy tunnel have files of their own (socketHttpSend.cpp, socketHttpReceive.cpp,
// socketHttpChunked.cpp, socketHttpTunnel.cpp).
#include "core/net/socketHttp.h"

#include "core/base/trace.h"
#include "core/net/hostPort.h"
#include "core/net/proxy.h"

#include <cstdlib>
#include <cstring>

HttpVersion ClsSocketHttp::s_max_version { 1, 1 };

namespace {

int s_plainPort = 80;
int s_securePort = 443;

} // namespace

bool HttpVersion::FromString(ClsString const& text)
{
    major = 0;
    minor = 0;
    char const* at = text;
    if (strncmp(at, "HTTP/", 5) != 0)
        return false;
    at += 5;
    size_t majorDigits = strspn(at, "0123456789");
    size_t minorDigits = at[majorDigits] == '.' ? strspn(at + majorDigits + 1, "0123456789") : 0;
    // Four digits are more than any version has, and keep the numbers within a short. Blanks may trail, as a
    // request line's version runs to the end of its line.
    char const* end = at + majorDigits + 1 + minorDigits;
    if (majorDigits == 0 || majorDigits > 4 || minorDigits == 0 || minorDigits > 4 || end[strspn(end, " \t")] != '\0')
        return false;
    major = static_cast<short>(atoi(at));
    minor = static_cast<short>(atoi(at + majorDigits + 1));
    return true;
}

ClsString HttpVersion::ToString() const
{
    ClsString text;
    if (major == 1 || minor != 0)
        text.Format("HTTP/%hd.%hd", major, minor);
    else
        text.Format("HTTP/%hd", major);
    return text;
}

void ClsSocketHttp::SetMaxVersion(HttpVersion version)
{
    s_max_version = version;
}

void ClsSocketHttp::SetPorts(int plain, int secure)
{
    s_plainPort = plain;
    s_securePort = secure;
}

ClsSocketHttp::ClsSocketHttp() = default;

ClsSocketHttp::~ClsSocketHttp()
{
    FreeBodies();
}

void ClsSocketHttp::SetTarget(ClsSocketHttpTarget* target, void* user)
{
    m_pTarget = target;
    m_pUser = user;
}

bool ClsSocketHttp::UsesProxy() const
{
    return !m_server && g_strProxy.HasContent();
}

int ClsSocketHttp::TargetPort() const
{
    if (m_nPort != 0)
        return m_nPort;
    return m_secureRequested ? s_securePort : s_plainPort;
}

// The host as the Host header names it: with the port only when it is not the scheme's own.
ClsString ClsSocketHttp::Authority() const
{
    int port = TargetPort();
    if (port == (m_secureRequested ? 443 : 80))
        return m_hostName;
    ClsString text;
    text.Format("%s:%d", static_cast<char const*>(m_hostName), port);
    return text;
}

void ClsSocketHttp::FreeOutgoing()
{
    free(m_outBody);
    m_outBody = nullptr;
    m_outLength = 0;
    m_outSource = nullptr;
    m_outSent = 0;
}

void ClsSocketHttp::FreeIncoming()
{
    free(m_inBody);
    m_inBody = nullptr;
    m_inLength = 0;
    m_inCapacity = 0;
    m_bodyPending = 0;
}

void ClsSocketHttp::FreeBodies()
{
    FreeOutgoing();
    FreeIncoming();
}

void ClsSocketHttp::ResetExchange()
{
    m_sendPhase = 0;
    m_receivePhase = 0;
    m_tunnelPending = 0;
    m_chunkState = -1;
    m_interim = 0;
    m_listening = false;
    m_secureRequested = false;
    m_skipBody = false;
    m_close = false;
    m_keepAlive = false;
    m_chunked = false;
    m_contentLength = -1;
    m_untilClose = false;
    m_exchange = false;
    m_headRequest = false;
    m_outText.Free();
    m_interimText.Free();
}

// Nothing of the last connection's bodies and exchange is left; a new generation starts.
void ClsSocketHttp::BeginConnection(bool server, bool asynchronous)
{
    FreeBodies();
    ResetExchange();
    m_server = server;
    m_nPort = 0;
    m_closing = false;
    m_version = s_max_version;
    m_async = asynchronous;
    m_generation++;
}

bool ClsSocketHttp::Open(bool secure, bool asynchronous)
{
    if (GetDescriptor() >= 0)
        return false;
    BeginConnection(false, asynchronous);
    m_delivered = false;
    m_secureRequested = secure;
    return ClsSocket::Open(secure && !UsesProxy(), asynchronous, true);
}

bool ClsSocketHttp::Connect(ClsString const& host, bool keepAlive)
{
    if (!SplitHostPort(host, m_hostName, m_nPort)) {
        Trace("Error: No host and port in \"%s\"\n", static_cast<char const*>(host));
        m_nPort = 0;
        return false;
    }
    m_keepAlive = keepAlive;
    m_close = !keepAlive;
    m_connectResult = 1;
    ClsString target = m_hostName;
    int port = TargetPort();
    if (UsesProxy()) {
        target = g_strProxy;
        port = g_nProxyPort != 0 ? g_nProxyPort : 80;
    }
    bool started = ClsSocket::Connect(target, port, s_timeout);
    if (m_async)
        return started;
    return started && m_connectResult == 0;
}

void ClsSocketHttp::ReportConnect(int result)
{
    m_connectResult = result;
    if (m_pTarget)
        m_pTarget->OnConnect(m_pUser, result);
}

void ClsSocketHttp::OnConnect(int result)
{
    if (m_server) {
        Alive alive(*this);
        ReportConnect(result);
        if (alive && result == 0 && m_async && GetDescriptor() >= 0 && !IsReceiving())
            StartHeaderBlock();
        return;
    }
    if (result != 0 || !UsesProxy() || !m_secureRequested) {
        ReportConnect(result);
        return;
    }
    RequestTunnel();
}

void ClsSocketHttp::OnSecure(int result)
{
    if (!m_server)
        ReportConnect(result);
}

void ClsSocketHttp::OnListen(int result)
{
    if (m_pTarget)
        m_pTarget->OnListen(m_pUser, result);
}

bool ClsSocketHttp::Listen(int port)
{
    m_server = true;
    m_listening = true;
    return ClsSocket::Listen(port, false);
}

bool ClsSocketHttp::Accept(ClsSocketHttp& client)
{
    if (client.GetDescriptor() >= 0)
        return ClsSocket::Accept(client);
    client.BeginConnection(true, IsAsynchronous());
    return ClsSocket::Accept(client);
}

bool ClsSocketHttp::Close(unsigned long timeout)
{
    if (GetDescriptor() < 0 || m_closing)
        return true;
    if (IsConnected()) {
        m_closing = true;
        return ClsSocket::Close(timeout);
    }
    // Still connecting or in the handshake: released at once, and nothing is reported.
    ClsSocket::Close3();
    ClsSocketData::OnClose(0);
    FreeBodies();
    ResetExchange();
    return true;
}

void ClsSocketHttp::OnClose(int result)
{
    Alive alive(*this);
    bool ownClose = m_closing;
    unsigned long generation = m_generation;
    // Delivers a body that ran until the close.
    ClsSocketData::OnClose(result);
    // A listener that opened the connection anew from its reply slot is past the old connection's end.
    if (!alive || generation != m_generation)
        return;
    if (!m_server && (m_exchange || m_tunnelPending) && !ownClose) {
        // The server ended the connection before its reply was complete. How much of a body of known
        // length had come is not known here; finished chunks are.
        if (!m_chunked)
            FreeIncoming();
        else
            DropUnfinishedChunk();
        m_receivePhase = 1;
        Deliver(false);
        if (!alive || generation != m_generation)
            return;
    }
    FreeBodies();
    ResetExchange();
    m_closing = false;
    if (!m_async)
        return;
    if (m_delivering) {
        m_closeWhileDelivering = true;
        m_closeResult = result;
        return;
    }
    if (m_pTarget)
        m_pTarget->OnClose(m_pUser, result);
}
