// The forms ending in 1: alternative implementations of rectangles, rounded rectangles, discs and surface
// copies. The gradient among them lives with the other gradient.
#include "gui/graphics/raster.h"

#include "gui/graphics/devicePixels.h"

#include <cmath>

namespace {

// trunc(clamp(edge + 1 − distance, 0, 1) × alpha): the distance in double precision, the clamp in single.
// The squares are summed in double precision, where offsets far beyond any surface cannot overflow; below
// 2^26 they are exact, as integer squares would be.
unsigned Coverage(long long edge, long long dx, long long dy, unsigned alpha)
{
    double const distance = std::sqrt(double(dx) * double(dx) + double(dy) * double(dy));
    float const inside = std::clamp(float(double(edge + 1) - distance), 0.0f, 1.0f);
    return (unsigned)(inside * float(alpha));
}

// The offsets of [from, to] whose position origin + offset lies in [low, high), as a range to walk.
struct Offsets {
    long long first, last;
};

Offsets Within(long long from, long long to, long long origin, long long low, long long high)
{
    return Offsets { std::max(from, low - origin), std::min(to, high - 1 - origin) };
}

void BlendPixelA(DevicePixels const& t, long long px, long long py, unsigned r, unsigned g, unsigned b, unsigned a)
{
    unsigned char* p = t.At(px, py);
    p[0] = BlendA(p[0], r, a);
    p[1] = BlendA(p[1], g, a);
    p[2] = BlendA(p[2], b, a);
    p[3] = 255;
}

} // namespace

void drawRect1(ClsSurface const& surface, int x1, int y1, int x2, int y2, int r, int g, int b, int alpha)
{
    FillRect<BlendRule::PlusOne>(surface, x1, y1, x2, y2, r, g, b, alpha);
}

void drawCircle1(ClsSurface const& surface, int x, int y, int radius, int r, int g, int b, int alpha)
{
    if (alpha < 1)
        return;
    DevicePixels const t(surface);
    long long const s = t.scale, rs = (long long)radius * s, cx = (long long)x * s, cy = (long long)y * s;
    if (rs < 0)
        return;
    unsigned const red = ColourByte(r), green = ColourByte(g), blue = ColourByte(b), a = ColourByte(alpha);
    // Only the part of the square around the disc that lies in the clip area is visited. Where dx² + dy² <= rs²
    // the distance is at most rs (the square root is exact on squares and never falls as its argument
    // grows), so the coverage is the whole alpha: that middle of each row is one run. Beyond 2^25 the squares
    // are left to the per-pixel path.
    Offsets const rows = Within(-rs, rs, cy, t.top, t.bottom), columns = Within(-rs, rs, cx, t.left, t.right);
    for (long long dy = rows.first; dy <= rows.last; dy++) {
        long long inner = -1;
        if (rs < (1 << 25)) {
            inner = (long long)std::sqrt(double(rs * rs - dy * dy));
            while (inner >= 0 && inner * inner + dy * dy > rs * rs)
                inner--;
            while ((inner + 1) * (inner + 1) + dy * dy <= rs * rs)
                inner++;
        }
        long long const runFrom = std::max(-inner, columns.first), runTo = std::min(inner, columns.last);
        for (long long dx = columns.first; dx <= columns.last; dx++) {
            if (dx == runFrom && runFrom <= runTo) {
                BlendRun<BlendRule::A>(t.At(cx + dx, cy + dy), runTo - runFrom + 1, red, green, blue, a);
                dx = runTo;
                continue;
            }
            unsigned const coverage = Coverage(rs, dx, dy, a);
            if (coverage != 0)
                BlendPixelA(t, cx + dx, cy + dy, red, green, blue, coverage);
        }
    }
}

void drawRoundedRect1(
    ClsSurface const& surface, int x1, int y1, int x2, int y2, int radius, int r, int g, int b, int alpha)
{
    if (alpha < 1)
        return;
    DevicePixels const t(surface);
    long long const s = t.scale;
    long long const X1 = (long long)x1 * s, Y1 = (long long)y1 * s, X2 = (long long)x2 * s, Y2 = (long long)y2 * s;
    long long const rr = (long long)radius * s, XL = X1 + rr, XR = X2 - rr;
    unsigned const red = ColourByte(r), green = ColourByte(g), blue = ColourByte(b), a = ColourByte(alpha);
    if (Y1 < Y2 && X1 < X2) {
        long long const left = std::max(X1, t.left), right = std::min(X2, t.right);
        for (long long py = std::max(Y1, t.top); py < std::min(Y2, t.bottom); py++) {
            bool const cornerRow = py <= Y1 + rr || py >= Y2 - rr;
            // Corner rows leave the corner columns to the corners below.
            long long const from = cornerRow ? std::max(left, XL + 1) : left;
            long long const to = cornerRow ? std::min(right, XR) : right;
            if (from < to)
                BlendRun<BlendRule::PlusOne>(t.At(from, py), to - from, red, green, blue, a);
        }
    }
    if (rr < 0)
        return;
    // The left corners centre on column XL, the right ones on XR − 1; the top on row Y1 + rr, the bottom on
    // Y2 − rr − 1. A coverage of 0 still writes the alpha byte.
    // Walked in the order dy, then dx, from −rr to rr, only where the pixel lies in the clip area.
    Offsets const rows[2] = { Within(-rr, 0, Y1 + rr, t.top, t.bottom), Within(1, rr, Y2 - rr - 1, t.top, t.bottom) };
    Offsets const columns[2] = { Within(-rr, 0, XL, t.left, t.right), Within(1, rr, X2 - rr - 1, t.left, t.right) };
    for (int half = 0; half < 2; half++) {
        for (long long dy = rows[half].first; dy <= rows[half].last; dy++) {
            long long const py = (dy < 1 ? Y1 + rr : Y2 - rr - 1) + dy;
            for (Offsets const& range : columns) {
                for (long long dx = range.first; dx <= range.last; dx++) {
                    long long const px = (dx < 1 ? XL : X2 - rr - 1) + dx;
                    BlendPixelA(t, px, py, red, green, blue, Coverage(rr, dx, dy, a));
                }
            }
        }
    }
}

void drawSurface1(ClsSurface const& surface, ClsSurface const& source, int x, int y, int alpha, bool opaque)
{
    DevicePixels const t(surface);
    DevicePixels src(source);
    if (t.IsEmpty() || src.IsEmpty())
        return;
    long long const ds = t.scale, ss = src.scale;
    long long X = (long long)x * ds, Y = (long long)y * ds;
    // No alpha test here: alpha is only held within 0-255.
    unsigned const a = (unsigned)std::clamp(alpha, 0, 255);
    if (opaque && a == 255) {
        StartInsideClip(t, src, X, Y);
        long long const width = std::min(t.right - X, src.right - src.left);
        for (long long j = 0; width > 0 && Y + j < t.bottom && src.top + j < src.bottom; j++)
            std::memmove(t.At(X, Y + j), src.At(src.left, src.top + j), size_t(width) * 4);
        return;
    }
    auto weigh = [a](PixelLanes d, PixelLanes s) {
        PixelLanes const w = (SpreadAlpha(s) * (uint16_t)(a + 1)) >> 8;
        return ((d * (256 - w) + s * (w + 1)) >> 8) | OpaqueLanes();
    };
    for (long long py = std::max(Y, t.top); py < t.bottom; py++) {
        long long const row = src.top + ((py - Y) * ss) / ds;
        if (row >= src.bottom)
            break;
        long long px = std::max(X, t.left);
        // At equal scales the columns run on one by one, four pixels at a time.
        for (; ss == ds && px + 4 <= t.right && src.left + (px - X) + 4 <= src.right; px += 4) {
            unsigned char* d = t.At(px, py);
            PixelLanes d1, d2, s1, s2;
            LoadFourPixels(d, d1, d2);
            LoadFourPixels(src.At(src.left + (px - X), row), s1, s2);
            StoreFourPixels(d, weigh(d1, s1), weigh(d2, s2));
        }
        for (; px < t.right; px++) {
            long long const column = src.left + ((px - X) * ss) / ds;
            if (column >= src.right)
                break;
            unsigned char const* s = src.At(column, row);
            unsigned char* d = t.At(px, py);
            unsigned const w = (s[3] * (a + 1)) >> 8;
            d[0] = BlendPlusOne(d[0], s[0], w);
            d[1] = BlendPlusOne(d[1], s[1], w);
            d[2] = BlendPlusOne(d[2], s[2], w);
            d[3] = 255;
        }
    }
}
