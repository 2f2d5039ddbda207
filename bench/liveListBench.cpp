#include "app/corePlayer.h"
#include "bench/freshDatabase.h"
#include "bench/interfaceFaces.h"
#include "bench/require.h"
#include "bench/timedRun.h"
#include "core/base/directories.h"
#include "core/system/time2.h"
#include "data/data.h"
#include "data/serviceItem.h"
#include "data/slide.h"
#include "gui/graphics/drawDamage.h"
#include "gui/graphics/textDraw.h"
#include "tests/support/gui/treeFrames.h"
#include "view/operator/live/playingListView.h"
#include "view/operator/slideDisplayView.h"
#include "view/output/outputView.h"

#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include <memory>
#include <string>
#include <vector>
#include FT_FREETYPE_H

// The live presentation's main road and the thumbnails of the slide lists. (1) One Down key in a 40-section
// service of 600 slide rows, to the next presented frame: the loop thread's work (the list's move, its restyle
// of every row, the player's new current item and the output views' text change), then both trees built and
// drawn as the render threads do, the operator window's and the output window's, each at 1920 × 1080 and
// where it differs from the window's last tree. Beside it, cairo drawing the same visible rows and lyric frame. (2) 200
// thumbnails of five-page slides made and fitted at 50 × 32 as a slides list does, beside a plain FreeType loop summing
// the same pages' advances at size 100, the measuring the fit cannot do without.
//
// An operator presses a key after the last one's fade has ended: the clock is held, and between keys it moves
// on past the fade and the output's removal tick runs, so each frame is a key's first frame (one refresh
// after the key) over the one page before it, not a pile of pages a key faster than any hand left fading.
// Warm: the render threads' glyphs are made by a few keys before the timing, as in a running service. Cold:
// each frame makes them afresh and draws the whole windows, as the first key after a start does. Cut: smooth
// changes off, so the key's frame shows the new page alone and at rest, where a fade's first frame shows both.
namespace {

constexpr int s_nLiveWidth = 1920;
constexpr int s_nLiveHeight = 1080;
constexpr int s_nLiveSections = 40;
constexpr int s_nLivePagesPerSlide = 15;
constexpr int s_nThumbnails = 200;
constexpr int s_nThumbnailPages = 5;

std::string const g_liveBoldFace = std::string(PSALM_RESOURCE_DIR) + "inter-bold.ttf";

// Pages of two to four lines, each slide's a little different.
ClsString LiveSlideText(int slide, int pages)
{
    ClsString text;
    for (int page = 0; page < pages; page++) {
        if (page > 0)
            text += "\n\n";
        int const lines = 2 + (slide + page) % 3;
        for (int line = 0; line < lines; line++) {
            if (line > 0)
                text += "\n";
            text += ClsString("Let all the world in every corner sing ") + ClsString((long long)(page * 4 + line));
        }
    }
    return text;
}

// The program's database in a temp folder, holding the slides the benchmark presents.
class SlideLibrary {
public:
    explicit SlideLibrary(int slides, int pages)
    {
        UseInterfaceFaces();
        g_directoryContent = m_database.Folder().Path().c_str();
        ClsString error;
        Require(UpgradeDatabase(error), "upgrade client.db");
        for (int s = 0; s < slides; s++) {
            ClsPointer<ClsSlide> slide(new ClsSlide);
            slide->name = ClsString("Slide ") + ClsString((long long)s);
            slide->SetText(LiveSlideText(s, pages));
            Require(slide->Insert(), "insert a slide");
            m_slides.push_back(slide);
        }
    }

    std::vector<ClsPointer<ClsSlide>> const& Slides() const { return m_slides; }

private:
    FreshDatabase m_database;
    std::vector<ClsPointer<ClsSlide>> m_slides;
};

// Runs work outside the timing, when there is one.
template <typename Work> void Untimed(Work work, benchmark::State* timing)
{
    if (timing)
        timing->PauseTiming();
    work();
    if (timing)
        timing->ResumeTiming();
}

constexpr unsigned long long s_nLiveClockStart = 1000000;
// Longer than the output's fade, so the page before a key has faded in whole.
constexpr unsigned long long s_nBetweenKeysMs = 1000;
// A key's frame is drawn about one refresh after the key.
constexpr unsigned long long s_nFrameAfterKeyMs = 16;

// The service on the list in the operator window's root, and the output view the player keeps up to date,
// each at the full size; the first page is current, as after the first Return.
struct LiveService {
    LiveService()
        : library(s_nLiveSections, s_nLivePagesPerSlide)
    {
        ClsTime::SetFakeMilliseconds(m_nNow);
        output = ClsPointer<ClsOutputView>(new ClsOutputView);
        output->SetSize(s_nLiveWidth, s_nLiveHeight, 0, animationEaseOut, 1.2);
        output->OnResize(s_nLiveWidth, s_nLiveHeight);
        output->Init(true);
        root = ClsPointer<ClsView>(new ClsView);
        root->SetSize(s_nLiveWidth, s_nLiveHeight, 0, animationEaseOut, 1.2);
        list = ClsPointer<ClsPlayingListView>(new ClsPlayingListView);
        list->Init();
        list->SetSize(s_nLiveWidth, s_nLiveHeight, 0, animationEaseOut, 1.2);
        list->OnResize(s_nLiveWidth, s_nLiveHeight);
        root->AddChild(list);
        ClsList<ClsPointer<ClsServiceItem>> items;
        for (ClsPointer<ClsSlide> const& slide : library.Slides()) {
            ClsPointer<ClsServiceItem> item(new ClsServiceItem);
            item->idSlide = slide->id;
            items.AddTail(item);
        }
        Require(list->AddServiceItems(items) && list->ActivateKeyboardItem(), "a service with its first page shown");
    }
    ~LiveService()
    {
        list->Free();
        root->RemoveAllChilds();
        output = ClsPointer<ClsOutputView>();
        ClsFontDrawCache::Free();
        ClsTime::UseMonotonicClock();
    }

    // Down; before it, outside the timing (none while warming up), the last key's fade ends and its faded page
    // goes, as the removal tick does it. At the end of the list the service starts again from its first page,
    // outside the timing too. The clock then moves on to where the key's frame is drawn.
    void Down(benchmark::State* timing)
    {
        Untimed(
            [&] {
                m_nNow += s_nBetweenKeysMs;
                ClsTime::SetFakeMilliseconds(m_nNow);
                output->OnMessage(0, nullptr);
            },
            timing);
        if (!list->MoveNextItem(false)) {
            Untimed(
                [&] {
                    Require(
                        list->LineUp() && list->FocusFirstItem() && list->ActivateKeyboardItem(), "the service again");
                },
                timing);
        }
        ClsTime::SetFakeMilliseconds(m_nNow + s_nFrameAfterKeyMs);
    }

    // The output's children: the pages, next lines and backgrounds still on it.
    int OutputChildren() const
    {
        int children = 0;
        for (ClsPointer<ClsView> const& child : output->GetChildren())
            children += child ? 1 : 0;
        return children;
    }

    SlideLibrary library;
    ClsPointer<ClsOutputView> output;
    ClsPointer<ClsView> root;
    ClsPointer<ClsPlayingListView> list;

private:
    unsigned long long m_nNow = s_nLiveClockStart;
};

// A window's frame buffer and the outline of the tree it holds, as a display keeps them.
struct LiveWindow {
    ClsSurface frame;
    std::vector<ClsDrawArea> drawn;
};

// The tree built anew and drawn where it differs from the last, as a display draws a new tree (the whole
// window the first time); the glyph caches stay, as a render thread's do between frames.
void DrawLiveFrame(ClsView& view, LiveWindow& window)
{
    std::unique_ptr<ClsDraw> const tree = TreeFrames::BuildFrom(view, s_nLiveWidth, s_nLiveHeight);
    std::vector<ClsDrawArea> outline = OutlineTree(*tree);
    ClsRect const clip = TreeDamage(window.drawn, outline, ClsRect(0, 0, s_nLiveWidth, s_nLiveHeight));
    window.drawn = std::move(outline);
    ClsRect dirty;
    int nextMs = 0;
    tree->Draw(window.frame, 255, clip, dirty, nextMs);
}

void BM_LiveDownToFrame(benchmark::State& state)
{
    LiveService service;
    LiveWindow operatorWindow;
    LiveWindow outputWindow;
    Require(operatorWindow.frame.Alloc(s_nLiveWidth, s_nLiveHeight, 1, 0)
            && outputWindow.frame.Alloc(s_nLiveWidth, s_nLiveHeight, 1, 0),
        "the frames to draw into");
    // Both windows, or only the operator's or the output's, to show the share of each.
    bool const drawOperator = state.range(0) != 2;
    bool const drawOutput = state.range(0) != 1;
    bool const cold = state.range(1) != 0;
    // Smooth changes off, as the setting allows: the new page is drawn at once and at rest.
    if (state.range(2) != 0)
        service.output->setSmoothChanges(0);
    auto key = [&](benchmark::State* timing) {
        service.Down(timing);
        if (drawOperator)
            DrawLiveFrame(*service.root, operatorWindow);
        if (drawOutput)
            DrawLiveFrame(*service.output, outputWindow);
        else
            // Its fades still advance, as its render thread draws them, so the removal tick finds them ended.
            Untimed([&] { TreeFrames::BuildFrom(*service.output, s_nLiveWidth, s_nLiveHeight); }, timing);
        benchmark::ClobberMemory();
    };
    // The first slides' pages, so their fitted sizes' glyphs and shadows are made before the timing.
    if (!cold) {
        for (int warm = 0; warm < 2 * s_nLivePagesPerSlide; warm++)
            key(nullptr);
    }
    for (auto _ : state) {
        // Cold: the first frames after a start, the whole windows drawn with glyphs made afresh.
        if (cold) {
            Untimed(
                [&] {
                    ClsFontDrawCache::Free();
                    operatorWindow.drawn.clear();
                    outputWindow.drawn.clear();
                },
                &state);
        }
        TimedRun([&] { key(&state); });
    }
    state.counters["rows"] = double(s_nLiveSections * s_nLivePagesPerSlide);
    state.counters["output_children"] = service.OutputChildren();
}
BENCHMARK(BM_LiveDownToFrame)
    ->ArgsProduct({ { 0, 1, 2 }, { 0, 1 }, { 0 } })
    ->Args({ 0, 0, 1 })
    ->Args({ 2, 0, 1 })
    ->ArgNames({ "window", "cold", "cut" })
    ->Unit(benchmark::kMillisecond);

// The loop thread's share alone: the key to the new text on the outputs, without drawing.
void BM_LiveDownLoopWork(benchmark::State& state)
{
    LiveService service;
    for (auto _ : state) {
        service.Down(&state);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LiveDownLoopWork)->Unit(benchmark::kMicrosecond);

// Cairo's frame of the same: the title band and the visible rows (fill, divider, text and a 50 × 32 thumbnail
// each, the current row in the accent colour and its "Next"-sized label), then the output's gradient and the
// four-line page at its fitted size with a shadow.
void BM_CairoLiveFrame(benchmark::State& state)
{
    FT_Library library;
    FT_Face regular;
    FT_Face bold;
    Require(FT_Init_FreeType(&library) == 0
            && FT_New_Face(library, (std::string(PSALM_RESOURCE_DIR) + "inter-regular.ttf").c_str(), 0, &regular) == 0
            && FT_New_Face(library, g_liveBoldFace.c_str(), 0, &bold) == 0,
        "the interface faces");
    cairo_font_face_t* regularFace = cairo_ft_font_face_create_for_ft_face(regular, 0);
    cairo_font_face_t* boldFace = cairo_ft_font_face_create_for_ft_face(bold, 0);
    cairo_surface_t* operatorFrame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s_nLiveWidth, s_nLiveHeight);
    cairo_surface_t* outputFrame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s_nLiveWidth, s_nLiveHeight);
    cairo_t* op = cairo_create(operatorFrame);
    cairo_t* out = cairo_create(outputFrame);
    ClsString const page = LiveSlideText(0, 1);
    ClsList<ClsString> lines;
    page.Split("\n", lines);
    int const rowHeight = 50;
    auto draw = [&] {
        cairo_set_source_rgb(op, 0.1, 0.1, 0.1);
        cairo_paint(op);
        cairo_set_source_rgb(op, 0, 0, 0);
        cairo_rectangle(op, 0, 0, s_nLiveWidth, 40);
        cairo_fill(op);
        cairo_set_font_face(op, boldFace);
        cairo_set_font_size(op, 18);
        cairo_set_source_rgb(op, 1, 1, 1);
        cairo_move_to(op, s_nLiveWidth / 2 - 60, 28);
        cairo_show_text(op, "PsalmLantern");
        int row = 0;
        for (int y = 40; y < s_nLiveHeight; y += rowHeight, row++) {
            bool const current = row == 3;
            if (current)
                cairo_set_source_rgb(op, 0.24, 0.43, 0.8);
            else
                cairo_set_source_rgb(op, 0.15, 0.15, 0.15);
            cairo_rectangle(op, 0, y, s_nLiveWidth, rowHeight);
            cairo_fill(op);
            cairo_set_source_rgb(op, 0.2, 0.2, 0.2);
            cairo_rectangle(op, 15, y + rowHeight - 1, s_nLiveWidth - 30, 1);
            cairo_fill(op);
            cairo_set_font_face(op, regularFace);
            cairo_set_font_size(op, 17);
            cairo_set_source_rgb(op, 0.8, 0.8, 0.8);
            cairo_move_to(op, 14, y + 10 + 17);
            cairo_show_text(op, "Let all the world in every corner sing 0");
            cairo_set_source_rgb(op, 0.1, 0.2, 0.5);
            cairo_rectangle(op, s_nLiveWidth - 80, y + 9, 50, 32);
            cairo_fill(op);
            if (current) {
                cairo_set_font_face(op, boldFace);
                cairo_set_font_size(op, 18);
                cairo_set_source_rgb(op, 0.75, 0.75, 0.75);
                cairo_move_to(op, s_nLiveWidth - 130, y + 15 + 18);
                cairo_show_text(op, "Next");
            }
        }
        cairo_surface_flush(operatorFrame);

        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, s_nLiveHeight);
        cairo_pattern_add_color_stop_rgb(gradient, 0, 0.08, 0.16, 0.47);
        cairo_pattern_add_color_stop_rgb(gradient, 1, 0, 0, 0);
        cairo_set_source(out, gradient);
        cairo_paint(out);
        cairo_pattern_destroy(gradient);
        cairo_set_font_face(out, regularFace);
        cairo_set_font_size(out, 72);
        int y = 300;
        for (ClsString const& line : lines) {
            cairo_set_source_rgba(out, 0, 0, 0, 0.5);
            cairo_move_to(out, 205, y + 5);
            cairo_show_text(out, static_cast<char const*>(line));
            cairo_set_source_rgb(out, 1, 1, 1);
            cairo_move_to(out, 200, y);
            cairo_show_text(out, static_cast<char const*>(line));
            y += 90;
        }
        cairo_surface_flush(outputFrame);
    };
    draw();
    for (auto _ : state) {
        TimedRun(draw);
        benchmark::ClobberMemory();
    }
    cairo_destroy(op);
    cairo_destroy(out);
    cairo_surface_destroy(operatorFrame);
    cairo_surface_destroy(outputFrame);
    cairo_font_face_destroy(regularFace);
    cairo_font_face_destroy(boldFace);
    FT_Done_Face(regular);
    FT_Done_Face(bold);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_CairoLiveFrame)->Unit(benchmark::kMillisecond);

// (2): each thumbnail made, given its slide and sized, which fits its font over all five pages.
void BM_SlideThumbnailsFitted(benchmark::State& state)
{
    SlideLibrary library(s_nThumbnails, s_nThumbnailPages);
    for (auto _ : state) {
        // All on the list at once, as their rows hold them.
        std::vector<std::unique_ptr<ClsSlideDisplayView>> thumbnails;
        for (ClsPointer<ClsSlide> const& slide : library.Slides()) {
            auto thumbnail = std::make_unique<ClsSlideDisplayView>();
            Require(thumbnail->Init(slide), "the thumbnail's font");
            thumbnail->SetSize(50, 32, 0, animationEaseOut, 1.2);
            thumbnail->OnResize(50, 32);
            benchmark::DoNotOptimize(thumbnail->GetFont().Height());
            thumbnails.push_back(std::move(thumbnail));
        }
        state.PauseTiming();
        thumbnails.clear();
        state.ResumeTiming();
    }
    state.counters["thumbnails"] = s_nThumbnails;
}
BENCHMARK(BM_SlideThumbnailsFitted)->Unit(benchmark::kMillisecond);

// The floor: the advance of every character of the same pages at size 100, straight from FreeType.
void BM_FreeTypeAdvancesOfThePages(benchmark::State& state)
{
    std::vector<std::string> pages;
    for (int s = 0; s < s_nThumbnails; s++) {
        ClsList<ClsString> split;
        LiveSlideText(s, s_nThumbnailPages).Split("\n\n", split);
        for (ClsString const& page : split)
            pages.emplace_back(static_cast<char const*>(page));
    }
    FT_Library library;
    FT_Face face;
    Require(FT_Init_FreeType(&library) == 0 && FT_New_Face(library, g_liveBoldFace.c_str(), 0, &face) == 0
            && FT_Set_Pixel_Sizes(face, 0, 100) == 0,
        "the bold face at 100");
    for (auto _ : state) {
        long sum = 0;
        for (std::string const& page : pages) {
            for (unsigned char c : page) {
                if (c == '\n')
                    continue;
                if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0)
                    sum += face->glyph->advance.x;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeAdvancesOfThePages)->Unit(benchmark::kMillisecond);

} // namespace
