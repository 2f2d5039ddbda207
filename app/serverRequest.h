// ClsServerRequest: one exchange of a form with the product's server, on a TLS connection of its own. A form
// makes one per press; the request lives on through the orderly close of its connection and then frees
// itself, so a press never finds the connection of an earlier one still closing. The sign-in form, the feedback
// form and the settings screen's sign-out use it:
//
//     ClsServerRequest::Start(g_host, this, [this](ClsServerRequest& request, int result) {
//         if (result == 0)
//             (void)request.Send(httpRequest, nullptr, 0, [this](ClsServerRequest&, bool ok, ...) { ... });
//     });
//
// Loop thread only: the callbacks run where the sockets are polled.
#pragma once

#include "core/base/string2.h"
#include "core/net/socketHttp.h"

#include <cstddef>
#include <functional>

class ClsServerRequest final : private ClsSocketHttpTarget {
public:
    // 0 once connected (the TLS handshake done), negative when that failed. A Send from inside goes out on
    // the connection; without one the request ends when the call returns.
    using Connected = std::function<void(ClsServerRequest& request, int result)>;
    // ok as ClsSocketHttpTarget::OnReceivedResponse gives it; the response (null without one) and the body are
    // valid during the call. A Send from inside asks the next question on the same connection; without one
    // the request ends when the call returns.
    using Replied = std::function<void(
        ClsServerRequest& request, bool ok, ClsHttpResponse const* response, ClsString const& body)>;

    enum eStart {
        eStarted, // connected follows, once
        eNotOpened, // no socket could be made; nothing is called
        eNotConnected, // the connection failed at once; connected may have been told so already
    };
    // A new request connecting to host (as ClsSocketHttp::Connect takes it, keepAlive too) on behalf of owner,
    // who is only compared, never called: see Abandon.
    static eStart Start(ClsString const& host, void const* owner, Connected connected, bool keepAlive = true);
    // Sends on the request's connection; the body (malloc'd or null) belongs to the connection from here on.
    // False when it could not be handed over; the request then ends with the callback it was sent from.
    [[nodiscard]] bool Send(ClsHttpRequest const& request, unsigned char* body, unsigned long length, Replied replied);

    // The owner goes: none of its requests calls it any more, and their connections close by themselves.
    static void Abandon(void const* owner);
    // Frees every request now, releasing the connections without an orderly close; at the program's exit,
    // while the sockets still run.
    static void FreeAll();
    // The requests alive, those still closing included.
    static size_t GetCount();

private:
    ClsServerRequest(void const* owner, Connected connected);
    ~ClsServerRequest();

    void OnConnect(void* user, int result) override;
    void OnReceivedResponse(void* user, bool ok, ClsHttpResponse* response, unsigned char* body, unsigned long length,
        bool& release) override;
    void OnClose(void* user, int result) override;

    // Runs a callback; a request that did not send from it ends.
    void Call(std::function<void()> const& callback);
    // The caller's part is over: no callback any more, and the connection closes.
    void End();
    // Frees the request once nothing of it runs and its connection has closed.
    void Settle();

    void const* m_pOwner; // compared only
    Connected m_connected;
    Replied m_replied;
    ClsSocketHttp m_socket;
    ClsHttpRequest m_request; // the question on the connection, which sends from it
    int m_nBusy = 0; // calls of this request under way, which must not find it freed
    bool m_bSent = false; // the running callback sent a request
    bool m_bEnding = false;
    bool m_bClosed = false; // the connection reported its close
};
