#include "gui/graphics/raster.h"

#include "gui/graphics/devicePixels.h"

#include <vector>

namespace {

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

// (source alpha × alpha + 127) / 255, or alpha for an opaque source.
inline unsigned Weight(unsigned sourceAlpha, unsigned alpha, bool opaque)
{
    return opaque ? alpha : (sourceAlpha * alpha + 127) / 255;
}

// How a run's weights come about: the picture's own alpha (times alpha, unless alpha is 255, where
// (a × 255 + 127) / 255 is a itself), or alpha alone for an opaque picture.
enum class Weighing { PictureAlpha, PictureAlphaFaded, Fixed };

// The same for half a block of pixels at once. The alpha lane takes part in the arithmetic with a weight of 256
// towards a source alpha of 255 (giving 255) when the pixel is written, and of 0 (keeping the old byte) when it
// is not; a weight of 255 takes the source's colour. x / 255 is (x + 1 + (x >> 8)) >> 8 for every x up to
// 65534.
template <int Pixels, Weighing How>
PIXEL_BLOCK_INLINE void WeighPixels(typename PixelBlock<Pixels>::Lanes& d, typename PixelBlock<Pixels>::Lanes const& s,
    typename PixelBlock<Pixels>::Lanes const& alpha)
{
    using Block = PixelBlock<Pixels>;
    using Lanes = typename Block::Lanes;
    Lanes w;
    if constexpr (How == Weighing::Fixed) {
        w = alpha;
    } else if constexpr (How == Weighing::PictureAlpha) {
        Block::SpreadAlpha(s, w);
    } else {
        Block::SpreadAlpha(s, w);
        Lanes const x = w * alpha + 127;
        w = (x + 1 + (x >> 8)) >> 8;
    }
    Lanes alphaLanes, writtenAlpha;
    Block::Every(alphaLanes, 0, 0, 0, 255);
    Block::Every(writtenAlpha, 0, 0, 0, 256);
    Lanes const written = (Lanes)(w != 0);
    Lanes const laneWeight = (w & ~alphaLanes) | (written & writtenAlpha);
    Lanes const source = s | alphaLanes;
    Lanes blended;
    BlendLanes(d, source, laneWeight, blended);
    Lanes const whole = (Lanes)(w == 255);
    d = blended ^ ((blended ^ source) & whole);
}

// Weighs whole blocks from d and s, as many as count holds, and moves the three on past them.
template <int Pixels, Weighing How>
PIXEL_BLOCK_INLINE void WeighBlocks(unsigned char*& d, unsigned char const*& s, long long& count, unsigned alpha)
{
    using Block = PixelBlock<Pixels>;
    typename Block::Lanes alphas;
    Block::Every(alphas, alpha, alpha, alpha, alpha);
    for (; count >= Pixels; count -= Pixels, d += Block::kBytes, s += Block::kBytes) {
        // Pictures with transparency are mostly wholly clear or wholly opaque: a block of such pixels is left
        // alone or copied without arithmetic.
        if constexpr (How != Weighing::Fixed) {
            uint64_t opaque;
            if (Block::AlphaBytes(s, opaque) == 0)
                continue;
            if (How == Weighing::PictureAlpha && opaque == Block::AlphaMask()) {
                std::memcpy(d, s, Block::kBytes);
                continue;
            }
        }
        typename Block::Lanes d1, d2, s1, s2;
        Block::Load(d, d1, d2);
        Block::Load(s, s1, s2);
        WeighPixels<Pixels, How>(d1, s1, alphas);
        WeighPixels<Pixels, How>(d2, s2, alphas);
        Block::Store(d, d1, d2);
    }
}

template <Weighing How> void WeighRunOf(unsigned char* d, unsigned char const* s, long long count, unsigned alpha)
{
    WeighBlocks<4, How>(d, s, count, alpha);
    for (; count > 0; count--, d += 4, s += 4)
        WeighPixel(d, s, Weight(s[3], alpha, How == Weighing::Fixed));
}

#if PIXEL_HAS_AVX2
// The same loop eight pixels at a time, in AVX2's instructions; its last few pixels go as above.
template <Weighing How>
PIXEL_AVX2 void WeighRunOfAvx2(unsigned char* d, unsigned char const* s, long long count, unsigned alpha)
{
    WeighBlocks<8, How>(d, s, count, alpha);
    WeighBlocks<4, How>(d, s, count, alpha);
    for (; count > 0; count--, d += 4, s += 4)
        WeighPixel(d, s, Weight(s[3], alpha, How == Weighing::Fixed));
}
#endif

template <Weighing How> void WeighRunBy(unsigned char* d, unsigned char const* s, long long count, unsigned alpha)
{
#if PIXEL_HAS_AVX2
    if (UseAvx2()) {
        WeighRunOfAvx2<How>(d, s, count, alpha);
        return;
    }
#endif
    WeighRunOf<How>(d, s, count, alpha);
}

void WeighRun(unsigned char* d, unsigned char const* s, long long count, unsigned alpha, bool opaque)
{
    if (opaque)
        WeighRunBy<Weighing::Fixed>(d, s, count, alpha);
    else if (alpha == 255)
        WeighRunBy<Weighing::PictureAlpha>(d, s, count, alpha);
    else
        WeighRunBy<Weighing::PictureAlphaFaded>(d, s, count, alpha);
}

// Nearest neighbour between different scales. The source column of each destination column is the same in
// every row, so it is found once; an opaque picture at full alpha does not depend on what it covers, so a row
// that reads the same source row as the one above is a copy of it.
void DrawScaled(DevicePixels const& t, DevicePixels const& src, long long X, long long Y, unsigned alpha, bool opaque)
{
    long long const step = ((long long)src.scale << 16) / t.scale;
    long long const X0 = std::max(X, t.left), Y0 = std::max(Y, t.top);
    std::vector<long long> columns;
    for (long long px = X0; px < t.right; px++) {
        long long const column = (src.left * 65536 + (px - X) * step) >> 16;
        if (column >= src.right)
            break;
        columns.push_back(column);
    }
    if (columns.empty())
        return;
    long long const width = (long long)columns.size();
    bool const covering = opaque && alpha == 255;
    long long previousRow = -1;
    // Source pixels gathered a stretch at a time and weighed as a run.
    constexpr long long chunk = 256;
    unsigned char gathered[chunk * 4];
    for (long long py = Y0; py < t.bottom; py++) {
        long long const row = (src.top * 65536 + (py - Y) * step) >> 16;
        if (row < src.top || row >= src.bottom)
            return;
        unsigned char* d = t.At(X0, py);
        if (covering && row == previousRow) {
            std::memcpy(d, t.At(X0, py - 1), size_t(width) * 4);
            continue;
        }
        previousRow = row;
        if (covering) {
            for (long long i = 0; i < width; i++) {
                uint32_t pixel;
                std::memcpy(&pixel, src.At(columns[size_t(i)], row), 4);
                pixel |= AlphaOfPixel();
                std::memcpy(d + i * 4, &pixel, 4);
            }
            continue;
        }
        for (long long from = 0; from < width; from += chunk) {
            long long const count = std::min(chunk, width - from);
            for (long long i = 0; i < count; i++)
                std::memcpy(gathered + i * 4, src.At(columns[size_t(from + i)], row), 4);
            WeighRun(d + from * 4, gathered, count, alpha, opaque);
        }
    }
}

} // namespace

void drawSurface(ClsSurface const& surface, ClsSurface const& source, int x, int y, int alpha, bool opaque)
{
    if (alpha < 1)
        return;
    DevicePixels const t(surface);
    // The source's area in its own device pixels.
    DevicePixels src(source);
    if (t.IsEmpty() || src.IsEmpty())
        return;
    unsigned const a = ColourByte(alpha);
    long long X = (long long)x * t.scale, Y = (long long)y * t.scale;
    if (t.scale == src.scale) {
        StartInsideClip(t, src, X, Y);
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
    DrawScaled(t, src, X, Y, a, opaque);
}
