#include "core/base/directories.h"
#include "core/system/time2.h"
#include "gui/tables/tableHeaderFooterView.h"
#include "gui/tables/tableTextRowView.h"
#include "gui/tables/tableView.h"
#include "tests/support/gui/treeFrames.h"

#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <cstring>
#include <ft2build.h>
#include <string>
#include <vector>
#include FT_FREETYPE_H

// An operator-window table of 500 text rows (a detail line and an icon each) in 10 sections under headers,
// 640 wide in a 1920 × 1080 root: the loop thread's rebuild of the draw tree, and the render thread's frame of
// a scroll step, the kept tree drawn again over the table while the list glides (the clock held mid-glide, so
// every frame does the same work). Beside them, cairo drawing the rows that frame shows (fills, divider lines
// and texts through cairo-ft with the same face) into an image of the table's size, and memcpy of that area
// as the floor.
namespace {

constexpr int s_nRootWidth = 1920;
constexpr int s_nHeight = 1080;
constexpr int s_nTableWidth = 640;
constexpr int s_nSections = 10;
constexpr int s_nRowsPerSection = 50;
constexpr unsigned long long s_nStart = 1000000;
constexpr int s_nScrollTo = 6000;

class HeldClock {
public:
    HeldClock() { ClsTime::SetFakeMilliseconds(s_nStart); }
    ~HeldClock() { ClsTime::UseMonotonicClock(); }
    void ToMidGlide() { ClsTime::SetFakeMilliseconds(s_nStart + animationSpeedMedium / 2); }
};

struct OperatorTable {
    OperatorTable()
    {
        g_directoryResource = PSALM_RESOURCE_DIR;
        ClsView::s_font_name = "inter-regular.ttf";
        ClsView::s_bold_font_name = "inter-bold.ttf";
        root = ClsPointer<ClsView>(new ClsView);
        root->SetSize(s_nRootWidth, s_nHeight, 0, animationEaseOut, 1.2);
        table = ClsPointer<ClsTableView>(new ClsTableView);
        table->Init();
        table->SetTitle("Songs");
        table->SetSize(s_nTableWidth, s_nHeight, 0, animationEaseOut, 1.2);
        root->AddChild(table);
        table->RemoveAllRows();
        for (int s = 0; s < s_nSections; s++) {
            table->AddSection();
            ClsPointer<ClsTableHeaderFooterView> header(new ClsTableHeaderFooterView(true, false));
            header->SetText(("Section " + std::to_string(s + 1)).c_str());
            table->AddHeader(header);
            for (int r = 0; r < s_nRowsPerSection; r++) {
                ClsPointer<ClsTableTextRowView> row(new ClsTableTextRowView);
                row->SetText(("Song number " + std::to_string(s * s_nRowsPerSection + r + 1)).c_str());
                row->SetDetailText("Words and music: traditional");
                row->SetIcon(2);
                row->SetSelectable(true);
                table->AddRow(row);
            }
        }
        table->FinishedRows();
    }

    ClsPointer<ClsView> root;
    ClsPointer<ClsTableView> table;
};

void BM_TableRebuild(benchmark::State& state)
{
    OperatorTable screen;
    for (auto _ : state) {
        auto tree = TreeFrames::BuildFrom(*screen.root, s_nRootWidth, s_nHeight);
        benchmark::DoNotOptimize(tree.get());
    }
}
BENCHMARK(BM_TableRebuild)->Unit(benchmark::kMicrosecond);

void BM_TableScrollFrame(benchmark::State& state)
{
    HeldClock clock;
    OperatorTable screen;
    screen.table->ScrollTo(s_nScrollTo);
    clock.ToMidGlide();
    ClsSurface frame;
    frame.Alloc(s_nRootWidth, s_nHeight, 1, 0);
    ClsRect const tableArea(0, 0, s_nTableWidth, s_nHeight);
    TreeFrames frames(TreeFrames::BuildFrom(*screen.root, s_nRootWidth, s_nHeight));
    frames.Draw(frame, tableArea);
    for (auto _ : state) {
        frames.Draw(frame, tableArea);
        benchmark::ClobberMemory();
    }
    state.counters["next_ms"] = frames.nextMs;
}
BENCHMARK(BM_TableScrollFrame)->Unit(benchmark::kMillisecond);

// The rows a scroll frame shows, drawn by cairo: the title band, then for each row its fill, its divider, its
// text, its detail line and its icon glyph, offset as the glide leaves them.
void BM_CairoTableRows(benchmark::State& state)
{
    FT_Library library;
    FT_Face face;
    FT_Init_FreeType(&library);
    FT_New_Face(library, (std::string(PSALM_RESOURCE_DIR) + "inter-regular.ttf").c_str(), 0, &face);
    cairo_font_face_t* fontFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s_nTableWidth, s_nHeight);
    cairo_t* cairo = cairo_create(surface);
    cairo_set_font_face(cairo, fontFace);
    int const rowHeight = 50;
    int const offset = 137; // a glide leaves the rows between whole positions
    auto draw = [&] {
        cairo_set_source_rgb(cairo, 0.1, 0.1, 0.1);
        cairo_paint(cairo);
        cairo_set_source_rgb(cairo, 0.2, 0.5, 1);
        cairo_rectangle(cairo, 0, 0, s_nTableWidth, 40);
        cairo_fill(cairo);
        for (int y = 40 - offset % rowHeight; y < s_nHeight; y += rowHeight) {
            cairo_set_source_rgb(cairo, 0.15, 0.15, 0.15);
            cairo_rectangle(cairo, 0, y, s_nTableWidth, rowHeight);
            cairo_fill(cairo);
            cairo_set_source_rgb(cairo, 0.2, 0.2, 0.2);
            cairo_rectangle(cairo, 15, y + rowHeight - 1, s_nTableWidth - 30, 1);
            cairo_fill(cairo);
            cairo_set_source_rgb(cairo, 0.8, 0.8, 0.8);
            cairo_set_font_size(cairo, 17);
            cairo_move_to(cairo, 14, y + 10 + 17);
            cairo_show_text(cairo, "Song number 123");
            cairo_set_source_rgb(cairo, 0.2, 0.5, 1);
            cairo_set_font_size(cairo, 12);
            cairo_move_to(cairo, 14, y + 31 + 12);
            cairo_show_text(cairo, "Words and music: traditional");
            cairo_set_font_size(cairo, 18);
            cairo_move_to(cairo, s_nTableWidth - 30, y + 16 + 18);
            cairo_show_text(cairo, ">");
        }
        cairo_surface_flush(surface);
    };
    draw();
    for (auto _ : state) {
        draw();
        benchmark::ClobberMemory();
    }
    cairo_destroy(cairo);
    cairo_surface_destroy(surface);
    cairo_font_face_destroy(fontFace);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_CairoTableRows)->Unit(benchmark::kMillisecond);

void BM_TableAreaMemcpy(benchmark::State& state)
{
    size_t const bytes = size_t(s_nTableWidth) * s_nHeight * 4;
    std::vector<unsigned char> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TableAreaMemcpy)->Unit(benchmark::kMicrosecond);

} // namespace
