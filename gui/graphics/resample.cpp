#include "gui/graphics/resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The source rows (or columns) one destination row covers, in 8.8 fixed-point positions: the first and the
// last index with their weights out of 256; the indices between weigh 256.
struct Span {
    int first = 0;
    int last = -1;
    int firstWeight = 256;
    int lastWeight = 256;

    int Weight(int index) const
    {
        if (first == last)
            return 256;
        if (index == first)
            return firstWeight;
        return index == last ? lastWeight : 256;
    }
};

// Area mode: the source area between this destination pixel's start and the next one's (one source pixel on
// an enlarged axis), the end held inside the source.
Span AreaSpan(int index, float step, bool enlarging, int sourceSize)
{
    int const start = int(float(index) * step);
    int end = enlarging ? start + 256 : int(float(index + 1) * step);
    end = std::max(std::min(end, sourceSize * 256 - 1), 0);
    return Span { start >> 8, end >> 8, 256 - (start & 255), end & 255 };
}

// Bilinear mode: the two neighbours around the position. A source of one row (or column) has no second
// neighbour; its one sample then weighs the whole 256, as the sample and its zero-weight repeat would.
Span BilinearSpan(int index, float step, int sourceSize)
{
    int const position = std::max(std::min(int(float(index) * step), sourceSize * 256 - 257), 0);
    int const first = position >> 8;
    return Span { first, std::min(first + 1, sourceSize - 1), 256 - (position & 255), position & 255 };
}

// Sums of one destination pixel's samples: weights, alpha, and colours weighted both ways.
struct Sums {
    uint64_t weight = 0;
    uint64_t alpha = 0;
    uint64_t alphaColour[3] = {};
    uint64_t colour[3] = {};
};

// How many bits every sample weight loses, so that the sums of a large reduction keep within range.
int WeightShift(int w1, int h1, int w2, int h2)
{
    float const samples = float((long long)(h1 / h2 + 1) * (w1 / w2 + 1));
    float const x = samples * 256.0f * 256.0f * 256.0f / 4294967040.0f;
    if (x <= 1.0f)
        return 0;
    return std::min(15, int(std::ceil(std::log(x) / 0.6931472f)));
}

// Walks every destination pixel, sums its samples and hands the sums to `write` with the pixel's four bytes
// (or null when its rows or columns cover nothing).
template <typename Write>
void Resample(unsigned char const* source, int w1, int h1, unsigned char* destination, int w2, int h2, Write write)
{
    if (w1 < 1 || h1 < 1 || w2 < 1 || h2 < 1 || !source || !destination)
        return;
    float const fw = float(w1) * 256.0f / float(w2);
    float const fh = float(h1) * 256.0f / float(h2);
    int const shift = WeightShift(w1, h1, w2, h2);
    bool const bilinear = w2 > w1 && h2 > h1;
    std::vector<Span> columns(static_cast<size_t>(w2));
    for (int x = 0; x < w2; x++)
        columns[size_t(x)] = bilinear ? BilinearSpan(x, fw, w1) : AreaSpan(x, fw, w2 > w1, w1);
    for (int y = 0; y < h2; y++) {
        Span const rows = bilinear ? BilinearSpan(y, fh, h1) : AreaSpan(y, fh, h2 > h1, h1);
        unsigned char* out = destination + size_t(y) * size_t(w2) * 4;
        for (int x = 0; x < w2; x++, out += 4) {
            Span const& cols = columns[size_t(x)];
            if (rows.first > rows.last || cols.first > cols.last) {
                write(nullptr, out);
                continue;
            }
            Sums sums;
            for (int row = rows.first; row <= rows.last; row++) {
                int const rowWeight = rows.Weight(row);
                unsigned char const* pixel = source + (size_t(row) * size_t(w1) + size_t(cols.first)) * 4;
                for (int column = cols.first; column <= cols.last; column++, pixel += 4) {
                    uint64_t const w = uint64_t(cols.Weight(column) * rowWeight) >> shift;
                    uint64_t const a = pixel[3];
                    sums.weight += w;
                    sums.alpha += a * w;
                    for (int c = 0; c < 3; c++) {
                        sums.alphaColour[c] += pixel[c] * a * w;
                        sums.colour[c] += pixel[c] * w;
                    }
                }
            }
            write(&sums, out);
        }
    }
}

unsigned char Limited(uint64_t value)
{
    return (unsigned char)std::min<uint64_t>(value, 255);
}

} // namespace

void Resize_HQ_4ch(unsigned char const* source, int w1, int h1, unsigned char* destination, int w2, int h2)
{
    Resample(source, w1, h1, destination, w2, h2, [](Sums const* sums, unsigned char* out) {
        if (!sums || sums->alpha == 0 || sums->weight == 0) {
            out[0] = out[1] = out[2] = out[3] = 0;
            return;
        }
        for (int c = 0; c < 3; c++)
            out[c] = Limited(sums->alphaColour[c] / sums->alpha);
        out[3] = Limited(sums->alpha / sums->weight);
    });
}

void Resize_HQ_4ch_OLD(unsigned char const* source, int w1, int h1, unsigned char* destination, int w2, int h2)
{
    bool const bilinear = w2 > w1 && h2 > h1;
    Resample(source, w1, h1, destination, w2, h2, [bilinear](Sums const* sums, unsigned char* out) {
        for (int c = 0; c < 3; c++) {
            if (!sums)
                out[c] = 0;
            else if (bilinear)
                out[c] = (unsigned char)(sums->colour[c] >> 16);
            else
                // A reduction so large that every weight shifts down to 0 has nothing to average.
                out[c] = sums->weight ? (unsigned char)(sums->colour[c] / sums->weight) : 0;
        }
        out[3] = 0;
    });
}
