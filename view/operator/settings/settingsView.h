// ClsSettingsView: the root screen of the Settings tab. A sectioned table of the signed-in account with its
// sign-in or sign-out button, the data options, the entries to the display and audio settings, the help pages
// on the web host, the diagnostics upload, and the program's version. Sub-screens are pushed onto the tab's
// stack; the sign-in form and the questions are modal over the operator window. It rebuilds its rows at every
// data change the data manager reports.
//
// It signs the client out over its own HTTPS connection: the local session changes only once the server said
// yes, and the Logout row takes no click while a sign-out runs. The diagnostics upload sends the log and a copy
// of the database with the session tokens emptied; it blocks the loop thread while it runs.
//
// The prepare side holds it by value from start-up to shutdown. Loop thread only: the connection's
// notifications come from the application's socket poll.
#pragma once

#include "app/dataManager.h"
#include "app/serverRequest.h"
#include "gui/tables/tableView.h"
#include "gui/views/widgetCallback.h"
#include "gui/widgets/spinnerView.h"

class ClsSettingsView : public ClsTableView, public ClsDataManagerTarget {
public:
    // The rows' tags.
    enum eRow : int {
        rowAccount = 1, // the Login or Logout button
        rowRefresh,
        rowAutoDownload,
        rowPlays,
        rowDisplay,
        rowAudio,
        rowShortcuts,
        rowSupport,
        rowReportProblem,
        rowFeedback,
        rowDiagnostics,
        rowAcknowledgements,
    };

    // Registers with the data manager; the sign-out connection reports to the screen.
    ClsSettingsView();
    // Free first; the spinner leaves the tree before it goes.
    ~ClsSettingsView() override;

    // Titles the screen "Settings" and builds its rows. Returns the table's Init.
    bool Init();
    bool Free();
    // The rows from the current session, the settings and the platform's answers. True.
    bool ReloadAll();

    bool OnRowSelected(unsigned long section, unsigned long row) override;
    // The "Auto download songs" toggle: "Yes" stores 1, "No" 0, "Ask" removes the setting. True.
    bool OnRowChanged(unsigned long section, unsigned long row) override;
    // The spinner covers the whole screen.
    bool OnResize(int width, int height) override;

    // The questions' and the sign-in form's callbacks; each pops its sender when it is still shown. True.
    bool OnLogout(ClsPointer<ClsView> sender);
    bool OnCancel(ClsPointer<ClsView> sender);
    bool OnLogin(ClsPointer<ClsView> sender);
    // Online: runs the data manager's start-up downloads again, the spinner turning until their data change.
    // Offline: nothing, as nothing would be sent.
    bool OnRefreshAll(ClsPointer<ClsView> sender);
    // Sends the log and then a copy of the database; says how it went in a message. Blocks the loop thread.
    bool OnSendDiagnostics(ClsPointer<ClsView> sender);

    // Takes the spinner away and rebuilds the rows.
    void OnDataChange() override;

    ClsSpinnerView& GetSpinner() { return m_spinner; }
    bool IsSpinning() const;
    bool IsSigningOut() const { return m_signOut != signOutIdle; }

private:
    enum eSignOut { signOutIdle, signOutConnecting, signOutAwaitingReply };

    // Pushes the screen onto the stack that holds this one. True.
    bool Push(ClsPointer<ClsStackableView> const& screen);
    void Ask(char const* title, char const* message, ClsViewCallback yes);
    void ShowSpinner();
    void HideSpinner();
    // Ends the running sign-out with the message; the local state stays as it was.
    void FailSignOut(char const* message);
    // The sign-out's connection is up (result 0) or could not be made (negative).
    void OnSignOutConnected(ClsServerRequest& request, int result);
    // A connection that ends before the reply came fails the sign-out, as a refusal does.
    void OnSignOutReply(bool ok, ClsHttpResponse const* response);
    // Backs the database up into a folder of its own in the data folder, empties the session tokens of the
    // copy and sends it as "client.db"; the folder goes on every path. False with error set.
    static bool SendDatabaseCopy(ClsString& error);

    ClsSpinnerView m_spinner; // a child while a sign-out or a refresh runs
    eSignOut m_signOut = signOutIdle;
};
