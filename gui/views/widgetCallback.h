// The callback every widget, menu item, question button and dialog reports through: a target view and one of
// its member functions, called with the sender. The target is held weakly, so a parent that owns its widgets
// can be their target without a cycle, and a target that went reads as no callback at all: a click on its
// widget does nothing and reports true.
#pragma once

#include "core/base/pointer.h"
#include "gui/graphics/animatedValue.h"
#include "gui/views/atOnce.h"
#include "gui/views/view.h"

using ClsViewCallback = bool (ClsView::*)(ClsPointer<ClsView>);

// A handler of a view class as the callback type; the target must be of that class.
template <typename View> ClsViewCallback ViewCallback(bool (View::*handler)(ClsPointer<ClsView>))
{
    return static_cast<ClsViewCallback>(handler);
}

class ClsWidgetCallback {
public:
    // Keeps a weak copy of the target. True when the pair changed.
    bool Set(ClsPointer<ClsView> target, ClsViewCallback callback);
    bool Same(ClsPointer<ClsView> const& target, ClsViewCallback callback) const;
    // Both set and the target alive.
    bool IsSet() const { return m_callback && m_target; }
    bool HasCallback() const { return m_callback != nullptr; }
    // Calls the handler on a counted copy of the target, so the target lives through its own handler even
    // when the handler drops the last other owner; true when there is nothing to call.
    bool Call(ClsPointer<ClsView> sender) const;

private:
    ClsPointer<ClsView> m_target; // weak
    ClsViewCallback m_callback = nullptr;
};

// The look shared by the widgets: the 200 ms ease-out fade of highlights and colours, and corners that square
// off when rounded corners are off.
inline void FadeTo(ClsAnimatedValue& level, double target)
{
    level.AddAnimation(target, animationSpeedFast, animationEaseOut, 1.2);
}
// Fades a highlight to 0; false when it was already going there.
inline bool FadeOut(ClsAnimatedValue& level)
{
    if (level.FinalValue() == 0)
        return false;
    FadeTo(level, 0);
    return true;
}
// A computed position as an int: truncated towards zero, held within the int range, and 0 for NaN, so no
// degenerate range or size turns into undefined behaviour.
inline int ClampedInt(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return int(value);
}
inline int WidgetCorner(int corner)
{
    return ClsView::s_use_rounded_corners ? corner : 0;
}
