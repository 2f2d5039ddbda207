/*
 * Runs self-owning asynchronous HTTP requests. Begin puts a request on the heap and connects its
 * socket, and the socket's events (OnConnect, OnReceivedResponse, OnClose) reach the stored
 * callbacks through Call. A request deletes itself in Settle once End has started closing it, no
 * call is in progress (m_nBusy zero) and the socket is closed. A static list of live requests lets
 * Abandon detach requests by owner and FreeAll delete the rest at exit. AskOnce builds a single
 * question and answer on top, and reports a failure either by its return value or by one empty
 * reply.
 */
#include "app/serverRequest.h"

#include "core/base/directories.h"
#include "core/net/socket.h"
#include "data/settings.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// An orderly close waits at most this long for the peer to end the connection.
constexpr unsigned long kServerRequestCloseTimeoutMs = 60000;

// Every request alive. A request frees itself; the list lets the exit free those still closing. Never destroyed:
// views held by singletons abandon their requests after static destruction has begun.
std::vector<ClsServerRequest*>& LiveRequests()
{
    static auto* requests = new std::vector<ClsServerRequest*>;
    return *requests;
}

} // namespace

ClsServerRequest::ClsServerRequest(void const* owner, Connected connected)
    : m_pOwner(owner)
    , m_connected(std::move(connected))
{
    // Makes this request the socket's target, so its events come to OnConnect, OnReceivedResponse
    // and OnClose.
    m_socket.SetTarget(this, nullptr);
    LiveRequests().push_back(this);
}

ClsServerRequest::~ClsServerRequest()
{
    // Detached first, so no late socket event reaches a request being destroyed.
    m_socket.SetTarget(nullptr, nullptr);
    std::vector<ClsServerRequest*>& requests = LiveRequests();
    // The erase-remove drops the entry for this request, so GetCount and FreeAll no longer see it.
    requests.erase(std::remove(requests.begin(), requests.end(), this), requests.end());
}

ClsServerRequest::eStart ClsServerRequest::Start(
    ClsString const& host, void const* owner, Connected connected, bool keepAlive)
{
    Options options;
    options.keepAlive = keepAlive;
    return Begin(host, owner, std::move(connected), options);
}

ClsServerRequest::eStart ClsServerRequest::StartToServer(void const* owner, Connected connected)
{
    // Offline there is no server to reach: no socket is opened for nothing.
    if (!g_hostConfigured)
        return eOffline;
    return Start(g_host, owner, std::move(connected));
}

ClsServerRequest::eStart ClsServerRequest::Ask(
    ClsString const& host, void const* owner, ClsHttpRequest const& request, Answered answered)
{
    Options options;
    options.keepAlive = false;
    return AskOnce(host, owner, request, std::move(answered), options);
}

ClsServerRequest::eStart ClsServerRequest::Fetch(
    ClsString const& path, void const* owner, unsigned long limit, Answered answered)
{
    ClsString const host = ContentHost();
    // An empty content host, from both the variable and the setting, is treated as offline.
    if (host.IsEmpty())
        return eOffline;
    ClsHttpRequest request;
    request.method = "GET";
    request.host = host;
    request.path = path;
    Options options;
    // Fetch uses a plain, non-secure connection, and the limit caps the reply body through
    // SetBodyLimit.
    options.secure = false;
    options.keepAlive = false;
    options.bodyLimit = limit;
    return AskOnce(host, owner, request, std::move(answered), options);
}

ClsServerRequest::eStart ClsServerRequest::Begin(
    ClsString const& host, void const* owner, Connected connected, Options const& options)
{
    auto* request = new ClsServerRequest(owner, std::move(connected));
    request->m_socket.SetBodyLimit(options.bodyLimit);
    if (!request->m_socket.Open(options.secure, true)) {
        // Nothing has been reported yet, so a direct delete is enough.
        delete request;
        return eNotOpened;
    }
    // A connection that fails at once reports it inside Connect: the request must outlive that call.
    request->m_nBusy++;
    bool const started = request->m_socket.Connect(host, options.keepAlive);
    request->m_nBusy--;
    if (!started) {
        // End starts the close; Settle deletes the request once nothing is busy.
        request->End();
        return eNotConnected;
    }
    // If a failure inside Connect already ran End, this is where the request is deleted; otherwise
    // it waits for OnConnect.
    request->Settle();
    return eStarted;
}

ClsServerRequest::eStart ClsServerRequest::AskOnce(
    ClsString const& host, void const* owner, ClsHttpRequest const& request, Answered answered, Options const& options)
{
    // A failure while Begin runs is told by its return alone, so the caller never hears of a question it has
    // not yet seen start.
    struct Progress {
        bool starting = true;
        bool failedEarly = false;
    };
    auto progress = std::make_shared<Progress>();
    // Copies answered and the shared progress, so the connect callback can run after AskOnce has
    // returned.
    auto const fail = [answered, progress] {
        if (progress->starting)
            progress->failedEarly = true;
        else
            answered(ClsServerReply());
    };
    eStart const started = Begin(
        host, owner,
        [request, answered, fail](ClsServerRequest& self, int result) {
            if (result != 0) {
                fail();
                return;
            }
            auto const received = [answered](ClsServerRequest&, ClsServerReply const& reply) { answered(reply); };
            if (!self.SendRaw(request, nullptr, 0, received))
                fail();
        },
        options);
    progress->starting = false;
    // Example: if Connect fails at once inside Begin, fail only sets failedEarly, and eStarted
    // turns into eNotConnected; a failure after the return calls answered once with an empty
    // ServerReply.
    return started == eStarted && progress->failedEarly ? eNotConnected : started;
}

bool ClsServerRequest::Send(ClsHttpRequest const& request, unsigned char* body, unsigned long length, Replied replied)
{
    return SendRaw(
        request, body, length, [replied = std::move(replied)](ClsServerRequest& self, ClsServerReply const& reply) {
            // Adapts a raw reply to Replied: the ok flag, the response and the body as text.
            replied(self, reply.ok, reply.response, reply.Text());
        });
}

bool ClsServerRequest::SendRaw(
    ClsHttpRequest const& request, unsigned char* body, unsigned long length, Received received)
{
    // A request that is ending takes no new send; the body is freed because no socket will take
    // it.
    if (m_bEnding) {
        free(body);
        return false;
    }
    m_request = request;
    m_received = std::move(received);
    // Call reads m_bSent afterwards: a callback that sends again keeps the request alive instead
    // of ending it.
    m_bSent = m_socket.SendRequest(m_request, body, length);
    if (!m_bSent)
        m_received = nullptr;
    return m_bSent;
}

void ClsServerRequest::Abandon(void const* owner)
{
    // Iterates over a copy, because End may delete requests, which erases them from the live list.
    std::vector<ClsServerRequest*> const requests = LiveRequests();
    for (ClsServerRequest* request : requests) {
        if (request->m_pOwner == owner) {
            // With the owner cleared and End dropping the callbacks, nothing calls back into the
            // departing owner.
            request->m_pOwner = nullptr;
            request->End();
        }
    }
}

void ClsServerRequest::FreeAll()
{
    // Iterates over a copy, because each destructor erases its own entry.
    std::vector<ClsServerRequest*> const requests = LiveRequests();
    for (ClsServerRequest* request : requests)
        delete request;
}

size_t ClsServerRequest::GetCount()
{
    return LiveRequests().size();
}

ClsString ClsServerRequest::ContentHost()
{
    // Read, never stored: the server's host, kept in the setting, is back at the first run without the variable.
    if (g_dataHost.HasContent())
        return g_dataHost;
    ClsString host;
    ClsSettings::GetSingleton()->Get("data_host", host);
    return host;
}

char const* ClsServerRequest::StartError(eStart started)
{
    return started == eNotOpened ? "Cannot open connection to PsalmLantern server"
                                 : "Cannot create connection to PsalmLantern server";
}

ClsString ClsServerRequest::ConnectionError(int result)
{
    ClsString text = strCouldNotConnect;
    if (ClsSocket::IsCertificateRefused(result))
        text += ClsString("\n\nThe certificate of ") + g_host + " is not trusted.";
    return text;
}

void ClsServerRequest::OnConnect(void*, int result)
{
    // Moved out before the call, so each callback runs at most once and a later OnClose finds
    // nothing left to report.
    Connected const connected = std::move(m_connected);
    m_connected = nullptr;
    Call([&] {
        if (connected)
            connected(*this, result);
    });
}

void ClsServerRequest::OnReceivedResponse(
    void*, bool ok, ClsHttpResponse* response, unsigned char* body, unsigned long length, bool&)
{
    Received const received = std::move(m_received);
    m_received = nullptr;
    // Length is forced to 0 when there is no body, so Text never reads a null block.
    ClsServerReply const reply { ok, response, body, body ? length : 0 };
    Call([&] {
        if (received)
            received(*this, reply);
    });
}

void ClsServerRequest::OnClose(void*, int result)
{
    // Lets Settle delete the request once the socket has reported its close.
    m_bClosed = true;
    // Whoever still waits hears of the end once: a caller's spinner must not turn on for ever.
    m_nBusy++;
    bool release = true;
    if (m_connected)
        OnConnect(nullptr, result < 0 ? result : -1);
    else if (m_received)
        OnReceivedResponse(nullptr, false, nullptr, nullptr, 0, release);
    m_nBusy--;
    End();
}

void ClsServerRequest::Call(std::function<void()> const& callback)
{
    // Clearing m_bSent before the callback is how Call tells whether the callback sent a new
    // request.
    m_nBusy++;
    m_bSent = false;
    if (!m_bEnding)
        callback();
    m_nBusy--;
    if (!m_bSent)
        End();
    else
        Settle();
}

void ClsServerRequest::End()
{
    m_connected = nullptr;
    m_received = nullptr;
    // The socket is closed only once; m_nBusy keeps a nested Settle, run by events inside Close,
    // from deleting the request mid-call.
    if (!m_bEnding) {
        m_bEnding = true;
        m_nBusy++;
        m_socket.Close(kServerRequestCloseTimeoutMs);
        m_nBusy--;
    }
    Settle();
}

void ClsServerRequest::Settle()
{
    // Both the closed flag and the descriptor are checked, so a socket that never connected also
    // lets the request go.
    if (m_bEnding && m_nBusy == 0 && (m_bClosed || m_socket.GetDescriptor() < 0))
        delete this;
}
