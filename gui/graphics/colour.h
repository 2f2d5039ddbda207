// Colours of the view layer. The free functions convert between 8-bit or unit-range RGB, hue-saturation-
// brightness (HSB) and hue-saturation-lightness (HSL), and blend two alphas; the packed integer form of the
// settings is colourPacking's. ClsColour keeps a colour both as HSB numbers and as three animated 0-255
// channels, so a colour change fades like any other animated value, and derives the lighter, darker,
// contrasting and hue-turned shades the widgets draw with.
//
// Unit-range channels, saturation, brightness and lightness run from 0 to 1, hue in degrees from 0 up to 360;
// an 8-bit channel is read as c / 255 and written as c × 255 truncated.
#pragma once

#include "core/base/colourPacking.h"
#include "gui/graphics/animatedValue.h"

// A grey (no spread between the channels) leaves h as the caller had it, so a colour that loses its
// saturation and gets it back keeps its hue.
void RGBtoHSB(float r, float g, float b, float& h, float& s, float& v);
void RGBtoHSB(unsigned char r, unsigned char g, unsigned char b, float& h, float& s, float& v);
void HSBtoRGB(float h, float s, float v, float& r, float& g, float& b);
// Each channel is held within 0-255 before it is truncated: a saturation just above 1, as at the colour
// wheel's rim, gives a channel slightly below 0.
void HSBtoRGB(float h, float s, float v, unsigned char& r, unsigned char& g, unsigned char& b);
void RGBtoHSL(float r, float g, float b, float& h, float& s, float& l);
void RGBtoHSL(unsigned char r, unsigned char g, unsigned char b, float& h, float& s, float& l);
void HSLtoRGB(float h, float s, float l, float& r, float& g, float& b);
void HSLtoRGB(float h, float s, float l, unsigned char& r, unsigned char& g, unsigned char& b);
void HSBtoHSL(float h, float s, float v, float& h2, float& s2, float& l);
void HSLtoHSB(float h, float s, float l, float& h2, float& s2, float& v);
// A parent's alpha combined with a node's: ((a + 1) × b) >> 8, so blend(255, b) = b and blend(a, 0) = 0.
unsigned char blend(unsigned char a, unsigned char b);

class ClsColour {
public:
    // Black, not set.
    ClsColour() = default;
    ClsColour(colourRGB const& rgb);
    ClsColour(unsigned char r, unsigned char g, unsigned char b);
    ClsColour(float h, float s, float b);

    // The channels' current values, truncated.
    operator colourRGB() const;
    // The channels as animated values: equal current values and equal queued targets.
    bool operator==(ClsColour const& other) const;

    // Every setter with a duration animates the channels there over ms (ease-out, base 1.2); with 0 they
    // change at once, except setRGB, whose channels take their new values at the next advance.
    // Takes the other's HSB; the channels follow from it, not from the other's channels.
    void setColour(ClsColour const& other, int ms);
    void setHSB(float h, float s, float b, int ms);
    void setHSL(float h, float s, float l, int ms);
    void setRGB(unsigned char r, unsigned char g, unsigned char b, int ms);
    void getRGB(unsigned char& r, unsigned char& g, unsigned char& b) const;
    void getHSB(float& h, float& s, float& b) const;
    void getHSL(float& h, float& s, float& l) const;

    // Brightness up or down by amount, held within 0-1.
    void makeLighter(float amount, int ms);
    void makeDarker(float amount, int ms);
    // Darker for a bright colour (brightness 0.5 or more), lighter for a dark one.
    void makeContrast(float amount, int ms);
    // The remainder of the turned hue by 360, with the sign of the sum.
    void moveHueAngle(float degrees, int ms);
    ClsColour lighter(float amount, int ms) const;
    ClsColour darker(float amount, int ms) const;
    ClsColour contrast(float amount, int ms) const;
    ClsColour hueAngle(float degrees, int ms) const;

    // Advances the three channels; true when any had animations queued.
    bool DoAnimation();
    // Whether a channel has an animation queued, one that takes its value at the next advance included.
    bool IsAnimating() const { return !m_red.IsFinished() || !m_green.IsFinished() || !m_blue.IsFinished(); }
    void setRGBfromHSB(int ms);
    // From the channels' final values.
    void setHSBfromRGB();

    // False only in a colour made by the default constructor.
    bool IsSet() const { return m_bSet; }

private:
    // A copy with one of the in-place changes applied.
    ClsColour Changed(void (ClsColour::*change)(float, int), float amount, int ms) const;

    // Where the channels are going: HSB describes the final colour, the channels may still be on their way.
    float m_hue = 0;
    float m_saturation = 0;
    float m_brightness = 0;
    ClsAnimatedValue m_red;
    ClsAnimatedValue m_green;
    ClsAnimatedValue m_blue;
    bool m_bSet = false;
};
