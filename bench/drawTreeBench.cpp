#include "bench/timedRun.h"
#include "core/system/time2.h"
#include "gui/graphics/displayFont.h"
#include "gui/graphics/draw.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/graphics/textDraw.h"
#include "gui/views/view.h"
#include "tests/support/gui/sceneViews.h"
#include "tests/support/gui/treeFrames.h"

#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <cstring>
#include <ft2build.h>
#include <functional>
#include <random>
#include <string>
#include <vector>
#include FT_FREETYPE_H

// The output screen's frames at 1920 × 1080, drawn through the draw tree as a render thread draws them: (1)
// lyrics over a gradient, the first frame of a new tree; (2) lyrics over a 1080p picture; (3) a cross-fade of
// two backgrounds and two text layers, also on two threads at once as two displays draw; (4) a kept tree
// whose one fading line is all that is drawn again. Beside each, cairo drawing the same scene with the same
// face through cairo-ft (its text has no blurred shadow; fades are cairo_paint_with_alpha), and memcpy of a
// frame as the floor. On the loop thread: building the tree of 1,000 views, and the picture copy a picture
// node takes at every rebuild. The clock is held still mid-fade, so every frame does the same work.
namespace {

constexpr int s_nWidth = 1920;
constexpr int s_nHeight = 1080;
constexpr int s_nTextSize = 72;
constexpr unsigned long long s_nStart = 1000000;
std::string const g_face = std::string(PSALM_RESOURCE_DIR) + "inter-regular.ttf";
char const* const g_verse = "Amazing grace, how sweet the sound\nThat saved a wretch like me\nI once was lost, but now "
                            "am found\nWas blind, but now I see";
char const* const g_nextVerse = "'Twas grace that taught my heart to fear\nAnd grace my fears relieved\nHow precious "
                                "did that grace appear\nThe hour I first believed";

// Fades from one value to another over a second, started at s_nStart; the clock is then held at its middle.
ClsAnimatedValue Fading(double from, double to)
{
    ClsAnimatedValue value = Fixed(from);
    value.AddAnimation(to, 1000, animationLinear, 1.2);
    return value;
}

class HeldClock {
public:
    HeldClock() { ClsTime::SetFakeMilliseconds(s_nStart); }
    ~HeldClock() { ClsTime::UseMonotonicClock(); }
    void ToMiddle() { ClsTime::SetFakeMilliseconds(s_nStart + 500); }
};

ClsSurface Picture(int seed)
{
    ClsSurface picture;
    picture.Alloc(s_nWidth, s_nHeight, 1, 0);
    unsigned char* p;
    int x1, y1, x2, y2, s;
    unsigned long stride;
    picture.Get(p, x1, y1, x2, y2, s, stride);
    std::mt19937 random(seed);
    for (unsigned long i = 0; i < picture.GetSize(); i += 4) {
        unsigned const v = random();
        p[i] = (unsigned char)v;
        p[i + 1] = (unsigned char)(v >> 8);
        p[i + 2] = (unsigned char)(v >> 16);
        p[i + 3] = 255;
    }
    return picture;
}

ClsSurface const& PictureA()
{
    static ClsSurface const picture = Picture(1);
    return picture;
}

ClsSurface const& PictureB()
{
    static ClsSurface const picture = Picture(2);
    return picture;
}

ClsPointer<ClsView> View(int x, int y, int width, int height, std::function<void(ClsViewDraw&)> content)
{
    return MakeSceneView(x, y, width, height, [content](SceneView&, ClsViewDraw& node) {
        if (content)
            content(node);
    });
}

ClsDisplayFont const& LyricsFont()
{
    static ClsDisplayFont font;
    font.Init(g_face.c_str(), s_nTextSize);
    return font;
}

// Centred lyrics with their shadow, as the output screen shows a verse.
std::function<void(ClsViewDraw&)> Lyrics(char const* verse, ClsAnimatedValue const& alpha)
{
    return [verse, alpha](ClsViewDraw& node) {
        node.Add(new ClsFontWrappedDraw(LyricsFont(), verse, 0, 0, Rgb(255, 255, 255), alpha, 3, 1720, 0));
    };
}

enum class Background { Gradient, Picture, CrossFade };

ClsPointer<ClsView> Scene(Background background)
{
    auto root = View(0, 0, s_nWidth, s_nHeight, [background](ClsViewDraw& node) {
        if (background == Background::Gradient)
            node.Add(new ClsGradientFillDraw(s_nHeight, Rgb(20, 40, 120), Rgb(120, 20, 60), 255));
        else
            node.Add(new ClsSurfaceDraw(PictureA(), 0, 0, true));
    });
    if (background == Background::CrossFade) {
        // Made now, so the fade runs from the moment the clock is held at, whenever the tree is built.
        ClsAnimatedValue const fadeIn = Fading(0, 1);
        root->AddChild(View(0, 0, s_nWidth, s_nHeight, [fadeIn](ClsViewDraw& node) {
            auto* fading = new ClsViewDraw(fadeIn, Fixed(0), Fixed(0), Fixed(s_nWidth), Fixed(s_nHeight));
            fading->Add(new ClsSurfaceDraw(PictureB(), 0, 0, true));
            node.Add(fading);
        }));
        root->AddChild(View(100, 300, 1720, 480, Lyrics(g_verse, Fading(255, 0))));
        root->AddChild(View(100, 300, 1720, 480, Lyrics(g_nextVerse, Fading(0, 255))));
    } else {
        root->AddChild(View(100, 300, 1720, 480, Lyrics(g_verse, Fixed(255))));
    }
    return root;
}

void FrameBytes(benchmark::State& state)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * s_nWidth * s_nHeight * 4);
}

// (1), (2), (3): a new tree's first frame, the whole window. Fonts stay in the thread's cache from tree to
// tree, as on a render thread; the tree is built and deleted outside the timing (the loop thread's work).
void BM_DrawTreeFirstFrame(benchmark::State& state)
{
    HeldClock clock;
    auto const background = Background(state.range(0));
    ClsPointer<ClsView> root = Scene(background);
    clock.ToMiddle();
    ClsSurface frame;
    frame.Alloc(s_nWidth, s_nHeight, 1, 0);
    ClsRect const window(0, 0, s_nWidth, s_nHeight);
    auto draw = [&](ClsDraw& tree) {
        ClsRect dirty;
        int nextMs = 0;
        tree.Draw(frame, 255, window, dirty, nextMs);
        benchmark::ClobberMemory();
    };
    draw(*TreeFrames::BuildFrom(*root, s_nWidth, s_nHeight));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<ClsDraw> tree = TreeFrames::BuildFrom(*root, s_nWidth, s_nHeight);
        state.ResumeTiming();
        TimedRun([&] { draw(*tree); });
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
    ClsFontDrawCache::Free();
    FrameBytes(state);
}
BENCHMARK(BM_DrawTreeFirstFrame)
    ->ArgName("gradient0_picture1_crossfade2")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

// (3) on two render threads at once, each redrawing its own kept cross-fade over the whole window: the
// per-thread time of a frame while the other display draws too.
struct TwoDisplays {
    TwoDisplays()
    {
        for (auto& tree : trees) {
            ClsPointer<ClsView> root = Scene(Background::CrossFade);
            clock.ToMiddle();
            tree = TreeFrames::BuildFrom(*root, s_nWidth, s_nHeight);
            ClsTime::SetFakeMilliseconds(s_nStart);
        }
        clock.ToMiddle();
    }
    HeldClock clock;
    std::unique_ptr<ClsDraw> trees[2];
};

void BM_DrawTreeCrossFadeTwoDisplays(benchmark::State& state)
{
    static TwoDisplays displays;
    ClsDraw& tree = *displays.trees[state.thread_index()];
    ClsSurface frame;
    frame.Alloc(s_nWidth, s_nHeight, 1, 0);
    ClsRect const window(0, 0, s_nWidth, s_nHeight);
    ClsRect dirty;
    int nextMs = 0;
    for (auto _ : state) {
        dirty.Clear();
        nextMs = 0;
        tree.Draw(frame, 255, window, dirty, nextMs);
        benchmark::ClobberMemory();
    }
    state.counters["dirty_width"] = dirty.Width();
    state.counters["next_ms"] = nextMs;
    ClsFontDrawCache::Free();
    FrameBytes(state);
}
BENCHMARK(BM_DrawTreeCrossFadeTwoDisplays)->Threads(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// (4) a kept tree: lyrics over a picture, one line fading; each frame draws only the area the last reported.
void BM_DrawTreeOneFadingLine(benchmark::State& state)
{
    HeldClock clock;
    ClsPointer<ClsView> root = Scene(Background::Picture);
    root->AddChild(View(100, 800, 1000, 90, [](ClsViewDraw& node) {
        node.Add(new ClsFontDraw(
            LyricsFont(), "The hour I first believed", Fixed(0), 0, Rgb(255, 255, 255), Fading(0, 255), 3, 0));
    }));
    clock.ToMiddle();
    ClsSurface frame;
    frame.Alloc(s_nWidth, s_nHeight, 1, 0);
    TreeFrames frames(TreeFrames::BuildFrom(*root, s_nWidth, s_nHeight));
    frames.Draw(frame, ClsRect(0, 0, s_nWidth, s_nHeight));
    for (auto _ : state) {
        frames.DrawAgain(frame);
        benchmark::ClobberMemory();
    }
    state.counters["dirty_width"] = frames.dirty.Width();
    state.counters["dirty_height"] = frames.dirty.Height();
}
BENCHMARK(BM_DrawTreeOneFadingLine)->Unit(benchmark::kMicrosecond);

// The same scenes drawn by cairo.
class CairoScene {
public:
    CairoScene()
    {
        FT_Init_FreeType(&m_library);
        FT_New_Face(m_library, g_face.c_str(), 0, &m_face);
        m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s_nWidth, s_nHeight);
        m_cairo = cairo_create(m_surface);
        m_fontFace = cairo_ft_font_face_create_for_ft_face(m_face, 0);
        cairo_set_font_face(m_cairo, m_fontFace);
        cairo_set_font_size(m_cairo, s_nTextSize);
        for (ClsSurface const* picture : { &PictureA(), &PictureB() }) {
            unsigned char* p;
            int x1, y1, x2, y2, s;
            unsigned long stride;
            picture->Get(p, x1, y1, x2, y2, s, stride);
            m_pictures.push_back(
                cairo_image_surface_create_for_data(p, CAIRO_FORMAT_ARGB32, s_nWidth, s_nHeight, int(stride)));
        }
    }
    ~CairoScene()
    {
        for (cairo_surface_t* picture : m_pictures)
            cairo_surface_destroy(picture);
        cairo_destroy(m_cairo);
        cairo_font_face_destroy(m_fontFace);
        cairo_surface_destroy(m_surface);
        FT_Done_Face(m_face);
        FT_Done_FreeType(m_library);
    }

    void Gradient()
    {
        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, s_nHeight);
        cairo_pattern_add_color_stop_rgb(gradient, 0, 20 / 255.0, 40 / 255.0, 120 / 255.0);
        cairo_pattern_add_color_stop_rgb(gradient, 1, 120 / 255.0, 20 / 255.0, 60 / 255.0);
        cairo_set_source(m_cairo, gradient);
        cairo_paint(m_cairo);
        cairo_pattern_destroy(gradient);
    }
    void Picture(int which, double alpha)
    {
        cairo_set_source_surface(m_cairo, m_pictures[size_t(which)], 0, 0);
        if (alpha >= 1)
            cairo_paint(m_cairo);
        else
            cairo_paint_with_alpha(m_cairo, alpha);
    }
    // Each line centred in the block, as the wrapped node draws it.
    void Verse(char const* verse, double alpha, int top)
    {
        cairo_set_source_rgba(m_cairo, 1, 1, 1, alpha);
        std::string const text = verse;
        size_t start = 0;
        for (int line = 0; start <= text.size(); line++) {
            size_t end = text.find('\n', start);
            std::string const one = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            cairo_text_extents_t extents;
            cairo_text_extents(m_cairo, one.c_str(), &extents);
            cairo_move_to(m_cairo, 100 + (1720 - extents.x_advance) / 2, top + 86.0 * line + s_nTextSize);
            cairo_show_text(m_cairo, one.c_str());
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    void Clip(int x, int y, int width, int height)
    {
        cairo_reset_clip(m_cairo);
        cairo_rectangle(m_cairo, x, y, width, height);
        cairo_clip(m_cairo);
    }
    void Flush() { cairo_surface_flush(m_surface); }
    cairo_t* Cairo() { return m_cairo; }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cairo = nullptr;
    cairo_font_face_t* m_fontFace = nullptr;
    std::vector<cairo_surface_t*> m_pictures;
};

void BM_CairoScene(benchmark::State& state)
{
    CairoScene scene;
    auto const background = Background(state.range(0));
    auto draw = [&] {
        if (background == Background::Gradient)
            scene.Gradient();
        else
            scene.Picture(0, 1);
        if (background == Background::CrossFade) {
            scene.Picture(1, 0.5);
            scene.Verse(g_verse, 0.5, 300);
            scene.Verse(g_nextVerse, 0.5, 300);
        } else {
            scene.Verse(g_verse, 1, 300);
        }
        scene.Flush();
    };
    draw();
    for (auto _ : state) {
        TimedRun(draw);
        benchmark::ClobberMemory();
    }
    FrameBytes(state);
}
BENCHMARK(BM_CairoScene)
    ->ArgName("gradient0_picture1_crossfade2")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

void BM_CairoOneFadingLine(benchmark::State& state)
{
    CairoScene scene;
    scene.Picture(0, 1);
    scene.Verse(g_verse, 1, 300);
    auto draw = [&] {
        scene.Clip(100, 800, 1000, 90);
        scene.Picture(0, 1);
        cairo_set_source_rgba(scene.Cairo(), 1, 1, 1, 0.5);
        cairo_move_to(scene.Cairo(), 100, 800 + s_nTextSize);
        cairo_show_text(scene.Cairo(), "The hour I first believed");
        scene.Flush();
    };
    for (auto _ : state) {
        draw();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CairoOneFadingLine)->Unit(benchmark::kMicrosecond);

void BM_FrameMemcpy(benchmark::State& state)
{
    size_t const bytes = size_t(s_nWidth) * s_nHeight * 4;
    std::vector<unsigned char> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    FrameBytes(state);
}
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMillisecond);

// The loop thread's rebuild of a screen of 1,000 views, each a rounded row with a line of text.
void BM_BuildThousandViewTree(benchmark::State& state)
{
    ClsDisplayFont font;
    font.Init(g_face.c_str(), 16);
    ClsPointer<ClsView> root = View(0, 0, s_nWidth, s_nHeight, {});
    for (int i = 0; i < 1000; i++) {
        root->AddChild(View(10 + (i % 10) * 190, 10 + (i / 10) * 10, 180, 40, [&font](ClsViewDraw& node) {
            node.Add(
                new ClsRoundedRectDraw(Fixed(0), Fixed(0), Fixed(180), Fixed(40), Rgb(40, 40, 40), Fixed(255), 8, 0));
            node.Add(new ClsFontDraw(font, "Row", Fixed(8), 10, Rgb(255, 255, 255), Fixed(255), 0, 0));
        }));
    }
    for (auto _ : state) {
        auto tree = TreeFrames::BuildFrom(*root, s_nWidth, s_nHeight);
        benchmark::DoNotOptimize(tree.get());
    }
}
BENCHMARK(BM_BuildThousandViewTree)->Unit(benchmark::kMicrosecond);

// The private copy a picture node takes of a 1080p background at every rebuild.
void BM_SurfaceDrawPictureCopy(benchmark::State& state)
{
    for (auto _ : state) {
        ClsSurfaceDraw node(PictureA(), 0, 0, true);
        benchmark::DoNotOptimize(&node);
    }
    FrameBytes(state);
}
BENCHMARK(BM_SurfaceDrawPictureCopy)->Unit(benchmark::kMillisecond);

} // namespace
