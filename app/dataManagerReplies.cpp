// The data manager's handling of the server's replies: each reply answers the head of the queue, is stored,
// and then the next request goes on the same connection.
#include "app/appVersion.h"
#include "app/computerRegistration.h"
#include "app/dataManager.h"
#include "core/base/directories.h"
#include "core/base/trace.h"
#include "core/formats/jsonParser.h"
#include "core/storage/dataObjectTable.h"
#include "core/storage/database.h"
#include "core/system/time2.h"
#include "data/client.h"
#include "data/country.h"
#include "data/countryRegion.h"
#include "data/currency.h"
#include "data/libraryOwner.h"
#include "data/plan.h"
#include "data/priceBand.h"
#include "data/service.h"
#include "data/session.h"
#include "data/settings.h"
#include "data/subscribable.h"
#include "data/subscription.h"
#include "data/user.h"

ClsString const ClsDataManager::strLoggedOutMessage = "This device has been logged out by another sign-in.\n\nTo "
                                                      "access your songs, slides and services please login again.";
ClsString const ClsDataManager::strRegistersAgainMessage
    = "The PsalmLantern server no longer knows this computer: its database may have been rebuilt.\n\nThis computer "
      "registers with it again; please login again. Your songs, slides, folders, services and settings are kept, "
      "and a copy of the database as it was is saved as\n";

namespace {

ClsString const strUnknownClientFailure = "The PsalmLantern server no longer knows this computer: its database may "
                                          "have been rebuilt.\n\nThis computer could not register with it again, "
                                          "and nothing was changed; PsalmLantern tries again at its next start.\n\n";

constexpr unsigned long s_replyCloseTimeout = 60000;
// How much of a failed reply's body the error message quotes.
constexpr unsigned long s_quotedBytes = 100;

// The first bytes of the text, cut back to the start of a UTF-8 sequence the cut would split.
ClsString Quote(ClsString const& text, unsigned long bytes)
{
    if (text.Length() <= bytes)
        return text;
    char const* data = text;
    while (bytes > 0 && (static_cast<unsigned char>(data[bytes]) & 0xC0) == 0x80)
        bytes--;
    return text.Left(bytes);
}

// The sets' own rule first: a reply that would delete more than five local rows at once is refused.
template <typename Set> bool SyncSet(Set& local, Set const& received, int flags)
{
    return local.CanSync(received, flags) && local.Sync(received, flags);
}

bool IsTrueText(ClsString const& text)
{
    static constexpr char const* s_true[] = { "1", "true", "TRUE", "yes", "YES", "on", "ON" };
    for (char const* word : s_true) {
        if (text == word)
            return true;
    }
    return false;
}

// Signs this computer out: the session's row, the current session and the stored "session" key go.
void SignOut()
{
    (void)ClsSession::GetCurrentSession()->Delete();
    ClsSession::SetCurrentSession(ClsSession());
    (void)ClsSettings::GetSingleton()->Unset("session");
}

ClsList<ClsQuestionButton> Buttons(std::initializer_list<ClsQuestionButton> buttons)
{
    ClsList<ClsQuestionButton> list;
    for (ClsQuestionButton const& button : buttons)
        list.AddTail(button);
    return list;
}

ClsQuestionButton const s_downloadAndQuit { "Download Now", true, ClsQuestionAnswer::installUpdateAndQuit };
ClsQuestionButton const s_download { "Download Now", true, ClsQuestionAnswer::installUpdate };
ClsQuestionButton const s_later { "Later", false, ClsQuestionAnswer::cancel };

} // namespace

bool GetJsonString(ClsMap<ClsString, ClsJson> const& members, ClsString const& key, ClsString& out)
{
    ClsJson const* value = members.Lookup(key);
    out = value ? value->GetString(false) : ClsString();
    return value != nullptr;
}

void ClsDataManager::OnReceivedResponse(
    void* user, bool ok, ClsHttpResponse* response, unsigned char* body, unsigned long length, bool&)
{
    unsigned long long const started = ClsTime::GetMilliseconds();
    if (m_queue.IsEmpty()) {
        m_socket.Close(s_replyCloseTimeout);
        return;
    }
    Request const request = m_queue.RemoveHead();
    Trace("%s %s\n", static_cast<char const*>(request.request.method), static_cast<char const*>(request.request.path));
    bool const clientCheck = request.request.path.Left(9) == "/clients/" && request.request.method == "GET";

    if (!ok || !response || response->status < 200 || response->status > 299) {
        if (clientCheck && response && response->status == 401) {
            HandleUnknownClient();
        } else if (clientCheck && response && response->status == 404) {
            // The server holds this computer as the one it registered, but shows its row only to a session of
            // it: nothing to store, and the batch goes on.
        } else if (IsUsageEvent(request)) {
            // The program's own report, not the church's work: refused (an account past its hourly count, a
            // server at its disk reserve) or unanswered, it is lost without a word over the live service, and
            // the church's requests behind it still go.
            Trace("Usage event not stored: %s\n", static_cast<char const*>(FailureText(response, ClsString())));
        } else {
            HandleResponseError(request, response, body, length);
            m_queue.RemoveAll();
        }
    } else {
        HandleReply(request, ClsString(reinterpret_cast<char const*>(body), length));
    }
    if (clientCheck)
        TellLoggedOut();

    if (m_queue.IsEmpty()) {
        m_socket.Close(s_replyCloseTimeout);
        NotifyDataChange();
    } else if (m_socket.IsConnected()) {
        OnConnect(user, 0);
    } else if (!ConnectionOpen()) {
        StartRequests();
    }
    // Otherwise a connection that failed or that the server ended is closing: its OnClose starts the rest on a
    // new one.
    Trace("\t%lld\n", static_cast<long long>(ClsTime::GetMilliseconds() - started));
}

void ClsDataManager::HandleReply(Request const& request, ClsString const& body)
{
    ClsString const& path = request.request.path;
    if (path.Left(9) == "/clients/")
        HandleClients(request, body);
    else if (path == "/sessions/")
        HandleSessions(body);
    else if (path == "/settings/")
        HandleSettings(body);
    else if (path == "/currencies/")
        SyncReply<ClsCurrencySet>(body, ClsString(), syncAll, "Failed to download currencies");
    else if (path == "/countries/")
        SyncReply<ClsCountrySet>(body, ClsString(), syncAll, "Failed to download countries");
    else if (path == "/countryRegions/")
        SyncReply<ClsCountryRegionSet>(body, ClsString(), syncAll, "Failed to download country regions");
    else if (path == "/subscribables/")
        HandleSubscribables(request, body);
    else if (path == "/priceBands/")
        SyncReply<ClsPriceBandSet>(body, ClsString(), syncAll, "Failed to download price bands");
    else if (path == "/plans/")
        SyncReply<ClsPlanSet>(body, ClsString(), syncAll, "Failed to download plans");
    else if (path == "/users/")
        HandleUsers(body);
    else if (path == "/subscriptions/")
        HandleSubscriptions(body);
    else if (path == "/services/")
        HandleServices(body);
    else if (path != "/appEvents/")
        ShowMessage("Error", ClsString("Unknown response ") + path);
}

template <typename Set>
void ClsDataManager::SyncReply(ClsString const& body, ClsString const& where, int flags, char const* failure)
{
    Set local;
    Set received;
    if (!local.Load(where) || !received.FromJson(body))
        return;
    if (!SyncSet(local, received, flags))
        ShowMessage("Error", failure);
}

void ClsDataManager::HandleServices(ClsString const& body)
{
    // The server's ids share the range of the ones this computer made before it was registered, which may
    // have happened during this run; another computer's, the range of the ones it numbered under a number it
    // could not use.
    if (!MoveServicesIntoOwnRange())
        Trace("Moving the services into this computer's range failed\n");
    // Services are made on this computer and never uploaded: deleting the ones the server does not list
    // would remove the operator's own.
    SyncReply<ClsServiceSet>(body, ClsString(), syncInsert | syncUpdate, "Failed to save services");
}

void ClsDataManager::HandleClients(Request const& request, ClsString const& body)
{
    ClsClientSet local;
    ClsClientSet received;
    (void)local.Load(ClsString());
    if (!received.FromJson(body))
        return;
    bool const registration = request.request.method == "POST";
    if (registration && !local.IsEmpty()) {
        // A sign-in registered this computer while this registration was on its way: the session names that
        // computer, which stays this one.
        Trace("The computer was registered by a sign-in meanwhile; this registration is not taken\n");
        return;
    }
    ClsString refusal;
    bool const usable = received.ForEach(
        [&refusal](long long id, ClsPointer<ClsClient> const&) { return CanTakeNumber(id, refusal); });
    if (!usable) {
        ShowMessage("Error", refusal);
        return;
    }
    // The server shows no computer's identity: this computer keeps the one it registered with.
    ClsClient registered;
    ClsJson sent;
    ClsString error;
    if (registration && ClsJsonParser().Parse(request.data, sent, error))
        (void)registered.FromJson(sent);
    received.ForEach([&local, &registered](long long id, ClsPointer<ClsClient> const& client) {
        ClsPointer<ClsClient> const* kept = local.Lookup(id);
        client->identity = kept ? (*kept)->identity : registered.identity;
        return true;
    });
    // The server's record is the one that counts; a failure leaves the stored one, which the next start sends
    // again.
    (void)SyncSet(local, received, syncAll);
    if (auto const* first = received.GetFirst())
        ClsDatabase::GetSingleton()->SetClientId(long(first->value->id));
}

void ClsDataManager::HandleSessions(ClsString const& body)
{
    ClsSessionSet received;
    if (!received.FromJson(body))
        return;
    if (auto const* first = received.GetFirst()) {
        long long const number = first->value->idClient;
        // A session that names no computer leaves this one's number as it is.
        if (number == 0)
            return;
        ClsString refusal;
        if (CanTakeNumber(number, refusal))
            ClsDatabase::GetSingleton()->SetClientId(long(number));
        else
            ShowMessage("Error", refusal);
        return;
    }
    ClsString const backup
        = g_directoryContent + ClsDateTime::GetSystemDateTime().Format("before_logged_out_%Y_%m_%d_%H_%M_%S.db");
    int code = 0;
    ClsString text;
    if (!ClsDatabase::GetSingleton()->Backup(backup, code, text))
        Trace("Backup client database before logout failed: %ld '%s'\n", long(code), static_cast<char const*>(text));
    SignOut();
    ClsSession::SetCurrentSession(ClsSession());
    m_queue.RemoveAll();
    // A server that lost this session may have lost the computer too, its database rebuilt or restored: then
    // the session went with it, not to another sign-in, and only what the check finds is told.
    m_bLoggedOutUntold = true;
    if (!QueueClientCheck())
        TellLoggedOut();
}

void ClsDataManager::TellLoggedOut()
{
    if (!m_bLoggedOutUntold)
        return;
    m_bLoggedOutUntold = false;
    ShowMessage("Login", strLoggedOutMessage);
}

void ClsDataManager::HandleSettings(ClsString const& body)
{
    ClsJson json;
    ClsString error;
    // The parser leaves an empty object null.
    if (!ClsJsonParser().Parse(body, json, error)
        || (json.GetType() != ClsJson::jsonObject && json.GetType() != ClsJson::jsonNull)) {
        ShowMessage("Error", "Failed to download settings");
        return;
    }
    ClsMap<ClsString, ClsJson> const& members = json.GetMap();
    ClsSettings* settings = ClsSettings::GetSingleton();
    if (!CheckVersions(members) && !ShowMaintenanceMessage(members)) {
        ClsString news;
        if (GetJsonString(members, "news", news)) {
            ClsString stored;
            if (!settings->Get("news", stored) || stored != news) {
                (void)settings->Set("news", news);
                ShowMessage("News", news);
            }
        }
    }
    // One transaction for every key: a reply of a thousand keys would otherwise take a second of commits.
    ClsMap<ClsString, ClsVariant> values;
    members.ForEach([&](ClsString const& key, ClsJson const& value) {
        ClsString const text = value.GetString(false);
        values.SetAt(key, ClsVariant(text));
        if (key == "new_registrations_enabled")
            values.SetAt("allowRegister", ClsVariant(ClsString(IsTrueText(text) ? "1" : "0")));
        return true;
    });
    if (!settings->Set(values))
        Trace("Storing the server's settings failed\n");
}

bool ClsDataManager::CheckVersions(ClsMap<ClsString, ClsJson> const& members)
{
    ClsString minimum;
    if (!GetJsonString(members, "minimum_version", minimum))
        GetJsonString(members, "versionQuit", minimum);
    ClsString latest;
    if (!GetJsonString(members, "latest_version", latest))
        GetJsonString(members, "versionWarn", latest);
    if (minimum.HasContent()) {
        int const compared = CompareVersions(kAppVersion, minimum);
        if (compared < 0) {
            SignOut();
            OnChangeUser();
            ShowQuestion("Update Required", "This version of PsalmLantern is too old to continue.",
                Buttons({ s_downloadAndQuit }));
            return true;
        }
        if (compared == 0) {
            ShowQuestion("Update Soon", "This version of PsalmLantern is the oldest supported version.",
                Buttons({ s_download, s_later }));
            return true;
        }
    }
    if (latest.IsEmpty() || CompareVersions(kAppVersion, latest) >= 0)
        return false;
    ShowQuestion(
        "Update Available", "There is a new version of PsalmLantern available.", Buttons({ s_download, s_later }));
    return true;
}

bool ClsDataManager::ShowMaintenanceMessage(ClsMap<ClsString, ClsJson> const& members)
{
    ClsString message;
    if (!GetJsonString(members, "maintenance_message", message) || message.IsEmpty())
        return false;
    ClsString stored;
    if (ClsSettings::GetSingleton()->Get("maintenance_message", stored) && stored == message)
        return false;
    ShowMessage("PsalmLantern", message);
    return true;
}

void ClsDataManager::HandleSubscribables(Request const& request, ClsString const& body)
{
    ClsSubscribableSet local;
    ClsSubscribableSet received;
    if (!local.Load(ClsString()) || !received.FromJson(body))
        return;
    if (!SyncSet(local, received, syncInsert | syncUpdate)) {
        ShowMessage("Error", "Failed to insert or update tiers");
        return;
    }
    if (SyncSet(local, received, syncDelete))
        return;
    // The sets refuse to delete more than five rows at once; a second pass in the same batch deletes the
    // next five.
    if (!m_bSubscribablesRepeated) {
        m_bSubscribablesRepeated = true;
        m_queue.AddTail(request);
    } else {
        ShowMessage("Error", "Failed to download tiers");
    }
}

void ClsDataManager::HandleUsers(ClsString const& body)
{
    ClsUserSet local;
    ClsUserSet received;
    if (!local.Load(ClsString()) || !received.FromJson(body))
        return;
    received.ForEach([](long long, ClsPointer<ClsUser>& user) {
        user->ForgetAddressNotStored();
        return true;
    });
    if (!SyncSet(local, received, syncInsert | syncUpdate)) {
        ShowMessage("Error", "Failed to download users");
        return;
    }
    ClsSession* session = ClsSession::GetCurrentSession();
    ClsPointer<ClsUser> user(new ClsUser);
    if (user->Load(session->idUser))
        session->user = user;
}

void ClsDataManager::HandleSubscriptions(ClsString const& body)
{
    ClsString where;
    where.Format("idUser = %lld", ClsSession::GetCurrentSession()->idUser);
    ClsSubscriptionSet local;
    ClsSubscriptionSet received;
    if (!local.Load(where))
        return;
    if (!received.FromJson(body)) {
        ShowMessage("Error", "Failed to download subscriptions");
        return;
    }
    if (!SyncSet(local, received, syncAll))
        ShowMessage("Error", "Failed to synchronise subscriptions");
}

void ClsDataManager::HandleUnknownClient()
{
    m_queue.RemoveAll();
    m_bLoggedOutUntold = false;
    ClsString const copy = g_directoryData + ClsDateTime::GetSystemDateTime().Format("client_%Y_%m_%d_%H_%M_%S.db");
    ClsString failure;
    if (!SaveCopyAndForget(copy, failure)) {
        Trace("Registering the computer again failed: %s\n", static_cast<char const*>(failure));
        ShowMessage("Error", strUnknownClientFailure + failure);
        return;
    }
    ShowMessage("Login", strRegistersAgainMessage + copy);
    // The rest of the batch goes on this connection, the registration first.
    (void)GetCommonData();
}

bool ClsDataManager::SaveCopyAndForget(ClsString const& copy, ClsString& failure)
{
    ClsDatabase* database = ClsDatabase::GetSingleton();
    int code = 0;
    if (!database->Backup(copy, code, failure)) {
        failure = ClsString("The copy of its database could not be saved: ") + failure;
        return false;
    }
    bool const forgotten
        = database->InTransaction([] { return ClsClient::ForgetRegistration() && ClsLibraryOwner::Release(); });
    if (!forgotten) {
        // The statement's own error is traced; the rollback has replaced it since.
        failure = "Its database could not be changed.";
        return false;
    }
    ClsSession::SetCurrentSession(ClsSession());
    if (!ClsSettings::GetSingleton()->Unset("session"))
        Trace("Removing the stored session failed\n");
    return true;
}

void ClsDataManager::HandleResponseError(
    Request const& request, ClsHttpResponse* response, unsigned char* body, unsigned long length)
{
    ClsString const text = body ? ClsString(reinterpret_cast<char const*>(body), length) : ClsString();
    bool const update = request.request.method == "POST" || request.request.method == "PUT";
    ClsString message;
    message.Format(update ? "Failed to update %s\n\nError; %s" : "Failed to retrieve %s\n\nError; %s",
        static_cast<char const*>(request.name),
        static_cast<char const*>(Quote(FailureText(response, text), s_quotedBytes)));
    ShowMessage("Error", message);
}

ClsString ClsDataManager::FailureText(ClsHttpResponse const* response, ClsString const& body) const
{
    if (body.HasContent())
        return body;
    if (response && response->status != 0) {
        ClsString status;
        status.Format("%d %s", response->status, static_cast<char const*>(response->reason));
        status.Trim(false);
        return status;
    }
    ClsString why;
    if (m_socket.ReceiveTimedOut())
        why.Format("No answer from the server within %lu seconds.", ClsSocketData::s_transferTimeout / 1000);
    else
        why = "The connection to the server ended before it answered.";
    return why;
}

bool ClsDataManager::IsUsageEvent(Request const& request)
{
    return request.request.method == "POST" && request.request.path == "/appEvents/";
}
