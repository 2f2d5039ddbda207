// The dithered vertical gradients and the dither generator q' = (q × 75 + 74) mod 65536 they share.
#include "gui/graphics/raster.h"

#include "gui/graphics/devicePixels.h"

#include <atomic>
#include <cmath>

namespace {

// From 12345 the generator comes back to 12345 after this many steps, so its values are one table for every
// call and every thread: value n is the one the (n + 1)th step gives.
constexpr int g_ditherPeriod = 8192;

// Each value repeated in the four lanes of a pixel, and the start of the cycle repeated after its end, so four
// pixels' values can be read from any position without wrapping.
struct DitherTable {
    uint16_t lanes[(g_ditherPeriod + 4) * 4];
    DitherTable()
    {
        unsigned q = 12345;
        for (int n = 0; n < g_ditherPeriod; n++) {
            q = (q * 75 + 74) & 0xFFFF;
            for (int lane = 0; lane < 4; lane++)
                lanes[n * 4 + lane] = (uint16_t)q;
        }
        std::memcpy(lanes + g_ditherPeriod * 4, lanes, sizeof lanes - g_ditherPeriod * 4 * sizeof lanes[0]);
    }
    PixelLanes At(int n) const
    {
        PixelLanes values;
        std::memcpy(&values, lanes + n * 4, sizeof values);
        return values;
    }
    unsigned Value(int n) const { return lanes[n * 4]; }
};

DitherTable const& Dither()
{
    static DitherTable const table;
    return table;
}

std::atomic<unsigned> g_seed { 12345 };

// One dithered row of count pixels from p: each channel is `low`, or `high` where the dither value lies below
// its threshold, then written as is (alpha 255) or blended by the rule. The alpha lane's threshold is 0, so it
// never rises. `next` is the position in the dither cycle, moved on by count.
template <BlendRule Rule, bool Blending>
void DitheredRun(
    unsigned char* p, long long count, PixelLanes low, PixelLanes high, PixelLanes threshold, unsigned alpha, int& next)
{
    DitherTable const& dither = Dither();
    unsigned const k = Rule == BlendRule::PlusOne ? alpha + 1 : alpha;
    PixelLanes const keep = EveryPixel(256 - alpha, 256 - alpha, 256 - alpha, 0);
    PixelLanes const factor = EveryPixel(k, k, k, 0);
    auto pixels = [&](PixelLanes q, PixelLanes d) {
        PixelLanes const raised = (PixelLanes)(q < threshold);
        PixelLanes const value = low ^ ((low ^ high) & raised);
        if constexpr (Blending)
            return ((d * keep + value * factor) >> 8) | OpaqueLanes();
        else
            return value;
    };
    long long i = 0;
    for (; i + 4 <= count; i += 4, p += 16) {
        PixelLanes d1 = {}, d2 = {};
        if constexpr (Blending)
            LoadFourPixels(p, d1, d2);
        StoreFourPixels(p, pixels(dither.At(next), d1), pixels(dither.At(next + 2), d2));
        next = (next + 4) & (g_ditherPeriod - 1);
    }
    for (; i < count; i++, p += 4) {
        unsigned const q = dither.Value(next);
        for (int c = 0; c < 3; c++) {
            unsigned const value = q < threshold[c] ? high[c] : low[c];
            p[c] = Blending ? Blend<Rule>(p[c], value, alpha) : (unsigned char)value;
        }
        p[3] = 255;
        next = (next + 1) & (g_ditherPeriod - 1);
    }
}

template <BlendRule Rule>
void DitheredRow(
    unsigned char* p, long long count, PixelLanes low, PixelLanes high, PixelLanes threshold, unsigned alpha, int& next)
{
    if (alpha == 255)
        DitheredRun<Rule, false>(p, count, low, high, threshold, alpha, next);
    else
        DitheredRun<Rule, true>(p, count, low, high, threshold, alpha, next);
}

// The drawn area of both gradients: x2 = −1 reaches the right edge.
DeviceArea GradientArea(DevicePixels const& t, int x1, int y1, int x2, int y2)
{
    long long const s = t.scale;
    return t.Clipped(x1 * s, y1 * s, x2 == -1 ? t.right : x2 * s, y2 * s);
}

} // namespace

void init_fast_random()
{
    g_seed.store(12345);
}

unsigned int fast_random()
{
    unsigned seed = g_seed.load();
    unsigned next;
    do {
        next = (seed * 75 + 74) & 0xFFFF;
    } while (!g_seed.compare_exchange_weak(seed, next));
    return next;
}

void drawGradientFill(ClsSurface const& surface, int x1, int y1, int x2, int y2, int r1, int g1, int b1, int r2, int g2,
    int b2, int alpha)
{
    if (alpha < 1)
        return;
    DevicePixels const t(surface);
    DeviceArea const area = GradientArea(t, x1, y1, x2, y2);
    if (area.IsEmpty())
        return;
    long long const s = t.scale;
    // The span comes from the unclipped corners, so a clipped gradient matches the unclipped one where both
    // are drawn.
    long long span = ((long long)y2 - y1) * s;
    if (span < 2)
        span = 1;
    int const from[3] = { (int)ColourByte(r1), (int)ColourByte(g1), (int)ColourByte(b1) };
    int const to[3] = { (int)ColourByte(r2), (int)ColourByte(g2), (int)ColourByte(b2) };
    // 16.16 steps per device row, truncated towards zero, and the accumulators at the first drawn row; the
    // products are multiplications, not shifts, as a difference may be negative.
    int32_t step[3], accumulator[3];
    uint32_t const rowsDown = (uint32_t)(area.top - (long long)y1 * s);
    for (int c = 0; c < 3; c++) {
        step[c] = (int32_t)(((long long)(to[c] - from[c]) * 65536) / span);
        accumulator[c] = (int32_t)((uint32_t)from[c] * 65536u + (uint32_t)step[c] * rowsDown);
    }
    unsigned const a = ColourByte(alpha);
    int next = 0;
    for (long long py = area.top; py < area.bottom; py++) {
        // The integer part, raised by 1 where the dither value lies below the fraction; a part of 255 never is.
        unsigned whole[3], fraction[3];
        for (int c = 0; c < 3; c++) {
            whole[c] = (unsigned)(accumulator[c] >> 16) & 0xFFFF;
            fraction[c] = whole[c] == 255 ? 0 : (unsigned)accumulator[c] & 0xFFFF;
            accumulator[c] = (int32_t)((uint32_t)accumulator[c] + (uint32_t)step[c]);
        }
        PixelLanes const low = EveryPixel(whole[0], whole[1], whole[2], 255);
        PixelLanes const high = EveryPixel(whole[0] + 1, whole[1] + 1, whole[2] + 1, 255);
        DitheredRow<BlendRule::A>(t.At(area.left, py), area.right - area.left, low, high,
            EveryPixel(fraction[0], fraction[1], fraction[2], 0), a, next);
    }
}

void drawGradientFill1(ClsSurface const& surface, int x1, int y1, int x2, int y2, int r1, int g1, int b1, int r2,
    int g2, int b2, int alpha)
{
    if (alpha < 1)
        return;
    init_fast_random();
    DevicePixels const t(surface);
    DeviceArea const area = GradientArea(t, x1, y1, x2, y2);
    if (area.IsEmpty())
        return;
    long long const s = t.scale;
    float const inverse = 1.0f / float(((long long)y2 - y1) * s);
    float const from[3] = { float(ColourByte(r1)), float(ColourByte(g1)), float(ColourByte(b1)) };
    float const to[3] = { float(ColourByte(r2)), float(ColourByte(g2)), float(ColourByte(b2)) };
    unsigned const a = ColourByte(alpha);
    // The seed advances once a pixel from 12345, which is the table from its start; it is stored back after
    // each row, as fast_random would have left it.
    int next = 0;
    for (long long py = area.top; py < area.bottom; py++) {
        float const along = float(py - (long long)y1 * s) * inverse, before = 1 - along;
        unsigned low[3], high[3], threshold[3];
        for (int c = 0; c < 3; c++) {
            float const value = along * to[c] + before * from[c];
            // value + 1 is rounded as a float of its own, so its integer part need not be one more.
            low[c] = (unsigned)(long long)value & 255;
            high[c] = (unsigned)(long long)(value + 1) & 255;
            threshold[c] = (unsigned)(int)(double(value - std::trunc(value)) * 65535.0);
        }
        DitheredRow<BlendRule::PlusOne>(t.At(area.left, py), area.right - area.left,
            EveryPixel(low[0], low[1], low[2], 255), EveryPixel(high[0], high[1], high[2], 255),
            EveryPixel(threshold[0], threshold[1], threshold[2], 0), a, next);
        g_seed.store(Dither().Value((next + g_ditherPeriod - 1) % g_ditherPeriod));
    }
}
