#include "core/net/socketHttp.h"

#include "core/base/trace.h"
#include "core/base/utilities.h"
#include "core/net/httpParser.h"
#include "core/net/httpPrinter.h"
#include "core/net/proxy.h"
#include "core/system/datetime.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

HttpVersion ClsSocketHttp::s_max_version { 1, 1 };

namespace {

int s_plainPort = 80;
int s_securePort = 443;
constexpr unsigned long s_timeout = 60000;
constexpr unsigned long s_lineLimit = 65536;
unsigned char s_headerEnd[] = { '\r', '\n', '\r', '\n' };
unsigned char s_lineEnd[] = { '\r', '\n' };

bool Is(ClsString const& text, char const* word)
{
    return strcasecmp(text, word) == 0;
}

// Whether a comma-separated header value lists the word, as "keep-alive, Upgrade" lists "upgrade".
bool Lists(ClsString const& value, char const* word)
{
    ClsList<ClsString> items;
    splitAndTrim(value, ",", items);
    for (ClsString const& item : items) {
        if (Is(item, word))
            return true;
    }
    return false;
}

// Content-Length is digits only; "%ld" alone would take "-5", "+5" or "5x".
bool ReadLength(ClsString const& text, long long& length)
{
    ClsString value = text;
    value.Trim(false);
    char const* digits = value;
    if (*digits < '0' || *digits > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    long long read = strtoll(digits, &end, 10);
    if (errno != 0 || *end != '\0' || read > static_cast<long long>(ClsSocketHttp::s_bodyLimit))
        return false;
    length = read;
    return true;
}

bool HasBody(int status)
{
    return status >= 200 && status != 204 && status != 304;
}

} // namespace

void HttpVersion::FromString(ClsString const& text)
{
    major = 0;
    minor = 0;
    if (text.Scan("HTTP/%hd.%hd", &major, &minor) != 2)
        Assert("false", __FILE__, __LINE__);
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
}

void ClsSocketHttp::FreeIncoming()
{
    free(m_inBody);
    m_inBody = nullptr;
    m_inLength = 0;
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
    m_hostName = host;
    m_keepAlive = keepAlive;
    m_close = !keepAlive;
    m_connectResult = 1;
    ClsString target = host;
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
    // The proxy is asked for a tunnel to the origin; TLS with the origin then runs inside it.
    ClsString authority;
    authority.Format("%s:%d", static_cast<char const*>(m_hostName), TargetPort());
    if (strpbrk(authority, " \t\r\n")) {
        ReportConnect(-1);
        return;
    }
    m_tunnelPending = 1;
    ClsString text;
    text.Format("CONNECT %s %s\r\nHost: %s\r\n\r\n", static_cast<char const*>(authority),
        static_cast<char const*>(m_version.ToString()), static_cast<char const*>(authority));
    if (!Transmit(text, nullptr, 0)) {
        m_tunnelPending = 0;
        ReportConnect(-1);
    }
}

void ClsSocketHttp::OnSecure(int result)
{
    if (!m_server)
        ReportConnect(result);
}

void ClsSocketHttp::TunnelEstablished(bool ok, int status)
{
    if (ok && status >= 200 && status <= 299) {
        // Failures are reported through OnSecure.
        Secure(m_hostName, s_timeout);
        return;
    }
    Alive alive(*this);
    ReportConnect(-1);
    if (alive)
        Close(s_timeout);
}

void ClsSocketHttp::OnListen(int result)
{
    if (m_pTarget)
        m_pTarget->OnListen(m_pUser, result);
}

bool ClsSocketHttp::SendRequest(ClsHttpRequest& request, unsigned char* body, unsigned long length)
{
    // One exchange at a time: the reply to a second request would never be read.
    if (m_sendPhase == 1 || IsSending() || m_exchange)
        return false;
    m_outBody = body;
    m_outLength = body ? length : 0;
    m_request = request;
    m_request.version = m_version.ToString();
    m_request.setHeader("Host", Authority());
    if (m_outLength != 0 || m_keepAlive) {
        ClsString size;
        size.Format("%zu", static_cast<size_t>(m_outLength));
        m_request.setHeader("Content-Length", size);
    }
    if (m_close)
        m_request.setHeader("Connection", "close");
    else if (m_keepAlive)
        m_request.setHeader("Connection", "keep-alive");
    if (UsesProxy() && !m_secureRequested) {
        // A proxy forwards a plain request to the server its absolute URL names.
        m_request.scheme = "http";
        m_request.host = m_hostName;
        m_request.port.Free();
        if (TargetPort() != 80)
            m_request.port.Format("%d", TargetPort());
    }
    m_headRequest = Is(m_request.method, "HEAD");
    ClsHttpPrinter printer;
    ClsString text;
    if (!printer.PrintRequest(m_request, text) || text.IsEmpty()) {
        Trace("Error: HTTP request refused by the printer\n");
        FreeOutgoing();
        return false;
    }
    m_exchange = true;
    m_sendOk = false;
    Alive alive(*this);
    if (!Transmit(text, m_outBody, m_outLength)) {
        m_exchange = false;
        FreeOutgoing();
        return false;
    }
    if (!alive || m_async)
        return true;
    return m_sendOk;
}

bool ClsSocketHttp::SendResponse(ClsHttpResponse& response, unsigned char* body, unsigned long length)
{
    if (m_sendPhase == 1 || IsSending())
        return false;
    m_outBody = body;
    m_outLength = body ? length : 0;
    m_response = ClsHttpResponse();
    m_response.version = m_version.ToString();
    m_response.status = response.status;
    m_response.reason = response.reason;
    m_response.addHeader("Date", ClsDateTime::GetSystemDateTime().ProtocolFormat("%a, %d %b %Y %H:%M:%S GMT"));
    m_response.addHeader("Server", "HttpServer");
    // Without a length a client can only wait for the close to find the end of the body.
    if (HasBody(response.status)) {
        ClsString size;
        size.Format("%zu", static_cast<size_t>(m_outLength));
        m_response.addHeader("Content-Length", size);
    }
    if (m_close) {
        m_response.addHeader("Connection", "close");
    } else if (m_keepAlive) {
        m_response.addHeader("Connection", "keep-alive");
        ClsString seconds;
        seconds.Format("%ld", static_cast<long>(GetTimeout() / 1000));
        m_response.addHeader("Keep-Alive", "timeout", seconds);
    }
    for (ClsHttpHeader const& header : response.headers)
        m_response.headers.AddTail(header);
    ClsHttpPrinter printer;
    ClsString text;
    if (!printer.PrintResponse(m_response, text) || text.IsEmpty()) {
        Trace("Error: HTTP response refused by the printer\n");
        FreeOutgoing();
        return false;
    }
    if (!Transmit(text, m_outBody, m_outLength)) {
        FreeOutgoing();
        return false;
    }
    return true;
}

// Sends the header text; the body follows from OnSentData. False when the send could not start.
bool ClsSocketHttp::Transmit(ClsString const& header, unsigned char* body, unsigned long length)
{
    m_outText = header;
    m_outBody = body;
    m_outLength = length;
    m_sendPhase = 0;
    return SendText(m_outText);
}

void ClsSocketHttp::OnSentData(bool ok, unsigned long, unsigned char*)
{
    if (m_interim) {
        m_interim = 0;
        m_interimText.Free();
        return;
    }
    if (m_sendPhase == 0) {
        m_outText.Free();
        m_sendPhase = 1;
        if (!ok || m_outLength == 0 || m_skipBody) {
            SendCompleted(ok);
            return;
        }
        if (!SendData(m_outBody, m_outLength))
            SendCompleted(false);
        return;
    }
    SendCompleted(ok);
}

void ClsSocketHttp::SendCompleted(bool ok)
{
    unsigned char* body = m_outBody;
    unsigned long length = m_outLength;
    m_outBody = nullptr;
    m_outLength = 0;
    m_sendPhase = 0;
    m_skipBody = false;
    m_sendOk = ok;
    Alive alive(*this);
    bool release = true;
    if (m_server) {
        if (m_pTarget)
            m_pTarget->OnSentResponse(m_pUser, ok, &m_response, body, length, release);
        if (release)
            free(body);
        if (!alive)
            return;
        m_response = ClsHttpResponse();
        if (m_close || !ok)
            Close(s_timeout);
        return;
    }
    if (m_tunnelPending) {
        if (!ok || !StartHeaderBlock()) {
            m_tunnelPending = 0;
            TunnelEstablished(false, 0);
        }
        return;
    }
    if (!ok)
        m_exchange = false;
    if (m_pTarget)
        m_pTarget->OnSentRequest(m_pUser, ok, &m_request, body, length, release);
    if (release)
        free(body);
    if (!alive)
        return;
    if (ok && m_async && m_exchange && GetDescriptor() >= 0 && !IsReceiving() && !StartHeaderBlock()) {
        m_receivePhase = 1;
        Deliver(false);
    }
}

bool ClsSocketHttp::StartHeaderBlock()
{
    m_receivePhase = 0;
    m_chunked = false;
    m_chunkState = -1;
    m_contentLength = -1;
    m_untilClose = false;
    return ReceiveDataUntilDelimiter(s_headerEnd, sizeof s_headerEnd, s_headerLimit);
}

bool ClsSocketHttp::ReceiveResponse(ClsHttpResponse* response, unsigned char** body, unsigned long* length)
{
    if (m_receivePhase == 1 || IsReceiving())
        return false;
    m_delivered = false;
    if (!StartHeaderBlock())
        return false;
    if (m_async)
        return true;
    if (!m_delivered)
        return false;
    m_delivered = false;
    if (response)
        *response = m_response;
    if (body) {
        *body = m_inBody;
        m_inBody = nullptr;
    }
    if (length)
        *length = m_inLength;
    FreeIncoming();
    m_response = ClsHttpResponse();
    return m_deliveredOk;
}

bool ClsSocketHttp::ReceiveRequest()
{
    if (m_receivePhase == 1 || IsReceiving())
        return false;
    return StartHeaderBlock();
}

bool ClsSocketHttp::Listen()
{
    m_server = true;
    m_listening = true;
    return ClsSocket::Listen(IsSecure() ? s_securePort : s_plainPort, false);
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

void ClsSocketHttp::OnReceivedData(bool ok, unsigned long length, unsigned char* data)
{
    if (m_receivePhase == 0) {
        ReceiveHeaderBlock(ok, length, data);
        return;
    }
    if (m_chunked) {
        ReceiveChunked(ok, length, data);
        return;
    }
    if (m_untilClose) {
        free(m_inBody);
        m_inBody = data;
        m_inLength = length;
        Deliver(ok);
        return;
    }
    m_inLength = length;
    Deliver(ok);
}

void ClsSocketHttp::ReceiveHeaderBlock(bool ok, unsigned long length, unsigned char* data)
{
    m_receivePhase = 1;
    if (!data || length == 0) {
        free(data);
        Deliver(false);
        return;
    }
    ClsString text(reinterpret_cast<char const*>(data), length);
    free(data);
    ClsHttpParser parser;
    ClsString error;
    bool parsed;
    if (m_server) {
        m_request = ClsHttpRequest();
        parsed = parser.ParseRequest(text, m_request, error);
    } else {
        m_response = ClsHttpResponse();
        parsed = parser.ParseResponse(text, m_response, error);
    }
    if (!parsed) {
        Trace("Error: unreadable HTTP header block: %s\n", static_cast<char const*>(error));
        m_version = s_max_version;
        Deliver(false);
        return;
    }
    int status = m_response.status;
    // A proxy's "HTTP/1.0 200" speaks for the proxy, not for the server behind the tunnel.
    if (!(m_tunnelPending && status >= 200 && status <= 299)) {
        HttpVersion received;
        received.FromString(m_server ? m_request.version : m_response.version);
        m_version = received < s_max_version ? received : s_max_version;
    }
    if (!ok) {
        Deliver(false);
        return;
    }
    if (!m_server && !m_tunnelPending && status >= 100 && status <= 199 && status != 101) {
        // An interim reply; the final one follows.
        if (!StartHeaderBlock()) {
            m_receivePhase = 1;
            Deliver(false);
        }
        return;
    }
    if (m_server && Is(m_request.method, "HEAD")) {
        m_skipBody = true;
        m_request.method = "GET";
    }
    if (!ExamineHeaders()) {
        Deliver(false);
        return;
    }
    StartBody();
}

bool ClsSocketHttp::ExamineHeaders()
{
    FreeIncoming();
    m_contentLength = -1;
    bool chunked = false;
    bool keepAliveNamed = false;
    ClsHttpData const& message = m_server ? static_cast<ClsHttpData const&>(m_request) : m_response;
    for (ClsHttpHeader const& header : message.headers) {
        if (Is(header.name, "content-length")) {
            long long length = 0;
            if (!ReadLength(header.value, length))
                return false;
            // Two lengths leave the end of the message in doubt: a server refuses them, a client accepts
            // only a repetition.
            if (m_contentLength >= 0 && (m_server || length != m_contentLength))
                return false;
            m_contentLength = length;
        } else if (Is(header.name, "connection")) {
            if (Lists(header.value, "close"))
                m_close = true;
            if (Lists(header.value, "keep-alive")) {
                m_keepAlive = true;
                keepAliveNamed = true;
            }
        } else if (Is(header.name, "transfer-encoding")) {
            if (Lists(header.value, "chunked")) {
                if (m_version < HttpVersion { 1, 1 })
                    return false;
                chunked = true;
            }
        } else if (Is(header.name, "expect") && m_server && Is(header.value, "100-continue")) {
            ClsHttpResponse interim;
            interim.version = m_version.ToString();
            interim.status = 100;
            interim.reason = "Continue";
            ClsHttpPrinter printer;
            if (printer.PrintResponse(interim, m_interimText)) {
                m_interim = 1;
                if (!SendText(m_interimText))
                    m_interim = 0;
            }
        }
    }
    if (chunked && m_contentLength >= 0) {
        // A request that carries both could be read differently by another hop: refused. In a reply the
        // chunks win.
        if (m_server)
            return false;
        m_contentLength = -1;
    }
    // An HTTP/1.0 server closes after its reply unless it said otherwise.
    if (!m_server && !m_tunnelPending && m_version < HttpVersion { 1, 1 } && !keepAliveNamed)
        m_close = true;
    m_chunked = chunked;
    return true;
}

void ClsSocketHttp::StartBody()
{
    int status = m_response.status;
    if (!m_server && (m_tunnelPending || m_headRequest || !HasBody(status))) {
        Deliver(true);
        return;
    }
    if (m_chunked) {
        m_chunkState = -1;
        if (!ReadLine())
            Deliver(false);
        return;
    }
    if (m_contentLength > 0) {
        m_inBody = static_cast<unsigned char*>(malloc(static_cast<size_t>(m_contentLength)));
        if (!m_inBody) {
            Deliver(false);
            return;
        }
        m_inLength = static_cast<unsigned long>(m_contentLength);
        if (!ReceiveData(m_inBody, m_inLength))
            Deliver(false);
        return;
    }
    if (m_contentLength == 0 || m_server) {
        Deliver(true);
        return;
    }
    // Neither a length nor chunks: the body ends when the server closes.
    m_untilClose = true;
    if (!ReceiveDataUntilClose(s_bodyLimit))
        Deliver(false);
}

bool ClsSocketHttp::ReadLine()
{
    return ReceiveDataUntilDelimiter(s_lineEnd, sizeof s_lineEnd, s_lineLimit);
}

void ClsSocketHttp::ReceiveChunked(bool ok, unsigned long length, unsigned char* data)
{
    if (m_chunkState > 0) {
        // The chunk and its CRLF were read behind the body's end; data points into the body.
        unsigned long size = static_cast<unsigned long>(m_chunkState);
        if (!ok || length != size + 2 || m_inBody[m_inLength + size] != '\r'
            || m_inBody[m_inLength + size + 1] != '\n') {
            Deliver(false);
            return;
        }
        m_inLength += size;
        m_chunkState = -1;
        if (!ReadLine())
            Deliver(false);
        return;
    }
    ClsString line;
    if (data)
        line = ClsString(reinterpret_cast<char const*>(data), length);
    free(data);
    if (!ok) {
        Deliver(false);
        return;
    }
    if (m_chunkState == 0) {
        // Trailer lines are skipped up to the empty line that ends the message.
        if (line.IsEmpty()) {
            m_chunked = false;
            Deliver(true);
        } else if (!ReadLine()) {
            Deliver(false);
        }
        return;
    }
    char const* digits = line;
    while (*digits == ' ' || *digits == '\t')
        digits++;
    char* end = nullptr;
    errno = 0;
    unsigned long long size = strtoull(digits, &end, 16);
    bool readable = end != digits && errno == 0 && (*digits != '-' && *digits != '+');
    if (!readable || size > s_bodyLimit - m_inLength) {
        Deliver(false);
        return;
    }
    if (size == 0) {
        m_chunkState = 0;
        if (!ReadLine())
            Deliver(false);
        return;
    }
    auto* grown = static_cast<unsigned char*>(realloc(m_inBody, m_inLength + size + 2));
    if (!grown) {
        Deliver(false);
        return;
    }
    m_inBody = grown;
    m_chunkState = static_cast<int>(size);
    if (!ReceiveData(m_inBody + m_inLength, static_cast<unsigned long>(size + 2)))
        Deliver(false);
}

void ClsSocketHttp::Deliver(bool ok)
{
    m_receivePhase = 0;
    m_untilClose = false;
    m_chunked = false;
    if (m_tunnelPending) {
        m_tunnelPending = 0;
        int status = m_response.status;
        m_response = ClsHttpResponse();
        FreeIncoming();
        TunnelEstablished(ok, status);
        return;
    }
    if (!m_server)
        m_exchange = false;
    if (!m_async) {
        m_delivered = true;
        m_deliveredOk = ok;
        return;
    }
    unsigned char* body = m_inBody;
    unsigned long length = m_inLength;
    m_inBody = nullptr;
    m_inLength = 0;
    bool release = true;
    Alive alive(*this);
    if (m_server) {
        ClsHttpRequest request = m_request;
        m_request = ClsHttpRequest();
        if (m_pTarget)
            m_pTarget->OnReceivedRequest(m_pUser, ok, &request, body, length, release);
        if (release)
            free(body);
        if (!alive)
            return;
        if (!ok)
            Close(s_timeout);
        else if (!m_close && GetDescriptor() >= 0 && !IsReceiving())
            StartHeaderBlock();
        return;
    }
    ClsHttpResponse response = m_response;
    m_response = ClsHttpResponse();
    // The listener hears of the reply before the close, and finds the connection no longer usable.
    m_delivering = true;
    m_closeWhileDelivering = false;
    if (m_close || !ok)
        Close(s_timeout);
    unsigned long generation = m_generation;
    if (m_pTarget)
        m_pTarget->OnReceivedResponse(m_pUser, ok, &response, body, length, release);
    if (release)
        free(body);
    if (!alive)
        return;
    m_delivering = false;
    bool closed = m_closeWhileDelivering;
    m_closeWhileDelivering = false;
    // A listener that opened the connection anew from its slot is past the old connection's end.
    if (closed && generation == m_generation && m_pTarget)
        m_pTarget->OnClose(m_pUser, m_closeResult);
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
