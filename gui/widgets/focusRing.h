// The ring a view draws while it has the keyboard focus, so that Tab shows where Return and typed text will go.
// Shared by the buttons and the text fields.
#pragma once

#include "gui/graphics/draw.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/views/atOnce.h"

constexpr int kFocusRingWidth = 2;
// Inset, so the ring stays inside the view's clip and reads against the view's own fill.
constexpr int kFocusRingInset = 2;

inline void AddFocusRing(ClsViewDraw& node, int width, int height, ClsColour const& colour, int corner)
{
    int const inset = kFocusRingInset;
    node.Add(new ClsRoundedRectDraw(AtOnce(inset), AtOnce(inset), AtOnce(width - inset), AtOnce(height - inset), colour,
        AtOnce(255), corner > inset ? corner - inset : 0, kFocusRingWidth));
}
