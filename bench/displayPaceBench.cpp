#include "gui/graphics/draw.h"
#include "gui/views/application.h"
#include "gui/views/display.h"
#include "gui/views/displayView.h"
#include "require.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>

// How often a display draws over one second of real time at the default 60 Hz pacing: (1) a tree that keeps
// animating, which must stay at or below one frame per refresh interval; (2) a static tree after its first
// frame, which must draw nothing at all. The frames are small, so the figure is the pacing, not the drawing.
namespace {

constexpr int s_nWidth = 320;
constexpr int s_nHeight = 180;

class CountingDisplay : public ClsDisplay {
public:
    ~CountingDisplay() override { Free(); }
    bool OnPostRender(ClsSurface&, ClsRect&) override
    {
        frames++;
        return true;
    }
    std::atomic<int> frames { 0 };
};

// Asks for the next frame at once, as a running animation does.
class AnimatingDraw : public ClsDraw {
public:
    using ClsDraw::Draw;
    bool Draw(ClsSurface const&, unsigned char, int& nextMs) override
    {
        MergeFrameDelay(nextMs, -1);
        return true;
    }
};

class Root : public ClsDisplayView {
public:
    explicit Root(bool animating)
        : m_bAnimating(animating)
    {
    }
    bool OnDraw(ClsViewDraw& node) override
    {
        if (m_bAnimating)
            node.Add(new AnimatingDraw);
        return true;
    }

private:
    bool m_bAnimating;
};

void FramesInOneSecond(benchmark::State& state, bool animating)
{
    ClsApplication application;
    Require(application.Init(), "the application loop starts");
    int frames = 0;
    {
        CountingDisplay display;
        Require(display.Init(ClsPointer<ClsDisplayView>(new Root(animating))), "the render thread starts");
        Require(display.SetSize(s_nWidth, s_nHeight, 1, false), "the size is posted");
        auto const patience = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (display.frames == 0 && std::chrono::steady_clock::now() < patience)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Require(display.frames > 0, "the first frame is drawn");
        for (auto _ : state) {
            int const before = display.frames;
            std::this_thread::sleep_for(std::chrono::seconds(1));
            frames = display.frames - before;
        }
        display.Free();
    }
    Require(application.Exit(), "the application loop ends");
    state.counters["frames_per_second"] = frames;
}

void BM_AnimatingDisplay(benchmark::State& state)
{
    FramesInOneSecond(state, true);
}
BENCHMARK(BM_AnimatingDisplay)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_IdleDisplay(benchmark::State& state)
{
    FramesInOneSecond(state, false);
}
BENCHMARK(BM_IdleDisplay)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
