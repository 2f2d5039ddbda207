// ClsDisplay: one window's output, standing between three threads. The platform's main thread reports window
// events (size, pointer, wheel, context click) to it, and it posts them to the application's loop; on the loop
// thread it routes each into its root view (a ClsDisplayView) and, whenever the view tree changed, rebuilds
// the whole draw tree and hands it over under its mutex; its render thread (ClsDisplayThread) draws the newest
// tree into the frame buffer and passes each finished frame to the platform subclass, which presents it.
// While a tree animates the render thread draws it again at the display's refresh rate, each frame only over
// what the previous one reported as changing.
#pragma once

#include "core/base/pointer.h"
#include "core/system/event.h"
#include "core/system/mutex.h"
#include "core/system/thread.h"
#include "gui/graphics/drawDamage.h"
#include "gui/graphics/rect.h"
#include "gui/views/loopPayloads.h"
#include "gui/views/view.h"

#include <atomic>
#include <memory>
#include <vector>

class ClsDisplay;
class ClsDisplayView;
class ClsDraw;
class ClsSurface;

// The render thread: sleeps until signalled; each wake-up runs one render step of its display.
class ClsDisplayThread : public ClsThread {
public:
    ~ClsDisplayThread() override;
    // Not owned; null does nothing but free the thread's fonts at the end.
    void SetTarget(ClsDisplay* target) { m_pTarget = target; }

protected:
    void OnStartLoop() override;
    void OnWork() override;
    // Also frees the fonts the thread's text nodes opened.
    void OnEndLoop() override;

private:
    ClsDisplay* m_pTarget = nullptr;
};

// Abstract: presenting a frame (OnPostRender) is the platform subclass's. A subclass stops the render thread
// (Free or Pause) in its own destructor, since the thread calls its hooks. Init and Free belong to the shell's
// start and end, when no message for the display is on its way: the root view's counter is not shared across
// threads otherwise. A display goes before the application whose loop it posts to.
class ClsDisplay : public ClsMessageTarget {
public:
    // The messages the main thread's calls post, handled on the loop thread.
    enum eMessage : int {
        messageShow = 0,
        messageSize = 1,
        messageMouseDown = 2,
        messageMouseMove = 3,
        messageMouseUp = 4,
        messageScroll = 5,
        messageContext = 6,
        messageCanClose = 7,
    };
    struct SafeArea {
        int top = 0, bottom = 0, left = 0, right = 0;
    };
    // Without a known rate the render thread paces itself at 60 Hz: 1000 / 60 rounded up.
    static constexpr int kDefaultRefreshMs = 17;

    ClsDisplay();
    // Stops the render thread, drops the root view and the queued messages, deletes the tree and the frame
    // buffer.
    ~ClsDisplay() override;

    // Loop thread: routes the message into the root view (see display.cpp). Each input message is handled
    // inside one hold of the view tree's changes, so it rebuilds the draw tree at most once.
    bool OnMessage(int id, void* data) override;
    // Render thread, at its start and end. Empty.
    virtual bool OnThreadStart();
    virtual bool OnThreadEnd();
    // Render thread: points the surface at the frame buffer, made again only when the pixel count changes.
    virtual bool OnPreRender(ClsSurface& surface, ClsRect& clip);
    // Render thread: receives each finished frame and the area that was drawn; the subclass presents it.
    virtual bool OnPostRender(ClsSurface& surface, ClsRect& clip) = 0;
    // An on-screen keyboard; none here.
    virtual bool ShowKeyboard(bool show);
    // Loop thread, when the root view's wishes change. OnShouldShow shows or hides the view.
    virtual bool OnShouldShow();
    virtual bool OnSetMonitor();
    virtual bool OnSetFullScreen();
    // Loop thread: the root view was shown or hidden.
    virtual bool OnShow(bool shown);
    virtual int getNumberOfMonitors() const;

    // Platform main thread. While a platform dialog runs (the modal flag) each answers false and does
    // nothing; otherwise each records what it reports and posts its message, answering whether it was
    // queued. Sizes and pointer moves coalesce: while one is queued, later reports only update it. Times are
    // milliseconds, used for the pointer's velocity.
    bool SetSize(int width, int height, int scale, bool landscape);
    bool MouseDown(int x, int y, long t);
    bool MouseMove(int x, int y, long t);
    bool MouseUp(int x, int y, long t);
    bool Scroll(int x, int y, int delta);
    bool Context(int x, int y);
    // Asks the application on the loop thread and waits for the answer; true at once while modal. False when
    // it cannot be asked (no running loop, or on the loop thread itself, which would wait for itself).
    bool CanClose();

    bool SetShow(bool shown);
    bool shouldShow();
    int getMonitor();
    bool isFullScreen();
    // The pointer shape the last handled move chose; the position is not used.
    bool SetCursor(int x, int y, ClsView::eCursor& cursor);
    int Scale();
    bool GetSafeArea(int& top, int& bottom, int& left, int& right);
    bool SetSafeArea(int top, int bottom, int left, int right);

    // Binds the root view (the display keeps a counted copy; an earlier view is unbound and dropped) and
    // starts the render thread.
    bool Init(ClsPointer<ClsDisplayView> view);
    // Unbinds the root view, stops the render thread, drops the view and the display's queued messages.
    bool Free();
    // Loop thread: builds a new draw tree from the root view and hands it to the render thread. False while
    // modal; true, building nothing, without a view or with an empty size.
    bool Invalidate();
    // Draws again now; true.
    bool Rerender();
    // Stop and start the render thread.
    bool Pause();
    bool Resume();
    // The process-wide modal flag, set around a platform dialog: window input and sizing are ignored.
    static bool DoModal();
    static bool StopModal();
    static bool IsModal() { return s_modal; }

    // One render step, on the render thread: takes the newest tree, draws it over the area due, presents the
    // frame, keeps the tree for the next frame and paces the one after.
    bool Render();
    // The time between two frames while something animates: the screen's refresh interval. 0 or less puts
    // back the default. Any thread.
    void SetRefreshInterval(int ms);
    int GetRefreshInterval() const { return m_nRefreshMs; }

protected:
    enum class eWake { timeout, newTree, stop };
    // Render thread: waits ms of real time before the next frame, ending early when the display stops and,
    // with endOnNewTree, when a new tree arrives. A headless display records the waits asked for.
    virtual eWake PaceWait(int ms, bool endOnNewTree);

private:
    friend class ClsDisplayView;

    struct PointerInput {
        int x = 0, y = 0;
        float vx = 0, vy = 0;
        int delta = 0;
    };

    ClsPointer<ClsDisplayView> View();
    // A root view that goes while bound: the display must not keep its address.
    void ForgetView(ClsDisplayView* view);
    bool PostInput(int id, PointerInput const& input);
    bool Post(int id, void* data);
    // Runs work on the root view between Tidy and HoldChanges and ReleaseChanges and Tidy.
    template <typename Work> bool Batch(ClsDisplayView& view, Work work);
    // Velocity of the pointer at (x, y) at t, smoothed with the stored one; under m_lock.
    void Velocity(int x, int y, long t, float& vx, float& vy) const;
    void StopRenderThread();
    bool NewTreeWaiting();
    // Render step parts: the spacing before a frame, the frame itself, the wait after it.
    bool WaitForRefresh();
    int DrawFrame(ClsDraw& tree, ClsSurface& surface, ClsRect& clip, ClsRect& dirty);
    // A new tree's first clip: the window (clip), or only where it differs from the tree whose first frame
    // the pixels still hold (pixelsKept: the frame buffer was not made again); the outline is kept for the
    // next new tree while the frame is drawn.
    ClsRect NewTreeClip(
        ClsDraw& tree, ClsRect const& clip, bool drawn, bool pixelsKept, ClsRect const& frame, int scale);
    void Pace(unsigned long long frameStart, int nextMs);

    ClsDisplayThread m_thread;
    ClsPointer<ClsDisplayView> m_pView; // counted; read under m_lock
    int m_width = 0;
    int m_height = 0;
    int m_scale = 1;
    bool m_landscape = false;
    bool m_sizing = false;
    int m_pointer_x = 0;
    int m_pointer_y = 0;
    bool m_pointer_moving = false;
    long long m_move_last_time = 0;
    int m_move_last_x = 0;
    int m_move_last_y = 0;
    float m_move_vel_x = 0;
    float m_move_vel_y = 0;
    int m_cursor = ClsView::cursorArrow;
    ClsDraw* m_next = nullptr; // owned
    ClsRect m_invalid;
    ClsMutex m_lock; // guards the fields above and m_bNewTree
    std::unique_ptr<unsigned char[]> m_pixels; // render thread only
    unsigned long m_pixelsCount = 0;
    // Render thread: the outline of the tree whose first frame the pixels hold, and the frame's size, so the
    // next new tree is drawn only where it differs; empty while the pixels hold no such frame.
    std::vector<ClsDrawArea> m_drawnAreas;
    ClsRect m_drawnFrame;
    int m_nDrawnScale = 0;
    SafeArea m_safe_area;

    ClsLoopPayloads<PointerInput> m_payloads; // of messages 2, 4, 5 and 6
    // Invalidate's own state, per display: a nested Invalidate of another display must not be lost.
    bool m_bRebuilding = false; // loop thread
    bool m_bRepeat = false; // loop thread
    // Pacing: the render thread's wake-up for a new tree or a stop, and what it waits for.
    ClsEvent m_wake;
    bool m_bNewTree = false; // a tree arrived that no render step has taken yet
    std::atomic<bool> m_bStopping { false };
    std::atomic<int> m_nRefreshMs { kDefaultRefreshMs };
    unsigned long long m_lastFrameStart = 0; // render thread
    bool m_bSpacingDue = false; // render thread: the next frame must wait for the refresh interval

    static std::atomic<bool> s_modal;
};
