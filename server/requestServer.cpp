// ClsRequestServer's listening, the admission of connections, their deadlines and their ends; the requests and their
// replies have requestServerTurns.cpp.
#include "server/requestServer.h"

#include "core/base/trace.h"
#include "core/system/time2.h"
#include "data/settings.h"
#include "server/clientNetwork.h"
#include "server/requestConnection.h"
#include "server/transmittedBytes.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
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

} // namespace

ClsConnectionLimits ClsConnectionLimits::FromSettings()
{
    ClsConnectionLimits limits;
    limits.stallMs
        = static_cast<unsigned long long>(PositiveSetting("transfer_stall_ms", static_cast<long>(limits.stallMs)));
    limits.repliesPerAddress
        = MegabytesSetting("replies_per_address_mb", static_cast<long>(limits.repliesPerAddress >> 20));
    limits.repliesInAll = MegabytesSetting("replies_mb", static_cast<long>(limits.repliesInAll >> 20));
    limits.bodiesPerAddress
        = MegabytesSetting("bodies_per_address_mb", static_cast<long>(limits.bodiesPerAddress >> 20));
    limits.bodiesInAll = MegabytesSetting("bodies_mb", static_cast<long>(limits.bodiesInAll >> 20));
    return limits;
}

ClsRequestServer::ClsRequestServer()
    : m_nCapacity(CapacityOfDescriptors())
{
    m_listener.SetTarget(this, nullptr);
}

ClsRequestServer::~ClsRequestServer()
{
    for (ClsConnection* connection : m_connections) {
        connection->SetTarget(nullptr, nullptr);
        Forget(*connection);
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
    connection->SetHeadLimit(s_nHeadBytes);
    connection->SetIdleSeconds(static_cast<unsigned long>(s_nIdleMs / 1000));
    // A request waits for its turn after it has arrived; the next one stays with the client meanwhile.
    connection->SetOneRequestAtATime(true);
    // A connection that could not be taken is released; Tick deletes it.
    m_connections.AddTail(connection);
    if (!m_listener.Accept(*connection)) {
        int const error = ClsSocket::GetLastSocketError();
        connection->Close3();
        if (error == EMFILE || error == ENFILE)
            Rest(ClsTime::GetMilliseconds());
    }
}

// Inside the accept, before a byte of the connection is read: a client that sends its request with the last
// flight of its handshake may have it read within the accept, and the request must find its connection held, its
// address known.
void ClsRequestServer::OnConnect(void* user, int result)
{
    auto* connection = static_cast<ClsConnection*>(user);
    if (!connection)
        return;
    if (result != 0 || !Admit(*connection)) {
        connection->Close3();
        return;
    }
    // A reply goes out as its header and then its body; held back until the client acknowledges the header,
    // which it delays, the body would wait some 40 ms.
    int on = 1;
    setsockopt(connection->GetDescriptor(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (m_sendBuffer > 0)
        setsockopt(connection->GetDescriptor(), SOL_SOCKET, SO_SNDBUF, &m_sendBuffer, sizeof m_sendBuffer);
}

// The new connection is held when its address has room and the server has, or each can make it. A church behind
// one address keeps its computers' idle connections open; the oldest of them makes way for a new one.
bool ClsRequestServer::Admit(ClsConnection& connection)
{
    unsigned long long const now = ClsTime::GetMilliseconds();
    connection.address = ClientNetwork(connection.GetAddress(ClsSocket::eLocalOrPeer));
    connection.deadline = now + s_nHeadMs;
    // How fast its first head comes counts from here, should it grow to give way.
    BeginTransfer(connection, now);
    ClsAddressShare* share = m_shares.Lookup(connection.address);
    if (!share && m_shares.SetAt(connection.address, ClsAddressShare()))
        share = m_shares.Lookup(connection.address);
    if (!share)
        return false;
    connection.share = share;
    share->connections++;
    // The connections already ended wait in the list until Tick deletes them; they hold no descriptor.
    unsigned long open = 0;
    unsigned long fromAddress = 0;
    for (ClsConnection const* held : m_connections) {
        if (held->GetDescriptor() < 0)
            continue;
        open++;
        fromAddress += held->address == connection.address;
    }
    if (fromAddress > s_nPerAddress) {
        ClsConnection* idle = OldestOf(connection.address, connection, true);
        if (!idle)
            return false;
        idle->Close3();
        open--;
    }
    return open <= m_nCapacity || MakeRoom(connection);
}

// At the cap, a body or a reply moving at least as fast as the uploads' floor, on average since it began, is ended
// only when no other connection is left to end, and then the slowest of them: no number of slow clients, from however
// many addresses, cuts a transfer moving at an honest rate. Of the others, an address holding the most gives up its
// oldest, whatever it waits for, though one with no request under way first: those who open connections and hold
// them lose them first, and a fresh address is never turned away. Where many addresses hold as many (one each, from
// thousands of addresses), a connection still in its handshake or its head, or idle, goes before an upload or a reply
// under way, however long that has run. False when there is nothing but the arrived connection to end.
bool ClsRequestServer::MakeRoom(ClsConnection const& arrived)
{
    unsigned long long const now = ClsTime::GetMilliseconds();
    unsigned long long const floor = ClsUploadIntake::FloorBytesPerS();
    ClsMap<ClsString, unsigned long> held;
    bool spare = false; // whether a connection other than those keeping the floor may go
    for (ClsConnection* connection : m_connections) {
        if (connection->GetDescriptor() < 0)
            continue;
        unsigned long* count = held.Lookup(connection->address);
        (void)held.SetAt(connection->address, count ? *count + 1 : 1);
        // A body's count costs nothing to read; a reply's is what the last look found.
        if (connection->stage == ClsConnection::eReadingBody)
            Look(*connection, now);
        ClsTransferPace const& pace = connection->pace;
        connection->spared = connection != &arrived && IsTransferring(*connection) && pace.Age() > 0
            && pace.Bytes() * 1000 >= floor * pace.Age();
        spare |= connection != &arrived && !connection->spared;
    }
    ClsConnection* chosen = spare ? OldestOfMost(arrived, held) : SlowestOf(arrived);
    if (!chosen)
        return false;
    chosen->Close3();
    return true;
}

// Of the connections that may go, but those keeping the floor, the oldest of an address holding the most, one with
// no request under way first.
ClsRequestServer::ClsConnection* ClsRequestServer::OldestOfMost(
    ClsConnection const& arrived, ClsMap<ClsString, unsigned long> const& held) const
{
    auto const mayGo = [&](ClsConnection const* connection) {
        return connection != &arrived && connection->GetDescriptor() >= 0 && !connection->spared;
    };
    unsigned long most = 0;
    for (ClsConnection const* connection : m_connections) {
        if (mayGo(connection))
            most = std::max(most, *held.Lookup(connection->address));
    }
    ClsConnection* chosen = nullptr;
    for (ClsConnection* connection : m_connections) {
        if (!mayGo(connection) || *held.Lookup(connection->address) != most)
            continue;
        if (connection->stage == ClsConnection::eAwaitingHead)
            return connection;
        if (!chosen)
            chosen = connection;
    }
    return chosen;
}

// Of the connections keeping the floor, the one whose body or reply has come slowest on average.
ClsRequestServer::ClsConnection* ClsRequestServer::SlowestOf(ClsConnection const& arrived) const
{
    ClsConnection* chosen = nullptr;
    for (ClsConnection* connection : m_connections) {
        if (connection == &arrived || connection->GetDescriptor() < 0 || !connection->spared)
            continue;
        // Their bytes a second compared without the division's rounding.
        ClsTransferPace const& pace = connection->pace;
        if (!chosen || pace.Bytes() * chosen->pace.Age() < chosen->pace.Bytes() * pace.Age())
            chosen = connection;
    }
    return chosen;
}

// The address's connection held longest apart from the arrived one, of those between requests when idle is set.
ClsRequestServer::ClsConnection* ClsRequestServer::OldestOf(
    ClsString const& address, ClsConnection const& arrived, bool idle) const
{
    for (ClsConnection* connection : m_connections) {
        if (connection != &arrived && connection->GetDescriptor() >= 0 && connection->address == address
            && (!idle || connection->stage == ClsConnection::eAwaitingHead))
            return connection;
    }
    return nullptr;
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

void ClsRequestServer::EndUpload(ClsConnection& connection)
{
    if (!connection.upload)
        return;
    m_intake.Release(*connection.upload);
    connection.upload.reset();
}

// Everything the connection holds of the server's goes back before it is deleted.
void ClsRequestServer::Forget(ClsConnection& connection)
{
    EndUpload(connection);
    ReleaseReply(connection);
    ReleaseRequest(connection);
    if (connection.waiting) {
        m_waiting.Remove(connection.waiting);
        connection.waiting = nullptr;
    }
    if (connection.share && --connection.share->connections == 0)
        (void)m_shares.RemoveKey(connection.address);
    connection.share = nullptr;
}

// How far the connection's head or body has come, or its reply: a head or body by the bytes read, a reply by those its
// client's window has let through, whatever the system's buffers still hold of it.
unsigned long long ClsRequestServer::Moved(ClsConnection const& connection)
{
    if (connection.stage == ClsConnection::eReplying)
        return TransmittedBytes(connection.GetDescriptor());
    return connection.GetBytesReceived();
}

void ClsRequestServer::BeginTransfer(ClsConnection& connection, unsigned long long now)
{
    connection.pace.Begin(now, Moved(connection));
}

void ClsRequestServer::Look(ClsConnection& connection, unsigned long long now) const
{
    connection.pace.Look(now, Moved(connection), m_limits.stallMs);
}

bool ClsRequestServer::IsTransferring(ClsConnection const& connection)
{
    return connection.stage == ClsConnection::eReadingBody || connection.stage == ClsConnection::eReplying;
}

// A body or a reply that has moved nothing for the while; the socket's own time-out, far longer, still applies. A
// body's bytes are counted as they are read, and looked at on every tick. A reply's socket wakes for more only once
// the system's buffers have much room, which a client reading slowly may take far longer than the while to free, and
// what it has moved takes a system call to tell: each reply under way is looked at every so often, and once more
// before it is ended, so the replies a tick looks at stay few however many are under way.
bool ClsRequestServer::IsStalled(ClsConnection& connection, unsigned long long now) const
{
    if (!IsTransferring(connection))
        return false;
    auto const standsUntil
        = [&] { return std::max(connection.GetLastActivity(), connection.pace.MovedAt()) + m_limits.stallMs; };
    if (connection.stage == ClsConnection::eReadingBody || now >= connection.pace.LookedAt() + s_nLookMs
        || (now > standsUntil() && connection.pace.LookedAt() < now))
        Look(connection, now);
    return now > standsUntil();
}

// Reset rather than closed: the rest of a reply would wait in the system's buffers for a reader that never comes,
// and the client learns at once that the connection is lost.
void ClsRequestServer::Reset(ClsConnection& connection)
{
    linger const abort { 1, 0 };
    setsockopt(connection.GetDescriptor(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    connection.Close3();
}

bool ClsRequestServer::Tick()
{
    unsigned long long const now = ClsTime::GetMilliseconds();
    for (auto* node = m_connections.GetHead(); node;) {
        auto* next = node->next;
        ClsConnection* connection = node->data;
        if (connection->GetDescriptor() >= 0 && IsStalled(*connection, now))
            Reset(*connection);
        else if (connection->GetDescriptor() >= 0 && connection->deadline != 0 && now > connection->deadline)
            connection->Close3();
        if (connection->GetDescriptor() < 0) {
            Forget(*connection);
            delete connection;
            m_connections.Remove(node);
        }
        node = next;
    }
    if (m_restUntil != 0 && now >= m_restUntil) {
        m_restUntil = 0;
        m_listener.PauseListening(false);
    }
    TakeTurns();
    if (!GiveWay(now))
        return false;
    TakeTurns();
    return true;
}
