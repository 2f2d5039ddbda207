// ClsStackableView: a screen that a stack view can push and pop. When the stack pops a screen, the one below
// it hears of it through OnPopView (the table views build on this).
#pragma once

#include "gui/views/view.h"

class ClsStackableView : public ClsView {
public:
    // Called on the screen that becomes the top when popped leaves the stack; loop thread. True by default.
    virtual bool OnPopView(ClsPointer<ClsStackableView> popped);
};
