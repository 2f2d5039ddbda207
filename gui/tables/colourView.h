// ClsColourView: the colour chooser of the text style and background settings screens. A hue and saturation
// wheel on the left and a lightness slider on its right, each with a round knob; every change the pointer
// makes is told to the target at once, so the screen can show and save the colour while the operator drags.
// Loop thread only.
#pragma once

#include "gui/graphics/colour.h"
#include "gui/views/view.h"

class ClsColourView;

class ClsColourViewTarget {
public:
    virtual ~ClsColourViewTarget() = default;
    // After every change made by the pointer, on the loop thread, with the chooser that changed.
    virtual bool OnColourChanged(ClsColourView* view) = 0;
};

class ClsColourView : public ClsView {
public:
    ClsColourView() = default;

    bool Init() { return true; }
    bool Free() { return true; }

    // Held, not owned: the screen that embeds the chooser outlives it. Null for none.
    void SetTarget(ClsColourViewTarget* target) { m_pTarget = target; }

    // Takes the colour's hue, saturation and lightness; tells no target, since the screen set it itself.
    bool SetColour(ClsColour const& colour);
    ClsColour GetColour() const;
    float GetHue() const { return m_fHue; }
    float GetSaturation() const { return m_fSaturation; }
    float GetLightness() const { return m_fLightness; }

    void getWheelDimensions(int& cx, int& cy, int& radius) const;
    void getSliderDimensions(int& x1, int& y1, int& x2, int& y2) const;
    // Where the knobs' centres are now, in the view's coordinates.
    void getHueKnob(int& x, int& y) const;
    void getLightnessKnob(int& x, int& y) const;

    // The point as seen from the wheel's centre: its angle the hue, its distance over the radius the
    // saturation (at most 1). Tells the target.
    bool SetHueSaturationFromPoint(int x, int y);
    // The point's height on the slider, 1 at the top and 0 at the bottom, held within them. Tells the target.
    bool SetLightnessFromPoint(int x, int y);

    bool IsDraggable(int x, int y) override;
    bool OnDraw(ClsViewDraw& node) override;
    bool OnResize(int width, int height) override;
    bool OnDrag(int x, int y, int dx, int dy) override;
    bool OnRelease(int x, int y, float vx, float vy) override;

private:
    bool TakeSliderPress(int x, int y);
    bool Changed();

    // Mid-grey until the screen sets a colour, so nothing is read before it is written.
    float m_fHue = 0; // degrees, 0 up to 360
    float m_fSaturation = 0;
    float m_fLightness = 0.5f;
    ClsColourViewTarget* m_pTarget = nullptr; // held, not owned
    bool m_bSliderDrag = false; // the current press began on the slider
};
