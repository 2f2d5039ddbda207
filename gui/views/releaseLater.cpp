#include "gui/views/releaseLater.h"

#include "core/base/list.h"
#include "gui/views/application.h"

namespace {

class ReleaseQueue : public ClsMessageTarget {
public:
    void Hold(ClsPointer<ClsView> const& view)
    {
        m_views.AddTail(view);
        ClsApplication* application = ClsApplication::GetSingleton();
        if (m_bPosted || !application)
            return;
        // A target stays bound to one loop: a later application's needs a fresh binding.
        if (application != m_pApplication)
            ClsMessageTarget::Free();
        m_pApplication = application;
        m_bPosted = application->Post(this, 0, nullptr);
    }
    // Unbound while the application's loop still exists; what it held waits for the next application.
    void Detach(ClsApplication* application)
    {
        if (application != m_pApplication)
            return;
        ClsMessageTarget::Free();
        m_pApplication = nullptr;
        m_bPosted = false;
    }
    void ReleaseAll()
    {
        m_bPosted = false;
        // Taken out first: a view's destructor may hold another view back.
        while (!m_views.IsEmpty())
            m_views.RemoveHead();
    }
    bool OnMessage(int, void*) override
    {
        ReleaseAll();
        return true;
    }

private:
    ClsList<ClsPointer<ClsView>> m_views;
    ClsApplication* m_pApplication = nullptr; // whose loop the target is bound to
    bool m_bPosted = false;
};

// Never destroyed: a view held at exit goes with the process rather than after the loop it would post to.
ReleaseQueue& Queue()
{
    static ReleaseQueue* queue = new ReleaseQueue;
    return *queue;
}

} // namespace

void ReleaseAfterMessage(ClsPointer<ClsView> view)
{
    ClsPointer<ClsView> const counted = view.Counted();
    if (counted)
        Queue().Hold(counted);
}

void ReleaseDeferredViews()
{
    Queue().ReleaseAll();
}

void DetachDeferredViews(ClsApplication* application)
{
    Queue().Detach(application);
}
