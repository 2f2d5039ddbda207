// ClsRequestServer's requests: each that has arrived whole waits for its address's turn, is answered through the
// dispatcher with its statements held to one time limit, and what the server holds of its reply counts against its
// address's share and the server's until the system has taken it; a request that waits long at those bounds has the
// reply that moved least lately give way.
#include "core/base/trace.h"
#include "core/system/time2.h"
#include "server/requestConnection.h"
#include "server/restReply.h"

#include <cstdlib>

void ClsRequestServer::OnReceivedRequest(
    void* user, bool ok, ClsHttpRequest* request, unsigned char* body, unsigned long length, bool& release)
{
    auto* connection = static_cast<ClsConnection*>(user);
    // A request that could not be read whole ends its connection, which the connection does itself.
    if (!ok || !request) {
        EndUpload(*connection);
        ReleaseRequest(*connection);
        connection->stage = ClsConnection::eEnding;
        connection->deadline = ClsTime::GetMilliseconds() + s_nClosingMs;
        return;
    }
    release = false;
    // However long it now waits for its turn, an upload that has come whole is no slow one to make way.
    if (connection->upload)
        connection->upload->SetArrived();
    Queue(*connection, *request, body, length);
}

// The client waits for its answer from here, as long as the turns of the others take; it has no deadline.
void ClsRequestServer::Queue(
    ClsConnection& connection, ClsHttpRequest const& request, unsigned char* body, unsigned long length)
{
    connection.stage = ClsConnection::eWaitingTurn;
    connection.deadline = 0;
    connection.heldSince = 0;
    // An address's first request joins the round where it stands, behind the requests already waiting, as if the
    // address had just had its turn: one that went before every other would be answered first as often as its
    // client came back under a new address, or with a new connection once its last had gone, and one that opened
    // its connection long before it asked would go before those that asked meanwhile.
    if (!connection.share->joined) {
        connection.share->joined = true;
        connection.share->lastTurn = m_turns;
    }
    connection.request = &request;
    connection.body = body;
    connection.length = length;
    if (!m_waiting.AddTail(&connection)) {
        connection.Close3();
        return;
    }
    connection.waiting = m_waiting.GetTail();
}

// Whether the replies the server holds leave room for the waiting request: its address holds less than its share, and
// all of them less than the bound in all, or than the bound less its reserve where the address holds any.
bool ClsRequestServer::HasRoom(ClsConnection const& waiting) const
{
    unsigned long long const held = waiting.share->replyBytes;
    unsigned long long const reserve = held == 0 ? 0 : m_limits.repliesInAll / s_nReservePart;
    return held < m_limits.repliesPerAddress && m_replyBytes + reserve < m_limits.repliesInAll;
}

// Of the waiting requests that have room, the first of the address whose turn lies furthest back: each address has one
// request answered in a round, however many connections it holds. None while the replies held reach the bound in all.
ClsRequestServer::ClsConnection* ClsRequestServer::NextInTurn() const
{
    if (m_replyBytes >= m_limits.repliesInAll)
        return nullptr;
    ClsConnection* next = nullptr;
    for (ClsConnection* waiting : m_waiting) {
        if (waiting->GetDescriptor() < 0 || !HasRoom(*waiting))
            continue;
        if (!next || waiting->share->lastTurn < next->share->lastTurn)
            next = waiting;
    }
    return next;
}

void ClsRequestServer::TakeTurns()
{
    unsigned long long const start = ClsTime::GetMilliseconds();
    while (ClsConnection* next = NextInTurn()) {
        m_waiting.Remove(next->waiting);
        next->waiting = nullptr;
        next->share->lastTurn = ++m_turns;
        Answer(*next);
        if (ClsTime::GetMilliseconds() - start >= s_nTurnMs)
            return;
    }
}

void ClsRequestServer::Answer(ClsConnection& connection)
{
    ClsHttpResponse response;
    ClsString text;
    if (connection.upload) {
        ClsString const file = connection.upload->TakeFile();
        EndUpload(connection);
        if (file.IsEmpty())
            Fail(response, text, 507, "Insufficient Storage");
        else
            m_dispatcher.Handle(*connection.request, nullptr, 0, connection.address, response, text, file);
    } else {
        m_dispatcher.Handle(
            *connection.request, connection.body, connection.length, connection.address, response, text);
    }
    NoteRequest(*connection.request, response.status);
    connection.request = nullptr;
    free(connection.body);
    connection.body = nullptr;
    connection.length = 0;
    // The request has its answer, which holds what it needs of it: however slowly its client reads, what is left
    // counts with the replies.
    ReleaseRequest(connection);
    Reply(connection, response, text);
}

void ClsRequestServer::Reply(ClsConnection& connection, ClsHttpResponse& response, ClsString const& text)
{
    unsigned long long const now = ClsTime::GetMilliseconds();
    connection.stage = ClsConnection::eEnding;
    connection.deadline = now + s_nClosingMs;
    // A connection still sending (the "100 Continue" of its request) cannot take its reply: it ends, and the
    // client sees it end and asks again.
    if (connection.IsSending()) {
        connection.Close(s_nClosingMs);
        return;
    }
    unsigned long const size = text.Length();
    if (!connection.reply.Hold(text, size, connection.share->replyBytes, m_replyBytes)) {
        connection.Close(s_nClosingMs);
        return;
    }
    // Set first: a reply sent at once has its notification inside the call.
    connection.stage = ClsConnection::eReplying;
    connection.deadline = TransferDeadline(now, size);
    if (!connection.SendResponse(response, connection.reply, size)) {
        ReleaseReply(connection);
        connection.stage = ClsConnection::eEnding;
        connection.deadline = now + s_nClosingMs;
        connection.Close(s_nClosingMs);
        return;
    }
    // The rest waits for its client to take what the system's buffers hold: how fast it moves counts from here.
    if (connection.stage == ClsConnection::eReplying)
        BeginTransfer(connection, now);
}

void ClsRequestServer::OnSentResponse(void* user, bool, ClsHttpResponse*, unsigned char*, unsigned long, bool&)
{
    auto* connection = static_cast<ClsConnection*>(user);
    ReleaseReply(*connection);
    unsigned long long const now = ClsTime::GetMilliseconds();
    connection->stage = ClsConnection::eAwaitingHead;
    connection->deadline = now + s_nIdleMs;
    // How fast the next head comes counts from here, should it grow to give way.
    BeginTransfer(*connection, now);
}

void ClsRequestServer::ReleaseReply(ClsConnection& connection)
{
    connection.reply.Release();
}

// The request held longest at a bound on replies, once it has waited its while there, has the reply under way that
// moved least lately give way (the one holding most among those that moved as little): of its own address where the
// address's share holds it, of all where the bound in all does. Only replies a look has seen since they began are
// judged, so a reply is never ended before it has had a while to move; and one ends in a tick. True when one ended,
// the room it held given back at once.
bool ClsRequestServer::GiveWay(unsigned long long now)
{
    ClsConnection* longest = nullptr;
    for (ClsConnection* waiting : m_waiting) {
        if (waiting->GetDescriptor() < 0 || HasRoom(*waiting)) {
            waiting->heldSince = 0;
            continue;
        }
        if (waiting->heldSince == 0)
            waiting->heldSince = now;
        if (!longest || waiting->heldSince < longest->heldSince)
            longest = waiting;
    }
    if (!longest || now - longest->heldSince < s_nGiveWayMs)
        return false;
    ClsAddressShare const* share = longest->share;
    bool const atShare = share->replyBytes >= m_limits.repliesPerAddress;
    ClsConnection* slowest = SlowestLately([&](ClsConnection const& connection) {
        return connection.stage == ClsConnection::eReplying && (!atShare || connection.share == share)
            ? connection.reply.Held()
            : 0;
    });
    if (!slowest)
        return false;
    Trace("A reply to %s gave way to a request waiting for room\n", static_cast<char const*>(slowest->address));
    Reset(*slowest);
    ReleaseReply(*slowest);
    return true;
}

void ClsRequestServer::NoteRequest(ClsHttpRequest const& request, int status)
{
    ClsString line;
    line.Format("%s %s %d\n", static_cast<char const*>(request.method), static_cast<char const*>(OneLine(request.path)),
        status);
    Trace2(line);
}
