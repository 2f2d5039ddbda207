#include "view/operator/settings/settingsView.h"

#include "app/appVersion.h"
#include "app/diagnosticsUpload.h"
#include "core/base/directories.h"
#include "core/base/trace.h"
#include "core/storage/database.h"
#include "core/system/fileOperations.h"
#include "data/session.h"
#include "gui/tables/tableButtonRowView.h"
#include "gui/views/platformServices.h"
#include "gui/widgets/messageView.h"
#include "gui/widgets/questionView.h"
#include "gui/widgets/stackView.h"
#include "view/operator/account/userLoginView.h"
#include "view/operator/operatorWindow.h"
#include "view/operator/settings/acknowledgementsView.h"
#include "view/operator/settings/audioSettingsView.h"
#include "view/operator/settings/displaySettingsView.h"
#include "view/operator/settings/playsView.h"
#include "view/operator/settings/settingsRows.h"

#include <cstdlib>
#include <string>

namespace {

constexpr colourRGB g_loginColour { 50, 255, 50 };
constexpr colourRGB g_logoutColour { 255, 50, 50 };
constexpr colourRGB g_refreshColour { 50, 200, 50 };
constexpr char g_signOutFailed[] = "Failed to sign out of PsalmLantern server.";

ClsPointer<ClsTableButtonRowView> ButtonRow(char const* text, colourRGB colour, int tag)
{
    ClsPointer<ClsTableButtonRowView> row(new ClsTableButtonRowView);
    row->SetText(text);
    row->SetColour(ClsColour(colour));
    row->m_nTag = tag;
    return row;
}

void OpenWebPage(char const* path)
{
    openURL(ClsString("https://") + g_host + path);
}

// Takes the question or form that called back down, when it is still shown.
void PopSender(ClsPointer<ClsView> const& sender)
{
    if (!sender)
        return;
    if (ClsPointer<ClsView> const parent = sender->GetParent())
        parent->PopModal();
}

ClsString LogFile()
{
    return g_applicationTitle + ".log";
}

} // namespace

ClsSettingsView::ClsSettingsView() = default;

ClsSettingsView::~ClsSettingsView()
{
    Free();
    ClsServerRequest::Abandon(this);
    // The spinner is a member: the tree's unowned link to it must not outlive it.
    RemoveChild(ClsPointer<ClsView>::NotOwning(&m_spinner));
}

bool ClsSettingsView::Init()
{
    SetTitle("Settings");
    ReloadAll();
    m_spinner.Init();
    return ClsTableView::Init();
}

bool ClsSettingsView::Free()
{
    return ClsTableView::Free();
}

bool ClsSettingsView::ReloadAll()
{
    RemoveAllRows();
    ClsSession const& session = *ClsSession::GetCurrentSession();

    AddHeader(SettingsHeader("Account"));
    if (session.user) {
        AddRow(SettingsField("Name", session.user->name, false), true);
        AddRow(SettingsField("User ", session.user->username, false), true);
        AddRow(SettingsField("Email", session.user->email, false), true);
    }
    bool const signedIn = session.id != 0;
    AddRow(ButtonRow(signedIn ? "Logout" : "Login", signedIn ? g_logoutColour : g_loginColour, rowAccount), true);

    AddSection();
    AddHeader(SettingsHeader("Data"));
    AddRow(ButtonRow("Refresh All Data", g_refreshColour, rowRefresh), true);
    long download = 0;
    unsigned long const answer = !ClsSettings::GetSingleton()->Get("alwaysDownloadSongs", download) ? 2
        : download == 0                                                                             ? 1
                                                                                                    : 0;
    AddRow(SettingsToggle("Auto download songs", rowAutoDownload, 140,
               { { "Yes", true }, { "No", false }, { "Ask", false } }, answer),
        true);
    bool const store = canOpenStore();
    AddRow(SettingsTextRow(store ? "Song Play Report..." : "Song Play Report", rowPlays, store ? 0 : 1, true), true);

    AddSection();
    AddHeader(SettingsHeader("Play"));
    AddRow(SettingsTextRow("Display", rowDisplay, 1, true), true);
    AddRow(SettingsTextRow("Audio", rowAudio, 1, true), true);

    AddSection();
    bool const keyboard = hasKeyboard();
    if (keyboard || store)
        AddHeader(SettingsHeader("Help"));
    if (keyboard)
        AddRow(SettingsTextRow("Shortcuts...", rowShortcuts, 0, true), true);
    if (store) {
        AddRow(SettingsTextRow("Application Support...", rowSupport, 0, true), true);
        AddRow(SettingsTextRow("Report a Problem...", rowReportProblem, 0, true), true);
        AddRow(SettingsTextRow("Send Feedback...", rowFeedback, 0, true), true);
        AddRow(SettingsTextRow("Send Application Diagnostics...", rowDiagnostics, 0, true), true);
        AddFooter(SettingsFooter("These diagnostics can be useful to speed up fixing of any problems with the app. "
                                 "Also you can send in diagnostics from here if requested to do so by PsalmLantern "
                                 "support."));
    }

    AddSection();
    AddHeader(SettingsHeader("App"));
    AddRow(SettingsField("Version", kAppVersion, false), true);
    ClsString const mode = SettingOr("mode", ClsString());
    if (mode.HasContent())
        AddRow(SettingsField("Mode", mode, false), true);
    AddRow(SettingsTextRow("Acknowledgements", rowAcknowledgements, 1, true), true);
    AddFooter(SettingsFooter(""));

    return FinishedRows();
}

bool ClsSettingsView::Push(ClsPointer<ClsStackableView> const& screen)
{
    if (auto* stack = ClsStackView::Of(*this))
        stack->PushView(screen, ClsPointer<ClsStackableView>(GetThis()));
    return true;
}

void ClsSettingsView::Ask(char const* title, char const* message, ClsViewCallback yes)
{
    ClsPointer<ClsQuestionView> question = ClsOperatorWindow::NewQuestion(title, message);
    question->AddButton("Yes", GetThis(), yes, true);
    question->AddButton("No", GetThis(), ViewCallback(&ClsSettingsView::OnCancel), false);
    question->Show();
}

bool ClsSettingsView::OnRowSelected(unsigned long section, unsigned long row)
{
    switch (SettingsTag(*this, section, row)) {
    case rowAccount:
        if (ClsSession::GetCurrentSession()->id != 0) {
            // The connection is the running sign-out's until it ends.
            if (!IsSigningOut())
                Ask("Logout", "Are you sure you want to logout?", ViewCallback(&ClsSettingsView::OnLogout));
        } else {
            ClsPointer<ClsUserLoginView> form = ClsUserLoginView::GetSingleton();
            form->Init(false);
            form->SetCallback(
                GetThis(), ViewCallback(&ClsSettingsView::OnLogin), ViewCallback(&ClsSettingsView::OnCancel));
            if (ClsView::s_pDefaultModal)
                ClsView::s_pDefaultModal->PushModal(form);
        }
        return true;
    case rowRefresh:
        Ask("Refresh All", "This can take a few minutes to complete. Do you want to continue?",
            ViewCallback(&ClsSettingsView::OnRefreshAll));
        return true;
    case rowPlays:
        if (canOpenStore()) {
            OpenWebPage("/plays");
        } else {
            ClsPointer<ClsPlaysView> plays(new ClsPlaysView);
            plays->Init();
            Push(plays);
        }
        return true;
    case rowDisplay: {
        ClsPointer<ClsDisplaySettingsView> display(new ClsDisplaySettingsView);
        display->Init();
        return Push(display);
    }
    case rowAudio: {
        ClsPointer<ClsAudioSettingsView> audio(new ClsAudioSettingsView);
        audio->Init();
        return Push(audio);
    }
    case rowShortcuts:
        if (ClsOperatorWindow* window = ClsOperatorWindow::Of(*this))
            window->showKeyboardShortcuts();
        return true;
    case rowSupport:
        OpenWebPage("/support");
        return true;
    case rowReportProblem:
        OpenWebPage("/reportProblem");
        return true;
    case rowFeedback:
        OpenWebPage("/feedback");
        return true;
    case rowDiagnostics:
        Ask("Diagnostics",
            "Do you want to send diagnostics to PsalmLantern?\n\nThis contains only information about how this "
            "PsalmLantern app has performed. It does not contain any other information about your device.",
            ViewCallback(&ClsSettingsView::OnSendDiagnostics));
        return true;
    case rowAcknowledgements: {
        ClsPointer<ClsAcknowledgementsView> acknowledgements(new ClsAcknowledgementsView);
        acknowledgements->Init();
        return Push(acknowledgements);
    }
    default:
        return true;
    }
}

bool ClsSettingsView::OnRowChanged(unsigned long section, unsigned long row)
{
    auto* toggle = SettingsRow<ClsTableToggleRowView>(*this, section, row);
    if (!toggle || toggle->m_nTag != rowAutoDownload)
        return true;
    switch (toggle->GetValue()) {
    case 0:
        StoreSetting("alwaysDownloadSongs", 1L);
        break;
    case 1:
        StoreSetting("alwaysDownloadSongs", 0L);
        break;
    default:
        UnsetSetting("alwaysDownloadSongs");
        break;
    }
    return true;
}

bool ClsSettingsView::OnResize(int width, int height)
{
    SizeAtOnce(m_spinner, width, height);
    return ClsTableView::OnResize(width, height);
}

bool ClsSettingsView::OnCancel(ClsPointer<ClsView> sender)
{
    PopSender(sender);
    SetChanged(true);
    return true;
}

bool ClsSettingsView::OnLogin(ClsPointer<ClsView> sender)
{
    PopSender(sender);
    ReloadAll();
    return true;
}

bool ClsSettingsView::OnRefreshAll(ClsPointer<ClsView> sender)
{
    PopSender(sender);
    ClsDataManager* data = ClsDataManager::GetSingleton();
    // Offline the requests would wait in the queue unsent, and no data change would ever end the spinner.
    if (!data->networkAvailable())
        return true;
    ShowSpinner();
    data->GetCommonData();
    return true;
}

void ClsSettingsView::ShowSpinner()
{
    SizeAtOnce(m_spinner, FinalWidth(*this), FinalHeight(*this));
    AddChild(ClsPointer<ClsView>::NotOwning(&m_spinner));
    SetChanged(true);
}

void ClsSettingsView::HideSpinner()
{
    RemoveChild(ClsPointer<ClsView>::NotOwning(&m_spinner));
    SetChanged(true);
}

bool ClsSettingsView::IsSpinning() const
{
    return m_spinner.GetParent().Get() == this;
}

void ClsSettingsView::OnDataChange()
{
    HideSpinner();
    ReloadAll();
}

bool ClsSettingsView::OnLogout(ClsPointer<ClsView> sender)
{
    PopSender(sender);
    if (IsSigningOut())
        return true;
    ShowSpinner();
    m_signOut = signOutConnecting;
    // Each sign-out has a connection of its own: an earlier one's may still be closing.
    ClsServerRequest::eStart const started = ClsServerRequest::Start(
        g_host, this, [this](ClsServerRequest& request, int result) { OnSignOutConnected(request, result); }, false);
    // A connection that failed at once may have said so already.
    if (started != ClsServerRequest::eStarted && m_signOut == signOutConnecting)
        FailSignOutConnection(-1);
    return true;
}

void ClsSettingsView::FailSignOut(char const* message)
{
    m_signOut = signOutIdle;
    HideSpinner();
    ClsMessageView::Show("Error", "%s", message);
}

void ClsSettingsView::FailSignOutConnection(int result)
{
    ClsString message;
    message.Format("Failed to sign out of PsalmLantern server: Error %ld", long(result));
    FailSignOut(message);
}

void ClsSettingsView::OnSignOutConnected(ClsServerRequest& signOut, int result)
{
    if (m_signOut != signOutConnecting)
        return;
    if (result != 0) {
        FailSignOutConnection(result);
        return;
    }
    ClsSession const& session = *ClsSession::GetCurrentSession();
    ClsHttpRequest request;
    request.method = "DELETE";
    request.host = g_host;
    request.path.Format("/sessions/%lld", session.id);
    request.setCookie("SESSIONID", session.value);
    m_signOut = signOutAwaitingReply;
    auto const replied = [this](ClsServerRequest&, bool ok, ClsHttpResponse const* response, ClsString const&) {
        OnSignOutReply(ok, response);
    };
    if (!signOut.Send(request, nullptr, 0, replied))
        FailSignOut("Failed to sign out of PsalmLantern server");
}

void ClsSettingsView::OnSignOutReply(bool ok, ClsHttpResponse const* response)
{
    if (m_signOut != signOutAwaitingReply)
        return;
    if (!ok || !response || response->status < 200 || response->status > 299) {
        FailSignOut(g_signOutFailed);
        return;
    }
    m_signOut = signOutIdle;
    HideSpinner();
    if (!ClsSession::GetCurrentSession()->Delete())
        Trace("Failed to delete the local session\n");
    ClsSession::SetCurrentSession(ClsSession());
    UnsetSetting("session");
    // Every listener rebuilds, this screen too.
    ClsDataManager::GetSingleton()->OnChangeUser();
    SetChanged(true);
}

bool ClsSettingsView::OnSendDiagnostics(ClsPointer<ClsView> sender)
{
    PopSender(sender);
    CloseLogFile();
    ClsString error;
    bool const sent
        = sendFileForEmail(g_directoryContent, LogFile(), "application diagnostics", error) && SendDatabaseCopy(error);
    OpenLogFile(g_directoryContent + LogFile(), true);
    if (sent)
        ClsMessageView::Show("Success", "Successfully sent application diagnostics to PsalmLantern");
    else
        ClsMessageView::Show("Error", "%s", static_cast<char const*>(error));
    return true;
}

bool ClsSettingsView::SendDatabaseCopy(ClsString& error)
{
    // A folder of its own, so that the copy travels under the live file's name without touching it.
    std::string path = static_cast<char const*>(g_directoryData + "diagnostics-XXXXXX");
    if (!mkdtemp(path.data())) {
        error = "Could not copy application database";
        return false;
    }
    ClsString const folder = ClsString(path.c_str()) + "/";
    ClsString const copy = folder + "client.db";
    int rc = 0;
    ClsString backupError;
    bool sent = false;
    if (!ClsDatabase::GetSingleton()->Backup(copy, rc, backupError)) {
        Trace("The database copy failed: %s\n", static_cast<char const*>(backupError));
        error = "Could not copy application database";
    } else {
        // The copy goes to people: the session tokens stay here.
        ClsDatabase database;
        bool const emptied = database.Connect(copy, 30000) && database.ExecuteSQL("UPDATE Sessions SET value = ''");
        database.Disconnect();
        if (!emptied)
            error = "Could not copy application database";
        else
            sent = sendFileForEmail(folder, "client.db", "application database", error);
    }
    ClsFileRemove(folder);
    return sent;
}
