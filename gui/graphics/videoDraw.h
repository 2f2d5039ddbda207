// ClsVideoDraw: the draw node of a moving background. It shares the renderer with the view that made it, so a
// render thread still drawing an older tree never reads a renderer the loop thread has let go of; on every
// Draw it reads the renderer's newest frame under the renderer's front lock.
#pragma once

#include "gui/graphics/draw.h"
#include "gui/video/videoDecoder.h"

class ClsDisplay;

class ClsVideoDraw : public ClsDraw {
public:
    // Paces itself by the renderer's frame rate as it is now: 1000 / fps ms, or 40 when the rate is unknown.
    // The display is kept for its owner's sake and not used in drawing.
    ClsVideoDraw(ClsVideoRendererHandle renderer, int x, int y, ClsDisplay* display);
    using ClsDraw::Draw;
    // Asks for the next frame at the video's pace whether or not anything else animates. Draws the frame at
    // (x, y), opaque at the parent's alpha, or a black rectangle of the renderer's size before the first
    // frame; nothing when the renderer has no image to give.
    bool Draw(ClsSurface const& surface, unsigned char alpha, int& nextMs) override;

private:
    ClsVideoRendererHandle m_renderer; // shared with the view, and with other trees' nodes
    int m_x, m_y;
    ClsDisplay* m_pDisplay; // not owned, not used
};
