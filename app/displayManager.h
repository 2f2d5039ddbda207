// ClsDisplayManager: the slide preview broadcaster. While the operator edits a slide, the slide editor tells it
// which slide and page to preview, or that the preview is over, and it passes each change on to every output
// view registered as a ClsDisplayManagerTarget, so all of them show the slide as it will look. Loop thread
// only; it has no thread and no state besides its targets and the preview.
#pragma once

#include "core/base/list.h"
#include "core/base/pointer.h"
#include "core/base/singleton.h"
#include "data/slide.h"

// The listener of the broadcaster: the output views. Called on the loop thread.
class ClsDisplayManagerTarget {
public:
    // The slide under preview (an empty pointer when none) and its page. The pointer is a copy the target may
    // keep; the slide is shared with the editor, which may go on changing it.
    virtual void slideChanged(ClsPointer<ClsSlide> slide, int page) = 0;

protected:
    ~ClsDisplayManagerTarget() = default;
};

class ClsDisplayManager {
public:
    // Made on first use, with no target, no slide and page 0. The application core makes it at its start and
    // frees it at its exit, after which this answers null.
    static ClsDisplayManager* GetSingleton();
    static void Free();

    // Appends the target (held, not owned: it unregisters before it goes) and at once tells it the present
    // preview. True.
    bool AddDisplay(ClsDisplayManagerTarget* target);
    // Removes the first entry equal to it; false when it was not registered.
    bool RemoveDisplay(ClsDisplayManagerTarget* target);
    // Shares the slide (no copy) and announces it with the page to every target in registration order. True.
    bool PreviewSlide(ClsPointer<ClsSlide>& slide, int page);
    // Ends the preview: every target gets an empty slide with the page last previewed. True.
    bool ClearPreview();

private:
    friend class ClsSingleton<ClsDisplayManager>;
    ClsDisplayManager() = default;
    void Announce();

    ClsList<ClsDisplayManagerTarget*> m_targets; // not owned, in registration order
    ClsPointer<ClsSlide> m_pSlide; // empty when nothing is previewed
    int m_nPage = 0;
};
