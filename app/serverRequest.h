// ClsServerRequest: the one way the program asks a server outside the sync and the signed-in computers' pool of
// connections (ClsSocketHttpExchange): one exchange on a connection of its own. A caller makes one per press or
// download; the request lives on through the orderly close of its connection and then frees itself, so a press
// never finds the connection of an earlier one still closing. Its users: the account forms and the settings'
// sign-out (the product's server, g_host, over TLS), and the pickers' and the output's downloads from the
// content host (the setting "data_host", plain HTTP). A form that talks at connect time or chains questions
// starts the request itself:
//
//     ClsServerRequest::StartToServer(this, [this](ClsServerRequest& request, int result) {
//         if (result == 0)
//             (void)request.Send(httpRequest, nullptr, 0, [this](ClsServerRequest&, bool ok, ...) { ... });
//     });
//
// A single question is one call, Ask or Fetch, whose answer comes once.
//
// Loop thread only: the callbacks run where the sockets are polled.
#pragma once

#include "core/base/string2.h"
#include "core/net/socketHttp.h"

#include <cstddef>
#include <functional>

// A reply as it arrived, valid during the callback that carries it. ok false when none came whole: no
// connection, the question could not be sent, or the reply broke off or passed the body limit.
struct ClsServerReply {
    bool ok = false;
    ClsHttpResponse const* response = nullptr; // null without one
    unsigned char const* body = nullptr;
    unsigned long length = 0;

    // A whole reply with a status of 200-299.
    bool IsGood() const { return ok && response && response->status >= 200 && response->status <= 299; }
    ClsString Text() const { return ClsString(reinterpret_cast<char const*>(body), body ? length : 0); }
};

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
    // The one answer to Ask or Fetch.
    using Answered = std::function<void(ClsServerReply const& reply)>;

    enum eStart {
        eStarted, // connected (or answered) follows, once
        eNotOpened, // no socket could be made; nothing is called
        eNotConnected, // the connection failed at once; Start's connected may have been told so already
        eOffline, // no server to ask is configured; nothing was tried
    };
    // A new request connecting to host over TLS (as ClsSocketHttp::Connect takes it, keepAlive too) on behalf
    // of owner, who is only compared, never called: see Abandon.
    static eStart Start(ClsString const& host, void const* owner, Connected connected, bool keepAlive = true);
    // Start to the product's server, g_host; eOffline when none is configured.
    static eStart StartToServer(void const* owner, Connected connected);
    // One question to host over TLS, its body empty, on a connection that closes after the reply. answered
    // follows once, and only after an eStarted return: with the reply, or ok false when the connection failed.
    static eStart Ask(ClsString const& host, void const* owner, ClsHttpRequest const& request, Answered answered);
    // The GET of path (held plain: the printer percent-encodes it) from the content host, as Ask but plainly;
    // a body longer than limit fails. eOffline when no content host is set.
    static eStart Fetch(ClsString const& path, void const* owner, unsigned long limit, Answered answered);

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

    // The content host: the one the program was started with (g_dataHost), else the server's, the setting
    // "data_host"; empty: none, the program is offline for content.
    static ClsString ContentHost();
    // What the operator reads when a form's request to the product's server did not start.
    static char const* StartError(eStart started);
    // The screens' usual words when the product's server could not be reached or asked.
    static constexpr char const* strCouldNotConnect = "Could not connect to PsalmLantern server.";
    // What the operator reads when a connection to the product's server failed with the socket's result
    // (ClsSocket): the screens' usual words, and why when the server's certificate was refused.
    static ClsString ConnectionError(int result);

private:
    // How the connection is made: the product's server speaks TLS, the content host plain HTTP.
    struct Options {
        bool secure = true;
        bool keepAlive = true;
        unsigned long bodyLimit = ClsSocketHttp::s_bodyLimit;
    };
    // The raw form of Replied: the body as it arrived, not copied.
    using Received = std::function<void(ClsServerRequest& request, ClsServerReply const& reply)>;

    ClsServerRequest(void const* owner, Connected connected);
    ~ClsServerRequest();

    static eStart Begin(ClsString const& host, void const* owner, Connected connected, Options const& options);
    // One question on a new connection; see Ask.
    static eStart AskOnce(ClsString const& host, void const* owner, ClsHttpRequest const& request, Answered answered,
        Options const& options);
    [[nodiscard]] bool SendRaw(
        ClsHttpRequest const& request, unsigned char* body, unsigned long length, Received received);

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
    Received m_received;
    ClsSocketHttp m_socket;
    ClsHttpRequest m_request; // the question on the connection, which sends from it
    int m_nBusy = 0; // calls of this request under way, which must not find it freed
    bool m_bSent = false; // the running callback sent a request
    bool m_bEnding = false;
    bool m_bClosed = false; // the connection reported its close
};
