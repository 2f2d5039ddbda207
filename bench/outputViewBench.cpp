#include "bench/require.h"
#include "core/base/directories.h"
#include "core/system/time2.h"
#include "data/utilities.h"
#include "gui/graphics/textDraw.h"
#include "tests/support/gui/treeFrames.h"
#include "view/output/outputView.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

// The output views on the loop thread and on a render thread, at 1920 × 1080. (1) A song start as the player
// drives it on all three output views (the window's and the operator's two previews): the fonts sized over a
// 12-page song with chords, the new text, next-text and credit children, and each view's tree rebuilt; input
// waits while this runs. (2) The real output view's frame in the middle of a cross-fade of two backgrounds and
// two lyric pages, drawn through its draw tree as a render thread does (beside the draw tree's synthetic
// cross-fade in drawTreeBench.cpp).
namespace {

constexpr int s_nWidth = 1920;
constexpr int s_nHeight = 1080;
constexpr unsigned long long s_nStart = 1000000;

void UseInterFaces()
{
    g_directoryResource = PSALM_RESOURCE_DIR;
    ClsView::s_font_name = "inter-regular.ttf";
    ClsView::s_bold_font_name = "inter-bold.ttf";
}

ClsString Chord(char const* name)
{
    return "[" + chordToCode(name) + "]";
}

// Twelve four-line pages, a chord over every few words, each song's pages a little different.
ClsList<ClsString> Song(int variant)
{
    char const* const chords[] = { "G", "C", "D", "Em", "Am", "F#m", "Bb" };
    ClsList<ClsString> pages;
    for (int page = 0; page < 12; page++) {
        ClsString text;
        for (int line = 0; line < 4; line++) {
            text += Chord(chords[(page + line) % 7]) + "Amazing grace, how " + Chord(chords[(line + 2) % 7])
                + "sweet the sound " + ClsString((long long)(page * 4 + line + variant)) + "\n";
        }
        pages.AddTail(text);
    }
    return pages;
}

ClsPointer<ClsOutputView> OutputView()
{
    ClsPointer<ClsOutputView> view(new ClsOutputView);
    view->SetSize(s_nWidth, s_nHeight, 0, animationEaseOut, 1.2);
    view->OnResize(s_nWidth, s_nHeight);
    view->setShowChords(true);
    view->backgroundChanged(ClsString(), colourRGB { 20, 40, 120 }, colourRGB { 0, 0, 0 });
    return view;
}

// What the player sends each display when a song starts.
void StartSong(ClsOutputView& view, ClsList<ClsString> const& pages)
{
    view.setTextSize(pages);
    view.textChanged(pages.GetHead()->data);
    view.nextTextChanged(pages.GetHead()->next->data);
    view.ccliChanged("Amazing Grace\nJohn Newton\nCCLI 22025");
}

// (1): songs alternate, so every start measures and replaces; the cut's old children are ticked away
// outside the timing, as the 100 ms timer does between starts.
void BM_OutputViewSongStartThreeViews(benchmark::State& state)
{
    UseInterFaces();
    ClsList<ClsString> const songs[2] = { Song(0), Song(1) };
    ClsPointer<ClsOutputView> views[3] = { OutputView(), OutputView(), OutputView() };
    int song = 0;
    for (auto _ : state) {
        for (auto& view : views) {
            StartSong(*view, songs[song]);
            benchmark::DoNotOptimize(TreeFrames::BuildFrom(*view, s_nWidth, s_nHeight));
        }
        state.PauseTiming();
        for (auto& view : views)
            view->OnMessage(0, nullptr);
        song = 1 - song;
        state.ResumeTiming();
    }
    ClsFontDrawCache::Free();
}
BENCHMARK(BM_OutputViewSongStartThreeViews)->Unit(benchmark::kMillisecond);

// (2): the clock is held halfway through a 750 ms fade from one gradient and page to the next.
void BM_OutputViewCrossFadeFrame(benchmark::State& state)
{
    UseInterFaces();
    ClsTime::SetFakeMilliseconds(s_nStart);
    ClsPointer<ClsOutputView> view = OutputView();
    ClsList<ClsString> const pages = Song(0);
    StartSong(*view, pages);
    view->setSmoothChanges(2);
    view->backgroundChanged(ClsString(), colourRGB { 120, 20, 60 }, colourRGB { 10, 10, 10 });
    view->textChanged(pages.GetHead()->next->data);
    ClsTime::SetFakeMilliseconds(s_nStart + 375);
    std::unique_ptr<ClsDraw> const tree = TreeFrames::BuildFrom(*view, s_nWidth, s_nHeight);
    ClsSurface frame;
    Require(frame.Alloc(s_nWidth, s_nHeight, 1, 0), "a frame to draw into");
    ClsRect const window(0, 0, s_nWidth, s_nHeight);
    for (auto _ : state) {
        ClsRect dirty;
        int nextMs = 0;
        tree->Draw(frame, 255, window, dirty, nextMs);
        benchmark::ClobberMemory();
    }
    ClsFontDrawCache::Free();
    ClsTime::UseMonotonicClock();
    state.SetBytesProcessed(int64_t(state.iterations()) * s_nWidth * s_nHeight * 4);
}
BENCHMARK(BM_OutputViewCrossFadeFrame)->Unit(benchmark::kMillisecond);

} // namespace
