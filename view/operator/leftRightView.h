// ClsLeftRightView: two full-size views side by side, one shown at a time, sliding between them. In the
// operator window the left side is the prepare side under a "Prepare" button and the right side the live
// screen under a "Live" button; the button of the hidden side sits in the top corner of the shown one, so one
// click switches. Screens that send something live call ShowRight through the operator root.
//
// At rest its children are exactly the shown view and the button leading to the other side; while a slide
// runs (300 ms) both views and both buttons are children, and a 100 ms tick tidies up once the outgoing view
// has arrived. Loop thread only; the tick arrives there too. The views are held, not owned by anyone here
// beyond their counted pointers.
#pragma once

#include "core/system/messageloop.h"
#include "gui/views/viewTimer.h"
#include "gui/widgets/buttonView.h"
#include "gui/widgets/stackableView.h"

#include <memory>

class ClsLeftRightView : public ClsStackableView, public ClsMessageTarget {
public:
    ClsLeftRightView();
    // Free first.
    ~ClsLeftRightView() override;

    // Chooses the side shown first and makes the two buttons. True.
    bool Init(bool showRight);
    // Stops the tick and lets go of the buttons. True.
    bool Free();
    // The view and its button; with the right side shown the left view waits off to the left, otherwise it is
    // shown at once. flag is kept and not read. True.
    bool SetLeftView(ClsPointer<ClsView> view, bool flag, ClsString const& title, ClsColour colour);
    bool SetRightView(ClsPointer<ClsView> view, bool flag, ClsString const& title, ClsColour colour);
    // Slide the side in over 300 ms; nothing when it is already shown. The sender is not used (callers other
    // than the buttons pass an empty pointer). True.
    bool ShowLeft(ClsPointer<ClsView> sender);
    bool ShowRight(ClsPointer<ClsView> sender);

    bool IsShowingRight() const { return m_showingRight; }
    ClsPointer<ClsView> GetLeftView() const { return m_leftView; }
    ClsPointer<ClsView> GetRightView() const { return m_rightView; }
    ClsPointer<ClsButtonView> GetLeftButton() const { return m_leftButton; }
    ClsPointer<ClsButtonView> GetRightButton() const { return m_rightButton; }

    // Both views get the full size; the shown one sits at 0, the other parked off its side. True.
    bool OnResize(int width, int height) override;
    // The slide's tick (any id). True.
    bool OnMessage(int id, void* data) override;

private:
    int Width() const;
    // A new button at (x, 4), 92 x 32.
    ClsPointer<ClsButtonView> MakeButton(int x);
    // The two sides mirror each other: right says which one.
    bool SetSide(bool right, ClsPointer<ClsView> view, bool flag, ClsString const& title, ClsColour const& colour);
    bool Show(bool right);

    ClsPointer<ClsView> m_leftView;
    bool m_leftFlag = false;
    ClsPointer<ClsButtonView> m_leftButton;
    ClsPointer<ClsView> m_rightView;
    bool m_rightFlag = false;
    ClsPointer<ClsButtonView> m_rightButton;
    bool m_showingRight = false;
    std::unique_ptr<ClsViewTimer> m_pTimer;
};
