// The sending half of ClsSocketHttp: a request or response is printed with the headers the connection
// sets, its header text sent, then its body (a response's, whole or piece by piece); the completion hands the body back
// to the listener and, on an asynchronous client, starts reading the reply (on a server that takes one request at a
// time, the next request).
#include "core/net/socketHttp.h"

#include "core/base/trace.h"
#include "core/net/httpPrinter.h"
#include "core/system/datetime.h"

#include <cstdlib>
#include <ctime>
#include <strings.h>

namespace {

// A reply's Date header: it changes once a second, and a busy server sends thousands of replies in one.
ClsString const& ReplyDate()
{
    thread_local time_t s_second = -1;
    thread_local ClsString s_text;
    time_t const now = time(nullptr);
    if (now != s_second) {
        s_text = ClsDateTime::GetSystemDateTime().ProtocolFormat("%a, %d %b %Y %H:%M:%S GMT");
        // A second that turned while the text was made leaves it for the next reply to make again.
        s_second = time(nullptr) == now ? now : -1;
    }
    return s_text;
}

} // namespace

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
    m_headRequest = strcasecmp(m_request.method, "HEAD") == 0;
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
    return Respond(response);
}

bool ClsSocketHttp::SendResponse(ClsHttpResponse& response, ClsHttpBodySource& source, unsigned long length)
{
    if (m_sendPhase == 1 || IsSending())
        return false;
    m_outSource = &source;
    m_outLength = length;
    return Respond(response);
}

// The response's header, then its body as SendResponse set it.
bool ClsSocketHttp::Respond(ClsHttpResponse& response)
{
    // The request has its answer: what was parsed of its head goes now, not once a reply read slowly has gone, nor
    // when the next head comes, which may be long or never.
    m_request = ClsHttpRequest();
    m_response = ClsHttpResponse();
    m_response.version = m_version.ToString();
    m_response.status = response.status;
    m_response.reason = response.reason;
    m_response.addHeader("Date", ReplyDate());
    m_response.addHeader("Server", "HttpServer");
    // Without a length a client can only wait for the close to find the end of the body.
    if (StatusHasBody(response.status)) {
        ClsString size;
        size.Format("%zu", static_cast<size_t>(m_outLength));
        m_response.addHeader("Content-Length", size);
    }
    if (m_close) {
        m_response.addHeader("Connection", "close");
    } else if (m_keepAlive) {
        m_response.addHeader("Connection", "keep-alive");
        ClsString seconds;
        seconds.Format("%ld", static_cast<long>(m_idleSeconds != 0 ? m_idleSeconds : GetTimeout() / 1000));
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
    // A reply sent at once may end the connection from its completion, and a listener may delete it there.
    Alive alive(*this);
    if (!Transmit(text, m_outBody, m_outLength)) {
        if (!alive)
            return true;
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

void ClsSocketHttp::OnSentData(bool ok, unsigned long length, unsigned char*)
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
        if (!SendBody())
            SendCompleted(false);
        return;
    }
    if (ok && m_outSource && (m_outSent += length) < m_outLength) {
        if (!SendBody())
            SendCompleted(false);
        return;
    }
    SendCompleted(ok);
}

// The body whole, or the source's next piece within what is left of its length. False when none could be sent.
bool ClsSocketHttp::SendBody()
{
    if (!m_outSource)
        return SendData(m_outBody, m_outLength);
    unsigned long length = 0;
    unsigned char* piece = m_outSource->Next(length);
    return piece && length > 0 && length <= m_outLength - m_outSent && SendData(piece, length);
}

void ClsSocketHttp::SendCompleted(bool ok)
{
    unsigned char* body = m_outBody;
    unsigned long length = m_outLength;
    m_outBody = nullptr;
    m_outLength = 0;
    m_outSource = nullptr;
    m_outSent = 0;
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
        else if (m_oneAtATime && m_async && GetDescriptor() >= 0 && !IsReceiving())
            StartHeaderBlock();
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
