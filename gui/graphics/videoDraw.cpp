/*
 * Builds a draw node that fixes its frame delay from the renderer's rate once. Each Draw then
 * merges that delay into the caller's next time, blits the renderer's current image and releases
 * it afterwards.
 */
#include "gui/graphics/videoDraw.h"

#include "gui/graphics/raster.h"

ClsVideoDraw::ClsVideoDraw(ClsVideoRendererHandle renderer, int x, int y, ClsDisplay* display)
    : m_renderer(std::move(renderer))
    , m_x(x)
    , m_y(y)
    , m_pDisplay(display)
{
    double const fps = m_renderer ? m_renderer->GetFrameRate() : 0;
    // 25 fps gives int(1000 / 25) = 40 ms; 30 fps gives 33.
    m_nFrameDelay = fps > 0 ? int(1000 / fps) : 40;
}

bool ClsVideoDraw::Draw(ClsSurface const& surface, unsigned char alpha, int& nextMs)
{
    MergeFrameDelay(nextMs, m_nFrameDelay);
    unsigned char* pixels = nullptr;
    unsigned int width = 0, height = 0, stride = 0;
    if (!m_renderer || !m_renderer->GetImage(pixels, width, height, stride))
        return false;
    if (pixels) {
        ClsSurface frame;
        frame.Set(pixels, 0, 0, int(width), int(height), 1, stride);
        drawSurface(surface, frame, m_x, m_y, alpha, true);
    } else {
        drawRect(surface, m_x, m_y, m_x + int(width), m_y + int(height), 0, 0, 0, alpha);
    }
    m_renderer->ReleaseImage();
    return true;
}
