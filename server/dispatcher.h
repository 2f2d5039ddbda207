// ClsServerDispatcher answers one request of the server: it finds the resource the path's first segment names,
// makes the request's session current, hands the request to that resource's handler and leaves the session
// blank again. The server's connections (server/requestServer.h) call it, and the handler tests call it
// directly. It runs on the server's one thread, one request at a time to its end: the current session is
// process-wide.
#pragma once

#include "core/base/array.h"
#include "core/net/httpMessage.h"
#include "core/storage/statementDeadline.h"

class ClsServerDispatcher {
public:
    // The largest body a resource other than the uploads and the usage events takes; a bigger one is answered 413
    // and touches nothing.
    static constexpr unsigned long s_nBodyLimit = 1UL << 20;
    // The largest body an upload of diagnostics takes; the request server answers a longer one 413 as its head
    // arrives, as it does a body beyond s_nBodyLimit for the other resources.
    static constexpr unsigned long s_nUploadLimit = 100UL << 20;
    // A usage event's body: its name, ids, platform, version and a small payload take a fraction of it.
    static constexpr unsigned long s_nEventLimit = 4UL << 10;

    // "/<resource>/<rest>" goes to the resource's handler with "<rest>" as the path; an unknown resource is
    // 404. The cookie "SESSIONID" names the session; without one, a request of the signed-in clients view
    // names its account by the headers "email" and "password" (401 when they do not match). The reply body
    // goes into text; peer is the sender's address, current beside the session while the request is handled
    // (ClsSession::CurrentAddress).
    // bodyFile, when given, holds an upload's body, written as it arrived (see TakesBodyFile); it is the
    // handler's to move or remove.
    // A write (POST, PUT, PATCH) once the disk is down to its reserve is 507 but for the few that keep the way
    // into an account open (server/diskReserve.h).
    void Handle(ClsHttpRequest const& request, unsigned char const* body, unsigned long length, ClsString const& peer,
        ClsHttpResponse& response, ClsString& text, ClsString const& bodyFile = ClsString());

    // The largest body the resource of the path ("/<resource>/...") takes, known once the head has arrived.
    static unsigned long BodyLimit(ClsString const& path);
    // Whether the request's body is an upload, better written to a file as it arrives than held in memory.
    static bool TakesBodyFile(ClsHttpRequest const& request);
    // The names of the resources served, in the route table's order: what a test walks to hold every route to what
    // it may cost.
    static ClsArray<ClsString> Resources();
    // A request during which a statement was interrupted by the deadline (held, not owned; null: none) is
    // answered 503, whatever its handler made of the failure. The statements of a read share one limit.
    void SetStatementDeadline(ClsStatementDeadline* deadline) { m_pDeadline = deadline; }

private:
    ClsStatementDeadline* m_pDeadline = nullptr;
};
