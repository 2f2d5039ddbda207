#include "server/requestServer.h"

#include "core/base/map.h"
#include "core/base/trace.h"
#include "core/system/time2.h"
#include "server/restReply.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>

namespace {

// Out of descriptors is reported at most this often, however many connections it turns away.
constexpr unsigned long long s_restReportMs = 60000;
// A server under a limit so low that the reserve takes it all still answers a few clients.
constexpr unsigned long s_leastCapacity = 8;

unsigned long CapacityOfDescriptors()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 4096;
    unsigned long const descriptors = static_cast<unsigned long>(limit.rlim_cur);
    if (descriptors < ClsRequestServer::s_nReserve + s_leastCapacity)
        return s_leastCapacity;
    return descriptors - ClsRequestServer::s_nReserve;
}

unsigned long long TransferDeadline(unsigned long long now, unsigned long long bytes)
{
    return now + ClsRequestServer::s_nTransferMs + bytes / ClsRequestServer::s_nSlowestBytesPerMs;
}

} // namespace

class ClsRequestServer::ClsConnection : public ClsSocketHttp {
public:
    ClsString address;
    unsigned long long deadline = 0; // when the connection is ended unless it moves on; 0 none
    bool awaitingHead = true; // between requests: it may be ended to make room for a new one
    std::unique_ptr<ClsUploadPart> upload; // the body on its way to disk
};

ClsRequestServer::ClsRequestServer()
    : m_nCapacity(CapacityOfDescriptors())
{
    m_listener.SetTarget(this, nullptr);
}

ClsRequestServer::~ClsRequestServer()
{
    for (ClsConnection* connection : m_connections) {
        connection->SetTarget(nullptr, nullptr);
        EndUpload(*connection);
        delete connection;
    }
    m_listener.SetTarget(nullptr, nullptr);
}

bool ClsRequestServer::Listen(ClsString const& address, int port, ClsString& error)
{
    in_addr parsed {};
    if (inet_pton(AF_INET, address, &parsed) != 1) {
        error.Format("\"%s\" is no IPv4 address", static_cast<char const*>(address));
        return false;
    }
    m_listener.SetListenAddress(ntohl(parsed.s_addr));
    if (m_listener.Open(m_secure, true) && m_listener.Listen(port)) {
        // Not before: a second server started on the port fails above and leaves the running one's parts alone.
        m_intake.RemoveLeftovers();
        return true;
    }
    if (ClsSocket::GetLastSocketError() == EADDRINUSE)
        error.Format("%s:%d is in use by another program, perhaps a server started before",
            static_cast<char const*>(address), port);
    else
        error.Format("Cannot listen on %s:%d (with fullchain.pem and privkey.pem in the folder)",
            static_cast<char const*>(address), port);
    return false;
}

void ClsRequestServer::OnListen(void*, int result)
{
    if (result != 0)
        return;
    auto* connection = new ClsConnection;
    connection->SetTarget(this, connection);
    connection->SetBodyLimit(ClsServerDispatcher::s_nUploadLimit);
    connection->SetIdleSeconds(static_cast<unsigned long>(s_nIdleMs / 1000));
    // A connection that could not be taken is released; Tick deletes it. One taken is admitted by OnConnect.
    m_connections.AddTail(connection);
    if (!m_listener.Accept(*connection)) {
        int const error = ClsSocket::GetLastSocketError();
        connection->Close3();
        if (error == EMFILE || error == ENFILE)
            Rest(ClsTime::GetMilliseconds());
    }
}

// Inside the accept, before the connection reads: a client whose head is there by then (the server was held up
// between the handshake's flights) has it read before the accept returns, and it must find its address known.
void ClsRequestServer::OnConnect(void* user, int result)
{
    auto* connection = static_cast<ClsConnection*>(user);
    if (!connection || result != 0)
        return;
    if (!Admit(*connection)) {
        connection->Close3();
        return;
    }
    // A reply goes out as its header and then its body; held back until the client acknowledges the header,
    // which it delays, the body would wait some 40 ms.
    int on = 1;
    setsockopt(connection->GetDescriptor(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// The new connection is held when its address has room and the server has, or can make it.
bool ClsRequestServer::Admit(ClsConnection& connection)
{
    connection.address = connection.GetAddress(ClsSocket::eLocalOrPeer);
    connection.deadline = ClsTime::GetMilliseconds() + s_nHeadMs;
    unsigned long fromAddress = 0;
    for (ClsConnection const* held : m_connections) {
        if (held->GetDescriptor() >= 0 && held->address == connection.address)
            fromAddress++;
    }
    if (fromAddress > s_nPerAddress)
        return false;
    return m_connections.GetCount() <= m_nCapacity || MakeRoom(connection);
}

// At the cap, the oldest connection waiting for a request, of the address that holds the most, makes way: those
// who open connections and send nothing lose them first. False when every connection is busy with a request.
bool ClsRequestServer::MakeRoom(ClsConnection const& arrived)
{
    ClsMap<ClsString, unsigned long> held;
    for (ClsConnection const* connection : m_connections) {
        if (connection->GetDescriptor() < 0)
            continue;
        unsigned long* count = held.Lookup(connection->address);
        (void)held.SetAt(connection->address, count ? *count + 1 : 1);
    }
    ClsConnection* chosen = nullptr;
    unsigned long most = 0;
    for (ClsConnection* connection : m_connections) {
        if (connection == &arrived || connection->GetDescriptor() < 0 || !connection->awaitingHead)
            continue;
        unsigned long const count = *held.Lookup(connection->address);
        if (count > most) {
            chosen = connection;
            most = count;
        }
    }
    if (!chosen)
        return false;
    chosen->Close3();
    return true;
}

// Out of descriptors, the listener would wake every poll for a connection it cannot take.
void ClsRequestServer::Rest(unsigned long long now)
{
    m_restUntil = now + s_nRestMs;
    m_listener.PauseListening(true);
    if (m_lastRestReport != 0 && now - m_lastRestReport < s_restReportMs)
        return;
    m_lastRestReport = now;
    Trace("Error: Out of file descriptors with %lu connections: new connections wait\n", Connections());
}

void ClsRequestServer::OnReceivedRequestHead(
    void* user, ClsHttpRequest const& request, long long length, ClsHttpBodyPlan& plan)
{
    auto* connection = static_cast<ClsConnection*>(user);
    unsigned long long const now = ClsTime::GetMilliseconds();
    connection->awaitingHead = false;
    EndUpload(*connection);
    plan.limit = ClsServerDispatcher::BodyLimit(request.path);
    if (length > static_cast<long long>(plan.limit)) {
        plan.refusal = 413;
        plan.reason = "Payload Too Large";
    } else if (ClsServerDispatcher::TakesBodyFile(request)) {
        connection->upload = m_intake.Admit(connection->address, length, plan);
    }
    if (plan.refusal != 0) {
        NoteRequest(request, plan.refusal);
        connection->deadline = now + s_nClosingMs;
        return;
    }
    connection->deadline = TransferDeadline(now, length >= 0 ? static_cast<unsigned long long>(length) : plan.limit);
}

void ClsRequestServer::OnReceivedRequest(
    void* user, bool ok, ClsHttpRequest* request, unsigned char* body, unsigned long length, bool&)
{
    auto* connection = static_cast<ClsConnection*>(user);
    // A request that could not be read whole ends its connection, which the connection does itself.
    if (!ok || !request) {
        EndUpload(*connection);
        connection->deadline = ClsTime::GetMilliseconds() + s_nClosingMs;
        return;
    }
    Answer(*connection, *request, body, length);
}

void ClsRequestServer::Answer(
    ClsConnection& connection, ClsHttpRequest const& request, unsigned char* body, unsigned long length)
{
    ClsHttpResponse response;
    ClsString text;
    if (connection.upload) {
        ClsString const file = connection.upload->TakeFile();
        EndUpload(connection);
        if (file.IsEmpty())
            Fail(response, text, 507, "Insufficient Storage");
        else
            m_dispatcher.Handle(request, nullptr, 0, connection.address, response, text, file);
    } else {
        m_dispatcher.Handle(request, body, length, connection.address, response, text);
    }
    NoteRequest(request, response.status);
    unsigned long long const now = ClsTime::GetMilliseconds();
    // A request sent before the last reply was out cannot be answered in turn: the connection ends, and the
    // client sees it end and asks again.
    if (connection.IsSending()) {
        connection.deadline = now + s_nClosingMs;
        connection.Close(s_nClosingMs);
        return;
    }
    unsigned long const size = text.Length();
    unsigned char* reply = nullptr;
    if (size > 0) {
        reply = static_cast<unsigned char*>(malloc(size));
        if (!reply) {
            connection.deadline = now + s_nClosingMs;
            connection.Close(s_nClosingMs);
            return;
        }
        memcpy(reply, static_cast<char const*>(text), size);
    }
    connection.deadline = TransferDeadline(now, size);
    // From here the reply is the connection's, sent or not.
    if (!connection.SendResponse(response, reply, size)) {
        connection.deadline = now + s_nClosingMs;
        connection.Close(s_nClosingMs);
    }
}

void ClsRequestServer::OnSentResponse(void* user, bool, ClsHttpResponse*, unsigned char*, unsigned long, bool&)
{
    auto* connection = static_cast<ClsConnection*>(user);
    connection->awaitingHead = true;
    connection->deadline = ClsTime::GetMilliseconds() + s_nIdleMs;
}

void ClsRequestServer::EndUpload(ClsConnection& connection)
{
    if (!connection.upload)
        return;
    m_intake.Release(*connection.upload);
    connection.upload.reset();
}

void ClsRequestServer::NoteRequest(ClsHttpRequest const& request, int status)
{
    ClsString line;
    line.Format("%s %s %d\n", static_cast<char const*>(request.method), static_cast<char const*>(OneLine(request.path)),
        status);
    Trace2(line);
}

void ClsRequestServer::Tick()
{
    unsigned long long const now = ClsTime::GetMilliseconds();
    for (auto* node = m_connections.GetHead(); node;) {
        auto* next = node->next;
        ClsConnection* connection = node->data;
        if (connection->GetDescriptor() >= 0 && connection->deadline != 0 && now > connection->deadline)
            connection->Close3();
        if (connection->GetDescriptor() < 0) {
            EndUpload(*connection);
            delete connection;
            m_connections.Remove(node);
        }
        node = next;
    }
    if (m_restUntil != 0 && now >= m_restUntil) {
        m_restUntil = 0;
        m_listener.PauseListening(false);
    }
}
