// The display's draw-tree hand-over and its render thread: Invalidate builds a tree on the loop thread, the
// render step draws it, presents the frame and paces the next one.
//
// Pacing: a tree that keeps animating is drawn again once per refresh interval (or at a video's slower pace),
// a static one not at all until a new tree comes. A new tree ends a wait early, but no frame starts sooner
// than one refresh interval after the one before, so a display never draws faster than its screen.
#include "core/system/scopedLock.h"
#include "core/system/time2.h"
#include "gui/graphics/draw.h"
#include "gui/graphics/surface.h"
#include "gui/views/display.h"
#include "gui/views/displayView.h"

#include <algorithm>
#include <chrono>

bool ClsDisplay::Invalidate()
{
    if (s_modal)
        return false;
    int width, height;
    ClsPointer<ClsDisplayView> view;
    {
        ClsScopedLock lock(m_lock);
        width = m_width;
        height = m_height;
        view = m_pView;
    }
    if (width <= 0 || height <= 0 || !view)
        return true;
    m_bRepeat = true;
    // A view that changes while the tree is being filled calls back in here: the running rebuild goes round
    // once more.
    if (m_bRebuilding)
        return true;
    m_bRebuilding = true;
    do {
        m_bRepeat = false;
        ClsAnimatedValue opaque, right, bottom;
        opaque = 1;
        right = width;
        bottom = height;
        auto* tree = new ClsViewDraw(opaque, ClsAnimatedValue(), ClsAnimatedValue(), right, bottom);
        view->Draw(*tree);
        ClsDraw* replaced;
        {
            ClsScopedLock lock(m_lock);
            replaced = m_next;
            m_next = tree;
            m_invalid = ClsRect(0, 0, width, height);
            m_bNewTree = true;
        }
        delete replaced;
        m_wake.Signal(1);
        m_thread.Signal();
    } while (m_bRepeat);
    m_bRebuilding = false;
    return true;
}

bool ClsDisplay::OnPreRender(ClsSurface& surface, ClsRect&)
{
    unsigned char* pixels;
    int x1, y1, x2, y2, scale;
    unsigned long stride;
    surface.Get(pixels, x1, y1, x2, y2, scale, stride);
    int const width = x2 - x1, height = y2 - y1;
    unsigned long const count = (unsigned long)(scale * height) * (unsigned long)(scale * width);
    if (count != m_pixelsCount) {
        m_pixels.reset();
        // A failed allocation keeps the count, so it is tried again only when the window's size changes.
        m_pixels.reset(new (std::nothrow) unsigned char[count * 4]());
        m_pixelsCount = count;
    }
    surface.Set(m_pixels.get(), x1, y1, x2, y2, scale, (unsigned long)width * scale * 4);
    return true;
}

bool ClsDisplay::NewTreeWaiting()
{
    ClsScopedLock lock(m_lock);
    return m_bNewTree;
}

ClsDisplay::eWake ClsDisplay::PaceWait(int ms, bool endOnNewTree)
{
    // Real time, whatever clock the frames are stamped with: a test's fake clock stands still.
    using Clock = std::chrono::steady_clock;
    Clock::time_point const until = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (m_bStopping)
            return eWake::stop;
        if (endOnNewTree && NewTreeWaiting())
            return eWake::newTree;
        auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0 || m_wake.WaitTime((int)left) == 0)
            return eWake::timeout;
    }
}

bool ClsDisplay::WaitForRefresh()
{
    if (!m_bSpacingDue)
        return true;
    long long const left = (long long)(m_lastFrameStart + m_nRefreshMs) - (long long)ClsTime::GetMilliseconds();
    if (left > 0 && PaceWait((int)left, false) == eWake::stop)
        return false;
    m_bSpacingDue = false;
    return true;
}

ClsRect ClsDisplay::NewTreeClip(
    ClsDraw& tree, ClsRect const& clip, bool drawn, bool pixelsKept, ClsRect const& frame, int scale)
{
    if (!drawn) {
        m_drawnAreas.clear();
        return clip;
    }
    std::vector<ClsDrawArea> areas = OutlineTree(tree);
    ClsRect area = clip;
    // The last new tree's first frame is still in the pixels: only where the two trees differ is drawn again.
    if (pixelsKept && !m_drawnAreas.empty() && frame == m_drawnFrame && scale == m_nDrawnScale)
        area = TreeDamage(m_drawnAreas, areas, clip);
    m_drawnAreas = std::move(areas);
    m_drawnFrame = frame;
    m_nDrawnScale = scale;
    return area;
}

int ClsDisplay::DrawFrame(ClsDraw& tree, ClsSurface& surface, ClsRect& clip, ClsRect& dirty)
{
    int nextMs = 0;
    tree.Draw(surface, 255, clip, dirty, nextMs);
    // A kept tree is drawn only over the area the last frame said would change, but a moving node also
    // covers ground it was not on before: that part is drawn now too, not a frame late.
    ClsRect again = dirty;
    int x1, y1, x2, y2, scale;
    unsigned char* pixels;
    unsigned long stride;
    surface.Get(pixels, x1, y1, x2, y2, scale, stride);
    if (again.IsEmpty() || clip.Contains(again) || !again.Intersection(ClsRect(x1, y1, x2, y2)))
        return nextMs;
    ClsRect moreDirty;
    int moreNext = 0;
    tree.Draw(surface, 255, again, moreDirty, moreNext);
    MergeFrameDelay(nextMs, moreNext);
    dirty.Union(moreDirty);
    clip.Union(again);
    return nextMs;
}

bool ClsDisplay::Render()
{
    if (!WaitForRefresh())
        return false;
    ClsDraw* tree;
    ClsRect clip;
    ClsSurface surface;
    bool bound;
    bool fresh;
    {
        ClsScopedLock lock(m_lock);
        tree = m_next;
        m_next = nullptr;
        fresh = m_bNewTree;
        m_bNewTree = false;
        clip = m_invalid;
        surface.Set(nullptr, 0, 0, m_width, m_height, m_scale, (unsigned long)m_width * m_scale * 4);
        bound = (bool)m_pView;
    }
    if (!tree)
        return true;
    int x1, y1, x2, y2, scale, treeX, treeY, treeWidth, treeHeight;
    unsigned char* pixels;
    unsigned long stride;
    surface.Get(pixels, x1, y1, x2, y2, scale, stride);
    tree->Size(treeX, treeY, treeWidth, treeHeight);
    if (treeWidth != x2 - x1 || treeHeight != y2 - y1) {
        // Built for an older size: the pending resize builds the right one.
        delete tree;
        return true;
    }
    unsigned long long const frameStart = ClsTime::GetMilliseconds();
    unsigned long const pixelsCount = m_pixelsCount;
    OnPreRender(surface, clip);
    surface.Get(pixels, x1, y1, x2, y2, scale, stride);
    bool const drawn = bound && pixels;
    if (fresh)
        clip = NewTreeClip(*tree, clip, drawn, m_pixelsCount == pixelsCount, ClsRect(x1, y1, x2, y2), scale);
    ClsRect dirty;
    int nextMs = 0;
    if (drawn)
        nextMs = DrawFrame(*tree, surface, clip, dirty);
    OnPostRender(surface, clip);
    ClsDraw* stale = nullptr;
    {
        ClsScopedLock lock(m_lock);
        if (!m_next) {
            m_next = tree;
            m_invalid = dirty;
        } else {
            stale = tree;
            nextMs = -1;
        }
    }
    delete stale;
    m_lastFrameStart = frameStart;
    m_bSpacingDue = true;
    Pace(frameStart, nextMs);
    return true;
}

void ClsDisplay::Pace(unsigned long long frameStart, int nextMs)
{
    // Nothing animates: the thread sleeps until the next Invalidate signals it.
    if (nextMs == 0)
        return;
    int const refresh = m_nRefreshMs;
    int const delay = nextMs < 0 ? refresh : std::max(nextMs, refresh);
    long long const left = (long long)(frameStart + delay) - (long long)ClsTime::GetMilliseconds();
    eWake const wake = left > 0 ? PaceWait((int)left, true) : eWake::timeout;
    if (wake == eWake::stop)
        return;
    // A full wait covered the refresh interval; one a new tree cut short leaves the rest to WaitForRefresh.
    if (wake == eWake::timeout)
        m_bSpacingDue = false;
    m_thread.Signal();
}
