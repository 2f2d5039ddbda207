/*
 * Connects a platform window to a display view. The shell's threads call the sizing and input
 * methods, which store values under m_lock and post messages to the application's loop, where
 * OnMessage applies them to the view inside Batch. Size changes and pointer moves are coalesced: a
 * flag keeps at most one such message queued, and the handler reads the latest values and clears
 * the flag. Presses, releases, scrolls and context clicks each carry a PointerInput through
 * m_payloads, taken one per message in posting order.
 */
#include "gui/views/display.h"

#include "gui/graphics/draw.h"
#include "gui/graphics/textDraw.h"
#include "gui/views/application.h"
#include "gui/views/atOnce.h"
#include "gui/views/displayView.h"
#include "gui/views/platformServices.h"

// Shared by every display: the file chooser's hooks, installed in the constructor, set and clear
// it.
std::atomic<bool> ClsDisplay::s_modal { false };

ClsDisplayThread::~ClsDisplayThread()
{
    Stop();
}

void ClsDisplayThread::OnStartLoop()
{
    if (m_pTarget)
        m_pTarget->OnThreadStart();
}

void ClsDisplayThread::OnWork()
{
    if (m_pTarget)
        m_pTarget->Render();
}

void ClsDisplayThread::OnEndLoop()
{
    if (m_pTarget)
        m_pTarget->OnThreadEnd();
    // Frees the font draw cache on the render thread as its loop ends.
    ClsFontDrawCache::Free();
}

ClsDisplay::ClsDisplay()
{
    m_thread.SetTarget(this);
    // The file chooser mutes window input while its dialog is up. Displays are made at start, before any
    // chooser can run.
    SetModalHooks({ [] { DoModal(); }, [] { StopModal(); } });
}

ClsDisplay::~ClsDisplay()
{
    Free();
    // Displays form a chain through m_next, and each deletes the next, so deleting the first frees
    // the whole chain.
    delete m_next;
}

bool ClsDisplay::OnThreadStart()
{
    return true;
}

bool ClsDisplay::OnThreadEnd()
{
    return true;
}

bool ClsDisplay::ShowKeyboard(bool)
{
    return true;
}

bool ClsDisplay::OnShouldShow()
{
    return SetShow(shouldShow());
}

bool ClsDisplay::OnSetMonitor()
{
    return true;
}

bool ClsDisplay::OnSetFullScreen()
{
    return true;
}

bool ClsDisplay::OnShow(bool)
{
    return true;
}

int ClsDisplay::getNumberOfMonitors() const
{
    return 1;
}

ClsPointer<ClsDisplayView> ClsDisplay::View()
{
    // Read under the lock, as Init, Free and ForgetView change it from other threads.
    ClsScopedLock lock(m_lock);
    return m_pView;
}

bool ClsDisplay::Post(int id, void* data)
{
    ClsApplication* application = ClsApplication::GetSingleton();
    return application && application->Post(this, id, data);
}

bool ClsDisplay::PostInput(int id, PointerInput const& input)
{
    ClsApplication* application = ClsApplication::GetSingleton();
    // The input waits in m_payloads and is matched to its message by queue order; false without an
    // application.
    return application && m_payloads.Post(application->GetMessageLoop(), this, id, input);
}

template <typename Work> bool ClsDisplay::Batch(ClsDisplayView& view, Work work)
{
    // work runs between HoldChanges and ReleaseChanges, with a Tidy on each side, and its answer
    // is returned.
    view.Tidy();
    view.HoldChanges();
    bool const result = work();
    view.ReleaseChanges();
    view.Tidy();
    return result;
}

bool ClsDisplay::OnMessage(int id, void* data)
{
    // Read once for the whole message; with no view, each case still clears its flag or takes its
    // payload, so later messages stay paired.
    ClsPointer<ClsDisplayView> const view = View();
    PointerInput input;
    switch (id) {
    case messageShow:
        if (view)
            view->SetShow(data != nullptr);
        return true;
    case messageSize: {
        int width, height;
        bool landscape;
        {
            // Takes the latest size and clears m_sizing under the lock, so a SetSize after this
            // point posts a fresh message.
            ClsScopedLock lock(m_lock);
            width = m_width;
            height = m_height;
            landscape = m_landscape;
            m_sizing = false;
        }
        if (view) {
            Batch(*view, [&] {
                view->SetRotation(landscape);
                // At once, as every setting the tree makes for itself.
                SizeAtOnce(*view, width, height);
                view->SetChanged(true);
                return true;
            });
        }
        return true;
    }
    case messageMouseMove: {
        int x, y;
        {
            ClsScopedLock lock(m_lock);
            x = m_pointer_x;
            y = m_pointer_y;
            m_pointer_moving = false;
        }
        // The arrow unless the view picks another; kept in m_cursor for SetCursor to hand out.
        ClsView::eCursor cursor = ClsView::cursorArrow;
        bool result = false;
        if (view) {
            result = Batch(*view, [&] {
                view->MouseMove(x, y);
                return view->SetCursor(x, y, cursor);
            });
        }
        ClsScopedLock lock(m_lock);
        m_cursor = cursor;
        return result;
    }
    case messageMouseDown:
    case messageMouseUp:
    case messageScroll:
    case messageContext:
        // Take is evaluated first, so the payload is consumed even when there is no view.
        if (!m_payloads.Take(input) || !view)
            return false;
        return Batch(*view, [&] {
            if (id == messageMouseDown)
                return view->MouseDown(input.x, input.y);
            if (id == messageMouseUp)
                return view->MouseUp(input.x, input.y, input.vx, input.vy);
            if (id == messageScroll)
                return view->Scroll(input.x, input.y, input.delta);
            return view->Context(input.x, input.y);
        });
    case messageCanClose: {
        ClsApplication* application = ClsApplication::GetSingleton();
        *static_cast<bool*>(data) = application ? application->canClose() : true;
        return true;
    }
    default:
        return false;
    }
}

bool ClsDisplay::SetSize(int width, int height, int scale, bool landscape)
{
    // While modal the new size is dropped, not stored.
    if (s_modal)
        return false;
    ClsScopedLock lock(m_lock);
    m_width = width;
    m_height = height;
    m_scale = scale;
    m_landscape = landscape;
    // A queued message will read these values, so only the first change since the last handled one
    // posts; a failed post leaves the flag false, and the next call tries again.
    if (m_sizing)
        return true;
    m_sizing = Post(messageSize, nullptr);
    return m_sizing;
}

void ClsDisplay::Velocity(int x, int y, long t, float& vx, float& vy) const
{
    // For a step from (100, 50) at t 1000 to (130, 50) at t 1010, dt is 10 and newX is 3 pixels
    // per time unit; with a previous vx of 2, the smoothed vx is 0.75 x 3 + 0.25 x 2 = 2.75. When
    // dt is not positive, the previous velocity is kept.
    long long const dt = t - m_move_last_time;
    float newX = m_move_vel_x, newY = m_move_vel_y;
    if (dt > 0) {
        newX = (float)(x - m_move_last_x) / (float)dt;
        newY = (float)(y - m_move_last_y) / (float)dt;
    }
    // Smoothed only once the pointer is moving: the first step after a press is taken as it is.
    if (m_move_vel_x != 0) {
        vx = 0.75f * newX + 0.25f * m_move_vel_x;
        vy = 0.75f * newY + 0.25f * m_move_vel_y;
    } else {
        vx = newX;
        vy = newY;
    }
}

bool ClsDisplay::MouseDown(int x, int y, long t)
{
    if (s_modal)
        return false;
    {
        ClsScopedLock lock(m_lock);
        // Starts the tracking that MouseMove and MouseUp measure velocity against.
        m_move_last_time = t;
        m_move_last_x = x;
        m_move_last_y = y;
        m_move_vel_x = 0;
        m_move_vel_y = 0;
    }
    return PostInput(messageMouseDown, PointerInput { x, y });
}

bool ClsDisplay::MouseMove(int x, int y, long t)
{
    if (s_modal)
        return false;
    ClsScopedLock lock(m_lock);
    m_pointer_x = x;
    m_pointer_y = y;
    // Velocity writes straight into the stored values, so the next move smooths against this one.
    Velocity(x, y, t, m_move_vel_x, m_move_vel_y);
    m_move_last_time = t;
    m_move_last_x = x;
    m_move_last_y = y;
    if (m_pointer_moving)
        return true;
    m_pointer_moving = Post(messageMouseMove, nullptr);
    return m_pointer_moving;
}

bool ClsDisplay::MouseUp(int x, int y, long t)
{
    if (s_modal)
        return false;
    PointerInput input { x, y };
    {
        ClsScopedLock lock(m_lock);
        // The release carries the velocity from the last move to this point.
        Velocity(x, y, t, input.vx, input.vy);
        // The next press starts from rest.
        m_move_last_time = 0;
        m_move_last_x = 0;
        m_move_last_y = 0;
        m_move_vel_x = 0;
        m_move_vel_y = 0;
    }
    return PostInput(messageMouseUp, input);
}

bool ClsDisplay::Scroll(int x, int y, int delta)
{
    if (s_modal)
        return false;
    PointerInput input { x, y };
    input.delta = delta;
    return PostInput(messageScroll, input);
}

bool ClsDisplay::Context(int x, int y)
{
    if (s_modal)
        return false;
    return PostInput(messageContext, PointerInput { x, y });
}

bool ClsDisplay::CanClose()
{
    if (s_modal)
        return true;
    ClsApplication* application = ClsApplication::GetSingleton();
    bool answer = true;
    // Send blocks until the loop has run canClose; it fails without an application, on the loop
    // thread, or while the loop is stopped, and then the answer is no.
    if (!application || !application->Send(this, messageCanClose, &answer))
        return false;
    return answer;
}

bool ClsDisplay::SetShow(bool shown)
{
    if (s_modal || !View())
        return false;
    // The display's own address serves only as a non-null marker meaning shown.
    return Post(messageShow, shown ? this : nullptr);
}

bool ClsDisplay::shouldShow()
{
    if (s_modal)
        return false;
    ClsScopedLock lock(m_lock);
    // Shown only when the view asks to be and has a monitor other than 0.
    return m_pView && m_pView->getShouldShow() && m_pView->getMonitor() != 0;
}

int ClsDisplay::getMonitor()
{
    if (s_modal)
        return 0;
    ClsScopedLock lock(m_lock);
    return m_pView ? m_pView->getMonitor() : 0;
}

bool ClsDisplay::isFullScreen()
{
    if (s_modal)
        return false;
    ClsScopedLock lock(m_lock);
    return m_pView && m_pView->getFullScreen();
}

bool ClsDisplay::SetCursor(int, int, ClsView::eCursor& cursor)
{
    if (s_modal)
        return false;
    ClsScopedLock lock(m_lock);
    cursor = ClsView::eCursor(m_cursor);
    return true;
}

int ClsDisplay::Scale()
{
    if (s_modal)
        return 1;
    ClsScopedLock lock(m_lock);
    return m_scale;
}

bool ClsDisplay::GetSafeArea(int& top, int& bottom, int& left, int& right)
{
    ClsScopedLock lock(m_lock);
    top = m_safe_area.top;
    bottom = m_safe_area.bottom;
    left = m_safe_area.left;
    right = m_safe_area.right;
    return true;
}

bool ClsDisplay::SetSafeArea(int top, int bottom, int left, int right)
{
    ClsScopedLock lock(m_lock);
    m_safe_area = SafeArea { top, bottom, left, right };
    return true;
}

bool ClsDisplay::Init(ClsPointer<ClsDisplayView> view)
{
    ClsPointer<ClsDisplayView> old;
    {
        ClsScopedLock lock(m_lock);
        // The old view is unbound and the new one bound under the lock; the old one is released
        // only after the lock is let go.
        old = m_pView;
        if (old)
            old->SetDisplay(nullptr);
        m_pView = view.Counted();
        if (m_pView)
            m_pView->SetDisplay(this);
    }
    old.Free();
    // A render thread that fails to start makes Init false, though the new view stays bound.
    return Resume();
}

bool ClsDisplay::Free()
{
    ClsPointer<ClsDisplayView> view;
    {
        ClsScopedLock lock(m_lock);
        // Unbound first, then the render thread is stopped, and only then is the view let go.
        if (m_pView)
            m_pView->SetDisplay(nullptr);
    }
    StopRenderThread();
    {
        ClsScopedLock lock(m_lock);
        view = m_pView;
        m_pView.Free();
    }
    view.Free();
    ClsMessageTarget::Free();
    m_payloads.Clear();
    return true;
}

void ClsDisplay::ForgetView(ClsDisplayView* view)
{
    ClsScopedLock lock(m_lock);
    // Only the view that calls in is forgotten; a newer view bound by Init stays.
    if (m_pView.Address() == view)
        m_pView.Free();
}

bool ClsDisplay::Rerender()
{
    m_thread.Signal();
    return true;
}

bool ClsDisplay::Pause()
{
    StopRenderThread();
    return true;
}

bool ClsDisplay::Resume()
{
    if (!m_thread.Start(0))
        return false;
    // A tree that arrived while the thread was stopped is drawn now.
    m_thread.Signal();
    return true;
}

void ClsDisplay::StopRenderThread()
{
    // Set before Stop so the render thread can see it is to end; both are reset afterwards so a
    // later Resume starts clear.
    m_bStopping = true;
    m_wake.Signal(1);
    m_thread.Stop();
    m_bStopping = false;
    m_wake.Reset();
}

bool ClsDisplay::DoModal()
{
    s_modal = true;
    return true;
}

bool ClsDisplay::StopModal()
{
    s_modal = false;
    return true;
}

void ClsDisplay::SetRefreshInterval(int ms)
{
    // Zero or a negative value restores kDefaultRefreshMs.
    m_nRefreshMs = ms > 0 ? ms : kDefaultRefreshMs;
}
