// ClsStackView: the navigation stack of the operator window's left side, a pile of full-size screens of which
// only the top one is seen. A pushed screen slides in from the right while the one beneath slides half its
// width to the left; a popup slides up from the bottom; popping reverses either. The top screen carries a
// header button ("Back", or "Done" on a popup) that pops it. A 100 ms tick tidies up after each movement:
// covered screens leave the view tree once the top one has arrived, popped ones once they have slid out.
// Loop thread only.
#pragma once

#include "core/base/list.h"
#include "core/system/messageloop.h"
#include "gui/views/viewTimer.h"
#include "gui/widgets/buttonView.h"
#include "gui/widgets/stackableView.h"

#include <memory>

class ClsStackView : public ClsView, public ClsMessageTarget {
public:
    struct Entry {
        ClsPointer<ClsStackableView> view; // counted
        ClsPointer<ClsStackableView> parent; // the screen that pushed it; weak
        bool popup = false;
        bool hasButton = false;
    };

    ClsStackView();
    ~ClsStackView() override;

    // Places and sizes the header button and makes it pop. True.
    bool Init();
    // The first screen, at once and without a header button. False when already on the stack.
    bool AddView(ClsPointer<ClsStackableView> view);
    // Slides in from the right over the top screen; parent hears of its pop through OnPopView.
    bool PushView(ClsPointer<ClsStackableView> view, ClsPointer<ClsStackableView> parent);
    // Slides up from the bottom over the top screen, which stays.
    bool PopupView(ClsPointer<ClsStackableView> view, ClsPointer<ClsStackableView> parent);
    // Pops the top screen (never the last one) and drops the keyboard focus. True.
    bool PopView(ClsPointer<ClsView> sender);
    // Pops until view is the top; false when it is not on the stack.
    bool PopToView(ClsPointer<ClsView> view);
    // Lets go of every screen. True.
    bool Free();

    // The stack the screen is on, covered or on top; null when it is on none. Covered screens leave the view
    // tree, so their parent does not lead here.
    static ClsStackView* Of(ClsStackableView const& screen) { return screen.m_pStack; }

    bool OnResize(int width, int height) override;
    // The tick.
    bool OnMessage(int id, void* data) override;

    // Test seam: the tick source in place of the timer on the application's loop.
    void SetTimer(std::unique_ptr<ClsViewTimer> timer) { m_pTimer = std::move(timer); }

    ClsList<Entry> const& GetStack() const { return m_stack; }
    ClsList<Entry> const& GetLeaving() const { return m_leaving; }
    ClsButtonView& GetButton() { return m_button; }

    static int s_size;
    static int s_gap;

private:
    bool Add(ClsPointer<ClsStackableView> view, ClsPointer<ClsStackableView> parent, bool popup, bool atOnce);
    bool IsOnStack(ClsView const* view) const;
    void ShowButtonOn(Entry const& entry);
    void StartTimer();
    // Clears the link of every screen on the stack to it.
    void ReleaseScreens();
    int Width() const;
    int Height() const;

    ClsList<Entry> m_stack; // bottom first
    ClsList<Entry> m_leaving;
    ClsButtonView m_button; // a member: its own pointer owns nothing
    std::unique_ptr<ClsViewTimer> m_pTimer;
};
