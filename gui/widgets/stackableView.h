// ClsStackableView: a screen that a stack view can push and pop. When the stack pops a screen, the one below
// it hears of it through OnPopView (the table views build on this). The stack that holds a screen is found
// with ClsStackView::Of.
#pragma once

#include "gui/views/view.h"

class ClsStackView;

class ClsStackableView : public ClsView {
public:
    // Called on the screen that becomes the top when popped leaves the stack; loop thread. True by default.
    virtual bool OnPopView(ClsPointer<ClsStackableView> popped);

private:
    friend class ClsStackView;
    // Held, not owned: the stack sets it while the screen is on it, and clears it when it pops the screen,
    // lets go of it or ends.
    ClsStackView* m_pStack = nullptr;
};
