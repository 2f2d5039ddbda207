#include "bench/freshDatabase.h"
#include "bench/interfaceFaces.h"
#include "bench/require.h"
#include "bench/timedRun.h"
#include "core/base/directories.h"
#include "data/data.h"
#include "data/slide.h"
#include "data/slideFolder.h"
#include "gui/graphics/textDraw.h"
#include "gui/tables/styles.h"
#include "tests/support/gui/treeFrames.h"
#include "view/operator/slides/slideEditView.h"
#include "view/operator/slides/slideListView.h"

#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include <sqlite3.h>
#include <string>
#include <vector>
#include FT_FREETYPE_H

// The slides library's two roads. (1) A folder of 300 five-page slides opened to its first frame: the slides
// list loads the level, builds its rows with a 50 × 32 thumbnail each, and the tree of the visible rows is built
// and drawn at the operator column's 400 × 1000. Beside it, the floor of the same work done by hand: sqlite3
// reading the same rows, and cairo with FreeType text drawing the same visible rows. (2) One keystroke in a
// 2,000-character lyric in the slide editor: the slide takes the text, the field and its row follow its wrapped
// height. Beside it, a plain FreeType wrap of the same text at the same width and size.
namespace {

constexpr int s_nFolderSlides = 300;
constexpr int s_nFolderPages = 5;
constexpr int s_nColumnWidth = 400;
constexpr int s_nColumnHeight = 1000;
constexpr int s_nLyricLength = 2000;

void UseSlideFaces()
{
    UseInterfaceFaces();
    setStyles();
}

ClsString FolderSlideText(int slide)
{
    ClsString text;
    for (int page = 0; page < s_nFolderPages; page++) {
        if (page > 0)
            text += "\n\n";
        text += ClsString("Praise to the Lord, the Almighty ") + ClsString((long long)slide) + "\nthe King of creation "
            + ClsString((long long)page);
    }
    return text;
}

// The folder "Bench" of 300 slides in a fresh database.
class SlideFolderLibrary {
public:
    SlideFolderLibrary()
    {
        UseSlideFaces();
        g_directoryContent = m_database.Folder().Path().c_str();
        ClsString error;
        Require(UpgradeDatabase(error), "upgrade client.db");
        ClsSlideFolder folder;
        folder.name = "Bench";
        Require(folder.Insert(), "insert the folder");
        m_idFolder = folder.id;
        for (int s = 0; s < s_nFolderSlides; s++) {
            ClsSlide slide;
            slide.name = ClsString("Slide ") + ClsString((long long)s);
            slide.idFolder = m_idFolder;
            slide.sequence = s;
            slide.SetText(FolderSlideText(s));
            Require(slide.Insert(), "insert a slide");
        }
    }
    long long Folder() const { return m_idFolder; }
    std::string DatabasePath() const { return m_database.Folder().File("client.db"); }

private:
    FreshDatabase m_database;
    long long m_idFolder = 0;
};

void BM_SlideFolderToFirstFrame(benchmark::State& state)
{
    SlideFolderLibrary library;
    ClsSurface frame;
    Require(frame.Alloc(s_nColumnWidth, s_nColumnHeight, 1, 0), "the frame to draw into");
    for (auto _ : state) {
        ClsPointer<ClsSlideListView> list(new ClsSlideListView);
        TimedRun([&] {
            list->SetSize(s_nColumnWidth, s_nColumnHeight, 0, animationEaseOut, 1.2);
            list->OnResize(s_nColumnWidth, s_nColumnHeight);
            list->Init(library.Folder());
            std::unique_ptr<ClsDraw> const tree = TreeFrames::BuildFrom(*list, s_nColumnWidth, s_nColumnHeight);
            ClsRect dirty;
            int nextMs = 0;
            tree->Draw(frame, 255, ClsRect(0, 0, s_nColumnWidth, s_nColumnHeight), dirty, nextMs);
        });
        benchmark::ClobberMemory();
        state.PauseTiming();
        list->Free();
        list = ClsPointer<ClsSlideListView>();
        state.ResumeTiming();
    }
    ClsFontDrawCache::Free();
    state.counters["slides"] = s_nFolderSlides;
}
BENCHMARK(BM_SlideFolderToFirstFrame)->Unit(benchmark::kMillisecond);

// The floor of (1): the same rows read with sqlite3, then the visible rows drawn by cairo: fill, divider, name
// and a 50 × 32 thumbnail with its first page's first line in small white text.
void BM_Sqlite3AndCairoSlideRows(benchmark::State& state)
{
    SlideFolderLibrary library;
    FT_Library freetype;
    FT_Face regular;
    FT_Face bold;
    Require(FT_Init_FreeType(&freetype) == 0
            && FT_New_Face(freetype, (std::string(PSALM_RESOURCE_DIR) + "inter-regular.ttf").c_str(), 0, &regular) == 0
            && FT_New_Face(freetype, (std::string(PSALM_RESOURCE_DIR) + "inter-bold.ttf").c_str(), 0, &bold) == 0,
        "the interface faces");
    cairo_font_face_t* regularFace = cairo_ft_font_face_create_for_ft_face(regular, 0);
    cairo_font_face_t* boldFace = cairo_ft_font_face_create_for_ft_face(bold, 0);
    cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s_nColumnWidth, s_nColumnHeight);
    cairo_t* cr = cairo_create(frame);
    sqlite3* db = nullptr;
    Require(sqlite3_open_v2(library.DatabasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK,
        "sqlite3 opens the database");
    struct SlideRow {
        long long id;
        std::string name;
        std::string content;
    };
    int const rowHeight = 50;
    for (auto _ : state) {
        TimedRun([&] {
            std::vector<SlideRow> rows;
            sqlite3_stmt* statement = nullptr;
            Require(
                sqlite3_prepare_v2(db,
                    "SELECT id, idUser, idFolder, sequence, name, content, font, fontSize, lines, align, background, "
                    "colourFrom, colourTo FROM Slides WHERE idFolder = ? ORDER BY sequence, id",
                    -1, &statement, nullptr)
                    == SQLITE_OK,
                "prepare");
            sqlite3_bind_int64(statement, 1, library.Folder());
            while (sqlite3_step(statement) == SQLITE_ROW) {
                rows.push_back({ sqlite3_column_int64(statement, 0),
                    reinterpret_cast<char const*>(sqlite3_column_text(statement, 4)),
                    reinterpret_cast<char const*>(sqlite3_column_text(statement, 5)) });
            }
            sqlite3_finalize(statement);
            cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
            cairo_paint(cr);
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_rectangle(cr, 0, 0, s_nColumnWidth, 40);
            cairo_fill(cr);
            cairo_set_font_face(cr, boldFace);
            cairo_set_font_size(cr, 18);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_move_to(cr, s_nColumnWidth / 2 - 25, 28);
            cairo_show_text(cr, "Bench");
            size_t index = 0;
            for (int y = 40 + 60; y < s_nColumnHeight && index < rows.size(); y += rowHeight, index++) {
                SlideRow const& row = rows[index];
                cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
                cairo_rectangle(cr, 0, y, s_nColumnWidth, rowHeight);
                cairo_fill(cr);
                cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
                cairo_rectangle(cr, 15, y + rowHeight - 1, s_nColumnWidth - 30, 1);
                cairo_fill(cr);
                cairo_set_font_face(cr, regularFace);
                cairo_set_font_size(cr, 17);
                cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
                cairo_move_to(cr, 14, y + 10 + 17);
                cairo_show_text(cr, row.name.c_str());
                cairo_set_source_rgb(cr, 0.1, 0.2, 0.5);
                cairo_rectangle(cr, s_nColumnWidth - 95, y + 9, 50, 32);
                cairo_fill(cr);
                std::string const firstLine = row.content.substr(0, row.content.find('\n'));
                cairo_set_font_face(cr, boldFace);
                cairo_set_font_size(cr, 3);
                cairo_set_source_rgb(cr, 1, 1, 1);
                cairo_move_to(cr, s_nColumnWidth - 93, y + 24);
                cairo_show_text(cr, firstLine.c_str());
            }
            cairo_surface_flush(frame);
        });
        benchmark::ClobberMemory();
    }
    sqlite3_close(db);
    cairo_destroy(cr);
    cairo_surface_destroy(frame);
    cairo_font_face_destroy(regularFace);
    cairo_font_face_destroy(boldFace);
    FT_Done_Face(regular);
    FT_Done_Face(bold);
    FT_Done_FreeType(freetype);
}
BENCHMARK(BM_Sqlite3AndCairoSlideRows)->Unit(benchmark::kMillisecond);

// A lyric of 2,000 characters in lines of a few words, pages split by blank lines.
std::string LongLyric()
{
    std::string text;
    int line = 0;
    while (text.size() < s_nLyricLength) {
        text += "O worship the King, all glorious above " + std::to_string(line);
        text += ++line % 4 == 0 ? "\n\n" : "\n";
    }
    text.resize(s_nLyricLength);
    return text;
}

void BM_SlideEditorKeystroke(benchmark::State& state)
{
    FreshDatabase database;
    UseSlideFaces();
    ClsString error;
    Require(UpgradeDatabase(error), "upgrade client.db");
    std::string const lyric = LongLyric();
    ClsPointer<ClsSlide> slide(new ClsSlide);
    slide->SetText(lyric.c_str());
    Require(slide->Insert(), "insert the slide");
    ClsPointer<ClsSlideEditView> editor(new ClsSlideEditView);
    editor->SetSize(s_nColumnWidth, s_nColumnHeight, 0, animationEaseOut, 1.2);
    Require(editor->Init(slide, false, ClsPointer<ClsSong>()), "the editor");
    editor->OnResize(s_nColumnWidth, s_nColumnHeight);
    // Each keystroke adds or takes away the last letter, as typing and correcting do.
    ClsString const texts[] = { ClsString(lyric.c_str()), ClsString((lyric + "s").c_str()) };
    size_t next = 1;
    for (auto _ : state) {
        slide->SetText(texts[next]);
        editor->UpdateContentSize(s_nColumnWidth);
        benchmark::DoNotOptimize(editor->GetEdit().GetHeight().FinalValue());
        next ^= 1;
    }
    editor->Free();
}
BENCHMARK(BM_SlideEditorKeystroke)->Unit(benchmark::kMicrosecond);

// The floor of (2): the same text wrapped by hand at the editor's wrap width with FreeType's advances at the
// field's text size, counting the lines.
void BM_FreeTypeWrapOfTheLyric(benchmark::State& state)
{
    std::string const lyric = LongLyric() + "s";
    FT_Library freetype;
    FT_Face face;
    Require(FT_Init_FreeType(&freetype) == 0
            && FT_New_Face(freetype, (std::string(PSALM_RESOURCE_DIR) + "inter-regular.ttf").c_str(), 0, &face) == 0
            && FT_Set_Pixel_Sizes(face, 0, 16) == 0,
        "the regular face at 16");
    long const wrap = (s_nColumnWidth - 20 - 2 * 10) * 64;
    // Each character's advance asked of FreeType once, as the program's font keeps its measures.
    long advances[256] = {};
    for (unsigned char c : lyric) {
        if (advances[c] == 0 && FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0)
            advances[c] = face->glyph->advance.x;
    }
    for (auto _ : state) {
        int lines = 1;
        long lineWidth = 0;
        long wordWidth = 0;
        for (unsigned char c : lyric) {
            if (c == '\n') {
                lines++;
                lineWidth = wordWidth = 0;
                continue;
            }
            long const advance = advances[c];
            wordWidth = c == ' ' ? 0 : wordWidth + advance;
            lineWidth += advance;
            if (lineWidth > wrap) {
                lines++;
                lineWidth = wordWidth;
            }
        }
        benchmark::DoNotOptimize(lines);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(freetype);
}
BENCHMARK(BM_FreeTypeWrapOfTheLyric)->Unit(benchmark::kMicrosecond);

} // namespace
