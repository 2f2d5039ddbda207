// ClsDisplaySdl: a display presented in an SDL window. The render thread copies the area each finished frame
// drew into a staging copy of the whole frame under the display's own lock, adding it to the area not shown yet,
// and asks the main thread to present; the main thread updates only that area of a streaming texture (all of it
// when the texture is new) and presents it without waiting for the screen's refresh. A frame that changes one
// lyric line moves that line's pixels, not the frame's.
// The window and its renderer belong to the main thread; the shell makes the window and attaches it.
#pragma once

#include "gui/graphics/rect.h"
#include "gui/views/display.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

class ClsDisplaySdl : public ClsDisplay {
public:
    ClsDisplaySdl() = default;
    // Stops the render thread, then lets the window go (the shell destroys it).
    ~ClsDisplaySdl() override;

    // Main thread. SetWindow and then MakeRenderer; false when no renderer can be made.
    bool Attach(SDL_Window* window);
    // Main thread: the window to present in, its renderer not made yet (the current one goes); null lets the
    // current window go. A frame drawn for no window is dropped; one drawn after waits for MakeRenderer, and the
    // render thread draws no other over it meanwhile.
    void SetWindow(SDL_Window* window);
    // Main thread. Makes a renderer for the window (accelerated when the system has one, never paced by the
    // screen's refresh), takes the screen's refresh rate for pacing and presents a frame that waited for it.
    // False, the window let go, when no renderer can be made or no window is set.
    bool MakeRenderer();
    SDL_Window* GetWindow() const { return m_pWindow; }
    // Main thread: tells the display the window's size and scale (pixel width / window width, unless
    // overridden), with or without a renderer yet. False without a window.
    bool ReportSize();
    // 0 puts back the measured scale.
    void SetScaleOverride(int scale) { m_nScaleOverride = scale; }
    // Main thread: the area changed since the last present into the texture, remade when the frame's device size
    // changed, and on screen. False when there was nothing to present or no window.
    bool Present();
    // Main thread: the first half of Present, the newest frame into the texture without showing it. False when
    // there was nothing to take or no renderer.
    bool Upload();
    // Main thread: the window's pixels were lost (uncovered, restored, shown again): the last frame, with what
    // was drawn since, goes on screen at once. False before any frame reached the texture.
    bool PresentAgain();
    int GetTexturesMade() const { return m_nTexturesMade; }
    // Main thread: run once, right after the first frame is on screen.
    void SetFirstPresentHandler(std::function<void()> handler) { m_onFirstPresent = std::move(handler); }
    bool HasPresented() const { return m_bPresented; }
    // With PSALMLANTERN_TRACE_FIRST_FRAME set, the first frame on screen is reported on stderr as
    // "first frame: NAME", for start-up timing from outside the process.
    void SetTraceName(char const* name) { m_pTraceName = name; }
    int GetTextureWidth() const { return m_nTextureWidth; }
    SDL_Renderer* GetRenderer() const { return m_pRenderer; }

    // What the output settings of the root view ask for: the shell's screen change, run on the main thread.
    void SetOutputSettingsHandler(std::function<void()> handler) { m_onOutputSettings = std::move(handler); }
    // The screen count of the shell's last refresh; 0 before the first.
    static void SetScreenCount(int count) { s_nScreens = count; }

    bool OnPreRender(ClsSurface& surface, ClsRect& clip) override;
    bool OnPostRender(ClsSurface& surface, ClsRect& clip) override;
    bool OnShouldShow() override { return ScheduleOutputSettings(); }
    bool OnSetMonitor() override { return ScheduleOutputSettings(); }
    bool OnSetFullScreen() override { return ScheduleOutputSettings(); }
    int getNumberOfMonitors() const override { return s_nScreens; }

private:
    struct Frame {
        std::vector<unsigned char> pixels; // packed rows, 4 bytes a pixel
        int width = 0; // device pixels
        int height = 0;
    };

    bool ScheduleOutputSettings();
    void DestroyRenderer();
    // The texture over the whole window, on screen.
    void Show();
    bool FrameWaiting();

    SDL_Window* m_pWindow = nullptr; // main thread; not owned
    SDL_Renderer* m_pRenderer = nullptr; // main thread; owned
    std::atomic<bool> m_bRendererMade { false }; // m_pRenderer is set, for the render thread
    SDL_Texture* m_pTexture = nullptr; // main thread; owned
    int m_nTextureWidth = 0;
    int m_nTextureHeight = 0;
    int m_nTexturesMade = 0;
    int m_nScaleOverride = 0;
    char const* m_pTraceName = "window";
    bool m_bPresented = false;
    std::mutex m_stagingLock;
    Frame m_staging; // the whole frame as last drawn; guarded by m_stagingLock
    ClsRect m_stagingDirty; // device pixels drawn since the last upload; guarded by m_stagingLock
    bool m_bFrameWaiting = false; // a present request is queued; guarded by m_stagingLock
    std::function<void()> m_onOutputSettings;
    std::function<void()> m_onFirstPresent;

    static std::atomic<int> s_nScreens;
};
