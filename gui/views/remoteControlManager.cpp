/*
 * Creates the remote-control manager on first use without a lock and deletes it in Free.
 */
#include "gui/views/remoteControlManager.h"

std::atomic<ClsRemoteControlManager*> ClsRemoteControlManager::s_pSingleton { nullptr };

ClsRemoteControlManager* ClsRemoteControlManager::GetSingleton()
{
    ClsRemoteControlManager* manager = s_pSingleton;
    if (manager)
        return manager;
    auto* made = new ClsRemoteControlManager;
    // When another thread installed one first, compare_exchange loads it into manager and this
    // copy is deleted.
    if (s_pSingleton.compare_exchange_strong(manager, made))
        return made;
    delete made;
    return manager;
}

void ClsRemoteControlManager::Free()
{
    delete s_pSingleton.exchange(nullptr);
}
