/*
 * The Settings screen, with account, data, play, help and app sections built from the current
 * session and settings. A row selection does one of three things: it asks a yes/no question whose
 * yes callback does the work, pushes a sub-screen on the enclosing stack, or opens a page on the
 * web host. Refreshing all data and signing out both show a member spinner as a child view.
 * OnDataChange removes it, or the end of the sign-out does. Sign-out moves m_signOut from
 * connecting to awaiting a reply and back to idle, and each callback ignores calls that come in
 * any other state. Diagnostics close the log and send it with a database copy whose session values
 * are blanked, then reopen the log.
 */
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
#include "view/operator/rows.h"
#include "view/operator/settings/acknowledgementsView.h"
#include "view/operator/settings/audioSettingsView.h"
#include "view/operator/settings/displaySettingsView.h"
#include "view/operator/settings/playsView.h"

#include <cstdlib>
#include <string>

namespace {

constexpr colourRGB g_refreshColour { 50, 200, 50 };
constexpr char g_signOutFailed[] = "Failed to sign out of PsalmLantern server.";

void OpenWebPage(char const* path)
{
    openURL(ClsString("https://") + g_host + path);
}

// Takes the question or form that called back down, when it is still shown.
void PopSender(ClsPointer<ClsView> const& sender)
{
    if (!sender)
        return;
    // The modal is popped from the sender's parent. A sender with no parent is already gone and is
    // left alone.
    if (ClsPointer<ClsView> const parent = sender->GetParent())
        parent->PopModal();
}

ClsString LogFile()
{
    // The name is relative; callers join it to g_directoryContent.
    return g_applicationTitle + ".log";
}

} // namespace

ClsSettingsView::ClsSettingsView() = default;

ClsSettingsView::~ClsSettingsView()
{
    Free();
    // Abandon is given this, the owner the sign-out connection was started with, because its
    // callbacks capture this.
    ClsServerRequest::Abandon(this);
    // The spinner is a member: the tree's unowned link to it must not outlive it.
    RemoveChild(ClsPointer<ClsView>::NotOwning(&m_spinner));
}

bool ClsSettingsView::Init()
{
    SetTitle("Settings");
    ReloadAll();
    // The spinner is only initialised here. ShowSpinner adds it as a child.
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
    // ReloadAll dereferences the current session, so a session must always be set.
    ClsSession const& session = *ClsSession::GetCurrentSession();

    AddHeader(HeaderRow("Account"));
    if (session.user) {
        AddRow(FieldRow(0, "Name", session.user->name, false), true);
        AddRow(FieldRow(0, "User ", session.user->username, false), true);
        AddRow(FieldRow(0, "Email", session.user->email, false), true);
    }
    // The button follows the session id, not the user, so it can say Logout even when no user
    // fields are shown.
    bool const signedIn = session.id != 0;
    AddRow(ButtonRow(rowAccount, signedIn ? "Logout" : "Login", signedIn ? kRemoveColour : kRunColour), true);

    AddSection();
    AddHeader(HeaderRow("Data"));
    AddRow(ButtonRow(rowRefresh, "Refresh All Data", g_refreshColour), true);
    long download = 0;
    // With no stored value the answer is 2 (Ask). A stored 0 gives 1 (No), and any other stored
    // value gives 0 (Yes). This mirrors what OnRowChanged stores.
    unsigned long const answer = !setting::alwaysDownloadSongs.Find(download) ? 2 : download == 0 ? 1 : 0;
    AddRow(ToggleRow(rowAutoDownload, "Auto download songs", 140,
               { { "Yes", true }, { "No", false }, { "Ask", false } }, answer),
        true);
    // When the store can be opened, the plays row opens a web page, so it ends in "..." and has no
    // arrow. Otherwise it pushes ClsPlaysView and shows the arrow.
    bool const store = canOpenStore();
    AddRow(
        TextRow(rowPlays, store ? "Song Play Report..." : "Song Play Report", "", store ? 0 : kOpensScreenIcon), true);

    AddSection();
    AddHeader(HeaderRow("Play"));
    AddRow(TextRow(rowDisplay, "Display", "", kOpensScreenIcon), true);
    AddRow(TextRow(rowAudio, "Audio", "", kOpensScreenIcon), true);

    AddSection();
    bool const keyboard = hasKeyboard();
    // The Help header appears only when at least one of its rows follows.
    if (keyboard || store)
        AddHeader(HeaderRow("Help"));
    if (keyboard)
        AddRow(TextRow(rowShortcuts, "Shortcuts..."), true);
    if (store) {
        AddRow(TextRow(rowSupport, "Application Support..."), true);
        AddRow(TextRow(rowReportProblem, "Report a Problem..."), true);
        AddRow(TextRow(rowFeedback, "Send Feedback..."), true);
        AddRow(TextRow(rowDiagnostics, "Send Application Diagnostics..."), true);
        AddFooter(FooterRow("These diagnostics can be useful to speed up fixing of any problems with the app. "
                            "Also you can send in diagnostics from here if requested to do so by PsalmLantern "
                            "support."));
    }

    AddSection();
    AddHeader(HeaderRow("App"));
    AddRow(FieldRow(0, "Version", kAppVersion, false), true);
    ClsString const mode = setting::mode.Get();
    // The Mode row appears only when the setting has content.
    if (mode.HasContent())
        AddRow(FieldRow(0, "Mode", mode, false), true);
    AddRow(TextRow(rowAcknowledgements, "Acknowledgements", "", kOpensScreenIcon), true);
    AddFooter(FooterRow());

    return FinishedRows();
}

bool ClsSettingsView::Push(ClsPointer<ClsStackableView> const& screen)
{
    // The enclosing stack is found from this view. With no stack the screen is dropped, and true
    // is still returned.
    if (auto* stack = ClsStackView::Of(*this))
        stack->PushView(screen, ClsPointer<ClsStackableView>(GetThis()));
    return true;
}

void ClsSettingsView::Ask(char const* title, char const* message, ClsViewCallback yes)
{
    // Every question uses OnCancel for its no answer, so declining only closes the question.
    ClsOperatorWindow::AskYesNo(
        title, message, GetThis(), yes, ViewCallback(&ClsSettingsView::OnCancel), ClsQuestionView::answerActs);
}

bool ClsSettingsView::OnRowSelected(unsigned long section, unsigned long row)
{
    switch (RowTag(*this, section, row)) {
    case rowAccount:
        // A non-zero session id means the user is signed in, so the row logs out; otherwise it
        // opens the login form.
        if (ClsSession::GetCurrentSession()->id != 0) {
            // The connection is the running sign-out's until it ends.
            if (!IsSigningOut())
                Ask("Logout", "Are you sure you want to logout?", ViewCallback(&ClsSettingsView::OnLogout));
        } else {
            ClsPointer<ClsUserLoginView> form = ClsUserLoginView::GetSingleton();
            // The form is a singleton, so its callbacks are set again each time it opens.
            form->Init(false);
            form->SetCallback(
                GetThis(), ViewCallback(&ClsSettingsView::OnLogin), ViewCallback(&ClsSettingsView::OnCancel));
            // With no default modal host, the form is not shown.
            if (ClsView::s_pDefaultModal)
                ClsView::s_pDefaultModal->PushModal(form);
        }
        return true;
    case rowRefresh:
        Ask("Refresh All", "This can take a few minutes to complete. Do you want to continue?",
            ViewCallback(&ClsSettingsView::OnRefreshAll));
        return true;
    case rowPlays:
        // The same canOpenStore test as in ReloadAll keeps the row's label in line with its
        // action.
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
        // Shortcuts are shown only when this view is inside an operator window.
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
    auto* toggle = RowAt<ClsTableToggleRowView>(*this, section, row);
    // Only the auto-download toggle is handled; every other row change is ignored.
    if (!toggle || toggle->m_nTag != rowAutoDownload)
        return true;
    // The segments are Yes, No and Ask. Yes stores 1 and No stores 0. Ask removes the key, which
    // ReloadAll reads back as 2.
    switch (toggle->GetValue()) {
    case 0:
        setting::alwaysDownloadSongs.Set(1);
        break;
    case 1:
        setting::alwaysDownloadSongs.Set(0);
        break;
    default:
        setting::alwaysDownloadSongs.Unset();
        break;
    }
    return true;
}

bool ClsSettingsView::OnResize(int width, int height)
{
    // The spinner is resized to the view's size whether or not it is shown.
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
    // The rebuild shows the signed-in user's fields and a Logout button.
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
    // The spinner goes up before the request. The next data change hides it in OnDataChange.
    ShowSpinner();
    data->GetCommonData();
    return true;
}

void ClsSettingsView::ShowSpinner()
{
    // The spinner is sized to the view's full final size before it is added.
    SizeAtOnce(m_spinner, FinalWidth(*this), FinalHeight(*this));
    // The tree links the member without owning it; the destructor removes the link.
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
    // The spinner counts as shown exactly when its parent is this view.
    return m_spinner.GetParent().Get() == this;
}

void ClsSettingsView::OnDataChange()
{
    // Any data change ends the spinner, not only one that a refresh started.
    HideSpinner();
    ReloadAll();
}

bool ClsSettingsView::OnLogout(ClsPointer<ClsView> sender)
{
    PopSender(sender);
    // A second confirmed logout is dropped while one is still running.
    if (IsSigningOut())
        return true;
    ShowSpinner();
    // The state is set before Start, because the connected callback checks it and may run before
    // Start returns.
    m_signOut = signOutConnecting;
    // Each sign-out has a connection of its own: an earlier one's may still be closing.
    ClsServerRequest::eStart const started = ClsServerRequest::Start(
        g_host, this, [this](ClsServerRequest& request, int result) { OnSignOutConnected(request, result); }, false);
    // A connection that failed at once may have said so already.
    if (started != ClsServerRequest::eStarted && m_signOut == signOutConnecting)
        FailSignOut(ClsServerRequest::StartError(started));
    return true;
}

void ClsSettingsView::FailSignOut(char const* message)
{
    // Going back to idle lets a new logout be asked.
    m_signOut = signOutIdle;
    HideSpinner();
    ClsMessageView::Show("Error", "%s", message);
}

void ClsSettingsView::OnSignOutConnected(ClsServerRequest& signOut, int result)
{
    // A callback from a sign-out that already failed does nothing.
    if (m_signOut != signOutConnecting)
        return;
    if (result != 0) {
        // The socket's error number means nothing to the operator; the other forms' words do.
        FailSignOut(ClsServerRequest::ConnectionError(result));
        return;
    }
    ClsSession const& session = *ClsSession::GetCurrentSession();
    ClsHttpRequest request;
    request.method = "DELETE";
    request.host = g_host;
    // The path carries the session id, so id 42 gives "/sessions/42". The session value goes in
    // the SESSIONID cookie.
    request.path.Format("/sessions/%lld", session.id);
    request.setCookie("SESSIONID", session.value);
    // The state moves before Send, so OnSignOutReply accepts a reply even if it arrives during
    // Send.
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
    // A failed request, a missing response or any status outside 200 to 299 fails the sign-out.
    // For example, 401 shows the error.
    if (!ok || !response || response->status < 200 || response->status > 299) {
        FailSignOut(g_signOutFailed);
        return;
    }
    m_signOut = signOutIdle;
    HideSpinner();
    // A failure to delete the local session is only traced, and the sign-out goes on.
    if (!ClsSession::GetCurrentSession()->Delete())
        Trace("Failed to delete the local session\n");
    // An empty default session replaces the old one, and the stored session setting is removed
    // next.
    ClsSession::SetCurrentSession(ClsSession());
    setting::session.Unset();
    // Every listener rebuilds, this screen too.
    ClsDataManager::GetSingleton()->OnChangeUser();
    SetChanged(true);
}

bool ClsSettingsView::OnSendDiagnostics(ClsPointer<ClsView> sender)
{
    PopSender(sender);
    // The log is closed while its file is sent. It is reopened at the same path afterwards,
    // whether the send worked or not.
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
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder, which is why it needs
    // a writable std::string buffer.
    if (!mkdtemp(path.data())) {
        error = "Could not copy application database";
        return false;
    }
    ClsString const folder = ClsString(path.c_str()) + "/";
    ClsString const copy = folder + "client.db";
    int rc = 0;
    ClsString backupError;
    bool sent = false;
    // The detailed backup error is traced, and the operator sees the general message.
    if (!ClsDatabase::GetSingleton()->Backup(copy, rc, backupError)) {
        Trace("The database copy failed: %s\n", static_cast<char const*>(backupError));
        error = "Could not copy application database";
    } else {
        // The copy goes to people: the session tokens stay here.
        ClsDatabase database;
        // The copy is opened on a connection of its own, and every Sessions row's value is set
        // empty before sending.
        bool const emptied = database.Connect(copy, 30000) && database.ExecuteSQL("UPDATE Sessions SET value = ''");
        // The connection is closed on both outcomes, before the file is sent.
        database.Disconnect();
        if (!emptied)
            error = "Could not copy application database";
        else
            sent = sendFileForEmail(folder, "client.db", "application database", error);
    }
    // The folder is removed on every path once mkdtemp has created it.
    ClsFileRemove(folder);
    return sent;
}
