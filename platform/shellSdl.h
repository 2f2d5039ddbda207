// ClsShellSdl: the platform shell over SDL2, on the process's main thread. At launch it creates the application
// core, makes the operator window and binds a display to each of the two root views, and places the output
// window on the screen the settings choose. The core's start runs on its loop while the operator window's
// renderer is made, and each window's first frame is drawn before its renderer is ready; the output window's
// renderer waits for the operator window's first frame, and the core's second half (the audio engine, the usage
// events) for both windows' first frames, so that they come first. While running
// it turns SDL's events into display, keyboard and life-cycle calls and re-places the output window when the
// screens or the output settings change; at the end it shuts everything down in a fixed order. Everything else
// runs on the core's message loop.
#pragma once

#include "platform/displaySdl.h"
#include "platform/outputPlacement.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <memory>
#include <vector>

class ClsCoreControl;

class ClsShellSdl {
public:
    static constexpr int kOperatorWidth = 1024;
    static constexpr int kOperatorHeight = 640;
    // How long the output window waits after the operator window lost focus before it fades out.
    static constexpr int kFocusFadeDelayMs = 200;
    // How often the screens are read again, besides SDL's display events.
    static constexpr int kScreenPollMs = 2000;
    // The output window's renderer waits for the operator window's first frame at most this long, and the
    // application core's second half for both windows' first frames at most twice as long.
    static constexpr int kFirstFrameWaitMs = 1000;

    ClsShellSdl();
    ~ClsShellSdl();

    // The launch, the event loop and the shutdown. The process's exit code: 0, or 1 when no window could open.
    int Run(bool newDatabase);

    // The launch alone. False, with the reason on standard error and in the log, when SDL's video or the
    // operator window cannot start; everything made so far is undone.
    bool Launch(bool newDatabase);
    // One event; false once the program is to quit.
    bool HandleEvent(SDL_Event const& event);
    // Places, moves, rebuilds or removes the output window from the output root view's settings.
    void ScreenChange();
    // The focus fade's timer, on the main thread: fades the output window out when no window of ours has the
    // focus and the running order has nothing on the outputs (ClsCorePlayer::isLive).
    void HandleFocusFadeDue();
    // The shutdown; Launch may run again afterwards.
    void Shutdown();

    ClsCoreControl* Core() const { return m_pCore.get(); }
    ClsDisplaySdl& OperatorDisplay() { return m_display; }
    ClsDisplaySdl& OutputDisplay() { return m_displayExternal; }
    SDL_Window* OperatorWindow() const { return m_pWindow; }
    SDL_Window* OutputWindow() const { return m_pWindowExternal; }
    int GetOutputWindowsMade() const { return m_nOutputWindowsMade; }
    // Tests stand in their own screens; empty puts back SDL's.
    void SetScreensForTesting(std::vector<ClsScreenRect> screens) { m_testScreens = std::move(screens); }

private:
    std::vector<ClsScreenRect> ReadScreens() const;
    bool RefreshScreens();
    // Once the operator window's first frame is on screen (or has waited too long): what the start put off.
    void FinishLaunch();
    bool AttachOutputRenderer();
    void KeepKeyboard();
    void RemoveOutputWindow();
    bool OnWindowEvent(SDL_WindowEvent const& event);
    void OnKey(SDL_KeyboardEvent const& event);
    void UpdateCursor(ClsDisplaySdl& display);
    ClsDisplaySdl* DisplayOf(Uint32 windowId);
    bool AskCanClose();
    void ScheduleFocusFade();
    void SetOutputOpacity(float opacity);
    bool IsPlayerIdle();

    std::unique_ptr<ClsCoreControl> m_pCore;
    ClsDisplaySdl m_display;
    ClsDisplaySdl m_displayExternal;
    SDL_Window* m_pWindow = nullptr; // owned
    SDL_Window* m_pWindowExternal = nullptr; // owned; null while no output screen is chosen
    bool m_bExternalBorderless = false;
    bool m_bVideoStarted = false;
    std::atomic<bool> m_bOutputShown { false }; // read by the player on the loop thread
    std::vector<ClsScreenRect> m_screens; // of the last refresh
    std::vector<ClsScreenRect> m_testScreens;
    int m_nOutputWindowsMade = 0;
    bool m_bLaunchFinished = false;
    Uint32 m_launchTicks = 0;
    SDL_TimerID m_focusTimer = 0;
    bool m_bCursorHidden = false;
    int m_nCursor = -1;
    SDL_Cursor* m_pCursor = nullptr; // owned
};
