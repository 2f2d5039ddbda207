// Keeping a view alive until the loop message that is being handled has ended. A box whose own button or key
// handler dismisses it (a message box freed from its OK callback, a dialog removed by its owner's callback)
// would otherwise be destroyed under the click or key that is still running in it: its buttons are members.
// Loop thread only.
#pragma once

#include "core/base/pointer.h"
#include "gui/views/view.h"

class ClsApplication;

// Holds a counted copy of the view and lets go of it after the current loop message: through a message
// posted to the application's loop, or, without an application (tests), at ReleaseDeferredViews.
void ReleaseAfterMessage(ClsPointer<ClsView> view);
// Lets go of every view held; what the posted message runs.
void ReleaseDeferredViews();
// The application going (its destructor calls it): a release queued on its loop would never come, so the
// views held wait for the next application's loop, or ReleaseDeferredViews.
void DetachDeferredViews(ClsApplication* application);
