/*
 * Blurs pixel arrays with box passes, each keeping a running sum over a window of 2r + 1 samples,
 * so its cost does not grow with the radius. One BoxPass template, parameterised by the byte
 * strides, serves both rows and columns, and the channel count is a template argument. BlurBoth
 * runs a row pass and then a column pass, and Gaussian runs three BlurBoth calls with radii from
 * boxesForGauss, alternating the two buffers. The public functions choose four channels or one.
 */
#include "gui/graphics/blur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

unsigned char RoundedByte(double value)
{
    double const rounded = std::round(value);
    // The negated comparison sends NaN as well as negative values to 0.
    if (!(rounded > 0))
        return 0;
    return rounded >= 255 ? 255 : (unsigned char)rounded;
}

// One box pass over `lines` lines of `length` samples each: sample i of a line lies `along` bytes after
// sample i - 1, and each line `across` bytes after the previous one, with Channels interleaved bytes a sample.
// Indices are held within the line, which repeats its ends outwards.
template <int Channels>
void BoxPass(
    unsigned char const* source, unsigned char* target, int length, int lines, size_t along, size_t across, double r)
{
    if (length < 1 || lines < 1)
        return;
    // iarr divides by the window width: r = 2 gives a window of 5 and iarr = 0.2.
    double const iarr = 1 / (r + r + 1);
    long const ri = long(r);
    long const last = length - 1;
    for (int line = 0; line < lines; line++) {
        for (int channel = 0; channel < Channels; channel++) {
            unsigned char const* in = source + size_t(line) * across + size_t(channel);
            unsigned char* out = target + size_t(line) * across + size_t(channel);
            // Clamping the index repeats the first and last samples beyond the line's ends.
            auto sample = [&](long i) { return double(in[size_t(std::clamp(i, 0L, last)) * along]); };
            // The sum is seeded with r + 1 copies of sample 0 (positions −r − 1 to −1) and samples
            // 0 to ri − 1; the first step adds sample(ri) and drops sample(−ri − 1), leaving the
            // window −ri..ri. For r = 2: seed 3·s0 + s0 + s1, first output (3·s0 + s1 + s2) / 5.
            double value = (r + 1) * sample(0);
            for (long i = 0; i < ri; i++)
                value += sample(i);
            for (long j = 0; j < length; j++) {
                value += sample(j + ri) - sample(j - ri - 1);
                out[size_t(j) * along] = RoundedByte(value * iarr);
            }
        }
    }
}

template <int Channels> void BlurRows(unsigned char const* source, unsigned char* target, int w, int h, double r)
{
    // Along a row, samples are Channels bytes apart and rows a full row stride apart; BlurColumns
    // swaps the two strides.
    BoxPass<Channels>(source, target, w, h, Channels, size_t(std::max(w, 0)) * Channels, r);
}

template <int Channels> void BlurColumns(unsigned char const* source, unsigned char* target, int w, int h, double r)
{
    BoxPass<Channels>(source, target, h, w, size_t(std::max(w, 0)) * Channels, Channels, r);
}

template <int Channels> void BlurBoth(unsigned char* source, unsigned char* target, int w, int h, double r)
{
    if (w < 1 || h < 1)
        return;
    // The row pass reads the copy in target and writes into source, so the column pass can write
    // the final result back into target.
    std::memcpy(target, source, size_t(w) * size_t(h) * Channels);
    BlurRows<Channels>(target, source, w, h, r);
    BlurColumns<Channels>(source, target, w, h, r);
}

template <int Channels> void Gaussian(unsigned char* source, unsigned char* target, int w, int h, double sigma)
{
    double sizes[3];
    boxesForGauss(sigma, sizes, 3);
    // The passes alternate buffers: the first result goes to target, the second to source, the
    // third to target. A width of 5 gives radius 2.
    BlurBoth<Channels>(source, target, w, h, (sizes[0] - 1) / 2);
    BlurBoth<Channels>(target, source, w, h, (sizes[1] - 1) / 2);
    BlurBoth<Channels>(source, target, w, h, (sizes[2] - 1) / 2);
}

} // namespace

void boxesForGauss(double sigma, double* sizes, int n)
{
    if (n < 1)
        return;
    // For sigma 2 and n 3: wIdeal is √17 ≈ 4.12, wl becomes 3 and wu 5, mIdeal is (48 − 27 − 36 −
    // 9) / −16 = 1.5, m rounds to 2, and the sizes are 3, 3, 5. Sigma 0 gives 1, 1, 1, three
    // passes of radius 0 that change nothing.
    double const wIdeal = std::sqrt(12 * sigma * sigma / n + 1);
    int wl = int(std::floor(wIdeal));
    if (wl % 2 == 0)
        wl--;
    int const wu = wl + 2;
    double const mIdeal = (12 * sigma * sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4 * wl - 4);
    double const m = std::round(mIdeal);
    for (int i = 0; i < n; i++)
        sizes[i] = i < m ? wl : wu;
}

void boxBlurH(unsigned char const* source, unsigned char* target, int w, int h, double r)
{
    // Four interleaved bytes a pixel.
    BlurRows<4>(source, target, w, h, r);
}

void boxBlurT(unsigned char const* source, unsigned char* target, int w, int h, double r)
{
    BlurColumns<4>(source, target, w, h, r);
}

void boxBlur(unsigned char* source, unsigned char* target, int w, int h, double r)
{
    BlurBoth<4>(source, target, w, h, r);
}

void gaussianBlur(unsigned char* source, unsigned char* target, int w, int h, double sigma)
{
    Gaussian<4>(source, target, w, h, sigma);
}

void boxBlurHMono(unsigned char const* source, unsigned char* target, int w, int h, double r)
{
    // One byte a pixel.
    BlurRows<1>(source, target, w, h, r);
}

void boxBlurTMono(unsigned char const* source, unsigned char* target, int w, int h, double r)
{
    BlurColumns<1>(source, target, w, h, r);
}

void boxBlurMono(unsigned char* source, unsigned char* target, int w, int h, double r)
{
    BlurBoth<1>(source, target, w, h, r);
}

void gaussianBlurMono(unsigned char* source, unsigned char* target, int w, int h, double sigma)
{
    Gaussian<1>(source, target, w, h, sigma);
}
