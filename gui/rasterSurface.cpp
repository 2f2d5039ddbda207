/*
 * Draws one surface onto another at a logical position. SourcePixels reads the source in its own
 * device pixels. Each destination pixel is then weighed by the call's alpha and, unless opaque, by
 * the source pixel's alpha. When both scales agree, the source is clipped row by row and, when
 * fully opaque, moved whole; otherwise each destination pixel takes its nearest source pixel
 * through 16.16 steps.
 */
#include "gui/raster.h"

#include "gui/rasterTarget.h"

namespace {

// The source's pixels and its area in its own device pixels.
struct SourcePixels {
    unsigned char* pixels = nullptr;
    long long stride = 0;
    int scale = 1;
    long long left = 0, top = 0, right = 0, bottom = 0;

    explicit SourcePixels(ClsSurface const& source)
    {
        int x1, y1, x2, y2;
        unsigned long rowBytes;
        source.Get(pixels, x1, y1, x2, y2, scale, rowBytes);
        stride = (long long)rowBytes;
        left = (long long)x1 * scale;
        top = (long long)y1 * scale;
        right = (long long)x2 * scale;
        bottom = (long long)y2 * scale;
    }
    // A null pixel pointer or a scale below 1 makes the source undrawable.
    bool IsDrawable() const { return pixels && scale >= 1; }
    unsigned char const* At(long long px, long long py) const { return pixels + py * stride + px * 4; }
};

// A weight of 0 leaves the pixel, 255 takes the source's colour; between, the rounded blend.
inline void WeighPixel(unsigned char* d, unsigned char const* s, unsigned w)
{
    if (w == 0)
        return;
    if (w == 255) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
    } else {
        d[0] = BlendRounded(d[0], s[0], w);
        d[1] = BlendRounded(d[1], s[1], w);
        d[2] = BlendRounded(d[2], s[2], w);
    }
    d[3] = 255;
}

inline unsigned Weight(unsigned sourceAlpha, unsigned alpha, bool opaque)
{
    // Without opaque the two alphas are multiplied and rounded: source alpha 128 at alpha 255
    // gives (32640 + 127) / 255 = 128.
    return opaque ? alpha : (sourceAlpha * alpha + 127) / 255;
}

void WeighRun(unsigned char* d, unsigned char const* s, long long count, unsigned alpha, bool opaque)
{
    for (long long i = 0; i < count; i++, d += 4, s += 4)
        WeighPixel(d, s, Weight(s[3], alpha, opaque));
}

} // namespace

void drawSurface(ClsSurface const& surface, ClsSurface const& source, int x, int y, int alpha, bool opaque)
{
    if (alpha < 1)
        return;
    RasterTarget const t(surface);
    SourcePixels src(source);
    if (t.IsEmpty() || !src.IsDrawable())
        return;
    unsigned const a = ColourByte(alpha);
    long long X = (long long)x * t.scale, Y = (long long)y * t.scale;
    if (t.scale == src.scale) {
        if (t.left > X) {
            src.left += t.left - X;
            X = t.left;
        }
        if (t.top > Y) {
            src.top += t.top - Y;
            Y = t.top;
        }
        // The run ends at the clip area or after the source's width from its moved left edge,
        // whichever comes first; the bottom is found the same way.
        long long const right = std::min(t.right, X + src.right - src.left);
        long long const bottom = std::min(t.bottom, Y + src.bottom - src.top);
        for (long long j = 0; Y + j < bottom && X < right; j++) {
            unsigned char* d = t.At(X, Y + j);
            unsigned char const* s = src.At(src.left, src.top + j);
            if (opaque && a == 255)
                std::memmove(d, s, size_t(right - X) * 4);
            else
                WeighRun(d, s, right - X, a, opaque);
        }
        return;
    }
    // Nearest neighbour in 16.16 steps of the source per device pixel of the destination.
    long long const step = ((long long)src.scale << 16) / t.scale;
    long long const X0 = std::max(X, t.left), Y0 = std::max(Y, t.top);
    for (long long py = Y0; py < t.bottom; py++) {
        long long const row = (src.top * 65536 + (py - Y) * step) >> 16;
        // The sampled row only grows with py, so the first row past the source ends the whole
        // draw.
        if (row < src.top || row >= src.bottom)
            return;
        unsigned char* d = t.At(X0, py);
        for (long long px = X0; px < t.right; px++, d += 4) {
            long long const column = (src.left * 65536 + (px - X) * step) >> 16;
            if (column >= src.right)
                break;
            unsigned char const* s = src.At(column, row);
            WeighPixel(d, s, Weight(s[3], a, opaque));
        }
    }
}
