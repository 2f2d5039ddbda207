#include "gui/raster.h"

#include "gui/rasterTarget.h"

namespace {

// The dither generator q' = (q × 75 + 74) mod 65536 comes back to 12345 after this many steps, so the values
// from 12345 on are one table shared by every call and every thread.
constexpr int g_ditherPeriod = 8192;

struct DitherTable {
    uint16_t values[g_ditherPeriod];
    DitherTable()
    {
        unsigned q = 12345;
        for (uint16_t& value : values) {
            q = (q * 75 + 74) & 0xFFFF;
            value = (uint16_t)q;
        }
    }
};

DitherTable const& Dither()
{
    static DitherTable const table;
    return table;
}

// One channel of a row: the integer part of its 16.16 accumulator, raised by 1 where the dither value lies
// below the fraction. A part of 255 is never raised, so its fraction counts as 0.
struct DitheredChannel {
    int whole;
    unsigned fraction;

    explicit DitheredChannel(int32_t accumulator)
        : whole(accumulator >> 16)
        , fraction(whole == 255 ? 0 : (unsigned)accumulator & 0xFFFF)
    {
    }
    unsigned char At(uint16_t q) const { return (unsigned char)(whole + (q < fraction ? 1 : 0)); }
};

// One row of count pixels from p, dithered with the table from index `next` on, which moves on by count.
void GradientRow(unsigned char* p, long long count, DitheredChannel const (&channels)[3], unsigned alpha, int& next)
{
    uint16_t const* dither = Dither().values;
    while (count > 0) {
        long long const run = std::min<long long>(count, g_ditherPeriod - next);
        uint16_t const* q = dither + next;
        if (alpha == 255) {
            for (long long i = 0; i < run; i++, p += 4) {
                p[0] = channels[0].At(q[i]);
                p[1] = channels[1].At(q[i]);
                p[2] = channels[2].At(q[i]);
                p[3] = 255;
            }
        } else {
            for (long long i = 0; i < run; i++, p += 4) {
                p[0] = BlendA(p[0], channels[0].At(q[i]), alpha);
                p[1] = BlendA(p[1], channels[1].At(q[i]), alpha);
                p[2] = BlendA(p[2], channels[2].At(q[i]), alpha);
                p[3] = 255;
            }
        }
        count -= run;
        next = int((next + run) % g_ditherPeriod);
    }
}

} // namespace

void drawGradientFill(ClsSurface const& surface, int x1, int y1, int x2, int y2, int r1, int g1, int b1, int r2, int g2,
    int b2, int alpha)
{
    if (alpha < 1)
        return;
    RasterTarget const t(surface);
    long long const s = t.scale;
    long long const left = std::max((long long)x1 * s, t.left);
    long long const right = x2 == -1 ? t.right : std::min((long long)x2 * s, t.right);
    long long const top = std::max((long long)y1 * s, t.top), bottom = std::min((long long)y2 * s, t.bottom);
    if (left >= right || top >= bottom)
        return;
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
    uint32_t const rowsDown = (uint32_t)(top - (long long)y1 * s);
    for (int c = 0; c < 3; c++) {
        step[c] = (int32_t)(((long long)(to[c] - from[c]) * 65536) / span);
        accumulator[c] = (int32_t)((uint32_t)from[c] * 65536u + (uint32_t)step[c] * rowsDown);
    }
    unsigned const a = ColourByte(alpha);
    int next = 0;
    for (long long py = top; py < bottom; py++) {
        DitheredChannel const channels[3]
            = { DitheredChannel(accumulator[0]), DitheredChannel(accumulator[1]), DitheredChannel(accumulator[2]) };
        GradientRow(t.At(left, py), right - left, channels, a, next);
        for (int c = 0; c < 3; c++)
            accumulator[c] = (int32_t)((uint32_t)accumulator[c] + (uint32_t)step[c]);
    }
}
