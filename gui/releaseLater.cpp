#include "gui/releaseLater.h"

#include "core/base/list.h"
#include "gui/application.h"

namespace {

class ReleaseQueue : public ClsMessageTarget {
public:
    void Hold(ClsPointer<ClsView> const& view)
    {
        m_views.AddTail(view);
        ClsApplication* application = ClsApplication::GetSingleton();
        if (!m_bPosted && application)
            m_bPosted = application->Post(this, 0, nullptr);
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
