#include "bench/freshDatabase.h"
#include "bench/interfaceFaces.h"
#include "bench/require.h"
#include "core/base/directories.h"
#include "data/data.h"
#include "data/slide.h"
#include "gui/graphics/textDraw.h"
#include "tests/support/gui/treeFrames.h"
#include "view/operator/live/playingListView.h"
#include "view/operator/slides/slideEditView.h"
#include "view/output/outputView.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

// One very long text slide: 6,249 lines, 1,250 pages of four lines, about 230 KB, as an operator pastes a whole
// songbook into one slide. What it costs must follow what is shown, not the length of the text: (1) "Play
// Slide", the slide to the playing list with its first page live, to the first frames of the operator's and the
// output's window at 1920 × 1080; (2) one Down key to the next frames; (3) the paste into the slide editor's
// empty field, its change reported and the editor's next frame drawn at the column's 400 × 1000.
namespace {

constexpr int s_nLongPages = 1250;
constexpr int s_nLongLinesPerPage = 4;
constexpr int s_nLongWidth = 1920;
constexpr int s_nLongHeight = 1080;
constexpr int s_nEditorWidth = 400;
constexpr int s_nEditorHeight = 1000;

ClsString LongSlideText()
{
    std::string text;
    for (int page = 0; page < s_nLongPages; page++) {
        for (int line = 0; line < s_nLongLinesPerPage; line++) {
            text += "Let all the world in every corner sing my God " + std::to_string(page * 4 + line);
            text += line + 1 < s_nLongLinesPerPage ? "\n" : (page + 1 < s_nLongPages ? "\n\n" : "");
        }
    }
    return ClsString(text.c_str());
}

void DrawLongSlideFrame(ClsView& view, ClsSurface const& surface, int width, int height)
{
    std::unique_ptr<ClsDraw> const tree = TreeFrames::BuildFrom(view, width, height);
    ClsRect dirty;
    int nextMs = 0;
    tree->Draw(surface, 255, ClsRect(0, 0, width, height), dirty, nextMs);
}

// The operator's live column and the output window, with the long slide in the database.
struct LongSlideLive {
    LongSlideLive()
    {
        UseInterfaceFaces();
        g_directoryContent = database.Folder().Path().c_str();
        ClsString error;
        Require(UpgradeDatabase(error), "upgrade client.db");
        slide = ClsPointer<ClsSlide>(new ClsSlide);
        slide->name = "Songbook";
        slide->SetText(LongSlideText());
        Require(slide->Insert(), "insert the slide");
        Require(operatorFrame.Alloc(s_nLongWidth, s_nLongHeight, 1, 0)
                && outputFrame.Alloc(s_nLongWidth, s_nLongHeight, 1, 0),
            "the frames to draw into");
    }
    ~LongSlideLive()
    {
        Stop();
        ClsFontDrawCache::Free();
    }

    // "Play Slide": the editor hands the playing list a copy of its slide, whose pages are made afresh.
    void Play()
    {
        output = ClsPointer<ClsOutputView>(new ClsOutputView);
        output->SetSize(s_nLongWidth, s_nLongHeight, 0, animationEaseOut, 1.2);
        output->OnResize(s_nLongWidth, s_nLongHeight);
        output->Init(true);
        root = ClsPointer<ClsView>(new ClsView);
        root->SetSize(s_nLongWidth, s_nLongHeight, 0, animationEaseOut, 1.2);
        list = ClsPointer<ClsPlayingListView>(new ClsPlayingListView);
        list->Init();
        list->SetSize(s_nLongWidth, s_nLongHeight, 0, animationEaseOut, 1.2);
        list->OnResize(s_nLongWidth, s_nLongHeight);
        root->AddChild(list);
        ClsPointer<ClsSlide> copy(new ClsSlide(*slide));
        Require(list->AddSlide(copy) && list->ActivateKeyboardItem(), "the long slide's first page live");
    }
    void Stop()
    {
        if (list)
            list->Free();
        if (root)
            root->RemoveAllChilds();
        list = ClsPointer<ClsPlayingListView>();
        root = ClsPointer<ClsView>();
        output = ClsPointer<ClsOutputView>();
    }
    void DrawFrames()
    {
        DrawLongSlideFrame(*root, operatorFrame, s_nLongWidth, s_nLongHeight);
        DrawLongSlideFrame(*output, outputFrame, s_nLongWidth, s_nLongHeight);
    }

    FreshDatabase database;
    ClsPointer<ClsSlide> slide;
    ClsPointer<ClsOutputView> output;
    ClsPointer<ClsView> root;
    ClsPointer<ClsPlayingListView> list;
    ClsSurface operatorFrame;
    ClsSurface outputFrame;
};

void BM_LongSlideGoesLive(benchmark::State& state)
{
    LongSlideLive live;
    for (auto _ : state) {
        live.Play();
        live.DrawFrames();
        benchmark::ClobberMemory();
        state.PauseTiming();
        live.Stop();
        state.ResumeTiming();
    }
    state.counters["pages"] = s_nLongPages;
}
BENCHMARK(BM_LongSlideGoesLive)->Unit(benchmark::kMillisecond)->Iterations(2);

// Down, and the frames drawn when range(0) is 1; at the end of the list the slide starts again from its first
// page, outside the timing.
void BM_LongSlideDownKey(benchmark::State& state)
{
    LongSlideLive live;
    live.Play();
    live.DrawFrames();
    bool const frames = state.range(0) == 1;
    for (auto _ : state) {
        if (!live.list->MoveNextItem(false)) {
            state.PauseTiming();
            Require(live.list->LineUp() && live.list->FocusFirstItem() && live.list->ActivateKeyboardItem(),
                "the slide again");
            state.ResumeTiming();
        }
        if (frames)
            live.DrawFrames();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LongSlideDownKey)->Arg(0)->Arg(1)->ArgName("frames")->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_LongSlidePaste(benchmark::State& state)
{
    FreshDatabase database;
    UseInterfaceFaces();
    ClsString error;
    Require(UpgradeDatabase(error), "upgrade client.db");
    ClsString const text = LongSlideText();
    ClsSurface frame;
    Require(frame.Alloc(s_nEditorWidth, s_nEditorHeight, 1, 0), "the frame to draw into");
    for (auto _ : state) {
        state.PauseTiming();
        ClsPointer<ClsSlide> slide(new ClsSlide);
        Require(slide->Insert(), "insert the slide");
        ClsPointer<ClsSlideEditView> editor(new ClsSlideEditView);
        editor->SetSize(s_nEditorWidth, s_nEditorHeight, 0, animationEaseOut, 1.2);
        Require(editor->Init(slide, false, ClsPointer<ClsSong>()), "the editor");
        editor->OnResize(s_nEditorWidth, s_nEditorHeight);
        editor->GetEdit().SetFocus();
        state.ResumeTiming();
        ClsString pasted = text;
        Require(editor->GetEdit().OnCommand(commandPaste, pasted), "the paste");
        DrawLongSlideFrame(*editor, frame, s_nEditorWidth, s_nEditorHeight);
        benchmark::ClobberMemory();
        state.PauseTiming();
        ClsFocusView::ClearFocus();
        editor->Free();
        state.ResumeTiming();
    }
    ClsFontDrawCache::Free();
}
BENCHMARK(BM_LongSlidePaste)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
