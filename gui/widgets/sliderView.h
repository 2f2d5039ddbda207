// ClsSliderView: picks a double from a range by pressing and dragging a knob along a rail, horizontal or
// vertical (maximum at the top), with an optional second, passive knob for a secondary value. The slider rows
// and the slide editor's playback position use it; the owner reads m_value after each callback, which runs at
// the press, at every move and at the release. Loop thread only.
#pragma once

#include "gui/views/view.h"
#include "gui/views/widgetCallback.h"

class ClsSliderView : public ClsView {
public:
    ClsSliderView();

    bool Init();
    bool Free() { return true; }
    bool SetCallback(ClsPointer<ClsView> target, ClsViewCallback callback);
    // Nothing when that value is already shown.
    bool SetValue(double value, bool animate);
    bool ClearValue();
    bool SetRange(double minimum, double maximum);
    bool SetSecondaryValue(double value, bool animate);
    bool ClearSecondaryValue();
    bool SetSecondaryRange(double minimum, double maximum);
    bool SetVertical(bool vertical);
    // The knob's length along the rail.
    bool SetSliderSize(int size);
    // Places both knobs for their values.
    bool Rescale(bool animate);

    ClsAnimatedValue const& GetKnobPosition() const { return m_knob.position; }
    ClsAnimatedValue const& GetSecondaryKnobPosition() const { return m_secondary.position; }
    bool HasValue() const { return m_knob.shown; }

    // The press: the knob jumps to the pointer, and the callback decides whether the slider takes the drag.
    // An empty or inverted range refuses it.
    bool IsDraggable(int x, int y) override;
    bool OnDraw(ClsViewDraw& node) override;
    bool OnResize(int width, int height) override;
    bool OnDrag(int x, int y, int dx, int dy) override;
    bool OnRelease(int x, int y, float vx, float vy) override;

    static int s_corner;
    static int s_rail_gap;
    static int s_rail_height;
    static int s_rail_corner;
    static int s_slider_gap;
    static int s_default_slider_size;
    static int s_slider_corner;
    static float s_slider_darker;

    // The value; owners read it after a callback.
    double m_value = 0;

private:
    struct Knob {
        double* value;
        double minimum;
        double maximum;
        bool shown = false;
        ClsAnimatedValue position;
    };

    bool SetKnobValue(Knob& knob, double value, bool animate);
    bool SetKnobRange(Knob& knob, double minimum, double maximum);
    bool ClearKnob(Knob& knob);
    void PlaceKnob(Knob& knob, bool animate);
    // The rail's length in whole pixels: the final width, or height when vertical.
    int Length() const;
    // The value under the pointer, then the callback's result.
    bool FollowPointer(int x, int y);
    void AddKnob(ClsViewDraw& node, Knob const& knob, ClsColour const& colour) const;

    double m_secondaryValue = 0;
    Knob m_knob;
    Knob m_secondary;
    bool m_bVertical = false;
    int m_nSliderSize;
    int m_nHalfSliderSize;
    ClsWidgetCallback m_callback;
};
