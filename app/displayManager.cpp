/*
 * Keeps the registered targets in registration order without owning them, together with the
 * present preview, a shared slide and its page. Each change is stored first and then pushed to
 * every target through Announce, and a new target hears the present state as soon as it registers.
 * ClearPreview drops the slide but keeps the page, so targets get an empty slide with the old
 * page.
 */
#include "app/displayManager.h"

ClsDisplayManager* ClsDisplayManager::GetSingleton()
{
    return ClsSingleton<ClsDisplayManager>::Get();
}

void ClsDisplayManager::Free()
{
    ClsSingleton<ClsDisplayManager>::Free();
}

bool ClsDisplayManager::AddDisplay(ClsDisplayManagerTarget* target)
{
    m_targets.AddTail(target);
    target->slideChanged(m_pSlide, m_nPage);
    return true;
}

bool ClsDisplayManager::RemoveDisplay(ClsDisplayManagerTarget* target)
{
    for (auto* node = m_targets.GetHead(); node; node = node->next) {
        if (node->data == target)
            return m_targets.Remove(node);
    }
    return false;
}

bool ClsDisplayManager::PreviewSlide(ClsPointer<ClsSlide>& slide, int page)
{
    m_pSlide = slide;
    m_nPage = page;
    Announce();
    return true;
}

bool ClsDisplayManager::ClearPreview()
{
    m_pSlide.Free();
    Announce();
    return true;
}

void ClsDisplayManager::Announce()
{
    // A target may unregister itself from its own slot: the next entry is taken before the call.
    for (auto* node = m_targets.GetHead(); node;) {
        auto* next = node->next;
        node->data->slideChanged(m_pSlide, m_nPage);
        node = next;
    }
}
