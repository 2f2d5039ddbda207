#include "app/dataManager.h"

#include "app/appVersion.h"
#include "app/computerRegistration.h"
#include "app/serverRequest.h"
#include "core/base/directories.h"
#include "core/base/trace.h"
#include "core/formats/jsonPrinter.h"
#include "core/storage/database.h"
#include "data/appEvent.h"
#include "data/client.h"
#include "data/libraryOwner.h"
#include "data/service.h"
#include "data/session.h"
#include "data/settings.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned long s_closeTimeout = 60000;

// The run's id for usage events: one per process.
ClsString s_appSessionId;

bool PrintCompact(ClsJson const& json, ClsString& text)
{
    return ClsJsonPrinter().Print(json, text, false);
}

void SetSessionCookie(ClsHttpRequest& request)
{
    request.setCookie("SESSIONID", ClsSession::GetCurrentSession()->value);
}

ClsHttpRequest ServerRequest(char const* method, ClsString const& path)
{
    ClsHttpRequest request;
    request.method = method;
    request.host = g_host;
    request.path = path;
    return request;
}

ClsString IdPath(char const* prefix, long long id)
{
    ClsString path;
    path.Format("%s%lld", prefix, id);
    return path;
}

// The local database's schema version.
long DatabaseVersion()
{
    long version = 0;
    ClsSettings::GetSingleton()->Get("version", version);
    return version;
}

// The client with this build's versions, as the body of its registration or of its update; false when either
// does not print.
bool ClientWithVersions(ClsClient client, ClsString& text)
{
    client.buildVersion = kAppBuild;
    client.databaseVersion = DatabaseVersion();
    ClsJson json;
    return client.ToJson(json) && PrintCompact(json, text);
}

} // namespace

ClsDataManagerTarget::ClsDataManagerTarget()
{
    // Between the application's exit and its end the manager is closed: a listener made then hears nothing.
    if (ClsDataManager* manager = ClsDataManager::GetSingleton())
        manager->AddTarget(this);
}

ClsDataManagerTarget::~ClsDataManagerTarget()
{
    if (ClsDataManager* manager = ClsDataManager::GetSingleton(false))
        manager->RemoveTarget(this);
}

ClsDataManager* ClsDataManager::GetSingleton(bool create)
{
    return create ? ClsSingleton<ClsDataManager>::Get() : ClsSingleton<ClsDataManager>::Existing();
}

void ClsDataManager::Free()
{
    ClsSingleton<ClsDataManager>::Free();
}

ClsDataManager::ClsDataManager()
{
    m_socket.SetTarget(this, nullptr);
}

ClsDataManager::~ClsDataManager()
{
    m_socket.SetTarget(nullptr, nullptr);
}

bool ClsDataManager::networkAvailable() const
{
    return g_hostConfigured && m_pHost && m_pHost->NetworkAvailable();
}

void ClsDataManager::AddTarget(ClsDataManagerTarget* target)
{
    m_targets.AddTail(target);
}

void ClsDataManager::RemoveTarget(ClsDataManagerTarget* target)
{
    for (auto* node = m_targets.GetHead(); node; node = node->next) {
        if (node->data == target) {
            m_targets.Remove(node);
            return;
        }
    }
}

void ClsDataManager::TellTargets(void (ClsDataManagerTarget::*slot)())
{
    // A listener may unregister itself from its own slot: the next entry is taken before the call.
    for (auto* node = m_targets.GetHead(); node;) {
        auto* next = node->next;
        (node->data->*slot)();
        node = next;
    }
}

void ClsDataManager::NotifyDataChange()
{
    // Every way an account comes or goes ends here (a sign-in, a sign-out, a session the server no longer holds,
    // a computer it no longer knows), so the change of account is told once, whichever it was.
    long long const user = ClsSession::GetCurrentSession()->idUser;
    if (user != m_idToldUser) {
        m_idToldUser = user;
        TellTargets(&ClsDataManagerTarget::OnUserChange);
    }
    TellTargets(&ClsDataManagerTarget::OnDataChange);
}

void ClsDataManager::ShowMessage(ClsString const& title, ClsString const& message)
{
    if (m_pHost)
        m_pHost->ShowMessage(title, message);
}

void ClsDataManager::ShowQuestion(
    ClsString const& title, ClsString const& message, ClsList<ClsQuestionButton> const& buttons)
{
    if (m_pHost)
        m_pHost->ShowQuestion(title, message, buttons);
}

void ClsDataManager::Queue(ClsString const& name, ClsHttpRequest const& request, ClsString const& data)
{
    m_queue.AddTail(Request { name, request, data });
}

bool ClsDataManager::GetCommonData()
{
    ClsClientSet clients;
    (void)clients.Load(ClsString());
    auto const* first = clients.GetFirst();
    bool unregistered = !first;
    if (first && !ClsDatabase::IsClientNumber(first->value->id)) {
        // Given before the server bounded its numbers: the ids made under it fall in another computer's range or
        // in none.
        ClsString told;
        unregistered = ForgetUnusableRegistration(first->value->id, told);
        ShowMessage(unregistered ? "Login" : "Error", told);
        first = nullptr;
    }
    if (first) {
        ClsDatabase::GetSingleton()->SetClientId(long(first->value->id));
        // A registration from before identities existed: a sign-in needs one, and the server takes this one for
        // the computer's row at the check below while the computer is signed in.
        if (first->value->identity.IsEmpty()) {
            first->value->identity = ClsSession::generateToken();
            if (!first->value->Update())
                Trace("Storing the computer's identity failed\n");
        }
        // Before any screen holds one of them.
        if (!MoveServicesIntoOwnRange())
            Trace("Moving the services into this computer's range failed\n");
    } else if (unregistered) {
        ClsString text;
        if (ClientWithVersions(NewComputer(), text))
            Queue(ClsString(), ServerRequest("POST", "/clients/"), text);
    }

    ClsHttpRequest request = ServerRequest("GET", ClsString());
    long idSession = 0;
    if (ClsSettings::GetSingleton()->Get("session", idSession) && idSession != 0) {
        ClsSession* session = ClsSession::GetCurrentSession();
        session->id = idSession;
        // A stored session that no longer loads leaves the computer signed out; the session check tells.
        (void)session->Load();
        GiveWaitingLibrary();
    }
    ClsSession* session = ClsSession::GetCurrentSession();
    if (session->value.HasContent()) {
        SetSessionCookie(request);
        request.path = "/sessions/";
        Queue("sessions", request);
    }
    (void)QueueClientCheck();
    static constexpr char const* s_common[][2] = {
        { "settings", "/settings/" },
        { "currencies", "/currencies/" },
        { "countries", "/countries/" },
        { "country regions", "/countryRegions/" },
        { "subscribables", "/subscribables/" },
        { "price bands", "/priceBands/" },
        { "plans", "/plans/" },
    };
    for (auto const& common : s_common) {
        request.path = common[1];
        Queue(common[0], request);
    }
    if (networkAvailable())
        return GetUserData();
    return true;
}

bool ClsDataManager::GetUserData()
{
    TellTargets(&ClsDataManagerTarget::OnUserDataRequested);
    QueueClientVersions();
    static constexpr char const* s_user[][2] = {
        { "users", "/users/" },
        { "subscriptions", "/subscriptions/" },
        { "services", "/services/" },
    };
    for (auto const& user : s_user) {
        if (ClsSession::GetCurrentSession()->idUser == 0)
            continue;
        ClsHttpRequest request = ServerRequest("GET", user[1]);
        SetSessionCookie(request);
        Queue(user[0], request);
    }
    if (!ConnectionOpen())
        return StartRequests();
    return true;
}

void ClsDataManager::QueueClientVersions()
{
    ClsSession const* session = ClsSession::GetCurrentSession();
    if (session->idUser == 0 || session->value.IsEmpty())
        return;
    ClsClientSet clients;
    auto const* first = clients.Load(ClsString()) ? clients.GetFirst() : nullptr;
    if (!first || (first->value->buildVersion == kAppBuild && first->value->databaseVersion == DatabaseVersion()))
        return;
    ClsString text;
    if (!ClientWithVersions(*first->value, text))
        return;
    ClsHttpRequest request = ServerRequest("PUT", IdPath("/clients/", first->value->id));
    SetSessionCookie(request);
    Queue(ClsString(), request, text);
}

bool ClsDataManager::QueueClientCheck()
{
    ClsClientSet clients;
    auto const* stored = clients.Load(ClsString()) ? clients.GetFirst() : nullptr;
    if (!stored)
        return false;
    // Signed in, the session names the computer; signed out, the stored row does, and the check runs all the
    // same: a computer that only signs in later would otherwise sign in under an id the server no longer holds
    // or has given to another computer.
    ClsSession const* session = ClsSession::GetCurrentSession();
    bool const signedIn = session->value.HasContent();
    ClsHttpRequest request
        = ServerRequest("GET", IdPath("/clients/", signedIn ? session->idClient : stored->value->id));
    if (signedIn)
        SetSessionCookie(request);
    if (stored->value->identity.HasContent())
        request.setHeader("identity", stored->value->identity);
    Queue("client", request);
    return true;
}

void ClsDataManager::GiveWaitingLibrary()
{
    if (!ClsLibraryOwner::GiveToSignedInAccount())
        Trace("Giving the library to the signed-in account failed\n");
}

bool ClsDataManager::OnChangeUser()
{
    GiveWaitingLibrary();
    NotifyDataChange();
    if (networkAvailable())
        return GetUserData();
    return true;
}

bool ClsDataManager::OnChangeSong()
{
    NotifyDataChange();
    return true;
}

bool ClsDataManager::CheckStillLoggedIn()
{
    if (ClsSession::GetCurrentSession()->value.IsEmpty())
        return true;
    // Sent to g_host like every request: the socket names the host it connected to, and an empty Host is
    // refused by HTTP/1.1 servers and proxies.
    ClsHttpRequest request = ServerRequest("GET", "/sessions/");
    SetSessionCookie(request);
    Queue("sessions", request);
    return true;
}

bool ClsDataManager::RecordAppEvent(ClsString const& name, ClsString const& data, ClsDateTime const& when)
{
    if (name.IsEmpty())
        return false;
    ClsSettings* settings = ClsSettings::GetSingleton();
    ClsString anonymousId;
    settings->Get("appEventAnonymousId", anonymousId);
    if (anonymousId.IsEmpty()) {
        anonymousId = ClsSession::generateToken();
        // Unsaved, the id still serves this run; the next run makes another.
        (void)settings->Set("appEventAnonymousId", anonymousId);
    }
    if (s_appSessionId.IsEmpty())
        s_appSessionId = ClsSession::generateToken();

    ClsAppEvent event;
    event.datetime = when.GetString().IsEmpty() ? ClsDateTime::GetSystemDateTime() : when;
    event.event = name;
    event.anonymousId = anonymousId;
    event.appSessionId = s_appSessionId;
    event.platform = kAppPlatform;
    event.appVersion = kAppVersion;
    event.payload = data;
    ClsJson json;
    ClsString text;
    if (!event.ToJson(json) || !PrintCompact(json, text))
        return false;

    ClsHttpRequest request = ServerRequest("POST", "/appEvents/");
    if (ClsSession::GetCurrentSession()->value.HasContent())
        SetSessionCookie(request);
    Queue("app event", request, text);
    // Started for the program's own report, a connection that cannot be made is no news to put over the live
    // service: the requests wait for the next start.
    if (char const* const failure = OpenConnection()) {
        Trace("%s\n", failure);
        return false;
    }
    return true;
}

bool ClsDataManager::StartRequests()
{
    char const* const failure = OpenConnection();
    if (!failure)
        return true;
    ShowMessage("Error", failure);
    return false;
}

char const* ClsDataManager::OpenConnection()
{
    if (m_queue.IsEmpty() || !networkAvailable() || ConnectionOpen())
        return nullptr;
    if (!m_socket.Open(true, true))
        return "Cannot open connection to PsalmLantern server";
    if (m_socket.Connect(g_host, true))
        return nullptr;
    // Let go, so that the next start tries again rather than finding a connection open.
    m_socket.Close(s_closeTimeout);
    return "Cannot create connection to PsalmLantern server";
}

bool ClsDataManager::Cancel()
{
    m_queue.RemoveAll();
    TellLoggedOut();
    m_socket.Close(s_closeTimeout);
    NotifyDataChange();
    return true;
}

void ClsDataManager::OnConnect(void*, int result)
{
    if (result == 0 && !m_queue.IsEmpty()) {
        Request const& head = m_queue.GetHead()->data;
        unsigned char* body = nullptr;
        if (head.data.HasContent()) {
            body = static_cast<unsigned char*>(malloc(head.data.Length()));
            if (body)
                memcpy(body, static_cast<char const*>(head.data), head.data.Length());
        }
        ClsHttpRequest request = head.request;
        // The connection reads the reply by itself, and may have handed it over (and this object may have opened
        // the connection anew) before SendRequest returns.
        if ((body || head.data.IsEmpty()) && m_socket.SendRequest(request, body, head.data.Length()))
            return;
    }
    // A connection that failed, or has nothing to carry, is let go: kept, it would count as open, and no later
    // request would go.
    m_socket.Close(s_closeTimeout);
    if (m_queue.IsEmpty())
        return;
    m_queue.RemoveAll();
    TellLoggedOut();
    NotifyDataChange();
    // Offline the batch fails quietly; a server that cannot be trusted needs the operator to act.
    if (ClsSocket::IsCertificateRefused(result))
        ShowMessage("Error", ClsServerRequest::ConnectionError(result));
}

void ClsDataManager::OnClose(void*, int)
{
    StartRequests();
}

void TraceString(ClsString name, ClsString& text)
{
    ClsString copy = text;
    copy.Replace("\n", "");
    static constexpr char s_member[] = "\"password\":\"";
    unsigned long const found = copy.Find(0, s_member);
    if (found != static_cast<unsigned long>(-1)) {
        unsigned long const start = found + sizeof s_member - 1;
        unsigned long const end = copy.Find(start, "\"");
        ClsString hidden = copy.Left(start) + "<removed>";
        if (end != static_cast<unsigned long>(-1))
            hidden += copy.Mid(end);
        copy = hidden;
    }
    Trace("%s %s\n", static_cast<char const*>(name), static_cast<char const*>(copy));
}
