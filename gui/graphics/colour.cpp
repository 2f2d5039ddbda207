/*
 * Converts colours between RGB, HSB and HSL, and keeps ClsColour's stored HSB and its three
 * animated channels in step. The two hue models share Hue for the RGB-to-hue step, and share
 * Sector and ChannelsInSector for the way back. The HSB, HSL and shade setters store HSB first,
 * then call setRGBfromHSB, which sets the channel bytes at once or animates them towards those
 * bytes. setRGB goes the other way: it queues the channel animations, then derives HSB from the
 * channels' final values.
 */
#include "gui/graphics/colour.h"

#include <algorithm>
#include <cmath>

namespace {

// Both models find the hue the same way, from the channel that is largest.
float Hue(float r, float g, float b, float largest, float spread)
{
    float h;
    // Example: r 1, g 0.5, b 0 gives spread 1 and hue 60 × 0.5 = 30. With r 1, g 0, b 0.5 the hue
    // is −30, which the wrap below makes 330.
    if (r == largest)
        h = 60 * ((g - b) / spread);
    else if (g == largest)
        h = 60 * ((b - r) / spread + 2);
    else
        h = 60 * ((r - g) / spread + 4);
    return h < 0 ? h + 360 : h;
}

// Which sixth of the colour circle a position lies in, each sixth `width` wide; anything outside the first
// five (360 and above, or negative) counts as the last.
int Sector(float position, float width)
{
    // Sector(90, 60) is 1, since 60 ≤ 90 < 120. A NaN position fails every comparison and also
    // lands in 5.
    for (int sector = 0; sector < 5; sector++) {
        if (position >= sector * width && position < (sector + 1) * width)
            return sector;
    }
    return 5;
}

// The channels of chroma K in a sector, the largest K, the next X, the last 0, each raised by the common
// offset m. X comes from the hue over 60, its remainder taken in double precision with the sign of H.
void ChannelsInSector(int sector, float H, float K, float m, float& r, float& g, float& b)
{
    // For hue 90, H is 1.5 and fmod gives 1.5, so X = K × (1 − 0.5) = 0.5K. Sector 1 then gives r
    // X, g K, b 0, so s 1 and v 1 give (0.5, 1, 0).
    float const X = float(K * (1 - std::fabs(std::fmod(double(H), 2.0) - 1)));
    float const channels[6][3] = { { K, X, 0 }, { X, K, 0 }, { 0, K, X }, { 0, X, K }, { X, 0, K }, { K, 0, X } };
    r = channels[sector][0] + m;
    g = channels[sector][1] + m;
    b = channels[sector][2] + m;
}

// × 255 and truncated, held within 0-255 first: a float beyond a byte's range has no defined conversion.
unsigned char ToByte(float unit)
{
    float const scaled = unit * 255;
    // The negated test also sends NaN to 0. Example: 0.5 scales to 127.5 and truncates to 127.
    if (!(scaled > 0))
        return 0;
    return scaled >= 255 ? 255 : (unsigned char)scaled;
}

void ToBytes(float fr, float fg, float fb, unsigned char& r, unsigned char& g, unsigned char& b)
{
    r = ToByte(fr);
    g = ToByte(fg);
    b = ToByte(fb);
}

// The same hold for an animated channel's double value, which may pass beyond 0-255 during easing.
unsigned char ChannelByte(double value)
{
    if (!(value > 0))
        return 0;
    return value >= 255 ? 255 : (unsigned char)value;
}

} // namespace

void RGBtoHSB(float r, float g, float b, float& h, float& s, float& v)
{
    float const largest = std::max({ r, g, b });
    float const spread = largest - std::min({ r, g, b });
    v = largest;
    // Below this spread the colour counts as grey, and dividing by the spread in Hue is skipped.
    if (spread < 0.00001f) {
        s = 0;
        return;
    }
    s = spread / largest;
    h = Hue(r, g, b, largest, spread);
}

void RGBtoHSB(unsigned char r, unsigned char g, unsigned char b, float& h, float& s, float& v)
{
    RGBtoHSB(r / 255.0f, g / 255.0f, b / 255.0f, h, s, v);
}

void HSBtoRGB(float h, float s, float v, float& r, float& g, float& b)
{
    // K is the chroma and v − K the floor of every channel. For example, h 0, s 0.5, v 0.8 gives K
    // 0.4 and X 0, so the result is (0.8, 0.4, 0.4).
    float const K = s * v;
    // The sectors are bounded on the hue in degrees here, on the hue over 60 in HSLtoRGB.
    ChannelsInSector(Sector(h, 60), h / 60, K, v - K, r, g, b);
}

void HSBtoRGB(float h, float s, float v, unsigned char& r, unsigned char& g, unsigned char& b)
{
    float fr, fg, fb;
    HSBtoRGB(h, s, v, fr, fg, fb);
    ToBytes(fr, fg, fb, r, g, b);
}

void RGBtoHSL(float r, float g, float b, float& h, float& s, float& l)
{
    float const largest = std::max({ r, g, b });
    float const smallest = std::min({ r, g, b });
    float const spread = largest - smallest;
    l = (largest + smallest) / 2;
    if (spread < 0.00001f) {
        s = 0;
        return;
    }
    // For pure red, l is 0.5 and the divisor 2 × 0.5 = 1, so s is 1.
    s = spread / (2 * std::min(l, 1 - l));
    h = Hue(r, g, b, largest, spread);
}

void RGBtoHSL(unsigned char r, unsigned char g, unsigned char b, float& h, float& s, float& l)
{
    RGBtoHSL(r / 255.0f, g / 255.0f, b / 255.0f, h, s, l);
}

void HSLtoRGB(float h, float s, float l, float& r, float& g, float& b)
{
    // For l 0.5 and s 1, K is 1 and the offset l − K/2 is 0.
    float const K = (1 - std::fabs(2 * l - 1)) * s;
    float const H = h / 60;
    ChannelsInSector(Sector(H, 1), H, K, l - K / 2, r, g, b);
}

void HSLtoRGB(float h, float s, float l, unsigned char& r, unsigned char& g, unsigned char& b)
{
    float fr, fg, fb;
    HSLtoRGB(h, s, l, fr, fg, fb);
    ToBytes(fr, fg, fb, r, g, b);
}

void HSBtoHSL(float h, float s, float v, float& h2, float& s2, float& l)
{
    h2 = h;
    l = v * (1 - s / 2);
    // At l 0 or 1 the divisor min(l, 1 − l) is 0, so saturation is set to 0. For example, v 1 and
    // s 1 give l 0.5 and s2 (1 − 0.5) / 0.5 = 1.
    s2 = (l == 0 || l == 1) ? 0 : (v - l) / std::min(l, 1 - l);
}

void HSLtoHSB(float h, float s, float l, float& h2, float& s2, float& v)
{
    h2 = h;
    v = l + s * std::min(l, 1 - l);
    // Black (v 0) has no defined saturation; it is set to 0 instead of dividing by zero.
    s2 = v == 0 ? 0 : 2 * (1 - l / v);
}

unsigned char blend(unsigned char a, unsigned char b)
{
    // Example: blend(127, 200) is (128 × 200) >> 8 = 100.
    return (unsigned char)(((a + 1) * b) >> 8);
}

ClsColour::ClsColour(colourRGB const& rgb)
    : ClsColour(rgb.r, rgb.g, rgb.b)
{
}

ClsColour::ClsColour(unsigned char r, unsigned char g, unsigned char b)
    : m_bSet(true)
{
    m_red = r;
    m_green = g;
    m_blue = b;
    // Here HSB is derived from the bytes just given to the channels.
    setHSBfromRGB();
}

ClsColour::ClsColour(float h, float s, float b)
    : m_hue(h)
    , m_saturation(s)
    , m_brightness(b)
{
    // m_bSet stays at its default until setRGBfromHSB sets it.
    setRGBfromHSB(0);
}

ClsColour::operator colourRGB() const
{
    colourRGB rgb;
    getRGB(rgb.r, rgb.g, rgb.b);
    return rgb;
}

bool ClsColour::operator==(ClsColour const& other) const
{
    // Only the channels are compared: two greys with different stored hues compare equal.
    return m_red == other.m_red && m_green == other.m_green && m_blue == other.m_blue;
}

void ClsColour::setColour(ClsColour const& other, int ms)
{
    setHSB(other.m_hue, other.m_saturation, other.m_brightness, ms);
}

void ClsColour::setHSB(float h, float s, float b, int ms)
{
    m_hue = h;
    m_saturation = s;
    m_brightness = b;
    setRGBfromHSB(ms);
}

void ClsColour::setHSL(float h, float s, float l, int ms)
{
    // HSL is stored only as its HSB equivalent.
    HSLtoHSB(h, s, l, m_hue, m_saturation, m_brightness);
    setRGBfromHSB(ms);
}

void ClsColour::setRGB(unsigned char r, unsigned char g, unsigned char b, int ms)
{
    m_red.AddAnimation(r, ms, animationEaseOut, 1.2);
    m_green.AddAnimation(g, ms, animationEaseOut, 1.2);
    m_blue.AddAnimation(b, ms, animationEaseOut, 1.2);
    // HSB takes the targets at once, so getHSB reports the destination while the channels are
    // still moving.
    setHSBfromRGB();
    m_bSet = true;
}

void ClsColour::getRGB(unsigned char& r, unsigned char& g, unsigned char& b) const
{
    // These are the current values, so the result falls between the old and new colour
    // mid-animation.
    r = ChannelByte(m_red.CurrentValue());
    g = ChannelByte(m_green.CurrentValue());
    b = ChannelByte(m_blue.CurrentValue());
}

void ClsColour::getHSB(float& h, float& s, float& b) const
{
    h = m_hue;
    s = m_saturation;
    b = m_brightness;
}

void ClsColour::getHSL(float& h, float& s, float& l) const
{
    HSBtoHSL(m_hue, m_saturation, m_brightness, h, s, l);
}

void ClsColour::makeLighter(float amount, int ms)
{
    m_brightness = std::min(1.0f, m_brightness + amount);
    setRGBfromHSB(ms);
}

void ClsColour::makeDarker(float amount, int ms)
{
    m_brightness = std::max(0.0f, m_brightness - amount);
    setRGBfromHSB(ms);
}

void ClsColour::makeContrast(float amount, int ms)
{
    // Brightness 0.6 with amount 0.3 goes darker, to 0.3.
    if (m_brightness >= 0.5f)
        makeDarker(amount, ms);
    else
        makeLighter(amount, ms);
}

void ClsColour::moveHueAngle(float degrees, int ms)
{
    // Example: 350 + 20 gives 10.
    m_hue = std::fmod(m_hue + degrees, 360.0f);
    setRGBfromHSB(ms);
}

ClsColour ClsColour::Changed(void (ClsColour::*change)(float, int), float amount, int ms) const
{
    // The change is applied to the copy; this object is left as it was.
    ClsColour copy(*this);
    (copy.*change)(amount, ms);
    return copy;
}

ClsColour ClsColour::lighter(float amount, int ms) const
{
    return Changed(&ClsColour::makeLighter, amount, ms);
}

ClsColour ClsColour::darker(float amount, int ms) const
{
    return Changed(&ClsColour::makeDarker, amount, ms);
}

ClsColour ClsColour::contrast(float amount, int ms) const
{
    return Changed(&ClsColour::makeContrast, amount, ms);
}

ClsColour ClsColour::hueAngle(float degrees, int ms) const
{
    return Changed(&ClsColour::moveHueAngle, degrees, ms);
}

bool ClsColour::DoAnimation()
{
    // Each channel is advanced into its own local first: a bare red || green || blue would
    // short-circuit and skip the later channels once one reported true.
    bool const red = m_red.DoAnimation();
    bool const green = m_green.DoAnimation();
    bool const blue = m_blue.DoAnimation();
    return red || green || blue;
}

void ClsColour::setRGBfromHSB(int ms)
{
    unsigned char rgb[3];
    HSBtoRGB(m_hue, m_saturation, m_brightness, rgb[0], rgb[1], rgb[2]);
    ClsAnimatedValue* channels[3] = { &m_red, &m_green, &m_blue };
    for (int i = 0; i < 3; i++) {
        // With 0 the channel takes the byte now; otherwise the animation is queued, and any
        // already queued are left in place.
        if (ms == 0)
            *channels[i] = rgb[i];
        else
            channels[i]->AddAnimation(rgb[i], ms, animationEaseOut, 1.2);
    }
    m_bSet = true;
}

void ClsColour::setHSBfromRGB()
{
    // Final values, not current ones, so HSB describes where an animation is heading.
    RGBtoHSB(ChannelByte(m_red.FinalValue()), ChannelByte(m_green.FinalValue()), ChannelByte(m_blue.FinalValue()),
        m_hue, m_saturation, m_brightness);
}
