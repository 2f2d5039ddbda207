// ClsInternalView: the root view of the operator window. It lays the window out in one column (narrower than
// 701 pixels: the navigation stack alone) or two (the stack 400 wide, the large preview of the output beside
// it), holds every operator screen through the stack, whose first view is the switcher between the prepare
// side and the live side, and owns the small "Hide" button that folds the left column away. It is the view
// every message box and question is pushed onto, and it carries the callbacks of the questions the
// application core asks (the fatal error, the crash-dump offer, the update offers, the audio problem). A
// swipe over the preview or the live side steps the live presentation.
//
// The screens below it reach it only as their ClsOperatorWindow. The application core owns the one instance by
// value. Loop thread only; the Hide button's timer ticks arrive there too, and the crash-dump upload blocks it
// while it runs.
#pragma once

#include "core/system/messageloop.h"
#include "gui/views/displayView.h"
#include "gui/views/keyboardManager.h"
#include "gui/views/viewTimer.h"
#include "gui/widgets/buttonView.h"
#include "gui/widgets/questionView.h"
#include "gui/widgets/stackView.h"
#include "view/operator/leftRightView.h"
#include "view/operator/live/liveView.h"
#include "view/operator/operatorWindow.h"
#include "view/operator/prepareView.h"
#include "view/output/outputView.h"

#include <memory>

class ClsInternalView : public ClsDisplayView,
                        public ClsMessageTarget,
                        public ClsKeyboardTarget,
                        public ClsOperatorWindow {
public:
    // The narrowest window that shows two columns, and the left column's width there.
    static constexpr int kTwoColumnWidth = 701;
    static constexpr int kLeftWidth = 400;

    // Becomes the singleton and the default modal host.
    ClsInternalView();
    // Free first; gives up both roles when it still holds them.
    ~ClsInternalView() override;

    // Builds the screens: the stack with the switcher showing the live side, the prepare side, the preview
    // and the Hide button. The preview and the button join the tree at the first resize and pointer move.
    // Once, from the application core's start, before any start-up question. True.
    bool Init();
    // Lets the screens go of the player, the keyboard and their content. True.
    bool Free();

    // ClsOperatorWindow. The question of the live keys offers "Don't Show Again" only while the setting
    // "showKeyboardShortcuts" is non-zero; the previews are the live screen's hidden one and the large one.
    bool PresentSlide(ClsPointer<ClsSlide>& slide) override;
    bool PresentSong(ClsPointer<ClsSong>& song) override;
    bool PresentServiceItems(ClsList<ClsPointer<ClsServiceItem>>& items) override;
    bool PopUp(ClsPointer<ClsStackableView> screen, ClsPointer<ClsStackableView> opener) override;
    bool CloseToSwitcher() override;
    bool showKeyboardShortcuts() override;
    void ForEachPreview(std::function<void(ClsOutputView&)> const& fn) override;
    // Whether the window is wide enough for two columns.
    bool canShowLyrics() const;

    static ClsInternalView* GetSingleton() { return s_pSingleton; }
    ClsStackView& GetStack() { return m_stack; }
    ClsLeftRightView& GetLeftRight() { return m_leftRight; }
    ClsPrepareView& GetPrepare() { return m_prepare; }
    ClsLiveView& GetLive() { return m_live; }
    // The large preview of the output.
    ClsOutputView& GetPreview() { return m_output; }
    ClsButtonView& GetHideButton() { return m_hideButton; }
    bool IsLeftShown() const { return m_showLeft; }

    // Draws nothing of its own: false.
    bool OnDraw(ClsViewDraw& node) override;
    bool OnResize(int width, int height) override;
    // Rotated, the preview alone fills the window. True.
    bool OnRotate(bool rotated) override;
    // The swipe and the Hide button watch the pointer; each returns false, so the input still reaches the
    // views below.
    bool OnMouseDown(int x, int y) override;
    bool OnMouseMove(int x, int y) override;
    bool OnMouseUp(int x, int y) override;

    // The answers of the questions and the Hide button, passed as callbacks with the singleton as the target.
    // Each returns true unless said otherwise.
    // Quits the program; closeApp's answer.
    virtual bool OnFatalError(ClsPointer<ClsView> sender);
    // Sends the crash dump; once sent it is renamed, otherwise the operator is asked whether to try again at
    // the next start. Blocks the loop thread while it sends.
    virtual bool OnEmailDumpFile(ClsPointer<ClsView> sender);
    // Renames the crash dump to a dated name in the same folder, so that the next start does not offer it again.
    virtual bool OnRemoveDumpFile(ClsPointer<ClsView> sender);
    // No question asks it.
    virtual bool OnSendDiagnostics(ClsPointer<ClsView> sender);
    // Opens the web host's download page.
    virtual bool OnInstallUpdate(ClsPointer<ClsView> sender);
    // Opens the download page and quits; closeApp's answer.
    virtual bool OnInstallUpdateAndQuit(ClsPointer<ClsView> sender);
    virtual bool OnCancel(ClsPointer<ClsView> sender);
    // Folds the left column away, or back.
    virtual bool OnShowHide(ClsPointer<ClsView> sender);
    virtual bool OnShortcutsOK(ClsPointer<ClsView> sender);
    virtual bool OnShortcutsDontShow(ClsPointer<ClsView> sender);
    // The answers of the audio engine's "Audio Problem" question.
    virtual bool OnChangeAudioToFast(ClsPointer<ClsView> sender);
    virtual bool OnChangeAudioIgnore(ClsPointer<ClsView> sender);

    // ClsKeyboardTarget: the root is no responder; the live keys go to the live screen. Each false.
    bool OnString(ClsString const& text) override;
    bool OnKey(eKey key, bool shift, bool control) override;
    bool OnCommand(eCommand command, ClsString& text) override;

    // The Hide button's timer: 0 fades it out, 1 takes it away. True.
    bool OnMessage(int id, void* data) override;

private:
    int Width() const;
    int Height() const;
    // Shows the Hide button and restarts its timer, unless the pointer is over the left column.
    void handleShowHideButton(int x, int y);
    // Whether a press there may become a swipe: over the preview, or over the live side while the switcher
    // shows it at the top of the stack.
    bool IsSwipeArea(int x, int y);
    // One step of the live list for a press that went far enough sideways without drifting too far, once per
    // press.
    void Swipe(int x, int y);
    void PlaceHideButton(bool folded);
    // Slides the live side in when the live screen took what was handed to it; added is its answer.
    bool ShowLiveIf(bool added);

    ClsStackView m_stack;
    ClsLeftRightView m_leftRight;
    ClsPrepareView m_prepare;
    ClsLiveView m_live;
    ClsOutputView m_output;
    ClsButtonView m_hideButton;
    bool m_showLeft = true;
    std::unique_ptr<ClsViewTimer> m_pTimer;
    bool m_mouseDown = false; // a press that may swipe is under way
    int m_mouseDownX = 0;
    int m_mouseDownY = 0;
    bool m_swiped = false;

    // Held, not owned: the view itself, from construction to its end.
    static ClsInternalView* s_pSingleton;
};
