#include "gui/graphics/cellGrid.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// AGG's subpixel grid: 256 steps a pixel.
constexpr int s_shift = 8;
constexpr int s_scale = 1 << s_shift;
constexpr int s_mask = s_scale - 1;
// AGG halves edges from 16384 pixels wide on; no edge in a grid comes near that.
constexpr long long s_longestEdge = 16384LL << s_shift;

// p / d rounded down, with the remainder that leaves (0 to d - 1): how far an edge steps from one row or column to
// the next, and the error it carries.
struct Step {
    int quotient;
    int remainder;
};

Step FloorDivide(long long p, long long d)
{
    Step step { int(p / d), int(p % d) };
    if (step.remainder < 0) {
        step.quotient--;
        step.remainder += int(d);
    }
    return step;
}

} // namespace

bool ClsCellGrid::Begin(int minX, int minY, int maxX, int maxY)
{
    long long const width = (long long)(maxX >> s_shift) - (minX >> s_shift) + 1;
    long long const height = (long long)(maxY >> s_shift) - (minY >> s_shift) + 1;
    if (width * height > s_maxCells || (long long)maxX - minX >= s_longestEdge)
        return false;
    m_left = minX >> s_shift;
    m_top = minY >> s_shift;
    m_width = int(width);
    m_height = int(height);
    if (m_cells.size() < size_t(width * height))
        m_cells.resize(size_t(width * height));
    if (m_rows.size() < size_t(height))
        m_rows.resize(size_t(height), s_noCells);
    if (m_covers.size() < size_t(width))
        m_covers.resize(size_t(width));
    return true;
}

// The cells of one edge, with AGG's arithmetic step for step: the edge is cut at every row it crosses and each
// piece at every column, and each piece adds its height (cover) and twice its trapezoid's area to its cell.
void ClsCellGrid::Line(int x1, int y1, int x2, int y2)
{
    long long dx = (long long)x2 - x1;
    long long dy = (long long)y2 - y1;
    int ey1 = y1 >> s_shift;
    int const ey2 = y2 >> s_shift;
    int const fy1 = y1 & s_mask;
    int const fy2 = y2 & s_mask;

    if (ey1 == ey2) {
        HLine(ey1, x1, fy1, x2, fy2);
        return;
    }

    int incr = 1;
    if (dx == 0) {
        // A vertical edge stays in one column: one cell a row, all alike between the ends.
        int const ex = x1 >> s_shift;
        int const twoFx = (x1 - (ex << s_shift)) << 1;
        int first = s_scale;
        if (dy < 0) {
            first = 0;
            incr = -1;
        }
        int delta = first - fy1;
        Cell* cell = &At(ex, ey1);
        cell->cover += delta;
        cell->area += twoFx * delta;
        ey1 += incr;
        delta = first + first - s_scale;
        int const area = twoFx * delta;
        for (; ey1 != ey2; ey1 += incr) {
            cell = &At(ex, ey1);
            cell->cover += delta;
            cell->area += area;
        }
        delta = fy2 - s_scale + first;
        cell = &At(ex, ey1);
        cell->cover += delta;
        cell->area += twoFx * delta;
        return;
    }

    long long p = (long long)(s_scale - fy1) * dx;
    int first = s_scale;
    if (dy < 0) {
        p = (long long)fy1 * dx;
        first = 0;
        incr = -1;
        dy = -dy;
    }
    auto [delta, mod] = FloorDivide(p, dy);
    int xFrom = x1 + delta;
    HLine(ey1, x1, fy1, xFrom, first);
    ey1 += incr;
    if (ey1 != ey2) {
        p = (long long)s_scale * dx;
        auto const [lift, rem] = FloorDivide(p, dy);
        mod -= int(dy);
        for (; ey1 != ey2; ey1 += incr) {
            delta = lift;
            mod += rem;
            if (mod >= 0) {
                mod -= int(dy);
                delta++;
            }
            int const xTo = xFrom + delta;
            HLine(ey1, xFrom, s_scale - first, xTo, first);
            xFrom = xTo;
        }
    }
    HLine(ey1, xFrom, s_scale - first, x2, fy2);
}

// The piece of an edge inside row ey, from (x1, y1) to (x2, y2) with y in 1/256 of the row.
void ClsCellGrid::HLine(int ey, int x1, int y1, int x2, int y2)
{
    if (y1 == y2)
        return;
    int ex1 = x1 >> s_shift;
    int const ex2 = x2 >> s_shift;
    int const fx1 = x1 & s_mask;
    int const fx2 = x2 & s_mask;
    Cell* cell = &At(ex1, ey);
    if (ex1 == ex2) {
        int const delta = y2 - y1;
        cell->cover += delta;
        cell->area += (fx1 + fx2) * delta;
        return;
    }

    int p = (s_scale - fx1) * (y2 - y1);
    int first = s_scale;
    int incr = 1;
    long long dx = (long long)x2 - x1;
    if (dx < 0) {
        p = fx1 * (y2 - y1);
        first = 0;
        incr = -1;
        dx = -dx;
    }
    auto [delta, mod] = FloorDivide(p, dx);
    cell->cover += delta;
    cell->area += (fx1 + first) * delta;
    ex1 += incr;
    y1 += delta;
    if (ex1 != ex2) {
        p = s_scale * (y2 - y1 + delta);
        auto const [lift, rem] = FloorDivide(p, dx);
        mod -= int(dx);
        // The row's cells lie side by side: the whole run is marked once.
        cell = &At(ex1, ey);
        At(ex2 - incr, ey);
        for (; ex1 != ex2; ex1 += incr, cell += incr) {
            delta = lift;
            mod += rem;
            if (mod >= 0) {
                mod -= int(dx);
                delta++;
            }
            cell->cover += delta;
            cell->area += s_scale * delta;
            y1 += delta;
        }
    }
    cell = &At(ex2, ey);
    delta = y2 - y1;
    cell->cover += delta;
    cell->area += (fx2 + s_scale - first) * delta;
}

namespace {

// AGG's coverage of a summed area: its magnitude in 1/256 of a pixel, at most full.
uint8_t Alpha(int area)
{
    int cover = area >> 9;
    if (cover < 0)
        cover = -cover;
    return uint8_t(cover > 255 ? 255 : cover);
}

} // namespace

int ClsCellGrid::RowCoverage(int r, Span span)
{
    Cell* cells = m_cells.data() + size_t(r) * size_t(m_width) + size_t(span.first - m_left);
    int const count = span.last - span.first + 1;
    uint8_t* alphas = m_covers.data();
    // Left of a pixel the edges passed so far cover it whole; its own cell takes away what they leave.
    int cover = 0;
    int i = 0;
#if defined(__SSE2__)
    // Four cells at a time: their covers summed along the row, then the same shift, magnitude and limit as Alpha,
    // the limit by saturating to bytes.
    __m128i sum = _mm_setzero_si128();
    uint32_t uncrossed = 0; // the four coverages of pixels no edge crosses, when known
    bool known = false;
    for (; i + 4 <= count; i += 4) {
        __m128 const low = _mm_loadu_ps(reinterpret_cast<float const*>(cells + i));
        __m128 const high = _mm_loadu_ps(reinterpret_cast<float const*>(cells + i + 2));
        if (_mm_movemask_ps(
                _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(_mm_or_ps(low, high)), _mm_setzero_si128())))
            == 15) {
            // Inside a long outline most cells are empty: the pixels have the cover of the edges left of them.
            if (!known)
                uncrossed
                    = Alpha(_mm_cvtsi128_si32(_mm_shuffle_epi32(sum, _MM_SHUFFLE(3, 3, 3, 3))) * 512) * 0x01010101u;
            known = true;
            std::memcpy(alphas + i, &uncrossed, sizeof uncrossed);
            continue;
        }
        known = false;
        __m128i covers = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
        __m128i const areas = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
        covers = _mm_add_epi32(covers, _mm_slli_si128(covers, 4));
        covers = _mm_add_epi32(covers, _mm_slli_si128(covers, 8));
        sum = _mm_add_epi32(covers, _mm_shuffle_epi32(sum, _MM_SHUFFLE(3, 3, 3, 3)));
        __m128i const shifted = _mm_srai_epi32(_mm_sub_epi32(_mm_slli_epi32(sum, 9), areas), 9);
        __m128i const sign = _mm_srai_epi32(shifted, 31);
        __m128i const magnitude = _mm_sub_epi32(_mm_xor_si128(shifted, sign), sign);
        __m128i const words = _mm_packs_epi32(magnitude, magnitude);
        int const four = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
        std::memcpy(alphas + i, &four, sizeof four);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + i), _mm_setzero_si128());
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + i + 2), _mm_setzero_si128());
    }
    cover = _mm_cvtsi128_si32(_mm_shuffle_epi32(sum, _MM_SHUFFLE(3, 3, 3, 3)));
#endif
    for (; i < count; i++) {
        cover += cells[i].cover;
        alphas[i] = Alpha(cover * 512 - cells[i].area);
        cells[i] = Cell {};
    }
    return count;
}
