// The coverage of a small outline, exactly as Anti-Grain Geometry's scanline rasteriser computes it, for the
// anti-aliased primitives (gui/graphics/rasterAntiAliased.cpp). AGG stores a cell (a pixel's cover and area) for
// every pixel an edge crosses, sorts them all and then sweeps them; for a long thin stroke that list and its sort
// cost more than blending the pixels. Here the same cells, from the same 24.8 fixed-point arithmetic, are summed in
// place in a grid over the outline's bounding box, and each row is swept left to right with AGG's non-zero rule.
// The sums are what AGG's sweep adds up, so every pixel gets the same coverage, and pictures do not depend on which
// of the two drew an outline.
//
// One grid per render thread; it is empty again after every sweep.
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

class ClsCellGrid {
public:
    // A grid holds at most this many cells (half a megabyte), which fits a stroke across a 4K frame or down one.
    static constexpr long s_maxCells = 1 << 16;

    // Coordinates are AGG's: 24.8 fixed point. False, with nothing kept, when the box has more cells than the grid
    // holds, or an edge so long that AGG would split it.
    bool Begin(int minX, int minY, int maxX, int maxY);
    // The edge from (x1, y1) to (x2, y2); both ends lie within the box given to Begin.
    void Line(int x1, int y1, int x2, int y2);
    // Hands each row that has cells over in pieces, left to right: covers(y, x, coverages, count) with count
    // coverages 0-255 from pixel x on, and run(y, x, length, coverage) for a stretch of at least s_longRun pixels
    // that no edge crosses, all of one coverage (0 where nothing covers them). Afterwards the grid is empty.
    template <typename Covers, typename Run> void Sweep(Covers&& covers, Run&& run);

    // From this length on a stretch of one coverage is handed over as a run: blending it on its own is faster.
    static constexpr int s_longRun = 32;

private:
    struct Cell {
        int cover;
        int area;
    };
    // The columns a row's cells lie in; first > last while it has none.
    struct Span {
        int first;
        int last;
    };
    static constexpr Span s_noCells { INT_MAX, INT_MIN };

    void HLine(int ey, int x1, int y1, int x2, int y2);
    // Fills m_covers with the coverage of the row's pixels from span.first to span.last, emptying their cells;
    // returns how many.
    int RowCoverage(int r, Span span);
    Cell& At(int ex, int ey)
    {
        Span& span = m_rows[size_t(ey - m_top)];
        span.first = ex < span.first ? ex : span.first;
        span.last = ex > span.last ? ex : span.last;
        return m_cells[size_t(ey - m_top) * size_t(m_width) + size_t(ex - m_left)];
    }

    int m_left = 0, m_top = 0, m_width = 0, m_height = 0; // in pixels
    std::vector<Cell> m_cells; // all zero outside a sweep
    std::vector<Span> m_rows;
    std::vector<uint8_t> m_covers; // one row's coverages
};

template <typename Covers, typename Run> void ClsCellGrid::Sweep(Covers&& covers, Run&& run)
{
    for (int r = 0; r < m_height; r++) {
        Span const span = m_rows[size_t(r)];
        if (span.first > span.last)
            continue;
        m_rows[size_t(r)] = s_noCells;
        int const y = m_top + r;
        int const x = span.first;
        int const count = RowCoverage(r, span);
        uint8_t const* alphas = m_covers.data();
        // Long stretches of one coverage are looked for eight pixels at a time: one that starts inside a step is
        // found from the next step on, and its first few pixels are blended with their neighbours, which gives
        // the same pixels.
        int gathered = 0; // the first coverage not handed over yet
        int i = 0;
        while (i < count) {
            uint64_t const same = alphas[i] * 0x0101010101010101u;
            int end = i;
            for (uint64_t eight; end + 8 <= count && (std::memcpy(&eight, alphas + end, 8), eight == same);)
                end += 8;
            if (end - i < s_longRun) {
                i = end + 8;
                continue;
            }
            while (end < count && alphas[end] == alphas[i])
                end++;
            if (i > gathered)
                covers(y, x + gathered, alphas + gathered, i - gathered);
            run(y, x + i, end - i, alphas[i]);
            gathered = i = end;
        }
        if (count > gathered)
            covers(y, x + gathered, alphas + gathered, count - gathered);
    }
}
