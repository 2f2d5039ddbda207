// ClsRequestServer's requests: each that has arrived whole waits for its address's turn, is answered through the
// dispatcher with its statements held to one time limit, and its reply counts against its address's share and the
// server's until it has gone.
#include "core/base/trace.h"
#include "core/system/time2.h"
#include "server/requestConnection.h"
#include "server/restReply.h"

#include <cstdlib>
#include <cstring>

void ClsRequestServer::OnReceivedRequest(
    void* user, bool ok, ClsHttpRequest* request, unsigned char* body, unsigned long length, bool& release)
{
    auto* connection = static_cast<ClsConnection*>(user);
    // A request that could not be read whole ends its connection, which the connection does itself.
    if (!ok || !request) {
        EndUpload(*connection);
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

// Of the waiting requests whose address holds less than its share of replies not yet sent, the first of the
// address whose turn lies furthest back: each address has one request answered in a round, however many
// connections it holds. None while all replies not yet sent hold the bound in all.
ClsRequestServer::ClsConnection* ClsRequestServer::NextInTurn() const
{
    if (m_replyBytes >= m_limits.repliesInAll)
        return nullptr;
    ClsConnection* next = nullptr;
    for (ClsConnection* waiting : m_waiting) {
        if (waiting->GetDescriptor() < 0 || waiting->share->replyBytes >= m_limits.repliesPerAddress)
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
    unsigned char* reply = nullptr;
    if (size > 0) {
        reply = static_cast<unsigned char*>(malloc(size));
        if (!reply) {
            connection.Close(s_nClosingMs);
            return;
        }
        memcpy(reply, static_cast<char const*>(text), size);
    }
    // Set first: a reply sent at once has its notification inside the call.
    connection.stage = ClsConnection::eReplying;
    connection.deadline = TransferDeadline(now, size);
    HoldReply(connection, size);
    // From here the reply is the connection's, sent or not.
    if (!connection.SendResponse(response, reply, size)) {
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
    connection->stage = ClsConnection::eAwaitingHead;
    connection->deadline = ClsTime::GetMilliseconds() + s_nIdleMs;
}

void ClsRequestServer::HoldReply(ClsConnection& connection, unsigned long long size)
{
    connection.replyBytes = size;
    connection.share->replyBytes += size;
    m_replyBytes += size;
}

void ClsRequestServer::ReleaseReply(ClsConnection& connection)
{
    if (connection.replyBytes == 0)
        return;
    connection.share->replyBytes -= connection.replyBytes;
    m_replyBytes -= connection.replyBytes;
    connection.replyBytes = 0;
}

void ClsRequestServer::NoteRequest(ClsHttpRequest const& request, int status)
{
    ClsString line;
    line.Format("%s %s %d\n", static_cast<char const*>(request.method), static_cast<char const*>(OneLine(request.path)),
        status);
    Trace2(line);
}
