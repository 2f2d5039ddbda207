// The colour wheel of the colour chooser: every hue around the centre, saturation growing from grey at the
// centre to full at the rim, at lightness 0.5, with an anti-aliased edge one device pixel wide.
#pragma once

#include "gui/graphics/draw.h"

// Centred on (cx, cy) with a radius in logical units, scaled to device pixels, clipped to the surface's
// rectangle. Each pixel is mixed into the surface as (old × (256 − a) + new × a) >> 8 with a its edge coverage
// times alpha, and becomes opaque. Nothing for an alpha below 1 or a negative radius; a radius of 0 draws the
// centre pixel grey.
void drawColourWheel(ClsSurface const& surface, int cx, int cy, int radius, int alpha);

class ClsColourWheelDraw : public ClsDraw {
public:
    ClsColourWheelDraw(int x, int y, int radius);
    using ClsDraw::Draw;
    bool Draw(
        ClsSurface const& surface, unsigned char alpha, ClsRect const& clip, ClsRect& dirty, int& nextMs) override;

private:
    int m_x, m_y, m_nRadius;
};
