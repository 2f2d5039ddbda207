// The receiving half of ClsSocketHttp: the header block, the headers that frame the body, the body by
// length or until the close (chunks have socketHttpChunked.cpp), and the delivery of the whole message.
#include "core/net/socketHttp.h"

#include "core/base/trace.h"
#include "core/base/utilities.h"
#include "core/net/httpParser.h"
#include "core/net/httpPrinter.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

unsigned char s_headerEnd[] = { '\r', '\n', '\r', '\n' };
constexpr unsigned long long s_firstBodyBlock = 65536;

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
bool ReadLength(ClsString const& text, unsigned long long limit, long long& length)
{
    ClsString value = text;
    value.Trim(false);
    char const* digits = value;
    if (*digits < '0' || *digits > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    long long read = strtoll(digits, &end, 10);
    if (errno != 0 || *end != '\0' || static_cast<unsigned long long>(read) > limit)
        return false;
    length = read;
    return true;
}

} // namespace

bool ClsSocketHttp::StartHeaderBlock()
{
    m_receivePhase = 0;
    m_chunked = false;
    m_chunkState = -1;
    m_contentLength = -1;
    m_untilClose = false;
    m_messageLimit = m_bodyLimit;
    m_bodyTaken = 0;
    m_sink = nullptr;
    m_expectContinue = false;
    m_growthRefusal = ClsHttpBodyPlan();
    return ReceiveDataUntilDelimiter(s_headerEnd, sizeof s_headerEnd, m_server ? m_headLimit : s_headerLimit);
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

void ClsSocketHttp::OnReceivedData(bool ok, unsigned long length, unsigned char* data)
{
    // A head or a chunk's line whose growth the listener refused: only delimited receives grow through MayGrow, and
    // their blocks are the connection's own.
    if (m_growthRefusal.refusal != 0) {
        free(data);
        ClsHttpBodyPlan const refusal = m_growthRefusal;
        RefuseBody(refusal.refusal, refusal.reason, refusal.retryAfter);
        return;
    }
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
        m_inCapacity = length;
        Deliver(ok);
        return;
    }
    if (BodyPieceArrived(ok, length))
        Deliver(true);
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
        ClsString const& version = m_server ? m_request.version : m_response.version;
        if (!received.FromString(version)) {
            Trace("Error: not an HTTP version: %s\n", static_cast<char const*>(version));
            Deliver(false);
            return;
        }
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
    if (m_server && !PlanBody())
        return;
    StartBody();
}

// Reads the headers that frame the body (length, chunks, the connection's fate) and answers an expected
// "100 Continue". False when the message cannot be framed safely.
bool ClsSocketHttp::ExamineHeaders()
{
    FreeIncoming();
    m_contentLength = -1;
    bool chunked = false;
    bool keepAliveNamed = false;
    ClsHttpData const& message = m_server ? static_cast<ClsHttpData const&>(m_request) : m_response;
    for (ClsHttpHeader const& header : message.headers) {
        bool readable = true;
        if (Is(header.name, "content-length"))
            readable = TakeContentLength(header.value);
        else if (Is(header.name, "connection"))
            TakeConnection(header.value, keepAliveNamed);
        else if (Is(header.name, "transfer-encoding"))
            readable = TakeTransferEncoding(header.value, chunked);
        else if (Is(header.name, "expect") && m_server && Is(header.value, "100-continue"))
            m_expectContinue = true;
        if (!readable)
            return false;
    }
    return SettleFraming(chunked, keepAliveNamed);
}

bool ClsSocketHttp::TakeContentLength(ClsString const& value)
{
    long long length = 0;
    // A server answers a claim beyond its limit with 413 once the head is read (PlanBody).
    unsigned long long const limit = m_server ? static_cast<unsigned long long>(LLONG_MAX) : m_bodyLimit;
    if (!ReadLength(value, limit, length))
        return false;
    // Two lengths leave the end of the message in doubt: a server refuses them, a client accepts only a
    // repetition.
    if (m_contentLength >= 0 && (m_server || length != m_contentLength))
        return false;
    m_contentLength = length;
    return true;
}

void ClsSocketHttp::TakeConnection(ClsString const& value, bool& keepAliveNamed)
{
    if (Lists(value, "close"))
        m_close = true;
    if (Lists(value, "keep-alive")) {
        m_keepAlive = true;
        keepAliveNamed = true;
    }
}

// Chunks below HTTP/1.1 are refused.
bool ClsSocketHttp::TakeTransferEncoding(ClsString const& value, bool& chunked)
{
    if (!Lists(value, "chunked"))
        return true;
    if (m_version < HttpVersion { 1, 1 })
        return false;
    chunked = true;
    return true;
}

// The listener decides on the body before any of it is read: a claimed length beyond the limit never costs more
// than its head. False when the request was refused.
bool ClsSocketHttp::PlanBody()
{
    ClsHttpBodyPlan plan;
    plan.limit = m_bodyLimit;
    if (m_pTarget && m_async) {
        Alive alive(*this);
        m_pTarget->OnReceivedRequestHead(m_pUser, m_request, m_chunked ? -1 : m_contentLength, plan);
        if (!alive)
            return false;
    }
    if (plan.refusal == 0 && m_contentLength > static_cast<long long>(plan.limit)) {
        plan.refusal = 413;
        plan.reason = "Payload Too Large";
    }
    if (plan.refusal != 0) {
        RefuseBody(plan.refusal, plan.reason, plan.retryAfter);
        return false;
    }
    m_messageLimit = plan.limit < m_bodyLimit ? plan.limit : m_bodyLimit;
    m_sink = plan.sink;
    if (m_expectContinue)
        SendContinue();
    return true;
}

// Whether the listener lets the message being read hold the bytes more; a client's own messages always may.
bool ClsSocketHttp::MayHold(unsigned long long bytes, ClsHttpBodyPlan& refusal)
{
    if (!m_server || !m_pTarget || !m_async)
        return true;
    m_pTarget->OnReceiveGrows(m_pUser, bytes, refusal);
    return refusal.refusal == 0;
}

bool ClsSocketHttp::MayGrow(unsigned long long bytes)
{
    return MayHold(bytes, m_growthRefusal);
}

// The refusal is the last reply of the connection: what the client still sends is read and dropped by the
// orderly close, which is what lets the client read the refusal instead of a reset.
void ClsSocketHttp::RefuseBody(int status, ClsString const& reason, unsigned long retryAfter)
{
    m_receivePhase = 0;
    m_chunked = false;
    m_close = true;
    m_sink = nullptr;
    m_growthRefusal = ClsHttpBodyPlan();
    FreeIncoming();
    m_request = ClsHttpRequest();
    ClsHttpResponse response;
    response.status = status;
    response.reason = reason;
    if (retryAfter != 0)
        response.setHeader("Retry-After", ClsString(static_cast<unsigned long long>(retryAfter)));
    Alive alive(*this);
    if (IsSending() || !SendResponse(response, nullptr, 0)) {
        if (alive)
            Close(s_timeout);
    }
}

void ClsSocketHttp::SendContinue()
{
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

bool ClsSocketHttp::SettleFraming(bool chunked, bool keepAliveNamed)
{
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
    if (!m_server && (m_tunnelPending || m_headRequest || !StatusHasBody(status))) {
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
        if (!ReceiveBodyBytes(static_cast<unsigned long long>(m_contentLength)))
            Deliver(false);
        return;
    }
    if (m_contentLength == 0 || m_server) {
        Deliver(true);
        return;
    }
    // Neither a length nor chunks: the body ends when the server closes.
    m_untilClose = true;
    if (!ReceiveDataUntilClose(m_bodyLimit))
        Deliver(false);
}

// Reads count more bytes of the body behind those it holds, a piece at a time: the block grows as they arrive,
// to 64 KiB at first and then doubling, so a length that a peer only claims reserves nothing.
bool ClsSocketHttp::ReceiveBodyBytes(unsigned long long count)
{
    m_bodyPending = count;
    return ReceiveBodyPiece();
}

bool ClsSocketHttp::ReceiveBodyPiece()
{
    unsigned long long wanted = m_inLength + m_bodyPending;
    // The room left must take a useful piece, not only none: a sink empties the block after every piece, so a block
    // sized by a small first chunk would read the rest of a body a byte or two at a time.
    if (m_inCapacity - m_inLength < std::min<unsigned long long>(m_bodyPending, s_firstBodyBlock)) {
        unsigned long long grown = std::max<unsigned long long>(2ULL * m_inCapacity, m_inLength + s_firstBodyBlock);
        if (grown > wanted)
            grown = wanted;
        // Refused, the body is answered at once; the refusal is then what is under way.
        ClsHttpBodyPlan refusal;
        if (!MayHold(grown - m_inCapacity, refusal)) {
            RefuseBody(refusal.refusal, refusal.reason, refusal.retryAfter);
            return true;
        }
        auto* block = static_cast<unsigned char*>(realloc(m_inBody, static_cast<size_t>(grown)));
        if (!block)
            return false;
        m_inBody = block;
        m_inCapacity = static_cast<unsigned long>(grown);
    }
    unsigned long long piece = std::min<unsigned long long>(m_bodyPending, m_inCapacity - m_inLength);
    return ReceiveData(m_inBody + m_inLength, static_cast<unsigned long>(piece));
}

// True once the body run is whole. Otherwise the next piece is under way, or the failure has been delivered.
bool ClsSocketHttp::BodyPieceArrived(bool ok, unsigned long length)
{
    m_inLength += length;
    m_bodyPending -= length;
    if (!ok) {
        Deliver(false);
        return false;
    }
    if (m_sink && !FlushToSink())
        return false;
    if (m_bodyPending == 0)
        return true;
    if (!ReceiveBodyPiece())
        Deliver(false);
    return false;
}

// The bytes held go to the sink, all but the last two of a chunk still being read, which may be its CRLF; the
// block is then reused for the next piece. False when the sink refused them: the refusal is on its way.
bool ClsSocketHttp::FlushToSink()
{
    unsigned long const keep = m_chunked && m_chunkState > 0 ? std::min(m_inLength, 2UL) : 0;
    unsigned long const given = m_inLength - keep;
    ClsString reason;
    if (int const refusal = given > 0 ? m_sink->Take(m_inBody, given, reason) : 0) {
        RefuseBody(refusal, reason);
        return false;
    }
    memmove(m_inBody, m_inBody + given, keep);
    m_inLength = keep;
    return true;
}

// The message is complete (or failed): a tunnel's reply goes to the tunnel, a blocking connection keeps the
// message for ReceiveResponse, an asynchronous one hands it to the listener.
void ClsSocketHttp::Deliver(bool ok)
{
    m_receivePhase = 0;
    m_untilClose = false;
    m_chunked = false;
    if (m_tunnelPending) {
        TunnelReplied(ok);
        return;
    }
    if (!m_server)
        m_exchange = false;
    if (!m_async) {
        m_delivered = true;
        m_deliveredOk = ok;
        return;
    }
    if (m_server)
        DeliverRequest(ok);
    else
        DeliverResponse(ok);
}

// The received body passes from the connection to the one who delivers it.
unsigned char* ClsSocketHttp::TakeBody(unsigned long& length)
{
    unsigned char* body = m_inBody;
    length = m_inLength;
    m_inBody = nullptr;
    m_inLength = 0;
    return body;
}

// Then the next request's header block is awaited, unless the connection is to close or awaits the reply first.
void ClsSocketHttp::DeliverRequest(bool ok)
{
    unsigned long length = 0;
    unsigned char* body = TakeBody(length);
    // A body that went to a sink is not delivered again.
    if (m_sink) {
        free(body);
        body = nullptr;
        length = 0;
        m_sink = nullptr;
    }
    bool release = true;
    Alive alive(*this);
    // One request at a time, the request stays the connection's until its reply has gone; otherwise the slot may
    // start reading the next one into it.
    ClsHttpRequest request;
    ClsHttpRequest* delivered = &m_request;
    if (!m_oneAtATime) {
        request = m_request;
        m_request = ClsHttpRequest();
        delivered = &request;
    }
    if (m_pTarget)
        m_pTarget->OnReceivedRequest(m_pUser, ok, delivered, body, length, release);
    if (release)
        free(body);
    if (!alive)
        return;
    if (!ok)
        Close(s_timeout);
    else if (!m_close && !m_oneAtATime && GetDescriptor() >= 0 && !IsReceiving())
        StartHeaderBlock();
}

// The listener hears of the reply before the close it ends with, and finds the connection no longer usable;
// the close's own notification follows the reply's.
void ClsSocketHttp::DeliverResponse(bool ok)
{
    unsigned long length = 0;
    unsigned char* body = TakeBody(length);
    bool release = true;
    Alive alive(*this);
    ClsHttpResponse response = m_response;
    m_response = ClsHttpResponse();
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

bool ClsSocketHttp::StatusHasBody(int status)
{
    return status >= 200 && status != 204 && status != 304;
}
