/*
 * Times each primitive on a frame filled from a seeded generator, so every run sees the same
 * bytes. Drawing is the shared loop: it builds the destination, calls the draw lambda once per
 * iteration, and reports bytes through Finish. Copying adds a source picture, and the Pixman and
 * Cairo helpers wrap the same kind of frame memory for those libraries. Frame gives each benchmark
 * two sizes; PixmanFrames gives four runs, each size in two formats.
 */
#include "gui/graphics/raster.h"
#include "gui/graphics/surface.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <cstring>
#include <memory>
#include <pixman.h>
#include <random>
#include <vector>

// Every raster primitive over a whole frame (1920 × 1080) and over a small 200 × 50 area, beside the floor of
// memset and memcpy, and beside pixman and cairo doing the same work. Throughput is in frame bytes, so every
// line compares with memcpy directly. The lines, squares and outlines cover the area with one call per row,
// column or ring.
namespace {

// Width and height in frame pixels, taken from benchmark arguments 0 and 1.
struct Size {
    int width, height;
};

Size SizeOf(benchmark::State const& state)
{
    return Size { int(state.range(0)), int(state.range(1)) };
}

// Registers one run at 1920 × 1080 and one at 200 × 50; SizeOf reads them back from the arguments.
void Frame(benchmark::internal::Benchmark* b)
{
    b->Args({ 1920, 1080 })->Args({ 200, 50 });
}

// A destination of random pixels, so blends do real work.
class Destination {
public:
    // The size is in frame pixels and the surface holds it divided by scale. At scale 2, 1920 ×
    // 1080 becomes a 960 × 540 surface with scale 2.
    explicit Destination(Size size, int scale = 1)
    {
        m_surface.Alloc(size.width / scale, size.height / scale, scale, 0);
        unsigned char* p;
        int x1, y1, x2, y2, s;
        unsigned long stride;
        m_surface.Get(p, x1, y1, x2, y2, s, stride);
        std::mt19937 random(1);
        // Fills every byte, alpha included, from seed 1, so each run draws onto identical
        // contents.
        for (unsigned long i = 0; i < m_surface.GetSize(); i++)
            p[i] = (unsigned char)random();
    }
    ClsSurface const& Surface() const { return m_surface; }

private:
    ClsSurface m_surface;
};

// A picture with alpha varied pixel by pixel (opaque, transparent and in between: the worst case), or laid out
// like a logo (opaque and transparent areas with soft edges).
enum class Alpha { Varied, Logo };

ClsSurface Picture(Size size, Alpha alpha = Alpha::Varied)
{
    ClsSurface picture;
    picture.Alloc(size.width, size.height, 1, 0);
    unsigned char* p;
    int x1, y1, x2, y2, s;
    unsigned long stride;
    picture.Get(p, x1, y1, x2, y2, s, stride);
    std::mt19937 random(2);
    // The loop steps one four-byte pixel at a time, and i / 4 is the pixel index used to find x
    // and y.
    for (unsigned long i = 0; i < picture.GetSize(); i += 4) {
        p[i] = (unsigned char)random();
        p[i + 1] = (unsigned char)random();
        p[i + 2] = (unsigned char)random();
        long const x = long(i / 4) % size.width, y = long(i / 4) / size.width;
        // Drawn for every pixel, even in Logo where it goes unused, so the colour bytes follow the
        // same random sequence in both layouts.
        unsigned const kind = random() % 4;
        if (alpha == Alpha::Varied)
            p[i + 3] = kind == 0 ? 0 : kind == 1 ? 255 : (unsigned char)random();
        else
            p[i + 3] = x % 64 < 2 || y % 64 < 2 ? (unsigned char)random() : (x / 64 + y / 64) % 2 ? 255 : 0;
    }
    return picture;
}

void Finish(benchmark::State& state, Size size)
{
    // Counts frame bytes whatever the surface scale: 1920 × 1080 × 4 gives 8,294,400 bytes an
    // iteration, and 200 × 50 × 4 gives 40,000.
    state.SetBytesProcessed(int64_t(state.iterations()) * size.width * size.height * 4);
}

// The floor: a frame set and copied as bytes, in a buffer that stays in the cache (the small area) or a set of
// frames larger than any cache, visited in turn.
void BM_Memset(benchmark::State& state)
{
    Size const size = SizeOf(state);
    size_t const bytes = size_t(size.width) * size.height * 4;
    // 8,294,400 bytes exceeds the threshold, so the full frame cycles through eight buffers, about
    // 66 MB in all; 40,000 bytes stays as one buffer.
    int const frames = bytes > 1000000 ? 8 : 1;
    std::vector<unsigned char> buffer(bytes * frames);
    int next = 0;
    for (auto _ : state) {
        // The fill value is the buffer's index, so successive passes write different bytes.
        std::memset(buffer.data() + bytes * size_t(next), next, bytes);
        next = (next + 1) % frames;
        // ClobberMemory keeps the compiler from dropping or merging the stores.
        benchmark::ClobberMemory();
    }
    Finish(state, size);
}
BENCHMARK(BM_Memset)->Apply(Frame);

void BM_Memcpy(benchmark::State& state)
{
    Size const size = SizeOf(state);
    size_t const bytes = size_t(size.width) * size.height * 4;
    int const frames = bytes > 1000000 ? 8 : 1;
    std::vector<unsigned char> from(bytes * frames, 1), to(bytes * frames);
    int next = 0;
    for (auto _ : state) {
        std::memcpy(to.data() + bytes * size_t(next), from.data() + bytes * size_t(next), bytes);
        next = (next + 1) % frames;
        benchmark::ClobberMemory();
    }
    Finish(state, size);
}
BENCHMARK(BM_Memcpy)->Apply(Frame);

// One frame, drawn over again and again: what a display does.
template <typename Draw> void Drawing(benchmark::State& state, Draw draw, int scale = 1)
{
    Size const size = SizeOf(state);
    Destination frame(size, scale);
    for (auto _ : state) {
        // w and h are in surface pixels, already divided by the scale.
        draw(frame.Surface(), size.width / scale, size.height / scale);
        benchmark::ClobberMemory();
    }
    Finish(state, size);
}

void BM_HLineEveryRow(benchmark::State& state)
{
    Drawing(state, [](ClsSurface const& s, int w, int h) {
        // One horizontal line a row, full width, at alpha 128, so the rows cover the area once.
        for (int y = 0; y < h; y++)
            drawHLine(s, y, 0, w, 200, 100, 50, 128);
    });
}
BENCHMARK(BM_HLineEveryRow)->Apply(Frame);

void BM_VLineEveryColumn(benchmark::State& state)
{
    Drawing(state, [](ClsSurface const& s, int w, int h) {
        for (int x = 0; x < w; x++)
            drawVLine(s, x, 0, h, 200, 100, 50, 128);
    });
}
BENCHMARK(BM_VLineEveryColumn)->Apply(Frame);

void BM_SquareRings(benchmark::State& state)
{
    Drawing(state, [](ClsSurface const& s, int w, int h) {
        // Ring i runs from (i, i) to (w − 1 − i, h − 1 − i) and the loop stops once 2i reaches h.
        // At 200 × 50 that is rings 0 to 24, 25 calls.
        for (int i = 0; 2 * i < h; i++)
            drawSquare(s, i, i, w - 1 - i, h - 1 - i, 200, 100, 50, 128);
    });
}
BENCHMARK(BM_SquareRings)->Apply(Frame);

void BM_RectOpaque(benchmark::State& state)
{
    // Alpha 255 here against 128 in BM_RectAlpha separates the opaque path from the blended one.
    Drawing(state, [](ClsSurface const& s, int w, int h) { drawRect(s, 0, 0, w, h, 200, 100, 50, 255); });
}
BENCHMARK(BM_RectOpaque)->Apply(Frame);

void BM_RectAlpha(benchmark::State& state)
{
    Drawing(state, [](ClsSurface const& s, int w, int h) { drawRect(s, 0, 0, w, h, 200, 100, 50, 128); });
}
BENCHMARK(BM_RectAlpha)->Apply(Frame);

void BM_Rect1Alpha(benchmark::State& state)
{
    // The same arguments as BM_RectAlpha, sent to drawRect1.
    Drawing(state, [](ClsSurface const& s, int w, int h) { drawRect1(s, 0, 0, w, h, 200, 100, 50, 128); });
}
BENCHMARK(BM_Rect1Alpha)->Apply(Frame);

void BM_GradientOpaque(benchmark::State& state)
{
    // The colour runs from (10, 40, 90) to (200, 220, 250).
    Drawing(state,
        [](ClsSurface const& s, int w, int h) { drawGradientFill(s, 0, 0, w, h, 10, 40, 90, 200, 220, 250, 255); });
}
BENCHMARK(BM_GradientOpaque)->Apply(Frame);

void BM_GradientAlpha(benchmark::State& state)
{
    Drawing(state,
        [](ClsSurface const& s, int w, int h) { drawGradientFill(s, 0, 0, w, h, 10, 40, 90, 200, 220, 250, 128); });
}
BENCHMARK(BM_GradientAlpha)->Apply(Frame);

void BM_Gradient1Opaque(benchmark::State& state)
{
    Drawing(state,
        [](ClsSurface const& s, int w, int h) { drawGradientFill1(s, 0, 0, w, h, 10, 40, 90, 200, 220, 250, 255); });
}
BENCHMARK(BM_Gradient1Opaque)->Apply(Frame);

void BM_Colourize(benchmark::State& state)
{
    // Ignores the sizes and acts on the whole surface.
    Drawing(state, [](ClsSurface const& s, int, int) { colourize(s, 10, 20, 30); });
}
BENCHMARK(BM_Colourize)->Apply(Frame);

void BM_Circle1(benchmark::State& state)
{
    // Centred, with a radius of half the shorter side: 540 on the full frame and 25 on the small
    // area.
    Drawing(state,
        [](ClsSurface const& s, int w, int h) { drawCircle1(s, w / 2, h / 2, std::min(w, h) / 2, 200, 100, 50, 200); });
}
BENCHMARK(BM_Circle1)->Apply(Frame);

void BM_RoundedRect1(benchmark::State& state)
{
    Drawing(state, [](ClsSurface const& s, int w, int h) { drawRoundedRect1(s, 0, 0, w, h, 20, 200, 100, 50, 200); });
}
BENCHMARK(BM_RoundedRect1)->Apply(Frame);

// drawSurface in its ways: an opaque copy, a picture's own alpha (varied, and a logo's), a faded opaque picture,
// and a picture of scale 1 doubled onto a frame of scale 2.
template <typename Draw> void Copying(benchmark::State& state, int frameScale, Draw draw, Alpha alpha = Alpha::Varied)
{
    Size const size = SizeOf(state);
    // The picture is made at surface size, so at frameScale 2 a 960 × 540 picture goes onto a 960
    // × 540 surface of scale 2. It is built once, before timing, and captured by reference for
    // every iteration.
    ClsSurface const picture = Picture(Size { size.width / frameScale, size.height / frameScale }, alpha);
    Drawing(
        state, [&](ClsSurface const& s, int, int) { draw(s, picture); }, frameScale);
}

void BM_SurfaceCopy(benchmark::State& state)
{
    Copying(state, 1, [](ClsSurface const& s, ClsSurface const& p) { drawSurface(s, p, 0, 0, 255, true); });
}
BENCHMARK(BM_SurfaceCopy)->Apply(Frame);

void BM_SurfacePictureAlpha(benchmark::State& state)
{
    Copying(state, 1, [](ClsSurface const& s, ClsSurface const& p) { drawSurface(s, p, 0, 0, 255, false); });
}
BENCHMARK(BM_SurfacePictureAlpha)->Apply(Frame);

void BM_SurfaceLogoAlpha(benchmark::State& state)
{
    Copying(
        state, 1, [](ClsSurface const& s, ClsSurface const& p) { drawSurface(s, p, 0, 0, 255, false); }, Alpha::Logo);
}
BENCHMARK(BM_SurfaceLogoAlpha)->Apply(Frame);

void BM_SurfaceFaded(benchmark::State& state)
{
    Copying(state, 1, [](ClsSurface const& s, ClsSurface const& p) { drawSurface(s, p, 0, 0, 128, true); });
}
BENCHMARK(BM_SurfaceFaded)->Apply(Frame);

void BM_SurfaceDoubled(benchmark::State& state)
{
    Copying(state, 2, [](ClsSurface const& s, ClsSurface const& p) { drawSurface(s, p, 0, 0, 255, true); });
}
BENCHMARK(BM_SurfaceDoubled)->Apply(Frame);

void BM_Surface1PictureAlpha(benchmark::State& state)
{
    Copying(state, 1, [](ClsSurface const& s, ClsSurface const& p) { drawSurface1(s, p, 0, 0, 255, false); });
}
BENCHMARK(BM_Surface1PictureAlpha)->Apply(Frame);

// The anti-aliased primitives, each covering the area.
void BM_AaCircle(benchmark::State& state)
{
    Drawing(state,
        [](ClsSurface const& s, int w, int h) { drawCircle(s, w / 2, h / 2, std::min(w, h) / 2, 200, 100, 50, 200); });
}
BENCHMARK(BM_AaCircle)->Apply(Frame);

void BM_AaRoundedRectFilled(benchmark::State& state)
{
    Drawing(state, [](ClsSurface const& s, int w, int h) { drawRoundedRect(s, 0, 0, w, h, 20, 0, 200, 100, 50, 200); });
}
BENCHMARK(BM_AaRoundedRectFilled)->Apply(Frame);

void BM_AaRoundedRectRings(benchmark::State& state)
{
    Drawing(state, [](ClsSurface const& s, int w, int h) {
        // Steps of 3 with the stop at 2i + 8 < h. At 200 × 50 that gives i = 0, 3, …, 18, seven
        // rounded rectangles nested inside one another.
        for (int i = 0; 2 * i + 8 < h; i += 3)
            drawRoundedRect(s, i, i, w - i, h - i, 8, 3, 200, 100, 50, 200);
    });
}
BENCHMARK(BM_AaRoundedRectRings)->Apply(Frame);

void BM_AaShape(benchmark::State& state)
{
    Drawing(state, [](ClsSurface const& s, int w, int h) {
        // The array is rebuilt inside the timed loop, so its four Adds count with the fill.
        ClsArray<ClsPoint> points;
        for (ClsPoint p : { ClsPoint { 0, 0 }, ClsPoint { w, 0 }, ClsPoint { w, h }, ClsPoint { 0, h } })
            points.Add(p);
        // The four corners of the area as one polygon, so the shape covers all of it.
        drawShape(s, points, 200, 100, 50, 200);
    });
}
BENCHMARK(BM_AaShape)->Apply(Frame);

void BM_AaLineEveryFourthRow(benchmark::State& state)
{
    Drawing(state, [](ClsSurface const& s, int w, int h) {
        // Each line rises one pixel across the width and is 4 wide. At h 50 that is y = 2, 6, …,
        // 46, twelve lines; at 1080 it is 270.
        for (int y = 2; y < h; y += 4)
            drawLine2(s, 0, y, w, y + 1, 4, 0, true, 200, 100, 50, 200);
    });
}
BENCHMARK(BM_AaLineEveryFourthRow)->Apply(Frame);

void BM_AaPolylineDashed(benchmark::State& state)
{
    Drawing(state, [](ClsSurface const& s, int w, int h) {
        ClsArray<ClsPoint> points;
        // A point every 8 pixels, alternating between top and bottom edge, so the polyline
        // zig-zags across the whole area. At w 200 that is 26 points.
        for (int x = 0; x <= w; x += 8)
            points.Add(ClsPoint { x, (x / 8) % 2 ? h : 0 });
        drawLine(s, points, 3, 6, false, 200, 100, 50, 200);
    });
}
BENCHMARK(BM_AaPolylineDashed)->Apply(Frame);

// pixman on the same work, in its own fast format (a8r8g8b8) and in our byte order (a8b8g8r8).
using PixmanImage = std::unique_ptr<pixman_image_t, decltype(&pixman_image_unref)>;

// Wraps the surface's own pixels, with no copy. The image is x2 × s by y2 × s from the bounds and
// scale, and the stride is passed in bytes as pixman expects.
PixmanImage PixmanOver(ClsSurface const& surface, pixman_format_code_t format)
{
    unsigned char* p;
    int x1, y1, x2, y2, s;
    unsigned long stride;
    surface.Get(p, x1, y1, x2, y2, s, stride);
    return PixmanImage(pixman_image_create_bits(format, x2 * s, y2 * s, reinterpret_cast<uint32_t*>(p), int(stride)),
        pixman_image_unref);
}

template <typename Draw> void Pixman(benchmark::State& state, pixman_format_code_t format, Draw draw, int scale = 1)
{
    Size const size = SizeOf(state);
    // The destination always has scale 1. For the doubled case only the source shrinks, to 960 ×
    // 540 under a 1920 × 1080 destination.
    Destination frame(size);
    ClsSurface const picture = Picture(Size { size.width / scale, size.height / scale });
    PixmanImage destination = PixmanOver(frame.Surface(), format);
    PixmanImage source = PixmanOver(picture, format);
    for (auto _ : state) {
        draw(destination.get(), source.get(), size);
        benchmark::ClobberMemory();
    }
    Finish(state, size);
}

// Indexed by benchmark argument 2, which PixmanFrames sets to 0 or 1.
pixman_format_code_t const g_pixmanFormats[] = { PIXMAN_a8r8g8b8, PIXMAN_a8b8g8r8 };

void BM_PixmanFill(benchmark::State& state)
{
    Pixman(state, g_pixmanFormats[state.range(2)], [](pixman_image_t* d, pixman_image_t*, Size size) {
        // pixman_fill takes the stride in 32-bit words, hence bytes / 4, and 32 bits a pixel.
        pixman_fill(
            pixman_image_get_data(d), pixman_image_get_stride(d) / 4, 32, 0, 0, size.width, size.height, 0xFF3264C8);
    });
}

void BM_PixmanOverSolid(benchmark::State& state)
{
    pixman_color_t const colour { 0x6400, 0x3200, 0x1900, 0x8080 };
    // Made once, outside the timed loop, and released by its unique_ptr when the benchmark
    // returns.
    PixmanImage solid(pixman_image_create_solid_fill(&colour), pixman_image_unref);
    Pixman(state, g_pixmanFormats[state.range(2)], [&](pixman_image_t* d, pixman_image_t*, Size size) {
        pixman_image_composite32(PIXMAN_OP_OVER, solid.get(), nullptr, d, 0, 0, 0, 0, 0, 0, size.width, size.height);
    });
}

void BM_PixmanSrcImage(benchmark::State& state)
{
    Pixman(state, g_pixmanFormats[state.range(2)], [](pixman_image_t* d, pixman_image_t* s, Size size) {
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, size.width, size.height);
    });
}

void BM_PixmanOverImage(benchmark::State& state)
{
    Pixman(state, g_pixmanFormats[state.range(2)], [](pixman_image_t* d, pixman_image_t* s, Size size) {
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, size.width, size.height);
    });
}

void BM_PixmanDoubledNearest(benchmark::State& state)
{
    Pixman(
        state, g_pixmanFormats[state.range(2)],
        [](pixman_image_t* d, pixman_image_t* s, Size size) {
            pixman_transform_t half;
            // pixman's transform maps destination to source coordinates, so scaling by 0.5 makes
            // destination pixel (100, 40) read source (50, 20), and each source pixel fills 2 × 2.
            // The transform and filter are set inside the timed lambda, so their cost is included.
            pixman_transform_init_scale(&half, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
            pixman_image_set_transform(s, &half);
            pixman_image_set_filter(s, PIXMAN_FILTER_NEAREST, nullptr, 0);
            pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, size.width, size.height);
        },
        2);
}

void PixmanFrames(benchmark::internal::Benchmark* b)
{
    // Two sizes times two formats, four runs for each pixman benchmark.
    b->ArgNames({ "w", "h", "abgr" });
    for (int format : { 0, 1 })
        b->Args({ 1920, 1080, format })->Args({ 200, 50, format });
}
BENCHMARK(BM_PixmanFill)->Apply(PixmanFrames);
BENCHMARK(BM_PixmanOverSolid)->Apply(PixmanFrames);
BENCHMARK(BM_PixmanSrcImage)->Apply(PixmanFrames);
BENCHMARK(BM_PixmanOverImage)->Apply(PixmanFrames);
BENCHMARK(BM_PixmanDoubledNearest)->Apply(PixmanFrames);

// cairo, whose one 32-bit format is premultiplied a8r8g8b8.
template <typename Draw> void Cairo(benchmark::State& state, Draw draw)
{
    Size const size = SizeOf(state);
    Destination frame(size);
    unsigned char* p;
    int x1, y1, x2, y2, s;
    unsigned long stride;
    frame.Surface().Get(p, x1, y1, x2, y2, s, stride);
    // Draws straight into the destination's bytes, with the stride in bytes from the surface.
    cairo_surface_t* surface
        = cairo_image_surface_create_for_data(p, CAIRO_FORMAT_ARGB32, size.width, size.height, int(stride));
    // One context for all iterations; each fill or stroke consumes the current path, so no path
    // carries over.
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state) {
        draw(cr, size);
        // Makes cairo finish its writes to the memory before the clobber.
        cairo_surface_flush(surface);
        benchmark::ClobberMemory();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    Finish(state, size);
}

void BM_CairoRectangle(benchmark::State& state)
{
    Cairo(state, [](cairo_t* cr, Size size) {
        cairo_set_source_rgba(cr, 0.8, 0.4, 0.2, 0.5);
        cairo_rectangle(cr, 0, 0, size.width, size.height);
        cairo_fill(cr);
    });
}
BENCHMARK(BM_CairoRectangle)->Apply(Frame);

void BM_CairoLinearGradient(benchmark::State& state)
{
    Cairo(state, [](cairo_t* cr, Size size) {
        // The pattern is made and destroyed inside the timed loop, so its setup is counted with
        // the fill.
        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, size.height);
        cairo_pattern_add_color_stop_rgb(gradient, 0, 0.04, 0.16, 0.35);
        cairo_pattern_add_color_stop_rgb(gradient, 1, 0.78, 0.86, 0.98);
        cairo_set_source(cr, gradient);
        cairo_rectangle(cr, 0, 0, size.width, size.height);
        cairo_fill(cr);
        cairo_pattern_destroy(gradient);
    });
}
BENCHMARK(BM_CairoLinearGradient)->Apply(Frame);

void BM_CairoRoundedRectangle(benchmark::State& state)
{
    Cairo(state, [](cairo_t* cr, Size size) {
        double const r = 20, w = size.width, h = size.height;
        // Clears any current point so the first arc does not begin with a line from it. The four
        // arcs, radius 20, run clockwise from the top-right corner, and cairo joins them with
        // straight edges.
        cairo_new_path(cr);
        cairo_arc(cr, w - r, r, r, -M_PI / 2, 0);
        cairo_arc(cr, w - r, h - r, r, 0, M_PI / 2);
        cairo_arc(cr, r, h - r, r, M_PI / 2, M_PI);
        cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 0.8, 0.4, 0.2, 0.8);
        cairo_fill(cr);
    });
}
BENCHMARK(BM_CairoRoundedRectangle)->Apply(Frame);

// The same strokes as BM_AaLineEveryFourthRow, one stroke call a line.
void BM_CairoLineEveryFourthRow(benchmark::State& state)
{
    Cairo(state, [](cairo_t* cr, Size size) {
        // The colour is given as fractions of 255 to match the 200, 100, 50, 200 of
        // BM_AaLineEveryFourthRow.
        cairo_set_source_rgba(cr, 200 / 255.0, 100 / 255.0, 50 / 255.0, 200 / 255.0);
        cairo_set_line_width(cr, 4);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int y = 2; y < size.height; y += 4) {
            cairo_move_to(cr, 0, y);
            cairo_line_to(cr, size.width, y + 1);
            cairo_stroke(cr);
        }
    });
}
BENCHMARK(BM_CairoLineEveryFourthRow)->Apply(Frame);

} // namespace
