// ClsSocketHttpExchange runs many HTTPS requests over a fixed number of asynchronous keep-alive connections,
// reporting each outcome once, by request id, to a ClsSocketHttpExchangeTarget. The signed-in computers view
// lists the account's sessions and clients and signs one out through one (the program's other requests each
// have a connection of their own). Loop thread only: everything runs where the sockets are polled.
#pragma once

#include "core/base/array.h"
#include "core/base/list.h"
#include "core/net/httpMessage.h"
#include "core/net/socketHttp.h"

#include <memory>

// Called on the thread that polls the sockets, once per request that was not cancelled. ok false: it could
// not be connected or sent, or no good reply came after the retries; the response is then empty. A non-2xx
// status is an ok reply. release as for ClsSocketHttpTarget: true frees the body after the call.
class ClsSocketHttpExchangeTarget {
public:
    virtual void OnReceivedResponse(long long id, bool ok, ClsHttpResponse const& response, unsigned char* body,
        unsigned long length, bool& release)
    {
        (void)id, (void)ok, (void)response, (void)body, (void)length, (void)release;
    }
};

struct ClsHttpExchangeRecord {
    long long id = 0; // 0: no request
    ClsSocketHttpExchangeTarget* target = nullptr; // not owned; null once cancelled
    ClsHttpRequest request;
    unsigned char* body = nullptr; // malloc'd, owned by the pool until the request is finished
    unsigned long long length = 0;
    int retries = 3;
};

// One connection of a pool and the request it works on. A slot stays where it was made, since its
// connection is in the list of sockets that Poll walks, so the pool holds each through a pointer.
struct ClsHttpExchangeSlot {
    ClsHttpExchangeRecord record; // the request the connection works on
    ClsString host; // the host the connection is open to
    ClsSocketHttp connection;
};

// The pool's array moves its elements bytewise: each is one pointer, and the slot it owns does not move.
template <> struct ClsRelocatable<std::unique_ptr<ClsHttpExchangeSlot>> : std::true_type {
};

class ClsSocketHttpExchange : public ClsSocketHttpTarget {
public:
    explicit ClsSocketHttpExchange(unsigned long connections);
    virtual ~ClsSocketHttpExchange();
    ClsSocketHttpExchange(ClsSocketHttpExchange const&) = delete;
    ClsSocketHttpExchange& operator=(ClsSocketHttpExchange const&) = delete;

    // Queues an HTTPS request to request.host and starts it when a connection is free; id is 1, 2, 3, ...
    // The body (malloc'd, or null) belongs to the pool from here on. A failed reply is tried again, up to
    // three more times, on a fresh connection when the method is idempotent. True once the request is queued:
    // it is then reported once, whatever becomes of it or of the others. A request that cannot even start (a
    // name that does not resolve, a refusal at once) is reported before this returns: a caller that files its
    // requests by id files it under GetNextId() first. False only when it could not be queued; nothing is
    // reported for it then.
    bool AddRequest(ClsSocketHttpExchangeTarget* target, ClsHttpRequest const& request, unsigned char* body,
        unsigned long length, bool unused, long long& id);
    // The id the next AddRequest gives.
    long long GetNextId() const { return static_cast<long long>(m_lastId + 1); }
    // Nothing more is reported for the request (or for all of the target's): queued ones are dropped, a
    // connection working on one is closed.
    bool CancelRequest(ClsSocketHttpExchangeTarget* target, long long id);
    bool CancelRequests(ClsSocketHttpExchangeTarget* target);
    bool Start(bool& started);
    bool Start(unsigned long slot, bool& started);

    // Test view: the connections, how many of them are open (closing ones included) and how many requests wait.
    ClsSocketHttp& GetConnection(unsigned long slot) { return m_slots[slot]->connection; }
    unsigned long GetOpenConnections() const;
    size_t GetQueued() const { return m_queue.GetCount(); }

protected:
    void OnConnect(void* user, int result) override;
    void OnSentRequest(void* user, bool ok, ClsHttpRequest* request, unsigned char* body, unsigned long length,
        bool& release) override;
    void OnReceivedResponse(void* user, bool ok, ClsHttpResponse* response, unsigned char* body, unsigned long length,
        bool& release) override;
    void OnClose(void* user, int result) override;

private:
    using Slot = ClsHttpExchangeSlot;

    static unsigned long SlotOf(void* user);
    bool Send(unsigned long slot);
    // The slot's request, the slot left empty: it is reported once, and nothing the report sets off finds it there.
    ClsHttpExchangeRecord TakeRecord(unsigned long slot);
    void Finish(ClsHttpExchangeRecord const& record, bool ok, ClsHttpResponse const& response, unsigned char* body,
        unsigned long length, bool& release);
    void ReportFailure(ClsHttpExchangeRecord const& record);
    void Fail(unsigned long slot);
    // Start on the slot after an event of its own; started tells of the slot alone.
    void MoveOn(unsigned long slot, bool& started);
    void Drop(ClsHttpExchangeRecord& record);
    template <typename Match> void Cancel(Match match);

    unsigned long long m_lastId = 0;
    ClsList<ClsHttpExchangeRecord> m_queue;
    ClsArray<std::unique_ptr<Slot>> m_slots;
    int m_starting = 0; // Start calls under way
};
