// The anti-aliased primitives: each builds its outline as an Anti-Grain Geometry vertex source in device
// pixels; the cell grid (gui/graphics/cellGrid.h) or, for a large outline, AGG's scanline rasteriser computes its
// coverage, and the blend here puts it into the surface. Each render thread keeps its own grid, rasteriser and
// scanline, so two threads never share any of it.
#include "gui/graphics/raster.h"

#include "gui/graphics/cellGrid.h"
#include "gui/graphics/devicePixels.h"

#include <agg_conv_dash.h>
#include <agg_conv_stroke.h>
#include <agg_ellipse.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rounded_rect.h>
#include <agg_scanline_p.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// AGG keeps coordinates as 24.8 fixed point in an int; beyond about ±8 million pixels they would overflow.
// Nothing the program draws comes near this bound, which keeps every product well inside AGG's range.
constexpr double g_largestCoordinate = 1 << 22;

bool WithinReach(double value)
{
    return std::fabs(value) <= g_largestCoordinate;
}

using BaseRenderer = agg::renderer_base<agg::pixfmt_rgba32>;

// AGG's blend of one colour over a run of pixels, a block of pixels at a time: lerp(p, q, a) for the colour bytes
// and prelerp(p, a, a) for alpha, which equals lerp(p, 255, a). AGG's lerp is p ± multiply(|q - p|, a), so it fits
// in 16-bit lanes without a sign. The alpha is one for the whole run, or the colour's alpha times each pixel's
// coverage (AGG's mult_cover, the same multiply); a pixel AGG would set, opaque and fully covered, comes out of
// the lerp at alpha 255 with the same bytes.

// AGG's multiply(a, b) in each lane: (t + t / 256) / 256 with t = a b + 128.
template <typename Lanes> PIXEL_BLOCK_INLINE void MultiplyLanes(Lanes const& a, Lanes const& b, Lanes& product)
{
    Lanes const t = a * b + 128;
    product = (t + (t >> 8)) >> 8;
}

// Each lane of from moved towards target's by its lane of alpha. The lanes hold bytes, so they compare as signed
// values, which SSE2 has an instruction for.
template <typename Lanes> PIXEL_BLOCK_INLINE void LerpLanes(Lanes& from, Lanes const& target, Lanes const& alpha)
{
    typedef int16_t Signed __attribute__((vector_size(sizeof(Lanes))));
    Lanes const down = (Lanes)((Signed)from > (Signed)target), up = ~down;
    // |from - target|: the difference, negated where from lies below target; the step is negated where it lies above.
    Lanes step;
    MultiplyLanes(Lanes(((from - target) ^ up) - up), alpha, step);
    from += (step ^ down) - down;
}

template <int Pixels> struct AggBlend {
    using Block = PixelBlock<Pixels>;
    using Lanes = typename Block::Lanes;

    // The blocks of a run at one alpha; p and length move on past them.
    static PIXEL_BLOCK_INLINE void Run(agg::int8u*& p, unsigned& length, agg::rgba8 const& colour, unsigned alpha)
    {
        Lanes target, alphas;
        Block::Every(target, colour.r, colour.g, colour.b, 255);
        Block::Every(alphas, alpha, alpha, alpha, alpha);
        for (; length >= unsigned(Pixels); length -= Pixels, p += Block::kBytes) {
            Lanes first, second;
            Block::Load(p, first, second);
            LerpLanes(first, target, alphas);
            LerpLanes(second, target, alphas);
            Block::Store(p, first, second);
        }
    }

    // The blocks of a run with a coverage for each pixel; p, length and covers move on past them.
    static PIXEL_BLOCK_INLINE void Covers(
        agg::int8u*& p, unsigned& length, agg::rgba8 const& colour, agg::int8u const*& covers)
    {
        Lanes target, colourAlpha;
        Block::Every(target, colour.r, colour.g, colour.b, 255);
        Block::Every(colourAlpha, colour.a, colour.a, colour.a, colour.a);
        for (; length >= unsigned(Pixels); length -= Pixels, p += Block::kBytes, covers += Pixels) {
            Lanes first, second, firstCovers, secondCovers, firstAlphas, secondAlphas;
            Block::SpreadBytes(covers, firstCovers, secondCovers);
            MultiplyLanes(firstCovers, colourAlpha, firstAlphas);
            MultiplyLanes(secondCovers, colourAlpha, secondAlphas);
            Block::Load(p, first, second);
            LerpLanes(first, target, firstAlphas);
            LerpLanes(second, target, secondAlphas);
            Block::Store(p, first, second);
        }
    }
};

void BlendPixel(agg::int8u* q, agg::rgba8 const& colour, unsigned alpha)
{
    using Colour = agg::rgba8;
    q[agg::order_rgba::R] = Colour::lerp(q[agg::order_rgba::R], colour.r, Colour::value_type(alpha));
    q[agg::order_rgba::G] = Colour::lerp(q[agg::order_rgba::G], colour.g, Colour::value_type(alpha));
    q[agg::order_rgba::B] = Colour::lerp(q[agg::order_rgba::B], colour.b, Colour::value_type(alpha));
    q[agg::order_rgba::A]
        = Colour::prelerp(q[agg::order_rgba::A], Colour::value_type(alpha), Colour::value_type(alpha));
}

void BlendRunOf(agg::int8u* p, unsigned length, agg::rgba8 const& colour, unsigned alpha)
{
    AggBlend<4>::Run(p, length, colour, alpha);
    for (; length > 0; length--, p += 4)
        BlendPixel(p, colour, alpha);
}

void BlendCoversOf(agg::int8u* p, unsigned length, agg::rgba8 const& colour, agg::int8u const* covers)
{
    AggBlend<4>::Covers(p, length, colour, covers);
    for (; length > 0; length--, p += 4, covers++)
        BlendPixel(p, colour, agg::rgba8::mult_cover(colour.a, *covers));
}

#if PIXEL_HAS_AVX2
// The same loops eight pixels at a time, in AVX2's instructions; their last few pixels go as above.
PIXEL_AVX2 void BlendRunOfAvx2(agg::int8u* p, unsigned length, agg::rgba8 const& colour, unsigned alpha)
{
    AggBlend<8>::Run(p, length, colour, alpha);
    AggBlend<4>::Run(p, length, colour, alpha);
    for (; length > 0; length--, p += 4)
        BlendPixel(p, colour, alpha);
}

PIXEL_AVX2 void BlendCoversOfAvx2(agg::int8u* p, unsigned length, agg::rgba8 const& colour, agg::int8u const* covers)
{
    AggBlend<8>::Covers(p, length, colour, covers);
    AggBlend<4>::Covers(p, length, colour, covers);
    for (; length > 0; length--, p += 4, covers++)
        BlendPixel(p, colour, agg::rgba8::mult_cover(colour.a, *covers));
}
#endif

void BlendRun(agg::int8u* p, unsigned length, agg::rgba8 const& colour, unsigned alpha)
{
#if PIXEL_HAS_AVX2
    if (UseAvx2()) {
        BlendRunOfAvx2(p, length, colour, alpha);
        return;
    }
#endif
    BlendRunOf(p, length, colour, alpha);
}

// The edges of an outline: a coverage for each pixel.
void BlendCovers(agg::int8u* p, unsigned length, agg::rgba8 const& colour, agg::int8u const* covers)
{
#if PIXEL_HAS_AVX2
    if (UseAvx2()) {
        BlendCoversOfAvx2(p, length, colour, covers);
        return;
    }
#endif
    BlendCoversOf(p, length, colour, covers);
}

// From this length on, a run of one coverage is faster blended on its own than gathered with its neighbours.
constexpr unsigned s_longRun = ClsCellGrid::s_longRun;

// A long run of one coverage: set when opaque and fully covered, else blended.
void FillRun(agg::pixfmt_rgba32& format, int x, int y, unsigned length, agg::rgba8 const& colour, agg::int8u cover)
{
    if (colour.a == agg::rgba8::base_mask && cover == agg::cover_mask)
        format.copy_hline(x, y, length, colour);
    else
        BlendRun(format.row_ptr(y) + x * 4, length, colour, agg::rgba8::mult_cover(colour.a, cover));
}

// What AGG's solid scanline renderer does, many pixels at a time. A long run of one coverage (which the packed
// scanline hands over as a single span) is blended or set on its own; the rest, the outline's edges, is gathered
// into the coverage of each pixel while its spans touch and blended in one pass. A nearly level edge comes as
// short runs between single cells, each too short for the vectors on its own.
class SolidRenderer {
public:
    SolidRenderer(BaseRenderer& base, agg::rgba8 colour, std::vector<agg::int8u>& covers)
        : m_base(base)
        , m_colour(colour)
        , m_covers(covers)
    {
        m_covers.resize(base.ren().width());
    }

    void prepare() { }

    template <typename Scanline> void render(Scanline const& scanline)
    {
        int const y = scanline.y();
        if (y < m_base.ymin() || y > m_base.ymax())
            return;
        agg::int8u* const row = m_base.ren().row_ptr(y);
        // The gathered pixels, [start, end).
        int start = 0, end = 0;
        auto const blendGathered = [&] {
            if (end > start)
                BlendCovers(row + start * 4, unsigned(end - start), m_colour, m_covers.data() + start);
            start = end = 0;
        };
        auto span = scanline.begin();
        for (unsigned spans = scanline.num_spans(); spans > 0; spans--, ++span) {
            // A positive length is a span of one coverage for each pixel; a negative one, a run of one coverage.
            bool const varied = span->len > 0;
            int const last = varied ? span->x + span->len - 1 : span->x - span->len - 1;
            int const x1 = std::max(int(span->x), m_base.xmin()), x2 = std::min(last, m_base.xmax());
            if (x1 > x2)
                continue;
            unsigned const length = unsigned(x2 - x1 + 1);
            if (!varied && length >= s_longRun) {
                blendGathered();
                FillRun(m_base.ren(), x1, y, length, m_colour, *span->covers);
                continue;
            }
            if (x1 != end)
                blendGathered();
            if (end == start)
                start = x1;
            if (varied)
                std::memcpy(m_covers.data() + x1, span->covers + (x1 - span->x), length);
            else
                std::memset(m_covers.data() + x1, *span->covers, length);
            end = x2 + 1;
        }
        blendGathered();
    }

private:
    BaseRenderer& m_base;
    agg::rgba8 m_colour;
    std::vector<agg::int8u>& m_covers; // a coverage for each pixel of the row
};

// An outline's vertex as AGG's rasteriser takes it: 24.8 fixed point, rounded as AGG rounds.
struct OutlineVertex {
    enum Kind { Move, Line, Close };
    int x, y;
    Kind kind;
};

// AGG's rasteriser closes each polygon when the next one starts and at the end, as it does for its own cells.
void AddEdges(ClsCellGrid& grid, std::vector<OutlineVertex> const& vertices)
{
    int startX = 0, startY = 0, x = 0, y = 0;
    bool open = false;
    for (OutlineVertex const& v : vertices) {
        if (v.kind == OutlineVertex::Line) {
            grid.Line(x, y, v.x, v.y);
            x = v.x, y = v.y, open = true;
            continue;
        }
        if (open)
            grid.Line(x, y, startX, startY);
        open = false;
        if (v.kind == OutlineVertex::Move)
            startX = v.x, startY = v.y;
        x = startX, y = startY;
    }
    if (open)
        grid.Line(x, y, startX, startY);
}

// Renders one outline over the surface: the buffer ends at the clip area's right and bottom edges, so AGG's
// inclusive clip box, which it limits to the buffer, covers exactly the clip area. An outline whose bounding box is
// small enough goes through the cell grid, any other through AGG's rasteriser; both give the same pixels.
template <typename VertexSource>
void Render(DevicePixels const& t, VertexSource& outline, int r, int g, int b, int alpha)
{
    agg::rendering_buffer buffer(t.pixels, (unsigned)t.right, (unsigned)t.bottom, (int)t.stride);
    agg::pixfmt_rgba32 format(buffer);
    BaseRenderer base(format);
    base.clip_box((int)t.left, (int)t.top, (int)t.right, (int)t.bottom);
    agg::rgba8 const colour(
        agg::rgba(ColourByte(r) / 255.0, ColourByte(g) / 255.0, ColourByte(b) / 255.0, ColourByte(alpha) / 255.0));
    // They keep their memory between calls, which saves allocating it for every outline.
    thread_local std::vector<OutlineVertex> vertices;
    thread_local ClsCellGrid grid;
    // The variables are set first: g++ cannot see that a source sets them before the first command that reads them,
    // and warns inside AGG's header.
    vertices.clear();
    outline.rewind(0);
    double x = 0, y = 0;
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    for (unsigned command; !agg::is_stop(command = outline.vertex(&x, &y));) {
        if (agg::is_vertex(command)) {
            int const vx = agg::ras_conv_int::upscale(x), vy = agg::ras_conv_int::upscale(y);
            minX = std::min(minX, vx), maxX = std::max(maxX, vx);
            minY = std::min(minY, vy), maxY = std::max(maxY, vy);
            vertices.push_back({ vx, vy, agg::is_move_to(command) ? OutlineVertex::Move : OutlineVertex::Line });
        } else if (agg::is_close(command)) {
            vertices.push_back({ 0, 0, OutlineVertex::Close });
        }
    }
    if (vertices.empty())
        return;
    // A first edge without a move would start where AGG's rasteriser last stood; the grid leaves that to it.
    if (vertices.front().kind == OutlineVertex::Move && grid.Begin(minX, minY, maxX, maxY)) {
        AddEdges(grid, vertices);
        // Rows and pixels outside the clip area are passed over: a clip cuts pieces, never their coverage.
        auto const clipped = [&](int row, int& from, int& to) {
            from = std::max(from, base.xmin()), to = std::min(to, base.xmax());
            return row >= base.ymin() && row <= base.ymax() && from <= to;
        };
        grid.Sweep(
            [&](int row, int first, agg::int8u const* covers, int count) {
                int from = first, to = first + count - 1;
                if (clipped(row, from, to))
                    BlendCovers(
                        format.row_ptr(row) + from * 4, unsigned(to - from + 1), colour, covers + (from - first));
            },
            [&](int row, int first, int length, agg::int8u cover) {
                int from = first, to = first + length - 1;
                if (cover && clipped(row, from, to))
                    FillRun(format, from, row, unsigned(to - from + 1), colour, cover);
            });
        return;
    }
    // The packed scanline gives the same coverage as the unpacked one, with runs of one value kept whole.
    thread_local agg::rasterizer_scanline_aa<> rasteriser;
    thread_local agg::scanline_p8 scanline;
    thread_local std::vector<agg::int8u> covers;
    rasteriser.reset();
    for (OutlineVertex const& v : vertices) {
        if (v.kind == OutlineVertex::Move)
            rasteriser.move_to(v.x, v.y);
        else if (v.kind == OutlineVertex::Line)
            rasteriser.line_to(v.x, v.y);
        else
            rasteriser.close_polygon();
    }
    SolidRenderer solid(base, colour, covers);
    agg::render_scanlines(rasteriser, scanline, solid);
}

// False when nothing can be drawn: alpha below 1, no pixels, or a clip area that is empty or beyond AGG's
// reach.
bool Drawable(DevicePixels const& t, int alpha)
{
    return alpha >= 1 && !t.IsEmpty() && t.right > 0 && t.bottom > 0 && WithinReach(double(t.right))
        && WithinReach(double(t.bottom)) && t.stride <= INT32_MAX;
}

// The polyline in device pixels; false when a point lies beyond AGG's reach.
bool DevicePath(ClsArray<ClsPoint> const& points, int scale, agg::path_storage& path)
{
    bool first = true;
    for (ClsPoint const& point : points) {
        double const x = double(point.x) * scale, y = double(point.y) * scale;
        if (!WithinReach(x) || !WithinReach(y))
            return false;
        if (first)
            path.move_to(x, y);
        else
            path.line_to(x, y);
        first = false;
    }
    return true;
}

// A dash of 0 strokes the path itself; otherwise dashes and gaps of dash pixels are cut first. AGG's dasher
// never finishes a pattern of negative length, so a negative dash strokes the path whole as well.
void StrokePath(
    DevicePixels const& t, agg::path_storage& path, int width, int dash, bool roundCap, int r, int g, int b, int alpha)
{
    agg::line_cap_e const cap = roundCap ? agg::round_cap : agg::butt_cap;
    if (dash <= 0) {
        agg::conv_stroke<agg::path_storage> stroke(path);
        stroke.width(width);
        stroke.line_cap(cap);
        Render(t, stroke, r, g, b, alpha);
        return;
    }
    agg::conv_dash<agg::path_storage> dashes(path);
    dashes.add_dash(dash, dash);
    agg::conv_stroke<agg::conv_dash<agg::path_storage>> stroke(dashes);
    stroke.width(width);
    stroke.line_cap(cap);
    Render(t, stroke, r, g, b, alpha);
}

} // namespace

void drawLine(ClsSurface const& surface, ClsArray<ClsPoint> const& points, int width, int dash, bool roundCap, int r,
    int g, int b, int alpha)
{
    DevicePixels const t(surface);
    agg::path_storage path;
    if (!Drawable(t, alpha) || !DevicePath(points, t.scale, path))
        return;
    StrokePath(t, path, width, dash, roundCap, r, g, b, alpha);
}

void drawLine2(ClsSurface const& surface, int x1, int y1, int x2, int y2, int width, int dash, bool roundCap, int r,
    int g, int b, int alpha)
{
    ClsArray<ClsPoint> points;
    points.Add(ClsPoint { x1, y1 });
    points.Add(ClsPoint { x2, y2 });
    drawLine(surface, points, width, dash, roundCap, r, g, b, alpha);
}

void drawShape(ClsSurface const& surface, ClsArray<ClsPoint> const& points, int r, int g, int b, int alpha)
{
    DevicePixels const t(surface);
    agg::path_storage path;
    if (!Drawable(t, alpha) || !DevicePath(points, t.scale, path))
        return;
    double lastX, lastY;
    if (agg::is_vertex(path.last_vertex(&lastX, &lastY)))
        path.close_polygon();
    Render(t, path, r, g, b, alpha);
}

void drawRoundedRect(
    ClsSurface const& surface, int x1, int y1, int x2, int y2, int radius, int width, int r, int g, int b, int alpha)
{
    DevicePixels const t(surface);
    double const s = t.scale, inset = width >> 1;
    double const corners[4] = { x1 * s + inset, y1 * s + inset, x2 * s - inset, y2 * s - inset };
    if (!Drawable(t, alpha) || !std::all_of(corners, corners + 4, WithinReach) || !WithinReach(radius * s))
        return;
    agg::rounded_rect outline(corners[0], corners[1], corners[2], corners[3], radius * s);
    outline.normalize_radius();
    if (width <= 0) {
        Render(t, outline, r, g, b, alpha);
        return;
    }
    agg::conv_stroke<agg::rounded_rect> stroke(outline);
    stroke.width(width);
    Render(t, stroke, r, g, b, alpha);
}

void drawCircle(ClsSurface const& surface, int x, int y, int radius, int r, int g, int b, int alpha)
{
    DevicePixels const t(surface);
    double const s = t.scale;
    if (!Drawable(t, alpha) || !WithinReach(x * s) || !WithinReach(y * s) || !WithinReach(radius * s))
        return;
    agg::ellipse outline(x * s, y * s, radius * s, radius * s);
    Render(t, outline, r, g, b, alpha);
}
