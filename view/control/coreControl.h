// ClsCoreControl: the program's application object. It owns the root views of the operator and output windows
// and the program-wide objects (the data manager, the audio engine, the slide preview broadcaster and the
// player), and its hooks run the start-up (database, stored settings, server synchronisation, usage events, the
// start-up questions), the may-I-close answer and the shutdown on the message-loop thread. It also answers
// what the player, the data manager and the audio engine ask of the windows above them. The shell creates it
// at launch and deletes it at termination.
#pragma once

#include "app/corePlayer.h"
#include "app/dataManager.h"
#include "app/displayManager.h"
#include "core/base/singleton.h"
#include "gui/views/application.h"
#include "media/multiPlayer.h"
#include "view/operator/internalView.h"
#include "view/output/externalView.h"

#include <array>
#include <atomic>
#include <functional>

class ClsCoreControl : public ClsApplication,
                       public ClsCorePlayerHostTarget,
                       public ClsDataManagerHostTarget,
                       public ClsMultiPlayerTarget {
public:
    // Platform main thread. newDatabase: start as a new installation, the existing database moved aside.
    explicit ClsCoreControl(bool newDatabase = false);
    ~ClsCoreControl() override;

    static ClsCoreControl* GetSingleton();

    bool canClose() override;
    // The start's first half: what the windows' first frames need (the database, the stored settings, the
    // root views, the server synchronisation's start, the start-up questions). The second half (the audio
    // engine, which opens the sound card, and the usage events of the previous close and this start) follows
    // as a task on the loop: queued at once, or by FinishStart when the shell asked for it.
    bool OnInit() override;
    // Platform main thread, before Init: the second half waits for FinishStart.
    void FinishStartLater() { m_bFinishLater = true; }
    // Any thread: queues the second half, once; later calls do nothing. False when the loop refused it.
    bool FinishStart();
    bool OnPause() override;
    bool OnResume() override;
    bool OnExit() override;

    ClsPointer<ClsExternalView> GetExternalView() { return ClsPointer<ClsExternalView>::NotOwning(&m_external); }
    ClsPointer<ClsInternalView> GetInternalView() { return ClsPointer<ClsInternalView>::NotOwning(&m_internal); }
    bool IsStarted() const { return m_bStarted; }

    // Whether the output window is on screen: the shell's answer, asked on the loop thread. Without one the
    // output root view's shown state answers.
    void SetOutputShownQuery(std::function<bool()> query) { m_outputShown = std::move(query); }

    // ClsCorePlayerHostTarget
    void PreventSleep(bool prevent) override;
    void ShowLogo(bool show) override;
    void SetShowChords(bool internal, bool external) override;
    void SetShouldShow(bool show) override;
    bool IsOutputShown() override;

    // ClsDataManagerHostTarget
    bool NetworkAvailable() override;
    void ShowMessage(ClsString const& title, ClsString const& message) override;
    void ShowQuestion(
        ClsString const& title, ClsString const& message, ClsList<ClsQuestionButton> const& buttons) override;

    // ClsMultiPlayerTarget
    bool GetSetting(char const* key, long& value) override;
    void OnAudioProblem(ClsString const& title, ClsString const& message) override;

private:
    // Step by step, as OnInit and then OnFinishStart run them.
    void MoveDatabaseAside();
    bool OpenDatabase(ClsString& error);
    void ApplySettings();
    void RecordPreviousClose();
    void AskAboutError(ClsString const& error);
    void AskAboutCrashDump();
    void OnFinishStart();
    // Every output view, whichever registered it before, is told the player's changes once.
    void RegisterOutputViews();
    std::array<ClsOutputView*, 3> OutputViews();

    // Made in this order by OnInit once the database is open (the engine and the player read their settings as
    // they are made) and freed in the reverse order by OnExit. First among the members, so that it goes last:
    // the views' destructors, which unregister from the player and the broadcaster, then find none.
    ClsSingletonOwner<ClsDataManager, ClsMultiPlayer, ClsDisplayManager, ClsCorePlayer> m_programObjects;
    ClsExternalView m_external;
    ClsInternalView m_internal;
    bool m_bStarted = false;
    bool m_bNewDatabase = false;
    bool m_bFinishLater = false;
    std::atomic<bool> m_bFinishQueued { false };
    std::function<bool()> m_outputShown;
};
