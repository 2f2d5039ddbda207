// ClsScrollView: a vertically scrolling area. Its children live in an inner content view that moves up and
// down behind the scroll view's frame. The user scrolls by dragging the content (with a fling on release), by
// dragging in the bar zone along the right edge, with the wheel and with the arrow, Page and Home/End keys. A
// thin ClsScrollBarView thumb shows while scrolling goes on or after the pointer rested near the right edge,
// and hides a second later. The table and grid views are built on it.
#pragma once

#include "core/system/messageloop.h"
#include "core/system/timer.h"
#include "gui/views/keyboardManager.h"
#include "gui/views/view.h"

class ClsScrollBarView : public ClsView {
public:
    // A rounded bar over its whole frame in a contrast of the background colour, faint.
    bool OnDraw(ClsViewDraw& node) override;

    static float s_scroll_contrast;
};

// Loop thread only; its timer's ticks arrive there too. The owner sets the content size (SetMaxX, SetMaxY)
// and then calls Resize.
class ClsScrollView : public ClsView, public ClsMessageTarget, public ClsKeyboardTarget {
public:
    // Timer messages.
    enum eMessage : int { messageHideBar = 0, messageShowBar = 1 };

    ClsScrollView();
    // Stops the timer and leaves the keyboard responders.
    ~ClsScrollView() override;

    // Act on the content view and mark the scroll view changed; they hide the view tree's own.
    bool AddChild(ClsPointer<ClsView> child);
    bool RemoveChild(ClsPointer<ClsView> child);
    bool RemoveAllChilds();

    // The content size; nothing moves until Resize or a scroll.
    void SetMaxX(int maxX) { m_nMaxX = maxX; }
    void SetMaxY(int maxY) { m_nMaxY = maxY; }
    // The width the owner may give its rows.
    int GetCX() const { return m_nMaxX; }
    // After the content size changed: sizes the content and the thumb and hides a shown thumb; the offsets
    // stay, but for one past the new end, which comes back to it at once.
    bool Resize();
    bool SetScrollX(int x);
    // Animates the content to the offset, held within the content.
    bool SetScrollY(int y);
    int GetScrollX() const { return m_nScrollX; }
    int GetScrollY() const { return m_nScrollY; }
    // False: presses do not scroll, the bar zone ignores the pointer, and a resize goes back to the top; the
    // wheel and the keys still scroll.
    bool AllowScroll(bool allow);
    bool OnBarShow();
    bool OnBarHide();
    bool IsBarShown() const { return m_bBarShown; }
    ClsView& GetContent() { return m_content; }
    ClsScrollBarView& GetBar() { return m_bar; }

    bool IsDraggable(int x, int y) override;
    // Takes the keys while shown.
    bool OnShow(bool shown) override;
    bool OnDraw(ClsViewDraw& node) override;
    bool OnResize(int width, int height) override;
    // Scrolls just far enough that the rectangle shows, its top when it is taller than the view.
    void OnScrollIntoView(ClsRect& rect) override;
    bool OnCool() override;
    bool OnMouseMove(int x, int y) override;
    bool OnDrag(int x, int y, int dx, int dy) override;
    bool OnRelease(int x, int y, float vx, float vy) override;
    // Takes every wheel event over it, even when it cannot move.
    bool OnScroll(int delta) override;
    bool OnString(ClsString const& text) override;
    // Up, Down, Page up, Page down, Home and End scroll, and are taken even when nothing moves.
    bool OnKey(eKey key, bool shift, bool control) override;
    bool OnCommand(eCommand command, ClsString& text) override;
    // The timer's tick: show or hide the thumb.
    bool OnMessage(int id, void* data) override;

    static int s_scroll_width;
    static int s_bar_width;
    static int s_min_bar_height;
    // Width of the bar zone at the right edge.
    static int s_bar_hot;

private:
    int Width() const;
    int Height() const;
    int Range() const { return m_nMaxY - Height(); }
    int Clamp(int y) const;
    int ThumbHeight(int height) const;
    void PlaceThumb(int width, int height, int ms, double base);
    // Scrolls to y with the scrolling animation and shows the thumb.
    void ScrollTo(int y, int ms, bool showBar);
    void StartTimer(int id);

    ClsView m_content; // the first child; added without a reference
    int m_nScrollX = 0;
    int m_nScrollY = 0;
    int m_nMaxX = 0;
    int m_nMaxY = 0;
    bool m_bBarHot = false;
    bool m_bBarShown = false;
    bool m_bThumbDrag = false;
    int m_nPressScrollX = 0;
    int m_nPressScrollY = 0;
    bool m_bScrollingAllowed = true;
    bool m_bResponder = false;
    ClsScrollBarView m_bar;
    ClsTimer m_timer;
};
