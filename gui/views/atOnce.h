// What views set without animation: draw-node values, and a child's place in its parent (time 0,
// with the easing and base the program uses everywhere, should a later change animate it).
#pragma once

#include "gui/graphics/animatedValue.h"
#include "gui/views/view.h"

inline constexpr double kEaseBase = 1.2;

inline ClsAnimatedValue AtOnce(double value)
{
    return ClsAnimatedValue(value, 0, animationEaseOut, kEaseBase);
}

inline void PlaceAtOnce(ClsView& view, int x, int y, int width, int height)
{
    view.SetPosition(x, y, 0, animationEaseOut, kEaseBase);
    view.SetSize(width, height, 0, animationEaseOut, kEaseBase);
}

// A place or a size alone, as tables lay out rows whose other dimension their kind decides.
inline void PlaceAtOnce(ClsView& view, int x, int y)
{
    view.SetPosition(x, y, 0, animationEaseOut, kEaseBase);
}

inline void SizeAtOnce(ClsView& view, int width, int height)
{
    view.SetSize(width, height, 0, animationEaseOut, kEaseBase);
}
