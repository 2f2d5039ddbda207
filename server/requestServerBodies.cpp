// ClsRequestServer's requests as they arrive: a body beyond its resource's limit, or a head of too many parts, is
// refused as its head arrives, an upload goes to the intake, and what the server holds of the other requests in memory,
// their heads and bodies, counts against the address's share and the bound in all from its first growth until the
// request is answered; its reply then counts with the replies. An upload's head counts only as it grows, until it is
// parsed: the uploads' slots bound the rest. A body of known length counts for its claimed length from its head on, so
// that a body admitted never finds the memory it needs taken meanwhile, though none is reserved for it; a body in
// chunks counts as its block grows. Past a bound the request is answered 503 at once: the server holds nothing of it
// for long, and no body waits half read for room that others hold.
#include "core/base/trace.h"
#include "core/system/time2.h"
#include "server/requestConnection.h"

namespace {

// What a parsed head holds beyond its texts, as measured: some 300 bytes for a header of a few letters with its list
// node and its name's case-blind copy, some 140 for an attribute or a query parameter, and the request itself.
constexpr unsigned long long s_headerBytes = 320;
constexpr unsigned long long s_itemBytes = 160;
constexpr unsigned long long s_requestBytes = 512;

// A text's block is its length and terminator rounded up to a power of two, at most twice its length; the least block
// a short text takes is in the measures above.
unsigned long long TextBytes(ClsString const& text)
{
    return 2 * text.Length();
}

unsigned long long ItemBytes(ClsHttpParameter const& item)
{
    return s_itemBytes + TextBytes(item.name) + TextBytes(item.value);
}

// What the server holds of the request's head once parsed, until the request is answered: a head's size alone would
// miss the most of it, as a megabyte of short header lines takes some 60 MB parsed. parts: how many header lines,
// values or attributes of theirs (a plain value is one) and query parameters it holds.
unsigned long long HeadBytes(ClsHttpRequest const& request, unsigned long& parts)
{
    unsigned long long bytes = s_requestBytes + TextBytes(request.method) + TextBytes(request.scheme)
        + TextBytes(request.host) + TextBytes(request.port) + TextBytes(request.path) + TextBytes(request.fragment)
        + TextBytes(request.version);
    parts = 0;
    for (ClsHttpHeader const& header : request.headers) {
        bytes += s_headerBytes + TextBytes(header.name) + TextBytes(header.value);
        parts++;
        for (ClsHttpParameter const& attribute : header.attributes) {
            bytes += ItemBytes(attribute);
            parts++;
        }
    }
    for (ClsHttpParameter const& parameter : request.parameters) {
        bytes += ItemBytes(parameter);
        parts++;
    }
    return bytes;
}

} // namespace

void ClsRequestServer::OnReceivedRequestHead(
    void* user, ClsHttpRequest const& request, long long length, ClsHttpBodyPlan& plan)
{
    auto* connection = static_cast<ClsConnection*>(user);
    unsigned long long const now = ClsTime::GetMilliseconds();
    connection->stage = ClsConnection::eReadingBody;
    EndUpload(*connection);
    // The block the head came in has gone; what it was parsed into is counted in its place.
    ReleaseRequest(*connection);
    plan.limit = ClsServerDispatcher::BodyLimit(request.path);
    bool const toDisk = ClsServerDispatcher::TakesBodyFile(request);
    unsigned long parts = 0;
    unsigned long long const head = HeadBytes(request, parts);
    unsigned long long const claimed = length > 0 ? static_cast<unsigned long long>(length) : 0;
    if (length > static_cast<long long>(plan.limit)) {
        plan.refusal = 413;
        plan.reason = "Payload Too Large";
    } else if (parts > s_nHeadParts) {
        plan.refusal = 431;
        plan.reason = "Request Header Fields Too Large";
    } else if (toDisk) {
        // An upload holds nothing of the bounds on requests: its body goes to disk, and its head is one of the few the
        // uploads' slots admit. Counted, the head would make the upload a request to give way, which ending frees a few
        // bytes at the cost of the whole upload, to any bare request from an address holding less.
        connection->upload = m_intake.Admit(connection->address, length, plan);
    } else if (!MakeRoomForRequest(*connection, head + claimed)) {
        TurnAway(plan);
    } else {
        connection->heldHead.Add(head, connection->share->requestBytes, m_requestBytes);
        connection->heldBody.Add(claimed, connection->share->requestBytes, m_requestBytes);
    }
    if (plan.refusal != 0) {
        ReleaseRequest(*connection);
        NoteRequest(request, plan.refusal);
        connection->stage = ClsConnection::eEnding;
        connection->deadline = now + s_nClosingMs;
        return;
    }
    connection->claimed = length >= 0;
    // Chunks tell no size to give them a time by; they, like any body, end when they stand still (Tick).
    connection->deadline = length >= 0 ? TransferDeadline(now, static_cast<unsigned long long>(length)) : 0;
    BeginTransfer(*connection, now);
}

// A head's growth is counted with the head, a chunk's line's or block's with the body; a body of known length was
// counted whole as its head came, and an upload's block is bounded by the uploads' slots.
void ClsRequestServer::OnReceiveGrows(void* user, unsigned long long bytes, ClsHttpBodyPlan& plan)
{
    auto* connection = static_cast<ClsConnection*>(user);
    bool const body = connection->stage == ClsConnection::eReadingBody;
    if (body && (connection->claimed || connection->upload))
        return;
    if (connection->share && MakeRoomForRequest(*connection, bytes)) {
        (body ? connection->heldBody : connection->heldHead)
            .Add(bytes, connection->share->requestBytes, m_requestBytes);
        return;
    }
    Trace("A request from %s found no room for what it sent: 503\n", static_cast<char const*>(connection->address));
    TurnAway(plan);
    ReleaseRequest(*connection);
    connection->stage = ClsConnection::eEnding;
    connection->deadline = ClsTime::GetMilliseconds() + s_nClosingMs;
}

// The client may ask again once the requests ahead have been answered.
void ClsRequestServer::TurnAway(ClsHttpBodyPlan& plan)
{
    plan.refusal = 503;
    plan.reason = "Service Unavailable";
    plan.retryAfter = s_nRetryAfterS;
}

// Whether the arrived connection's request may hold the bytes more. Past its address's share it may not. Where it
// would pass the bound in all, the request under way that moved least lately, of an address that would still hold more
// than the arrived one's, gives way (its connection ends), a few at most: an address holding less than others is
// never turned away for what they hold, and a fresh one's small request always finds room, however many addresses
// fill their shares with heads, bodies or requests waiting for their turn.
bool ClsRequestServer::MakeRoomForRequest(ClsConnection const& arrived, unsigned long long bytes)
{
    ClsAddressShare const& share = *arrived.share;
    if (share.requestBytes + bytes > m_limits.bodiesPerAddress)
        return false;
    for (int given = 0; !HasRoomForRequest(share, bytes); given++) {
        ClsConnection* const slowest
            = given >= s_nGiveWayRequests ? nullptr : SlowestRequest(share.requestBytes + bytes);
        if (!slowest)
            return false;
        Trace("A request from %s gave way to a request from an address holding less\n",
            static_cast<char const*>(slowest->address));
        Reset(*slowest);
        ReleaseRequest(*slowest);
    }
    return true;
}

// Of the connections holding some of a request, of addresses holding more than after, the one that moved least lately:
// a head or a body arriving, or a request waiting for its turn, which moves nothing. A body is looked at every tick;
// the others are looked at here, which costs them no system call.
ClsRequestServer::ClsConnection* ClsRequestServer::SlowestRequest(unsigned long long after) const
{
    unsigned long long const now = ClsTime::GetMilliseconds();
    auto const held = [after](ClsConnection const& connection) {
        return connection.share && connection.share->requestBytes > after
            ? connection.heldHead.Held() + connection.heldBody.Held()
            : 0;
    };
    for (ClsConnection* connection : m_connections) {
        if (connection->GetDescriptor() >= 0 && connection->stage != ClsConnection::eReplying && held(*connection) != 0)
            Look(*connection, now);
    }
    return SlowestLately(held);
}

// Whether all requests together leave room for the bytes, less the reserve where the address holds some already.
bool ClsRequestServer::HasRoomForRequest(ClsAddressShare const& share, unsigned long long bytes) const
{
    unsigned long long const reserve = share.requestBytes == 0 ? 0 : m_limits.bodiesInAll / s_nReservePart;
    return m_requestBytes + bytes + reserve <= m_limits.bodiesInAll;
}

void ClsRequestServer::ReleaseRequest(ClsConnection& connection)
{
    connection.heldHead.Release();
    connection.heldBody.Release();
    connection.claimed = false;
}
