/*
 * Runs the application's startup, shutdown and host services for the player and data manager.
 * OnInit opens the database, makes the program objects, applies stored settings, starts the data
 * side only when the database opened, registers the three output views with the player, and asks
 * about any open error or crash dump. It then posts OnFinishStart at most once, which sets the
 * engine's volume and fade and records app events. OnExit stores the close time and releases
 * views, requests, program objects and singletons in a fixed order while the loop still runs.
 * m_bStarted gates both the finishing step and the close time.
 */
#include "view/control/coreControl.h"

#include "app/serverRequest.h"
#include "app/settingsTable.h"
#include "core/base/directories.h"
#include "core/base/trace.h"
#include "core/storage/database.h"
#include "core/system/crashDump.h"
#include "core/system/datetime.h"
#include "core/system/file.h"
#include "core/system/fileOperations.h"
#include "data/data.h"
#include "data/settings.h"
#include "gui/views/platformServices.h"
#include "gui/views/remoteControlManager.h"
#include "gui/views/widgetCallback.h"
#include "gui/widgets/messageView.h"
#include "gui/widgets/questionView.h"
#include "view/operator/account/userLoginView.h"

#include <cstdlib>
#include <ctime>

namespace {

// Passed to Connect as how long, in milliseconds, a busy database is waited on: 30 seconds.
constexpr int kDatabaseBusyTimeoutMs = 30000;

// Maps a host question's answer to the internal view's handler; cancel, and any value the switch
// does not return on, falls through to OnCancel.
ClsViewCallback AnswerCallback(ClsQuestionAnswer answer)
{
    switch (answer) {
    case ClsQuestionAnswer::installUpdateAndQuit:
        return ViewCallback(&ClsInternalView::OnInstallUpdateAndQuit);
    case ClsQuestionAnswer::installUpdate:
        return ViewCallback(&ClsInternalView::OnInstallUpdate);
    case ClsQuestionAnswer::fatalError:
        return ViewCallback(&ClsInternalView::OnFatalError);
    case ClsQuestionAnswer::cancel:
        break;
    }
    return ViewCallback(&ClsInternalView::OnCancel);
}

} // namespace

// The application factory: the singleton the base class makes is a core control, which
// GetSingleton casts back.
ClsApplication* ClsApplication::CreateSingleton()
{
    return new ClsCoreControl();
}

ClsCoreControl::ClsCoreControl(bool newDatabase)
    : m_bNewDatabase(newDatabase)
{
    // The output views' removal ticks and the player's ticks run on this application's loop.
    ClsOutputView::s_pMessageLoop = &GetMessageLoop();
}

// Clears the shared loop only if it still points at this application's loop, so one set by another
// application is left alone.
ClsCoreControl::~ClsCoreControl()
{
    if (ClsOutputView::s_pMessageLoop == &GetMessageLoop())
        ClsOutputView::s_pMessageLoop = nullptr;
}

ClsCoreControl* ClsCoreControl::GetSingleton()
{
    return dynamic_cast<ClsCoreControl*>(ClsApplication::GetSingleton());
}

// Closing is refused, with a message, while the player is playing.
bool ClsCoreControl::canClose()
{
    if (!ClsCorePlayer::GetSingleton()->isPlaying())
        return true;
    ClsMessageView::Show(g_applicationTitle, "Please stop playback before closing.");
    return false;
}

bool ClsCoreControl::OnInit()
{
    if (!ClsApplication::OnInit())
        return false;
    // Seeds rand from the current time, so each run's random choices differ.
    srand(unsigned(time(nullptr)));
    // Before the engine is made: it reads its own settings through the target once.
    ClsMultiPlayer::SetTarget(this);
    // Moving client.db aside first means Connect below creates a new database.
    if (m_bNewDatabase)
        MoveDatabaseAside();
    ClsString error;
    // A failed open does not stop startup: the views are still made, and the error is asked about
    // once they exist.
    bool const opened = OpenDatabase(error);
    // The audio engine waits for the second half (it is made at once if anything uses it sooner).
    m_programObjects.Make<ClsDataManager, ClsDisplayManager, ClsCorePlayer>();
    // Settings, remote control and the data manager need the database, so they run only when it
    // opened; m_bStarted then lets OnFinishStart and the close time at exit proceed.
    if (opened) {
        ApplySettings();
        ClsRemoteControlManager::GetSingleton()->Start();
        ClsDataManager* data = ClsDataManager::GetSingleton();
        data->SetHost(this);
        data->Init();
        m_bStarted = true;
    }
    // The player gets its host and loop whether or not the database opened.
    ClsCorePlayer* player = ClsCorePlayer::GetSingleton();
    player->SetHost(this);
    player->SetMessageLoop(&GetMessageLoop());
    m_external.Init();
    m_internal.Init();
    // After both views' Init, so all three output views exist when the player takes them.
    RegisterOutputViews();
    if (!error.IsEmpty())
        AskAboutError(error);
    AskAboutCrashDump();
    // With m_bFinishLater set, FinishStart is left to a later caller; otherwise its posting result
    // is OnInit's result.
    if (!m_bFinishLater)
        return FinishStart();
    return true;
}

bool ClsCoreControl::FinishStart()
{
    // exchange makes the post happen once: a second call sees true and returns true without
    // posting again.
    if (m_bFinishQueued.exchange(true))
        return true;
    // Posted rather than called, so the finishing step runs on the loop after OnInit has returned.
    return Post([this] { OnFinishStart(); });
}

void ClsCoreControl::OnFinishStart()
{
    // None once the core has exited.
    ClsMultiPlayer* engine = ClsMultiPlayer::GetSingleton();
    // Skipped when the engine is gone or startup never opened the database.
    if (!engine || !m_bStarted)
        return;
    engine->SetVolume(float(setting::mainVolume.Get()));
    engine->SetFadeTime(float(setting::fadeTime.Get()));
    // The previous run's close is recorded before this run's start.
    RecordPreviousClose();
    ClsDataManager::GetSingleton()->RecordAppEvent("app_started", "", ClsDateTime());
}

void ClsCoreControl::MoveDatabaseAside()
{
    // The new name is built from the current system time, to the second, so each move gets its own
    // file.
    ClsString const dated = ClsDateTime::GetSystemDateTime().Format("client_%Y_%m_%d_%H_%M_%S.db");
    // A missing database needs no moving; either way the database opened next is a new one.
    (void)ClsFileMove(g_directoryData + "client.db", g_directoryData + dated);
}

bool ClsCoreControl::OpenDatabase(ClsString& error)
{
    ClsDatabase* database = ClsDatabase::GetSingleton();
    // Nothing is moved aside here: an open that failed leaves the file as it was.
    if (!database->Connect(g_directoryData + "client.db", kDatabaseBusyTimeoutMs)) {
        Trace("Failed to open database %sclient.db\n", static_cast<char const*>(g_directoryData));
        error = "Failed to open database";
        return false;
    }
    // On a failed upgrade the connection is closed and the file moved aside, so the next start
    // opens a new database; the error stays for AskAboutError.
    if (UpgradeDatabase(error))
        return true;
    Trace("Database error : %s\n", static_cast<char const*>(error));
    database->Disconnect();
    MoveDatabaseAside();
    return false;
}

// Preview and live output share the internal chords and brightness settings; the external output
// has its own, plus text, monitor, full-screen and always-show settings.
void ClsCoreControl::ApplySettings()
{
    bool const chordsInternal = setting::showChordsInternal.Get() != 0;
    m_internal.GetPreview().setShowChords(chordsInternal);
    m_internal.GetLive().GetOutput().setShowChords(chordsInternal);
    double const brightnessInternal = setting::brightnessInternal.Get();
    m_internal.GetPreview().setBrightness(brightnessInternal);
    m_internal.GetLive().GetOutput().setBrightness(brightnessInternal);
    m_external.GetOutput().setShowText(setting::showText.Get() != 0);
    m_external.setShouldShow(setting::showExternalAlways.Get() != 0);
    m_external.setMonitor(int(setting::monitorSelection.Get()));
    m_external.setFullScreen(setting::monitorFullScreen.Get() != 0);
    m_external.GetOutput().setShowChords(setting::showChordsExternal.Get() != 0);
    m_external.GetOutput().setBrightness(setting::brightnessExternal.Get());
}

// OnExit stores the close time; the next start records it as app_closed with the restart flag,
// then unsets it so it is not recorded twice.
void ClsCoreControl::RecordPreviousClose()
{
    ClsDateTime closed;
    if (!ClsSettings::GetSingleton()->Get("appEventPendingClosed", closed))
        return;
    ClsDataManager::GetSingleton()->RecordAppEvent("app_closed", "{\"recordedAfterRestart\":true}", closed);
    if (!ClsSettings::GetSingleton()->Unset("appEventPendingClosed"))
        Trace("Failed to remove the pending close time\n");
}

// The support address read from settings is appended to the error; the only button, Quit, calls
// OnFatalError.
void ClsCoreControl::AskAboutError(ClsString const& error)
{
    ClsString address;
    ClsSettings::GetSingleton()->Get("email_address_support", address);
    ClsPointer<ClsQuestionView> question
        = ClsInternalView::NewQuestion("Error", error + "\n\nPlease contact PsalmLantern support at " + address);
    question->AddButton(
        "Quit", GetInternalView(), ViewCallback(&ClsInternalView::OnFatalError), true, ClsQuestionView::answerActs);
    question->Show();
}

// Asked only when the crash dump file exists in the content folder.
void ClsCoreControl::AskAboutCrashDump()
{
    if (!ClsFileExists(g_directoryContent + g_crashDumpFile))
        return;
    // No sends nothing and keeps the dump, under a dated name, so it answers Escape.
    ClsInternalView::AskYesNo("Diagnostics",
        "PsalmLantern quit unexpectedly.\n\nDo you want to send information back to PsalmLantern "
        "to help fix this issue?\n\n(This contains no user information.)",
        GetInternalView(), ViewCallback(&ClsInternalView::OnEmailDumpFile),
        ViewCallback(&ClsInternalView::OnRemoveDumpFile), ClsQuestionView::answerActs);
}

// Each view is removed before it is added, so calling this again does not register a view twice.
void ClsCoreControl::RegisterOutputViews()
{
    ClsCorePlayer* player = ClsCorePlayer::GetSingleton();
    for (ClsOutputView* view : OutputViews()) {
        player->RemoveDisplay(view);
        player->AddDisplay(view);
    }
}

// External output, internal preview and internal live output, in that order.
std::array<ClsOutputView*, 3> ClsCoreControl::OutputViews()
{
    return { &m_external.GetOutput(), &m_internal.GetPreview(), &m_internal.GetLive().GetOutput() };
}

// Pending data manager work is cancelled before the base class pauses.
bool ClsCoreControl::OnPause()
{
    ClsDataManager::GetSingleton()->Cancel();
    return ClsApplication::OnPause();
}

bool ClsCoreControl::OnResume()
{
    return ClsApplication::OnResume();
}

bool ClsCoreControl::OnExit()
{
    // The close time is stored only for a run that started, for RecordPreviousClose on the next
    // start.
    if (m_bStarted && !ClsSettings::GetSingleton()->Set("appEventPendingClosed", ClsDateTime::GetSystemDateTime()))
        Trace("Failed to store the close time\n");
    // The player and the broadcaster hold the views, and the views the fonts and the settings: all of them go
    // while the loop still runs.
    ClsCorePlayer* player = ClsCorePlayer::GetSingleton();
    for (ClsOutputView* view : OutputViews())
        player->RemoveDisplay(view);
    // The form's connection and its signed-in computers view go while the loop and the sockets still run.
    ClsUserLoginView::Free();
    m_internal.Free();
    // After the forms, which let go of their requests: what is still closing is released at once.
    ClsServerRequest::FreeAll();
    m_external.GetOutput().Free();
    // The program objects close after the views and requests that use them are released, and the
    // engine's target is cleared only after that.
    m_programObjects.Close();
    ClsMultiPlayer::SetTarget(nullptr);
    ClsMessageView::Free();
    ClsSettings::Free();
    return ClsApplication::OnExit();
}

void ClsCoreControl::PreventSleep(bool prevent)
{
    preventSleep(prevent);
}

void ClsCoreControl::ShowLogo(bool show)
{
    m_external.ShowLogo(show);
}

void ClsCoreControl::SetShowChords(bool internal, bool external)
{
    m_internal.GetPreview().setShowChords(internal);
    m_internal.GetLive().GetOutput().setShowChords(internal);
    m_external.GetOutput().setShowChords(external);
}

void ClsCoreControl::SetShouldShow(bool show)
{
    m_external.setShouldShow(show);
}

bool ClsCoreControl::IsOutputShown()
{
    // A set m_outputShown function answers instead of the external view.
    return m_outputShown ? m_outputShown() : m_external.IsShown();
}

bool ClsCoreControl::NetworkAvailable()
{
    return networkAvailable();
}

void ClsCoreControl::ShowMessage(ClsString const& title, ClsString const& message)
{
    // The message goes in as the argument of "%s", so any % in it is shown as written.
    ClsMessageView::Show(title, "%s", static_cast<char const*>(message));
}

// Each button's answer is mapped by AnswerCallback; a cancel button keeps the question's state
// (answerKeeps), every other one acts.
void ClsCoreControl::ShowQuestion(
    ClsString const& title, ClsString const& message, ClsList<ClsQuestionButton> const& buttons)
{
    ClsPointer<ClsQuestionView> question = ClsInternalView::NewQuestion(title, message);
    for (auto* node = buttons.GetHead(); node; node = node->next)
        question->AddButton(node->data.label, GetInternalView(), AnswerCallback(node->data.answer),
            node->data.isDefault,
            node->data.answer == ClsQuestionAnswer::cancel ? ClsQuestionView::answerKeeps
                                                           : ClsQuestionView::answerActs);
    question->Show();
}

bool ClsCoreControl::GetSetting(char const* key, long& value)
{
    return ClsSettings::GetSingleton()->Get(key, value);
}

// Offers Yes (the default), which switches audio to fast, No, which only cancels, and "Don't ask
// again", which sets audio to ignore.
void ClsCoreControl::OnAudioProblem(ClsString const& title, ClsString const& message)
{
    ClsPointer<ClsQuestionView> question = ClsInternalView::NewQuestion(title, message);
    question->AddButton("Yes", GetInternalView(), ViewCallback(&ClsInternalView::OnChangeAudioToFast), true,
        ClsQuestionView::answerActs);
    question->AddButton(
        "No", GetInternalView(), ViewCallback(&ClsInternalView::OnCancel), false, ClsQuestionView::answerKeeps);
    question->AddButton("Don't ask again", GetInternalView(), ViewCallback(&ClsInternalView::OnChangeAudioIgnore),
        false, ClsQuestionView::answerActs);
    question->Show();
}
