#include "core/system/time2.h"
#include "gui/graphics/displayFont.h"
#include "gui/graphics/draw.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/graphics/surface.h"
#include "gui/graphics/textDraw.h"
#include "platform/displaySdl.h"
#include "tests/support/gui/sceneViews.h"
#include "tests/support/gui/treeFrames.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// What a presented frame costs the process at 1920 × 1080 when one lyric line (1000 × 90) fades: the render
// thread's copy of the frame into the display's staging buffer and the main thread's upload into the window's
// texture (ClsDisplaySdl::OnPostRender, then Upload), beside a memcpy of the same area row by row, the floor.
// SDL runs on its dummy video driver with the software renderer, so the upload is plain CPU work as well.
// Without the main thread's registration the present request is refused and the upload is called here.
namespace {

constexpr int s_nWidth = 1920;
constexpr int s_nHeight = 1080;
ClsRect const g_line(100, 800, 1100, 890);

class PresentingWindow {
public:
    PresentingWindow()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return;
        m_pWindow = SDL_CreateWindow("bench", 0, 0, s_nWidth, s_nHeight, SDL_WINDOW_HIDDEN);
        if (!m_pWindow || !m_display.Attach(m_pWindow))
            return;
        m_frame.Alloc(s_nWidth, s_nHeight, 1, 0);
        // The first frame fills the whole texture, as a new window's does.
        ClsRect whole(0, 0, s_nWidth, s_nHeight);
        m_display.OnPostRender(m_frame, whole);
        m_bReady = m_display.Upload();
    }
    ~PresentingWindow()
    {
        m_display.Attach(nullptr);
        if (m_pWindow)
            SDL_DestroyWindow(m_pWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool Ready() const { return m_bReady; }
    ClsSurface& Frame() { return m_frame; }
    void Present(ClsRect clip)
    {
        m_display.OnPostRender(m_frame, clip);
        m_display.Upload();
    }

private:
    ClsDisplaySdl m_display;
    SDL_Window* m_pWindow = nullptr;
    ClsSurface m_frame;
    bool m_bReady = false;
};

void BM_PresentCopyAndUpload(benchmark::State& state)
{
    PresentingWindow window;
    if (!window.Ready()) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    ClsRect const clip = state.range(0) ? g_line : ClsRect(0, 0, s_nWidth, s_nHeight);
    for (auto _ : state) {
        window.Present(clip);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * clip.Width() * clip.Height() * 4);
}
BENCHMARK(BM_PresentCopyAndUpload)->ArgName("line")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The whole frame of the fading line: the tree drawn again over the line, then copied and uploaded.
void BM_PresentFadingLineFrame(benchmark::State& state)
{
    PresentingWindow window;
    if (!window.Ready()) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    ClsTime::SetFakeMilliseconds(1000000);
    ClsDisplayFont font;
    font.Init((std::string(PSALM_RESOURCE_DIR) + "inter-regular.ttf").c_str(), 72);
    // Made now, so the fade runs from the moment the clock is held at.
    ClsAnimatedValue const fade = Moving(0, 255, 1000);
    ClsPointer<SceneView> root = MakeSceneView(0, 0, s_nWidth, s_nHeight, [](SceneView&, ClsViewDraw& node) {
        node.Add(new ClsGradientFillDraw(s_nHeight, Rgb(20, 40, 120), Rgb(120, 20, 60), 255));
    });
    root->AddChild(MakeSceneView(
        g_line.m_x1, g_line.m_y1, g_line.Width(), g_line.Height(), [&font, fade](SceneView&, ClsViewDraw& node) {
            node.Add(new ClsFontDraw(font, "The hour I first believed", Fixed(0), 0, Rgb(255, 255, 255), fade, 3, 0));
        }));
    ClsTime::SetFakeMilliseconds(1000500);
    auto tree = TreeFrames::BuildFrom(*root, s_nWidth, s_nHeight);
    TreeFrames frames(std::move(tree));
    frames.Draw(window.Frame(), ClsRect(0, 0, s_nWidth, s_nHeight));
    for (auto _ : state) {
        ClsRect clip = frames.dirty;
        frames.DrawAgain(window.Frame());
        window.Present(clip);
        benchmark::ClobberMemory();
    }
    state.counters["dirty_width"] = frames.dirty.Width();
    state.counters["dirty_height"] = frames.dirty.Height();
    ClsTime::UseMonotonicClock();
}
BENCHMARK(BM_PresentFadingLineFrame)->Unit(benchmark::kMicrosecond);

// The floor: the same area's rows copied from one frame to another.
void BM_PresentAreaMemcpy(benchmark::State& state)
{
    ClsRect const clip = state.range(0) ? g_line : ClsRect(0, 0, s_nWidth, s_nHeight);
    size_t const stride = size_t(s_nWidth) * 4, row = size_t(clip.Width()) * 4;
    std::vector<unsigned char> from(stride * s_nHeight, 1), to(stride * s_nHeight);
    for (auto _ : state) {
        for (int y = clip.m_y1; y < clip.m_y2; y++)
            std::memcpy(&to[stride * size_t(y) + size_t(clip.m_x1) * 4],
                &from[stride * size_t(y) + size_t(clip.m_x1) * 4], row);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * clip.Width() * clip.Height() * 4);
}
BENCHMARK(BM_PresentAreaMemcpy)->ArgName("line")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
