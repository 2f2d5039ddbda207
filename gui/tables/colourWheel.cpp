/*
 * Paints the hue and saturation wheel straight into the surface's device pixels, one pixel at a
 * time, and wraps that as a draw item.
 */
#include "gui/tables/colourWheel.h"

#include "gui/graphics/colour.h"
#include "gui/graphics/devicePixels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void drawColourWheel(ClsSurface const& surface, int cx, int cy, int radius, int alpha)
{
    if (alpha < 1)
        return;
    DevicePixels const t(surface);
    // Radius and centre are scaled to device pixels; the box is one pixel larger at right and
    // bottom to take the anti-aliased rim.
    long long const r = (long long)radius * t.scale;
    if (r < 0 || t.IsEmpty())
        return;
    long long const centreX = (long long)cx * t.scale;
    long long const centreY = (long long)cy * t.scale;
    DeviceArea const area = t.Clipped(centreX - r, centreY - r, centreX + r + 1, centreY + r + 1);
    unsigned const opacity = ColourByte(alpha);
    for (long long py = area.top; py < area.bottom; py++) {
        for (long long px = area.left; px < area.right; px++) {
            long long const dx = px - centreX, dy = py - centreY;
            double const d = std::sqrt(double(dx * dx + dy * dy));
            // Full inside the radius, fading linearly to 0 one pixel past it: at r = 100, d =
            // 100.5 gives coverage 0.5.
            double const coverage = std::min(1.0, double(r) + 1 - d);
            if (coverage <= 0)
                continue;
            unsigned const a = (unsigned)(int)(coverage * opacity) & 0xFF;
            if (a == 0)
                continue;
            // Degrees from the +x axis, moved from -180..180 into 0 up to 360, the same angle the
            // chooser uses for its hue.
            double const hue = std::fmod(std::atan2(double(dy), double(dx)) * 180 / std::numbers::pi + 360, 360);
            // At radius 0 the only pixel is the centre, which has no saturation.
            double const saturation = r > 0 ? d / double(r) : 0;
            unsigned char red, green, blue;
            HSLtoRGB(float(hue), float(saturation), 0.5f, red, green, blue);
            unsigned char* p = t.At(px, py);
            p[0] = BlendA(p[0], red, a);
            p[1] = BlendA(p[1], green, a);
            p[2] = BlendA(p[2], blue, a);
            // The pixel becomes opaque whatever it held before.
            p[3] = 255;
        }
    }
}

ClsColourWheelDraw::ClsColourWheelDraw(int x, int y, int radius)
    : m_x(x)
    , m_y(y)
    , m_nRadius(radius)
{
}

bool ClsColourWheelDraw::Draw(ClsSurface const& surface, unsigned char alpha, ClsRect const&, ClsRect&, int&)
{
    // Clip, dirty and nextMs are left untouched; the wheel is clipped only to the surface.
    drawColourWheel(surface, m_x, m_y, m_nRadius, alpha);
    return true;
}
