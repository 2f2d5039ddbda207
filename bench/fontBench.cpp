#include "gui/graphics/font.h"
#include "gui/graphics/surface.h"

#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

// Four lyric lines at 72 px, as the output screen shows a verse: drawn from cached glyphs with and without the
// shadow, and at the first use of a size (every glyph rendered and its shadow blurred), beside cairo drawing
// the same lines with the same face through cairo-ft from its own glyph cache.
namespace {

std::string const g_face = std::string(PSALM_RESOURCE_DIR) + "inter-regular.ttf";
char const* const g_lines[] = {
    "Amazing grace, how sweet the sound",
    "That saved a wretch like me",
    "I once was lost, but now am found",
    "Was blind, but now I see",
};
constexpr int s_nSize = 72;
constexpr int s_nWidth = 1280;
constexpr int s_nHeight = 4 * 90 + 20;

void DrawVerse(ClsFont& font, ClsSurface const& surface, bool shadow)
{
    for (int line = 0; line < 4; line++) {
        float width = 0;
        float height = 0;
        font.Draw(surface, ClsString(g_lines[line]), 10, 10 + 90.0f * float(line), colourRGB { 255, 255, 255 }, 255,
            shadow, 0, width, height);
    }
}

// The font and the surface a verse is drawn on; false, with the benchmark marked failed, when either is missing.
bool Prepare(benchmark::State& state, ClsFont& font, ClsSurface& surface)
{
    if (font.Init(g_face.c_str(), s_nSize) && surface.Alloc(s_nWidth, s_nHeight, 1, 0))
        return true;
    state.SkipWithError("no font or surface");
    return false;
}

void BM_VerseFromCachedGlyphs(benchmark::State& state)
{
    bool const shadow = state.range(0) != 0;
    ClsFont font;
    ClsSurface surface;
    if (!Prepare(state, font, surface))
        return;
    DrawVerse(font, surface, shadow);
    for (auto _ : state) {
        DrawVerse(font, surface, shadow);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_VerseFromCachedGlyphs)->Arg(0)->Arg(1)->ArgName("shadow")->Unit(benchmark::kMicrosecond);

// Alternating between two sizes empties the caches each time, so every glyph is rendered (and blurred) again.
void BM_VerseAtTheFirstUseOfASize(benchmark::State& state)
{
    bool const shadow = state.range(0) != 0;
    ClsFont font;
    ClsSurface surface;
    if (!Prepare(state, font, surface))
        return;
    int size = s_nSize;
    for (auto _ : state) {
        size = size == s_nSize ? s_nSize + 1 : s_nSize;
        font.SetSize(size);
        DrawVerse(font, surface, shadow);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_VerseAtTheFirstUseOfASize)->Arg(0)->Arg(1)->ArgName("shadow")->Unit(benchmark::kMicrosecond);

void BM_CairoVerse(benchmark::State& state)
{
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, g_face.c_str(), 0, &face) != 0) {
        state.SkipWithError("no face");
        return;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s_nWidth, s_nHeight);
    cairo_t* cairo = cairo_create(surface);
    cairo_font_face_t* fontFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    cairo_set_font_face(cairo, fontFace);
    cairo_set_font_size(cairo, s_nSize);
    cairo_set_source_rgb(cairo, 1, 1, 1);
    auto draw = [&] {
        for (int line = 0; line < 4; line++) {
            cairo_move_to(cairo, 10, 10 + 90.0 * line + s_nSize);
            cairo_show_text(cairo, g_lines[line]);
        }
        cairo_surface_flush(surface);
    };
    draw();
    for (auto _ : state) {
        draw();
        benchmark::ClobberMemory();
    }
    cairo_destroy(cairo);
    cairo_font_face_destroy(fontFace);
    cairo_surface_destroy(surface);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_CairoVerse)->Unit(benchmark::kMicrosecond);

} // namespace
