// ClsLiveView: the live screen, the right side of the operator window's switcher, from which a service is run.
// It shows the playing list while it has items and the welcome pane while it is empty, cross-fading between
// them; it takes the keys of the live presentation while it is on screen and the list has items; and it is the
// one controller of the song and slide player, whose events it passes on to the list. The library screens hand
// it a slide, a song or a run of service items through their ClsOperatorWindow; it copies them fresh from the
// database, so later edits in the library do not change what is presented.
//
// The operator root owns the one instance by value. Loop thread only; its hide timer's ticks arrive there too.
#pragma once

#include "app/corePlayer.h"
#include "app/dataManager.h"
#include "core/system/messageloop.h"
#include "gui/views/keyboardManager.h"
#include "gui/views/view.h"
#include "gui/views/viewTimer.h"
#include "view/operator/live/emptyView.h"
#include "view/operator/live/playingListView.h"
#include "view/output/outputView.h"

#include <memory>

class ClsLiveView : public ClsView,
                    public ClsCorePlayerControllerTarget,
                    public ClsMessageTarget,
                    public ClsKeyboardTarget,
                    public ClsDataManagerTarget {
public:
    // The messages it posts to itself: the hide timer's tick, and a renewal of the keyboard registration.
    enum eMessage : int { messageHideTick = 0, messageUpdate = 1 };
    // The band behind the switcher's button, above the welcome pane.
    static constexpr int kTopBand = 40;

    // Becomes the singleton.
    ClsLiveView();
    // Free first; clears the singleton.
    ~ClsLiveView() override;

    // Sets up the welcome pane, the playing list and the hidden output, and becomes the player's controller.
    // True.
    bool Init();
    // Lets go of the player, the keyboard and the views' content. True; a second call does nothing.
    bool Free();

    // Each presents a fresh copy from the database: while nothing plays the list is emptied first, so the new
    // item replaces it; while a song plays it is appended. False for a slide or song no longer stored, else
    // the playing list's answer.
    bool AddSlide(ClsPointer<ClsSlide>& slide);
    bool AddSong(ClsPointer<ClsSong>& song);
    bool AddServiceItems(ClsList<ClsPointer<ClsServiceItem>>& items);

    // Shows the list or the welcome pane and renews the keyboard registration. True.
    bool updateViews();

    static ClsLiveView* GetSingleton() { return s_pSingleton; }
    ClsPlayingListView& GetPlayingList() { return m_playingList; }
    ClsEmptyView& GetEmptyView() { return m_emptyView; }
    // The second output view, which the player keeps up to date like every display; never shown here.
    ClsOutputView& GetOutput() { return m_output; }
    bool IsHideTimerRunning() const { return m_hideTimer->IsRunning(); }

    bool OnShow(bool shown) override;
    // The band behind the switcher's button. False.
    bool OnDraw(ClsViewDraw& node) override;
    bool OnResize(int width, int height) override;

    // ClsKeyboardTarget: Return, Space, the arrows and Escape drive the list; Tab is swallowed.
    bool OnString(ClsString const& text) override;
    bool OnKey(eKey key, bool shift, bool control) override;
    bool OnCommand(eCommand command, ClsString& text) override;

    // ClsCorePlayerControllerTarget
    void movedToNextSlide() override;
    void started() override;
    void fadeFinished(bool up) override;
    bool songFinished() override;
    void playerChanged() override;
    void stopped() override;
    void paused() override;
    // The playing list's current row.
    bool hasCurrentItem() override;

    bool OnMessage(int id, void* data) override;
    // Nothing to reload: the list holds its own copies.
    void OnDataChange() override { }

private:
    bool updateKeyboardResponder();
    // Fades a child in (adding it at the end when it has none) or out, starting the hide timer that removes it.
    void showHideView(ClsView& view, bool show);
    // The hide timer's tick: the views whose fade-out ended leave the children.
    bool updateViews2();
    // Whether it left the children.
    bool showHideView2(ClsView& view);

    // While nothing plays the list is emptied first; the views follow when the list took the copy.
    template <typename T> bool Present(T& copy, bool (ClsPlayingListView::*add)(T&));
    static ClsPointer<ClsSlide> Copy(ClsPointer<ClsSlide>& slide);
    static ClsPointer<ClsSong> Copy(ClsPointer<ClsSong>& song);
    static ClsList<ClsPointer<ClsServiceItem>> Copy(ClsList<ClsPointer<ClsServiceItem>>& items);

    ClsEmptyView m_emptyView;
    ClsPlayingListView m_playingList;
    ClsOutputView m_output;
    std::unique_ptr<ClsViewTimer> m_hideTimer;
    bool m_shown = false;
    bool m_bInitialised = false;

    // Held, not owned: the live screen itself, from construction to its end.
    static ClsLiveView* s_pSingleton;
};
