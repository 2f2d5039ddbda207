// The forms ending in 1: alternative implementations of rectangles, rounded rectangles, discs, gradients and
// surface copies, and the shared dither seed the gradient among them uses.
#include "gui/raster.h"

#include "gui/rasterTarget.h"

#include <atomic>
#include <cmath>

namespace {

// Shared by every thread; only init_fast_random resets it, and fast_random advances it atomically.
std::atomic<unsigned> g_seed { 12345 };

// trunc(clamp(edge + 1 − distance, 0, 1) × alpha): the distance in double precision, the clamp in single.
unsigned Coverage(long long edge, long long dx, long long dy, unsigned alpha)
{
    // Example: edge 3, dx 3, dy 2 gives distance 3.606, inside 0.394 and, at alpha 255, coverage
    // 100; at dx 2, dy 2 the pixel is fully inside.
    double const distance = std::sqrt(double(dx * dx + dy * dy));
    float const inside = std::clamp(float(double(edge + 1) - distance), 0.0f, 1.0f);
    return (unsigned)(inside * float(alpha));
}

bool Inside(RasterTarget const& t, long long px, long long py)
{
    return px >= t.left && px < t.right && py >= t.top && py < t.bottom;
}

// Blends by the truncating A rule and sets the alpha byte to 255 even when a is 0, where the
// colour stays as it was.
void BlendPixelA(RasterTarget const& t, long long px, long long py, unsigned r, unsigned g, unsigned b, unsigned a)
{
    unsigned char* p = t.At(px, py);
    p[0] = BlendA(p[0], r, a);
    p[1] = BlendA(p[1], g, a);
    p[2] = BlendA(p[2], b, a);
    p[3] = 255;
}

} // namespace

void init_fast_random()
{
    g_seed.store(12345);
}

unsigned int fast_random()
{
    // A failed exchange reloads seed and the step is retried, so each caller gets its own step;
    // from 12345 the first value is 8445.
    unsigned seed = g_seed.load();
    unsigned next;
    do {
        next = (seed * 75 + 74) & 0xFFFF;
    } while (!g_seed.compare_exchange_weak(seed, next));
    return next;
}

// Matches drawRect, except that partial alpha blends by the plus-one rule rather than the rounded
// one.
void drawRect1(ClsSurface const& surface, int x1, int y1, int x2, int y2, int r, int g, int b, int alpha)
{
    if (alpha < 1)
        return;
    RasterTarget const t(surface);
    long long const s = t.scale;
    long long const left = std::max((long long)x1 * s, t.left), right = std::min((long long)x2 * s, t.right);
    long long const top = std::max((long long)y1 * s, t.top), bottom = std::min((long long)y2 * s, t.bottom);
    if (left >= right || top >= bottom)
        return;
    unsigned const red = ColourByte(r), green = ColourByte(g), blue = ColourByte(b), a = ColourByte(alpha);
    if (a == 255) {
        for (long long py = top; py < bottom; py++)
            FillRun(t.At(left, py), right - left, OpaquePixel(red, green, blue));
        return;
    }
    BlendArea<BlendRule::PlusOne>(t, left, top, right, bottom, red, green, blue, a);
}

void drawCircle1(ClsSurface const& surface, int x, int y, int radius, int r, int g, int b, int alpha)
{
    if (alpha < 1)
        return;
    RasterTarget const t(surface);
    // Centre and radius are in device pixels. A negative radius draws nothing, and radius 0 gives
    // the centre pixel alone at coverage trunc(1 × a).
    long long const s = t.scale, rs = (long long)radius * s, cx = (long long)x * s, cy = (long long)y * s;
    if (rs < 0)
        return;
    unsigned const red = ColourByte(r), green = ColourByte(g), blue = ColourByte(b), a = ColourByte(alpha);
    // Only the part of the square around the disc that lies in the clip area is visited.
    for (long long dy = std::max(-rs, t.top - cy); dy <= std::min(rs, t.bottom - 1 - cy); dy++) {
        for (long long dx = std::max(-rs, t.left - cx); dx <= std::min(rs, t.right - 1 - cx); dx++) {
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
    RasterTarget const t(surface);
    long long const s = t.scale;
    long long const X1 = (long long)x1 * s, Y1 = (long long)y1 * s, X2 = (long long)x2 * s, Y2 = (long long)y2 * s;
    // XL and XR are the columns rr in from each side; the corner loops below centre on them.
    long long const rr = (long long)radius * s, XL = X1 + rr, XR = X2 - rr;
    unsigned const red = ColourByte(r), green = ColourByte(g), blue = ColourByte(b), a = ColourByte(alpha);
    // The body is drawn only for a non-empty rectangle, while the corners below are still drawn as
    // long as rr is not negative.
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
    for (long long dy = -rr; dy <= rr; dy++) {
        // A dy of 0 or less takes the top corners' centre row and a positive dy the bottom one, so
        // each offset lands in one half. With Y1 0, Y2 10 and rr 2, the corners cover rows 0–2 and
        // 8–9, the rows the body leaves partly to them.
        long long const py = (dy < 1 ? Y1 + rr : Y2 - rr - 1) + dy;
        if (py < t.top || py >= t.bottom)
            continue;
        for (long long dx = -rr; dx <= rr; dx++) {
            long long const px = (dx < 1 ? XL : X2 - rr - 1) + dx;
            if (Inside(t, px, py))
                BlendPixelA(t, px, py, red, green, blue, Coverage(rr, dx, dy, a));
        }
    }
}

void drawGradientFill1(ClsSurface const& surface, int x1, int y1, int x2, int y2, int r1, int g1, int b1, int r2,
    int g2, int b2, int alpha)
{
    if (alpha < 1)
        return;
    // Resets the shared seed, so a call that no other call overlaps dithers with the same sequence
    // every time.
    init_fast_random();
    RasterTarget const t(surface);
    long long const s = t.scale;
    long long const left = std::max((long long)x1 * s, t.left);
    long long const right = x2 == -1 ? t.right : std::min((long long)x2 * s, t.right);
    long long const top = std::max((long long)y1 * s, t.top), bottom = std::min((long long)y2 * s, t.bottom);
    if (left >= right || top >= bottom)
        return;
    // The reciprocal of the unclipped device height; it is never 1/0, since a drawn row implies y1
    // × s < y2 × s.
    float const inverse = 1.0f / float(((long long)y2 - y1) * s);
    float const from[3] = { float(ColourByte(r1)), float(ColourByte(g1)), float(ColourByte(b1)) };
    float const to[3] = { float(ColourByte(r2)), float(ColourByte(g2)), float(ColourByte(b2)) };
    unsigned const a = ColourByte(alpha);
    for (long long py = top; py < bottom; py++) {
        // along runs from 0 at row y1 × s towards 1 at y2 × s: with y1 0, y2 10 and scale 1, row 5
        // mixes the two colours half and half.
        float const along = float(py - (long long)y1 * s) * inverse, before = 1 - along;
        float value[3];
        int threshold[3];
        for (int c = 0; c < 3; c++) {
            value[c] = along * to[c] + before * from[c];
            // The fraction is scaled to 0-65535: a value of 100.25 gives threshold 16383, so
            // pixels whose random value is below 16383 take 101 instead of 100.
            threshold[c] = int(double(value[c] - std::trunc(value[c])) * 65535.0);
        }
        unsigned char* p = t.At(left, py);
        for (long long px = left; px < right; px++, p += 4) {
            int const q = (int)fast_random();
            for (int c = 0; c < 3; c++) {
                unsigned const channel = (unsigned)(long long)(q < threshold[c] ? value[c] + 1 : value[c]) & 255;
                p[c] = a == 255 ? (unsigned char)channel : BlendPlusOne(p[c], channel, a);
            }
            p[3] = 255;
        }
    }
}

void drawSurface1(ClsSurface const& surface, ClsSurface const& source, int x, int y, int alpha, bool opaque)
{
    RasterTarget const t(surface);
    unsigned char* sourcePixels;
    int sx1, sy1, sx2, sy2, ss;
    unsigned long sourceStride;
    source.Get(sourcePixels, sx1, sy1, sx2, sy2, ss, sourceStride);
    // Nothing is drawn for an empty target, a source without pixels, or a source scale below 1.
    if (t.IsEmpty() || !sourcePixels || ss < 1)
        return;
    long long const ds = t.scale, stride = (long long)sourceStride;
    long long SL = (long long)sx1 * ss, ST = (long long)sy1 * ss, SR = (long long)sx2 * ss, SB = (long long)sy2 * ss;
    long long X = (long long)x * ds, Y = (long long)y * ds;
    auto sourceAt = [&](long long px, long long py) { return sourcePixels + py * stride + px * 4; };
    // No alpha test here: alpha is only held within 0-255.
    unsigned const a = (unsigned)std::clamp(alpha, 0, 255);
    // This path copies device rows straight across and reads the source at its own device pixels
    // whatever the two scales are. It clips the left and top only by moving the source origin.
    if (opaque && a == 255) {
        if (t.left > X) {
            SL += t.left - X;
            X = t.left;
        }
        if (t.top > Y) {
            ST += t.top - Y;
            Y = t.top;
        }
        // Width and rows stop at the clip area or at the source's end, whichever comes first; a
        // width of 0 or less copies nothing.
        long long const width = std::min(t.right - X, SR - SL);
        for (long long j = 0; width > 0 && Y + j < t.bottom && ST + j < SB; j++)
            std::memmove(t.At(X, Y + j), sourceAt(SL, ST + j), size_t(width) * 4);
        return;
    }
    for (long long py = std::max(Y, t.top); py < t.bottom; py++) {
        // Nearest neighbour: with ss 1 and ds 2, the destination row Y + 3 reads source row ST +
        // 1.
        long long const row = ST + ((py - Y) * ss) / ds;
        if (row >= SB)
            break;
        for (long long px = std::max(X, t.left); px < t.right; px++) {
            long long const column = SL + ((px - X) * ss) / ds;
            if (column >= SR)
                break;
            unsigned char const* s = sourceAt(column, row);
            unsigned char* d = t.At(px, py);
            // Source alpha times (a + 1) over 256: a source alpha of 255 at a of 255 gives w 255.
            // An a of 0 gives w 0, which leaves the colours unchanged and sets the alpha byte to
            // 255.
            unsigned const w = (s[3] * (a + 1)) >> 8;
            d[0] = BlendPlusOne(d[0], s[0], w);
            d[1] = BlendPlusOne(d[1], s[1], w);
            d[2] = BlendPlusOne(d[2], s[2], w);
            d[3] = 255;
        }
    }
}
