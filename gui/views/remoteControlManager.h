// ClsRemoteControlManager: the hook for media remote controls. This platform has none, so it only keeps the
// life cycle the application core drives: made and started at start, stopped and freed at exit.
#pragma once

#include <atomic>

class ClsRemoteControlManager {
public:
    // Made on first use; Free deletes it (nothing when there is none).
    static ClsRemoteControlManager* GetSingleton();
    static void Free();

    bool Start() { return true; }
    bool Stop() { return true; }

private:
    static std::atomic<ClsRemoteControlManager*> s_pSingleton;
};
