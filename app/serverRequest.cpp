#include "app/serverRequest.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// An orderly close waits at most this long for the peer to end the connection.
constexpr unsigned long kServerRequestCloseTimeoutMs = 60000;

// Every request alive. A request frees itself; the list lets the exit free those still closing.
std::vector<ClsServerRequest*>& LiveRequests()
{
    static std::vector<ClsServerRequest*> requests;
    return requests;
}

} // namespace

ClsServerRequest::ClsServerRequest(void const* owner, Connected connected)
    : m_pOwner(owner)
    , m_connected(std::move(connected))
{
    m_socket.SetTarget(this, nullptr);
    LiveRequests().push_back(this);
}

ClsServerRequest::~ClsServerRequest()
{
    m_socket.SetTarget(nullptr, nullptr);
    std::vector<ClsServerRequest*>& requests = LiveRequests();
    requests.erase(std::remove(requests.begin(), requests.end(), this), requests.end());
}

ClsServerRequest::eStart ClsServerRequest::Start(
    ClsString const& host, void const* owner, Connected connected, bool keepAlive)
{
    auto* request = new ClsServerRequest(owner, std::move(connected));
    if (!request->m_socket.Open(true, true)) {
        delete request;
        return eNotOpened;
    }
    // A connection that fails at once reports it inside Connect: the request must outlive that call.
    request->m_nBusy++;
    bool const started = request->m_socket.Connect(host, keepAlive);
    request->m_nBusy--;
    if (!started) {
        request->End();
        return eNotConnected;
    }
    request->Settle();
    return eStarted;
}

bool ClsServerRequest::Send(ClsHttpRequest const& request, unsigned char* body, unsigned long length, Replied replied)
{
    if (m_bEnding) {
        free(body);
        return false;
    }
    m_request = request;
    m_replied = std::move(replied);
    m_bSent = m_socket.SendRequest(m_request, body, length);
    if (!m_bSent)
        m_replied = nullptr;
    return m_bSent;
}

void ClsServerRequest::Abandon(void const* owner)
{
    std::vector<ClsServerRequest*> const requests = LiveRequests();
    for (ClsServerRequest* request : requests) {
        if (request->m_pOwner == owner) {
            request->m_pOwner = nullptr;
            request->End();
        }
    }
}

void ClsServerRequest::FreeAll()
{
    std::vector<ClsServerRequest*> const requests = LiveRequests();
    for (ClsServerRequest* request : requests)
        delete request;
}

size_t ClsServerRequest::GetCount()
{
    return LiveRequests().size();
}

void ClsServerRequest::OnConnect(void*, int result)
{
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
    Replied const replied = std::move(m_replied);
    m_replied = nullptr;
    ClsString const text(reinterpret_cast<char const*>(body), body ? length : 0);
    Call([&] {
        if (replied)
            replied(*this, ok, response, text);
    });
}

void ClsServerRequest::OnClose(void*, int)
{
    m_bClosed = true;
    End();
}

void ClsServerRequest::Call(std::function<void()> const& callback)
{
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
    m_replied = nullptr;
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
    if (m_bEnding && m_nBusy == 0 && (m_bClosed || m_socket.GetDescriptor() < 0))
        delete this;
}
