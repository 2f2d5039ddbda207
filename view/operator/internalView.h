// ClsInternalView: the root view of the operator window, for now the least of it: the large preview beside the
// live screen, the modal host of every dialog, message and question, and the handlers of the start-up and
// audio questions. The application core owns it by value. Loop thread only.
#pragma once

#include "gui/views/displayView.h"
#include "gui/widgets/questionView.h"
#include "view/operator/liveView.h"
#include "view/output/outputView.h"

class ClsInternalView : public ClsDisplayView {
public:
    // Becomes the default modal host and the singleton.
    ClsInternalView();
    // Free first; gives up both roles when it still holds them.
    ~ClsInternalView() override;

    // Builds the screens: the large preview and the live screen. Once, after the database opened. True.
    bool Init();
    // Lets the screens go of the player, the keyboard and their content. True.
    bool Free();

    ClsOutputView& GetPreview() { return m_preview; }
    ClsLiveView& GetLive() { return m_live; }
    static ClsInternalView* GetSingleton() { return s_pSingleton; }
    // A question with its title and message, made shared as Show wants it; the caller adds the buttons.
    static ClsPointer<ClsQuestionView> NewQuestion(ClsString const& title, ClsString const& message);

    bool OnResize(int width, int height) override;
    // The window's background colour behind the screens.
    bool OnDraw(ClsViewDraw& node) override;

    // Question answers; each returns true.
    // Quits the program.
    bool OnFatalError(ClsPointer<ClsView> sender);
    // Sends the crash dump to the server. Sending is not built yet, so it always fails and asks whether to
    // try again at the next start.
    bool OnEmailDumpFile(ClsPointer<ClsView> sender);
    // Renames the crash dump to a dated name in the same folder, so that the next start does not offer it again.
    bool OnRemoveDumpFile(ClsPointer<ClsView> sender);
    bool OnInstallUpdate(ClsPointer<ClsView> sender);
    bool OnInstallUpdateAndQuit(ClsPointer<ClsView> sender);
    bool OnCancel(ClsPointer<ClsView> sender);
    // The answers of the audio engine's "Audio Problem" question.
    bool OnChangeAudioToFast(ClsPointer<ClsView> sender);
    bool OnChangeAudioIgnore(ClsPointer<ClsView> sender);

    // The text of the question asked when the dump could not be sent.
    static constexpr char const* kDumpNotSentMessage
        = "The information could not be sent.\n\nDo you want to try again at the next start?";

private:
    static ClsInternalView* s_pSingleton;

    ClsOutputView m_preview;
    ClsLiveView m_live;
};
