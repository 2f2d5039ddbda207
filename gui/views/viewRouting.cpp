// Pointer input routing through the view tree: which view handles a press, which becomes the press's drag
// view and which its click view, whether the press ends as a click or a drag, which views are hot, which view
// picks the pointer shape, and when the keyboard focus goes. The press state is class-wide, shared by both
// displays, which route on the one loop thread.
//
// Every hook runs on a counted copy of its view, so a view that takes itself out of the tree in its own hook
// lives to the end of the call.
#include "core/base/array.h"
#include "core/base/utilities.h"
#include "gui/views/focusView.h"
#include "gui/views/platformServices.h"
#include "gui/views/view.h"

#include <cstdlib>
#include <optional>

namespace {

// Beyond this many pixels from the press, in either axis, a press that could click becomes a drag.
constexpr int kDragThreshold = 5;

bool IsFocused(ClsView const* view)
{
    ClsFocusView const* focus = ClsFocusView::s_pFocus.Get();
    return view && focus && static_cast<ClsView const*>(focus) == view;
}

} // namespace

ClsView* ClsView::TopModal() const
{
    for (Entries::Node* node = m_modals.GetTail(); node; node = node->prev) {
        if (node->data)
            return node->data.Get();
    }
    return nullptr;
}

bool ClsView::Contains(int x, int y) const
{
    return x >= 0 && y >= 0 && x < (int)m_width.FinalValue() && y < (int)m_height.FinalValue();
}

void ClsView::Origin(ClsView& view, int& x, int& y)
{
    view.DoAnimation();
    x = Round(view.m_x.CurrentValue());
    y = Round(view.m_y.CurrentValue());
}

void ClsView::RootToView(ClsView const& view, int& x, int& y)
{
    for (ClsView const* walk = &view; walk->Parent(); walk = walk->Parent()) {
        x -= (int)walk->m_x.CurrentValue();
        y -= (int)walk->m_y.CurrentValue();
    }
}

template <typename Ask> std::optional<bool> ClsView::AskTopModal(int x, int y, Ask ask)
{
    ClsView* modal = TopModal();
    if (!modal)
        return std::nullopt;
    ClsPointer<ClsView> const held = modal->m_pThis.Counted();
    int mx, my;
    Origin(*modal, mx, my);
    return ask(*modal, x - mx, y - my);
}

template <typename Ask> bool ClsView::AnyLinked(Entries const& list, Ask ask)
{
    ClsArray<ClsPointer<ClsView>> held;
    for (ClsPointer<ClsView> const& entry : list) {
        if (entry)
            held.Add(entry.Counted());
    }
    for (size_t i = held.GetCount(); i-- > 0;) {
        ClsView& view = *held[i];
        // An earlier hook may have taken this one out of the tree.
        if (view.Parent() != this)
            continue;
        int ox, oy;
        Origin(view, ox, oy);
        if (ask(view, ox, oy))
            return true;
    }
    return false;
}

bool ClsView::ClearClick()
{
    s_pClickView.Free();
    return true;
}

bool ClsView::MouseDown(int x, int y)
{
    ClsPointer<ClsView> const held = m_pThis.Counted();
    if (Parent())
        return RouteMouseDown(x, y);
    s_bDrag = false;
    bool handled = RouteMouseDown(x, y);
    ClsPointer<ClsView> const click = s_pClickView;
    ClsPointer<ClsFocusView> focusToClear;
    if (click && !IsFocused(click.Get()))
        focusToClear = ClsFocusView::s_pFocus;
    if (click && (!s_pDragView || s_pDragView == click)) {
        int cx = x, cy = y;
        RootToView(*click, cx, cy);
        s_pClickView.Free();
        handled = click->OnClick(cx, cy);
    }
    // Unless the click itself moved the focus, a press on another clickable view takes it away.
    if (focusToClear && focusToClear == ClsFocusView::s_pFocus)
        ClsFocusView::ClearFocus();
    return handled;
}

bool ClsView::RouteMouseDown(int x, int y)
{
    if (!Contains(x, y))
        return false;
    if (std::optional<bool> const modal
        = AskTopModal(x, y, [](ClsView& top, int mx, int my) { return top.MouseDown(mx, my); })) {
        if (*modal)
            return true;
    } else {
        if (OnMouseDown(x, y))
            return true;
        if (AnyLinked(m_children, [x, y](ClsView& child, int cx, int cy) { return child.MouseDown(x - cx, y - cy); }))
            return true;
    }
    // Children were asked first, so the deepest draggable and the deepest clickable view under the point win.
    if (!s_pDragView && IsDraggable(x, y)) {
        s_pDragView = m_pThis.Counted();
        m_nPressX = x;
        m_nPressY = y;
    }
    if (!s_pClickView && IsClickable(x, y)) {
        s_pClickView = m_pThis.Counted();
        m_nPressX = x;
        m_nPressY = y;
    }
    return false;
}

bool ClsView::MouseMove(int x, int y)
{
    ClsPointer<ClsView> const held = m_pThis.Counted();
    if (s_pDragView.Get() == this) {
        int const dx = x - m_nPressX;
        int const dy = y - m_nPressY;
        if (std::abs(dx) > kDragThreshold || std::abs(dy) > kDragThreshold) {
            s_bDrag = true;
            OnDrag(x, y, dx, dy);
            s_pClickView.Free();
        } else if (!s_pClickView) {
            s_bDrag = true;
            OnDrag(x, y, dx, dy);
        }
        return false;
    }
    if (!s_pDragView) {
        if (Contains(x, y)) {
            if (hasPointer() && !m_bHot) {
                m_bHot = true;
                OnHot();
            }
            if (OnMouseMove(x, y))
                return true;
        } else if (!m_bHot) {
            return false;
        } else {
            m_bHot = false;
            OnCool();
        }
    }
    if (std::optional<bool> const modal
        = AskTopModal(x, y, [](ClsView& top, int mx, int my) { return top.MouseMove(mx, my); }))
        return *modal;
    return AnyLinked(m_children, [x, y](ClsView& child, int cx, int cy) { return child.MouseMove(x - cx, y - cy); });
}

bool ClsView::MouseUp(int x, int y, float vx, float vy)
{
    ClsPointer<ClsView> const held = m_pThis.Counted();
    if (Parent())
        return RouteMouseUp(x, y, vx, vy);
    if (!s_bDrag && s_pClickView && !IsFocused(s_pClickView.Get()))
        ClsFocusView::ClearFocus();
    bool const handled = RouteMouseUp(x, y, vx, vy);
    // A drag or click view the walk never reached (taken out of the tree during the press) would otherwise
    // hold every later press.
    s_pDragView.Free();
    s_pClickView.Free();
    s_bDrag = false;
    return handled;
}

bool ClsView::RouteMouseUp(int x, int y, float vx, float vy)
{
    if (s_pDragView.Get() == this) {
        m_nPressX = 0;
        m_nPressY = 0;
        OnRelease(x, y, vx, vy);
        s_pDragView.Free();
    } else if (s_pClickView.Get() == this) {
        s_pClickView.Free();
        if (Contains(x, y) && OnClick(x, y))
            return true;
    }
    if (std::optional<bool> const modal
        = AskTopModal(x, y, [=](ClsView& top, int mx, int my) { return top.MouseUp(mx, my, vx, vy); }))
        return *modal;
    if (OnMouseUp(x, y))
        return true;
    return AnyLinked(m_children, [=](ClsView& child, int cx, int cy) { return child.MouseUp(x - cx, y - cy, vx, vy); });
}

bool ClsView::Scroll(int x, int y, int delta)
{
    ClsPointer<ClsView> const held = m_pThis.Counted();
    if (!Contains(x, y))
        return false;
    if (std::optional<bool> const modal
        = AskTopModal(x, y, [=](ClsView& top, int mx, int my) { return top.Scroll(mx, my, delta); }))
        return *modal;
    // The outer view is asked before the views inside it.
    if (OnScroll(delta))
        return true;
    return AnyLinked(m_children, [=](ClsView& child, int cx, int cy) { return child.Scroll(x - cx, y - cy, delta); });
}

bool ClsView::Context(int x, int y)
{
    ClsPointer<ClsView> const held = m_pThis.Counted();
    if (!Contains(x, y))
        return false;
    if (std::optional<bool> const modal
        = AskTopModal(x, y, [](ClsView& top, int mx, int my) { return top.Context(mx, my); }))
        return *modal;
    // The innermost view wins.
    if (AnyLinked(m_children, [x, y](ClsView& child, int cx, int cy) { return child.Context(x - cx, y - cy); }))
        return true;
    return OnContext(x, y);
}

bool ClsView::SetCursor(int x, int y, eCursor& cursor)
{
    ClsPointer<ClsView> const held = m_pThis.Counted();
    if (!Contains(x, y))
        return false;
    // A modal that does not claim the point leaves it to this view.
    if (AskTopModal(x, y, [&cursor](ClsView& top, int mx, int my) {
            return top.Contains(mx, my) && top.SetCursor(mx, my, cursor);
        }).value_or(false))
        return true;
    bool hasChildren = false;
    for (ClsPointer<ClsView> const& entry : m_children)
        hasChildren = hasChildren || entry;
    bool const own = OnSetCursor(x, y, cursor);
    if (own || !hasChildren)
        return own;
    // The children's own answers do not count: an opaque child hides the ones beneath it.
    return AnyLinked(m_children, [x, y, &cursor](ClsView& child, int cx, int cy) {
        if (!child.Contains(x - cx, y - cy))
            return false;
        child.SetCursor(x - cx, y - cy, cursor);
        return child.m_alpha.CurrentValue() == 1.0;
    });
}
