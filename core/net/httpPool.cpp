#include "core/net/httpPool.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <utility>

namespace {

constexpr unsigned long s_timeout = 60000;

// Only a request that may safely be made twice is sent again after a reply that went missing.
bool IsIdempotent(ClsString const& method)
{
    for (char const* name : { "GET", "HEAD", "PUT", "DELETE", "OPTIONS", "TRACE" }) {
        if (strcasecmp(method, name) == 0)
            return true;
    }
    return false;
}

} // namespace

ClsSocketHttpExchange::ClsSocketHttpExchange(unsigned long connections)
{
    if (!m_slots.SetSize(connections))
        return;
    for (unsigned long i = 0; i < connections; i++) {
        m_slots[i] = std::make_unique<Slot>();
        m_slots[i]->connection.SetTarget(this, reinterpret_cast<void*>(static_cast<uintptr_t>(i)));
    }
}

ClsSocketHttpExchange::~ClsSocketHttpExchange()
{
    for (std::unique_ptr<Slot> const& slot : m_slots) {
        slot->connection.SetTarget(nullptr, nullptr);
        slot->connection.Close(s_timeout);
        Drop(slot->record);
    }
    m_slots.RemoveAll();
    for (auto& record : m_queue)
        Drop(record);
    m_queue.RemoveAll();
}

unsigned long ClsSocketHttpExchange::GetOpenConnections() const
{
    unsigned long open = 0;
    for (std::unique_ptr<Slot> const& slot : m_slots) {
        if (slot->connection.GetDescriptor() >= 0)
            open++;
    }
    return open;
}

unsigned long ClsSocketHttpExchange::SlotOf(void* user)
{
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(user));
}

void ClsSocketHttpExchange::Drop(ClsHttpExchangeRecord& record)
{
    free(record.body);
    record = ClsHttpExchangeRecord();
}

bool ClsSocketHttpExchange::AddRequest(ClsSocketHttpExchangeTarget* target, ClsHttpRequest const& request,
    unsigned char* body, unsigned long length, bool, long long& id)
{
    id = static_cast<long long>(++m_lastId);
    ClsHttpExchangeRecord record;
    record.id = id;
    record.target = target;
    record.request = request;
    record.body = body;
    record.length = body ? length : 0;
    if (!m_queue.AddTail(record)) {
        free(body);
        return false;
    }
    // What failed while starting, this request or one queued before it, has been reported; none of it is this
    // caller's to hear again.
    bool started = false;
    (void)Start(started);
    return true;
}

bool ClsSocketHttpExchange::Start(bool& started)
{
    bool result = true;
    // A request that fails at once has been reported and taken off the queue; the next one is tried from the
    // first slot again, so none is left waiting for an event that will not come.
    for (unsigned long i = 0; i < m_slots.GetCount() && !m_queue.IsEmpty();) {
        bool one = false;
        if (!Start(i, one)) {
            result = false;
            i = 0;
            continue;
        }
        if (one) {
            started = true;
            return result;
        }
        i++;
    }
    return result;
}

bool ClsSocketHttpExchange::Start(unsigned long slot, bool& started)
{
    if (m_queue.IsEmpty() || slot >= m_slots.GetCount())
        return true;
    Slot& s = *m_slots[slot];
    ClsSocketHttp& connection = s.connection;
    m_starting++;
    bool result = true;
    if (connection.GetDescriptor() < 0) {
        // A connection that did not open (or not in the asynchronous mode the pool relies on) is released
        // again; the request stays queued.
        if (!connection.Open(true, true)) {
            connection.Close(s_timeout);
        } else {
            s.record = m_queue.RemoveHead();
            s.host = s.record.request.host;
            long long id = s.record.id;
            if (connection.Connect(s.host, true)) {
                started = true;
            } else {
                // A failure reported from inside Connect has already emptied the slot.
                if (s.record.id == id)
                    Fail(slot);
                result = false;
            }
        }
    } else if (connection.IsConnected() && !connection.IsSending() && !connection.IsReceiving() && s.record.id == 0
        && m_queue.GetHead()->data.request.host == s.host) {
        s.record = m_queue.RemoveHead();
        long long id = s.record.id;
        if (Send(slot)) {
            started = true;
        } else {
            if (s.record.id == id)
                Fail(slot);
            result = false;
        }
    }
    m_starting--;
    return result;
}

// The connection gets a copy of the body, which it frees once sent; the record keeps its own for a retry.
bool ClsSocketHttpExchange::Send(unsigned long slot)
{
    Slot& s = *m_slots[slot];
    unsigned char* copy = nullptr;
    if (s.record.body && s.record.length > 0) {
        copy = static_cast<unsigned char*>(malloc(s.record.length));
        if (!copy)
            return false;
        memcpy(copy, s.record.body, s.record.length);
    }
    ClsHttpRequest request = s.record.request;
    return s.connection.SendRequest(request, copy, static_cast<unsigned long>(s.record.length));
}

ClsHttpExchangeRecord ClsSocketHttpExchange::TakeRecord(unsigned long slot)
{
    return std::exchange(m_slots[slot]->record, ClsHttpExchangeRecord());
}

void ClsSocketHttpExchange::ReportFailure(ClsHttpExchangeRecord const& record)
{
    bool release = true;
    Finish(record, false, ClsHttpResponse(), nullptr, 0, release);
}

void ClsSocketHttpExchange::Finish(ClsHttpExchangeRecord const& record, bool ok, ClsHttpResponse const& response,
    unsigned char* body, unsigned long length, bool& release)
{
    if (record.target)
        record.target->OnReceivedResponse(record.id, ok, response, body, length, release);
    free(record.body);
}

// A request that could not be connected or sent: the connection is closed and the request reported. The request
// leaves the slot first, as the close may end the connection at once: OnClose then has nothing to report and
// hands the slot the next request, which is not the one failed here. When the close was immediate and silent, the
// slot takes the next request now.
void ClsSocketHttpExchange::Fail(unsigned long slot)
{
    ClsHttpExchangeRecord const record = TakeRecord(slot);
    ClsSocketHttp& connection = m_slots[slot]->connection;
    connection.Close(s_timeout);
    ReportFailure(record);
    if (m_starting == 0 && connection.GetDescriptor() < 0) {
        bool started = false;
        MoveOn(slot, started);
    }
}

// A request the slot takes that fails at once has been reported, and no event of the slot's will come for the
// ones behind it: they go on over every slot.
void ClsSocketHttpExchange::MoveOn(unsigned long slot, bool& started)
{
    if (Start(slot, started))
        return;
    bool elsewhere = false;
    (void)Start(elsewhere);
}

void ClsSocketHttpExchange::OnConnect(void* user, int result)
{
    unsigned long slot = SlotOf(user);
    if (slot >= m_slots.GetCount())
        return;
    if (result == 0 && m_slots[slot]->record.id != 0) {
        long long id = m_slots[slot]->record.id;
        if (Send(slot) || m_slots[slot]->record.id != id)
            return;
    }
    Fail(slot);
}

void ClsSocketHttpExchange::OnSentRequest(void* user, bool ok, ClsHttpRequest*, unsigned char*, unsigned long, bool&)
{
    unsigned long slot = SlotOf(user);
    if (!ok && slot < m_slots.GetCount())
        Fail(slot);
}

void ClsSocketHttpExchange::OnReceivedResponse(
    void* user, bool ok, ClsHttpResponse* response, unsigned char* body, unsigned long length, bool& release)
{
    unsigned long slot = SlotOf(user);
    if (slot >= m_slots.GetCount())
        return;
    Slot& s = *m_slots[slot];
    ClsHttpExchangeRecord& record = s.record;
    if (record.id == 0) {
        // Cancelled: nothing to report.
    } else if (!ok && record.retries > 0 && record.target && IsIdempotent(record.request.method)) {
        // Tried again on a fresh connection, which OnClose opens.
        record.retries--;
        m_queue.AddHead(record);
        record = ClsHttpExchangeRecord();
        s.connection.Close(s_timeout);
    } else {
        Finish(TakeRecord(slot), ok, response ? *response : ClsHttpResponse(), body, length, release);
    }
    bool started = false;
    MoveOn(slot, started);
    ClsSocketHttp& connection = s.connection;
    if (!started && connection.IsConnected() && !connection.IsSending() && !connection.IsReceiving()
        && s.record.id == 0)
        connection.Close(s_timeout);
}

void ClsSocketHttpExchange::OnClose(void* user, int)
{
    unsigned long slot = SlotOf(user);
    if (slot >= m_slots.GetCount())
        return;
    // A connection lost under a request without a reply being reported.
    if (m_slots[slot]->record.id != 0)
        ReportFailure(TakeRecord(slot));
    m_slots[slot]->connection.Close(s_timeout);
    bool started = false;
    MoveOn(slot, started);
}

template <typename Match> void ClsSocketHttpExchange::Cancel(Match match)
{
    // Queued ones first, so that a slot that moves on does not take one of them.
    for (auto* node = m_queue.GetHead(); node;) {
        auto* next = node->next;
        if (match(node->data)) {
            free(node->data.body);
            m_queue.Remove(node);
        }
        node = next;
    }
    for (unsigned long i = 0; i < m_slots.GetCount(); i++) {
        Slot& s = *m_slots[i];
        if (s.record.id == 0 || !match(s.record))
            continue;
        Drop(s.record);
        s.connection.Close(s_timeout);
        // An immediate close reports nothing, so the slot moves on by itself.
        if (m_starting == 0 && s.connection.GetDescriptor() < 0) {
            bool started = false;
            MoveOn(i, started);
        }
    }
}

bool ClsSocketHttpExchange::CancelRequest(ClsSocketHttpExchangeTarget* target, long long id)
{
    Cancel([&](ClsHttpExchangeRecord const& record) { return record.target == target && record.id == id; });
    return true;
}

bool ClsSocketHttpExchange::CancelRequests(ClsSocketHttpExchangeTarget* target)
{
    Cancel([&](ClsHttpExchangeRecord const& record) { return record.target == target; });
    return true;
}
