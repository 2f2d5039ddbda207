// ClsSpinnerView: the busy indicator, a ring of fading dots that turns for as long as the view is in the draw
// tree. The view draws once; its node, ClsSpinnerDraw, turns itself on the render thread, reading the clock at
// every frame and asking for the next one at once.
#pragma once

#include "gui/graphics/colour.h"
#include "gui/graphics/draw.h"
#include "gui/views/view.h"

class ClsSpinnerView : public ClsView {
public:
    ClsSpinnerView() = default;

    // The turn starts now. True.
    bool Init();
    bool Free() { return true; }

    bool OnDraw(ClsViewDraw& node) override;
    bool OnResize(int width, int height) override;

    // The dots' distance from the centre, their radius, the milliseconds per radian of turn, their number.
    static int s_radius;
    static int s_size;
    static int s_speed;
    static int s_count;

private:
    unsigned long long m_nStart = 0; // ms
};

class ClsSpinnerDraw : public ClsDraw {
public:
    // The box's left-top corner is the centre of the ring.
    ClsSpinnerDraw(int left, int top, int right, int bottom, unsigned long long start);

    using ClsDraw::Draw;
    bool Draw(
        ClsSurface const& surface, unsigned char alpha, ClsRect const& clip, ClsRect& dirty, int& nextMs) override;

    // The alpha of dot k, the head dot 0 drawn at the node's alpha and each next one 255 / s_count less.
    static int DotAlpha(unsigned char alpha, int k);

private:
    int m_nLeft, m_nTop, m_nRight, m_nBottom;
    unsigned long long m_nStart;
    ClsColour m_colour;
};
