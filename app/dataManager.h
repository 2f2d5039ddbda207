// ClsDataManager keeps the local data in step with the product's server: one HTTPS connection to g_host and
// a queue of named requests sent one at a time over it; each reply is stored (dataManagerReplies.cpp) before
// the next request goes. Screens register as ClsDataManagerTarget to hear when a batch has ended and they
// should reload what they show. Everything runs on the message-loop thread, the socket's notifications
// arriving through the application's socket poll.
#pragma once

#include "core/base/list.h"
#include "core/base/map.h"
#include "core/base/singleton.h"
#include "core/base/string2.h"
#include "core/formats/json.h"
#include "core/net/socketHttp.h"
#include "core/system/datetime.h"

// A listener. Its constructor registers it with the data manager (made when needed) and its destructor
// unregisters it; the data manager never deletes one. Called on the loop thread, in registration order.
class ClsDataManagerTarget {
public:
    ClsDataManagerTarget();
    // Just before the signed-in user's own data is requested.
    virtual void OnUserDataRequested() { }
    // A batch of requests has finished or was abandoned, or the user changed: reload from the database.
    virtual void OnDataChange() = 0;
    // Just before OnDataChange when another account, or none, is signed in since the listeners were last told,
    // the library given to it: a screen that lists the account's library builds it again for that account.
    virtual void OnUserChange() { }

protected:
    ~ClsDataManagerTarget();
};

// What an answer to one of the data manager's questions does.
enum class ClsQuestionAnswer {
    installUpdateAndQuit, // opens the download page and quits
    installUpdate, // opens the download page
    cancel, // nothing
    fatalError, // quits
};

struct ClsQuestionButton {
    ClsString label;
    bool isDefault = false;
    ClsQuestionAnswer answer = ClsQuestionAnswer::cancel;
};

// What the data manager needs of the operator window and the platform, in layers above it. The shell sets it
// at start-up; without one the network counts as unavailable and nothing is shown.
class ClsDataManagerHostTarget {
public:
    // Whether the computer has a network connection now.
    virtual bool NetworkAvailable() = 0;
    // A message box; the texts are shown as they are, never read as a format.
    virtual void ShowMessage(ClsString const& title, ClsString const& message) = 0;
    // A question pushed onto the operator window without waiting for the answer.
    virtual void ShowQuestion(
        ClsString const& title, ClsString const& message, ClsList<ClsQuestionButton> const& buttons)
        = 0;

protected:
    ~ClsDataManagerHostTarget() = default;
};

class ClsDataManager : public ClsSocketHttpTarget {
public:
    // One queued request: its name for error messages, the request and its body (compact JSON, may be empty).
    struct Request {
        ClsString name;
        ClsHttpRequest request;
        ClsString data;
    };

    // Made on first use unless create is false. The application core makes it at its start and frees it at its
    // exit, after which this answers null.
    static ClsDataManager* GetSingleton(bool create = true);
    static void Free();

    ClsDataManager();
    virtual ~ClsDataManager();
    ClsDataManager(ClsDataManager const&) = delete;
    ClsDataManager& operator=(ClsDataManager const&) = delete;

    // Held, not owned.
    void SetHost(ClsDataManagerHostTarget* host) { m_pHost = host; }
    // Whether requests may go: a server host is configured (g_hostConfigured) and the network is up.
    bool networkAvailable() const;

    bool Init() { return GetCommonData(); }
    // The start-up batch: the registration of a new computer, the session checks, the settings and the catalogue.
    bool GetCommonData();
    // The signed-in user's users, subscriptions and services, after this computer's new versions when it has some.
    bool GetUserData();
    bool OnChangeUser();
    bool OnChangeSong();
    // Queues the session check, to go with the next batch.
    bool CheckStillLoggedIn();
    // Queues a usage event and starts the queue; false for an empty name, and, without a word to the operator, when
    // the connection cannot be made.
    bool RecordAppEvent(ClsString const& name, ClsString const& data, ClsDateTime const& when);
    // Opens the connection when requests wait.
    bool StartRequests();
    // Drops every request, closes the connection and tells the listeners.
    bool Cancel();

    void AddTarget(ClsDataManagerTarget* target);
    void RemoveTarget(ClsDataManagerTarget* target);

    // The queue, oldest first; the head is the request on the wire.
    ClsList<Request> const& GetQueue() const { return m_queue; }

    // ClsSocketHttpTarget
    void OnConnect(void* user, int result) override;
    void OnReceivedResponse(void* user, bool ok, ClsHttpResponse* response, unsigned char* body, unsigned long length,
        bool& release) override;
    void OnClose(void* user, int result) override;

    // Reports a failed request: "Failed to update/retrieve <name>" with the start of the server's answer, or,
    // without one, its status or why no answer came.
    void HandleResponseError(
        Request const& request, ClsHttpResponse* response, unsigned char* body, unsigned long length);

    // The text the session reply shows when the server no longer knows this computer's session.
    static ClsString const strLoggedOutMessage;
    // The text shown when the server no longer knows this computer, followed by the path of the copy of the
    // database made then.
    static ClsString const strRegistersAgainMessage;

private:
    void Queue(ClsString const& name, ClsHttpRequest const& request, ClsString const& data = ClsString());
    // The stored computer's row on the server takes this build's versions once they differ: only a session of the
    // computer's account may write it, so they go with the session, signed in.
    void QueueClientVersions();
    // Whether the server still holds this computer under its id, as the computer it registered (its identity):
    // a server whose database was rebuilt or restored may not. The answer 401 says it does not. False when no
    // computer is stored, so there is nothing to check.
    bool QueueClientCheck();
    // A library let go when the server no longer knew this computer goes to the account now signed in.
    void GiveWaitingLibrary();
    // The signed-out message the session reply held back until the client check told why the session went.
    void TellLoggedOut();
    void NotifyDataChange();
    // Calls the slot on every listener in registration order; a listener may unregister itself from it.
    void TellTargets(void (ClsDataManagerTarget::*slot)());
    void ShowMessage(ClsString const& title, ClsString const& message);
    void ShowQuestion(ClsString const& title, ClsString const& message, ClsList<ClsQuestionButton> const& buttons);
    bool ConnectionOpen() const { return m_socket.GetDescriptor() != -1; }
    // Opens the connection when requests wait and none is open; null then (or when nothing needs doing), else why
    // it could not be made.
    char const* OpenConnection();

    // dataManagerReplies.cpp
    void HandleReply(Request const& request, ClsString const& body);
    void HandleClients(Request const& request, ClsString const& body);
    void HandleServices(ClsString const& body);
    void HandleSessions(ClsString const& body);
    void HandleSettings(ClsString const& body);
    void HandleSubscribables(Request const& request, ClsString const& body);
    void HandleUsers(ClsString const& body);
    void HandleSubscriptions(ClsString const& body);
    bool CheckVersions(ClsMap<ClsString, ClsJson> const& members);
    bool ShowMaintenanceMessage(ClsMap<ClsString, ClsJson> const& members);
    // The server no longer holds this computer: a copy of the database is saved, the registration and the
    // sessions go, the library waits for the next account to sign in, and the computer registers anew at once.
    void HandleUnknownClient();
    // The copy and the changes of HandleUnknownClient; false, with the reason, when nothing was changed.
    bool SaveCopyAndForget(ClsString const& copy, ClsString& failure);
    // Why a request failed, for the operator: the server's answer, else its status line, else why none came (read
    // from the connection, so only while the failure is the latest).
    ClsString FailureText(ClsHttpResponse const* response, ClsString const& body) const;
    // The program's own report of its use (request "app event").
    static bool IsUsageEvent(Request const& request);
    template <typename Set>
    void SyncReply(ClsString const& body, ClsString const& where, int flags, char const* failure);

    ClsSocketHttp m_socket;
    ClsList<Request> m_queue;
    ClsList<ClsDataManagerTarget*> m_targets; // not owned, in registration order
    ClsDataManagerHostTarget* m_pHost = nullptr; // not owned
    bool m_bSubscribablesRepeated = false; // the subscribables request went a second time this run
    bool m_bLoggedOutUntold = false; // signed out by the session reply, the client check not yet answered
    long long m_idToldUser = 0; // the account signed in when the listeners were last told of a change
};

// Logs a request text with the value of any "password" member hidden.
void TraceString(ClsString name, ClsString& text);
// The member's value as text when the key is present; false and an empty text otherwise.
bool GetJsonString(ClsMap<ClsString, ClsJson> const& members, ClsString const& key, ClsString& out);
