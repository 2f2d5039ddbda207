/*
 * Wraps FreeType to measure and draw one font at one pixel size. Init creates the FreeType library
 * and face, sets the weight and size. Measure and Render ask FaceFor for the face that has the
 * character, the font's own or a fallback opened once and kept in m_fallbacks. They cache the
 * result per code point in m_metrics and m_glyphs, which SetSize and Free clear. Wrap, with
 * RunEnd, breaks text into lines for both HeightWrapped and SplitIntoLines. Draw renders each
 * glyph, and DrawShadow caches a blurred shadow and a full-opacity copy ready to blend.
 */
#include "gui/graphics/font.h"

#include "core/base/lineBreaks.h"
#include "core/base/trace.h"
#include "gui/graphics/fontFallback.h"
#include "gui/graphics/surface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H

#include <algorithm>
#include <vector>

namespace {

bool IsLineBreak(unsigned long c)
{
    return c == '\n' || c == '\r';
}

// Width in 26.6 fixed point; a height of 0 means the same as the width and a resolution of 0 means 72 dpi, so
// size is the pixel size of an em.
FT_Error SetPixelSize(FT_Face face, int size)
{
    // Example: size 16 becomes 1024 in 26.6, an em of 16 pixels.
    return FT_Set_Char_Size(face, FT_F26Dot6(size) * 64, 0, 0, 0);
}

} // namespace

long VariableFontWeight(long axisMinimum, long axisMaximum)
{
    // 600 << 16 is weight 600 in 16.16 fixed point. An axis of 100 to 400 gives 400; an axis of
    // 700 to 900 gives 700.
    return std::min(std::max(axisMinimum, 600L << 16), axisMaximum);
}

ClsFont::~ClsFont()
{
    Free();
}

bool ClsFont::Init(ClsString const& path, int size)
{
    // Freeing first keeps a second Init from leaving the old library and faces open.
    if (m_bInitialised)
        Free();
    FT_Error error = FT_Init_FreeType(&m_library);
    if (error) {
        m_library = nullptr;
        Trace("Error: Could not create font library: 0x%02lx\n", static_cast<unsigned long>(error));
        return false;
    }
    error = FT_New_Face(m_library, path, 0, &m_face);
    if (error) {
        // Release tests m_face for null; resetting it keeps Release from freeing a face that was
        // never made.
        m_face = nullptr;
        Trace("Error: Could not create font face: 0x%02lx\n", static_cast<unsigned long>(error));
        Release();
        return false;
    }
    // FT_Done_MM_Var in SetDefaultWeight goes through m_library, so the library must exist before
    // the weight is set.
    SetDefaultWeight(m_face);
    error = SetPixelSize(m_face, size);
    if (error) {
        Trace("Error: Could not set font char size: 0x%02lx\n", static_cast<unsigned long>(error));
        Release();
        return false;
    }
    m_nSize = size;
    // Measurements from an earlier face or size would no longer hold.
    ForgetMeasurements();
    m_bInitialised = true;
    return true;
}

void ClsFont::SetDefaultWeight(FT_Face face)
{
    FT_MM_Var* variations = nullptr;
    // A font without variation axes fails here and keeps its own weight.
    if (FT_Get_MM_Var(face, &variations) != 0 || !variations)
        return;
    std::vector<FT_Fixed> coordinates(variations->num_axis);
    bool hasWeight = false;
    for (FT_UInt i = 0; i < variations->num_axis; i++) {
        FT_Var_Axis const& axis = variations->axis[i];
        // Every axis keeps its default except the weight axis. The coordinates are set only when a
        // weight axis exists.
        coordinates[i] = axis.def;
        if (axis.tag == FT_MAKE_TAG('w', 'g', 'h', 't')) {
            coordinates[i] = VariableFontWeight(axis.minimum, axis.maximum);
            hasWeight = true;
        }
    }
    if (hasWeight)
        FT_Set_Var_Design_Coordinates(face, variations->num_axis, coordinates.data());
    FT_Done_MM_Var(m_library, variations);
}

bool ClsFont::Free()
{
    if (m_bInitialised) {
        Release();
        ForgetMeasurements();
        m_bInitialised = false;
    }
    return true;
}

void ClsFont::Release()
{
    // Fallback faces and the main face are done before the library that created them.
    for (Fallback const& fallback : m_fallbacks) {
        if (fallback.face)
            FT_Done_Face(fallback.face);
    }
    m_fallbacks.clear();
    if (m_face)
        FT_Done_Face(m_face);
    if (m_library)
        FT_Done_FreeType(m_library);
    m_face = nullptr;
    m_library = nullptr;
}

void ClsFont::ForgetMeasurements()
{
    m_metrics.RemoveAll();
    m_glyphs.RemoveAll();
}

bool ClsFont::SetSize(int size)
{
    if (!m_bInitialised)
        return false;
    // The same size keeps every cached measurement and glyph.
    if (size == m_nSize)
        return true;
    FT_Error const error = SetPixelSize(m_face, size);
    if (error) {
        Trace("Error: Could not set font char size: 0x%02lx\n", static_cast<unsigned long>(error));
        return false;
    }
    // Fallbacks follow the new size so mixed lines keep one scale. Their errors are not checked,
    // and a fallback that never opened is skipped.
    for (Fallback const& fallback : m_fallbacks) {
        if (fallback.face)
            SetPixelSize(fallback.face, size);
    }
    m_nSize = size;
    ForgetMeasurements();
    return true;
}

void ClsFont::SetShadowBlur(int blur)
{
    if (blur == m_nShadowBlur)
        return;
    m_nShadowBlur = blur;
    // Only shadow bitmaps are dropped; glyph coverage stays. readyOpacity -1 matches no opacity of
    // 0 to 255, so DrawShadow rebuilds the ready shadow.
    m_glyphs.ForEach([](unsigned long, std::unique_ptr<Glyph>& glyph) {
        glyph->shadow = ClsGlyphBitmap();
        glyph->readyShadow = ClsGlyphBitmap();
        glyph->readyOpacity = -1;
        return true;
    });
}

float ClsFont::Width(unsigned long codePoint)
{
    Metrics const* metrics = Measure(codePoint);
    return metrics ? metrics->advance : 0;
}

float ClsFont::Height(unsigned long codePoint)
{
    Metrics const* metrics = Measure(codePoint);
    return metrics ? metrics->height : 0;
}

bool ClsFont::Covers(unsigned long codePoint) const
{
    // FreeType's glyph index 0 is the missing glyph.
    return m_bInitialised && FT_Get_Char_Index(m_face, codePoint) != 0;
}

FT_Face ClsFont::FaceFor(unsigned long codePoint)
{
    // Control characters and blanks are never worth a search: every font measures them as it can.
    if (codePoint < 0x20 || Covers(codePoint))
        return m_face;
    ClsFallbackFont wanted;
    // The fallback is asked for bold when the own face is bold. With no fallback, the own face
    // draws its missing glyph.
    if (!FindFallbackFont(codePoint, (m_face->style_flags & FT_STYLE_FLAG_BOLD) != 0, wanted))
        return m_face;
    auto opened = std::find_if(m_fallbacks.begin(), m_fallbacks.end(),
        [&](Fallback const& fallback) { return fallback.index == wanted.index && fallback.path == wanted.path; });
    if (opened == m_fallbacks.end()) {
        FT_Face face = nullptr;
        // A face that fails to open is still recorded, with a null face, so the same file is not
        // tried again.
        if (FT_New_Face(m_library, wanted.path, wanted.index, &face) != 0) {
            Trace("Error: Could not open the fallback font %s\n", (char const*)wanted.path);
            face = nullptr;
        } else {
            SetDefaultWeight(face);
            SetPixelSize(face, m_nSize);
        }
        opened = m_fallbacks.insert(m_fallbacks.end(), Fallback { wanted.path, wanted.index, face });
    }
    // A null fallback, or one lacking this character, leaves the character to the own face.
    return opened->face && FT_Get_Char_Index(opened->face, codePoint) != 0 ? opened->face : m_face;
}

ClsFont::Metrics const* ClsFont::Measure(unsigned long codePoint)
{
    if (!m_bInitialised)
        return nullptr;
    if (Metrics const* known = m_metrics.Lookup(codePoint))
        return known;
    FT_Face const face = FaceFor(codePoint);
    FT_Error const error = FT_Load_Char(face, codePoint, FT_LOAD_DEFAULT);
    // What the glyph slot holds after a failed load is measured all the same; the trace tells which failed.
    if (error)
        Trace("Error: Could not load font char: 0x%02lx", static_cast<unsigned long>(error));
    FT_GlyphSlot const glyph = face->glyph;
    FT_Glyph_Metrics const& metrics = glyph->metrics;
    // 26.6 values divide by 64. An advance of 640 is 10 pixels. Depth is height minus bearing: 12
    // minus 9 gives 3 pixels below the baseline.
    m_metrics.SetAt(codePoint,
        Metrics { metrics.height / 64.0f, glyph->advance.x / 64.0f, (metrics.height - metrics.horiBearingY) / 64.0f });
    return m_metrics.Lookup(codePoint);
}

float ClsFont::Width(ClsString const& text)
{
    float widest = 0;
    float line = 0;
    unsigned long pos = 0;
    // NextCodePoint returns 0 at the end of the text, which ends the loop.
    while (unsigned long const c = text.NextCodePoint(pos)) {
        // A line break restarts the count. For "ab\ncde" with 10-pixel characters the lines
        // measure 20 and 30, and the width is 30.
        line = IsLineBreak(c) ? 0 : line + Width(c);
        widest = std::max(widest, line);
    }
    return widest;
}

float ClsFont::Height(ClsString const& text)
{
    float tallest = 0;
    unsigned long pos = 0;
    while (unsigned long const c = text.NextCodePoint(pos))
        tallest = std::max(tallest, Height(c));
    return tallest;
}

float ClsFont::Depth(ClsString const& text)
{
    float deepest = 0;
    unsigned long pos = 0;
    while (unsigned long const c = text.NextCodePoint(pos)) {
        if (Metrics const* metrics = Measure(c))
            deepest = std::max(deepest, metrics->depth);
    }
    return deepest;
}

float ClsFont::Height() const
{
    // Example: size 20 gives a line height of 24.
    return m_bInitialised ? float(m_nSize * 1.2) : 0;
}

unsigned long ClsFont::RunEnd(ClsString const& text, unsigned long pos, unsigned long first, float& width)
{
    // The first character fixes the run's kind. A word stops at the first blank, and a run of
    // blanks stops at the first non-blank.
    bool const blank = IsSpaceOrTab(first);
    width = Width(first);
    unsigned long previous = first;
    while (true) {
        unsigned long next = pos;
        // 0 is the end of the text, so the run ends there.
        unsigned long const c = text.NextCodePoint(next);
        // Two blanks never break between them, so the one test serves both kinds of run.
        if (c == 0 || IsLineBreak(c) || IsSpaceOrTab(c) != blank || MayBreakBetween(previous, c))
            return pos;
        width += Width(c);
        previous = c;
        pos = next;
    }
}

template <typename LineEnded>
unsigned long ClsFont::Wrap(ClsString const& text, float width, float& lastWidth, LineEnded&& ended)
{
    unsigned long lineStart = 0;
    float line = 0;
    unsigned long pos = 0;
    while (true) {
        // at is the byte where this character starts. A wrapped line ends there, and a moved word
        // starts there.
        unsigned long const at = pos;
        unsigned long const c = text.NextCodePoint(pos);
        if (c == 0) {
            lastWidth = line;
            return lineStart;
        }
        if (IsLineBreak(c)) {
            // The break character belongs to no line. The next line starts after it, so "\r\n"
            // leaves an empty line between.
            ended(lineStart, at, line, true);
            lineStart = pos;
            line = 0;
            continue;
        }
        float run;
        bool const blank = IsSpaceOrTab(c);
        pos = RunEnd(text, pos, c, run);
        // Blanks that overflow end the line and are dropped; the next line starts after them.
        if (blank && line + run > width) {
            ended(lineStart, at, line, false);
            lineStart = pos;
            line = 0;
        } else if (!blank && line > 0 && line + run > width) {
            ended(lineStart, at, line, false);
            lineStart = at;
            line = run;
        } else {
            // Blanks that fit stay at the end of their line.
            line += run;
        }
    }
}

float ClsFont::HeightWrapped(ClsString const& text, float width)
{
    if (!m_bInitialised)
        return 0;
    // The count starts at 1 for the last line, which Wrap does not report through ended.
    int lines = 1;
    float last;
    Wrap(text, width, last, [&](unsigned long, unsigned long, float, bool) { lines++; });
    // Example: two ended lines at size 20 give 3 × 24 = 72.
    return float(lines * m_nSize * 1.2);
}

void ClsFont::SplitIntoLines(ClsString const& text, int width, ClsList<lineInfo>& lines)
{
    // The list is cleared first, so an empty font leaves no lines.
    lines.RemoveAll();
    if (!m_bInitialised)
        return;
    float lastWidth;
    unsigned long const lastStart = Wrap(
        text, float(width), lastWidth, [&](unsigned long start, unsigned long end, float lineWidth, bool lineBreak) {
            lines.AddTail(lineInfo { text.Mid(start, end - start), lineWidth, lineBreak });
        });
    // The last line is added only when text follows the final break, so a trailing break adds no
    // empty line.
    if (lastStart < text.Length())
        lines.AddTail(lineInfo { text.Mid(lastStart), lastWidth, false });
}

ClsFont::Glyph* ClsFont::Render(unsigned long codePoint, int scale)
{
    // The cache is keyed by code point alone, so scale counts only on the first render.
    if (std::unique_ptr<Glyph>* known = m_glyphs.Lookup(codePoint))
        return known->get();
    FT_Face const face = FaceFor(codePoint);
    FT_Error const error = FT_Load_Char(face, codePoint, FT_LOAD_RENDER);
    // As with measuring, a character that fails to load is drawn with whatever the slot holds.
    if (error)
        Trace("Error: Could not load font char: 0x%02lx", static_cast<unsigned long>(error));
    FT_GlyphSlot const slot = face->glyph;
    auto glyph = std::make_unique<Glyph>();
    // The coverage is copied out because the glyph slot is overwritten by the next load.
    CopyGlyphCoverage(m_library, slot->bitmap, glyph->bitmap);
    glyph->left = slot->bitmap_left;
    glyph->top = slot->bitmap_top;
    // Example: an advance of 1280 at scale 2 is 10 logical units.
    glyph->advance = slot->advance.x / 64.0f / float(scale);
    // Only ever used for a dirty rectangle, where a height near 0 lets the parent's area stand instead.
    glyph->height = -slot->bitmap_top / 64.0f / float(scale);
    Glyph* made = glyph.get();
    m_glyphs.SetAt(codePoint, std::move(glyph));
    return made;
}

void ClsFont::Draw(ClsSurface const& surface, unsigned long codePoint, float x, float y, colourRGB const& colour,
    unsigned char alpha, bool shadow, float& width, float& height)
{
    // Returning early leaves the caller's width and height as they were.
    if (alpha == 0 || !m_bInitialised)
        return;
    unsigned char* pixels;
    int x1, y1, x2, y2, scale;
    unsigned long stride;
    surface.Get(pixels, x1, y1, x2, y2, scale, stride);
    // y is the top of the text. The baseline is one em lower, in logical units.
    float const baseline = y + float(m_nSize) / float(scale);
    Glyph* glyph = Render(codePoint, scale);
    // A glyph with no rows, such as a blank, draws no shadow.
    if (shadow && glyph->bitmap.rows > 0) {
        // A negative blur counts as 0. With the defaults, offset 3 and blur 3, the shift is 0.
        int const shift = m_nShadowOffset - std::max(m_nShadowBlur, 0);
        int const shadowX = int(x + float(shift));
        int const shadowY = int(baseline + float(shift));
        DrawShadow(
            *glyph, surface, shadowX, shadowY, (shadowX - int(x)) * scale, (shadowY - int(baseline)) * scale, alpha);
    }
    // Small text blends in linear light, which keeps thin strokes from looking too light or too heavy.
    if (m_nSize <= 31)
        draw_bitmap_gamma(glyph->bitmap, surface, int(x), int(baseline), glyph->left, glyph->top, colour, alpha);
    else
        draw_bitmap(glyph->bitmap, surface, int(x), int(baseline), glyph->left, glyph->top, colour, alpha);
    width = glyph->advance;
    height = glyph->height;
}

void ClsFont::DrawShadow(
    Glyph& glyph, ClsSurface const& surface, int x, int y, int glyphX, int glyphY, unsigned char alpha)
{
    if (glyph.shadow.IsEmpty())
        MakeShadowBitmap(glyph.bitmap, m_nShadowBlur, glyph.shadow);
    // Example: text alpha 255 with shadow alpha 164 gives (255 × 164) >> 8 = 163; alpha 128 gives
    // 82.
    unsigned char const opacity = (unsigned char)std::clamp((alpha * m_nShadowAlpha) >> 8, 0, 255);
    // Fading text blends the full shadow each time instead of rebuilding the ready copy for each
    // opacity.
    if (alpha != 255) {
        draw_bitmap(glyph.shadow, surface, x, y, glyph.left, glyph.top, m_shadowColour, opacity);
        return;
    }
    // Text at rest is drawn at full opacity frame after frame: its shadow is kept scaled and without the part
    // the glyph covers whole, which would be blended only to be overwritten.
    if (glyph.readyOpacity != opacity || glyph.readyX != glyphX || glyph.readyY != glyphY) {
        // The ready shadow is marked stale before the rebuild, so a failed prepare leaves no match
        // for later draws.
        glyph.readyOpacity = -1;
        if (!PrepareShadowBitmap(glyph.shadow, glyph.bitmap, opacity, glyphX, glyphY, glyph.readyShadow)) {
            draw_bitmap(glyph.shadow, surface, x, y, glyph.left, glyph.top, m_shadowColour, opacity);
            return;
        }
        glyph.readyOpacity = opacity;
        glyph.readyX = glyphX;
        glyph.readyY = glyphY;
    }
    // The opacity is already part of readyShadow, so it blends at 255.
    draw_bitmap(glyph.readyShadow, surface, x, y, glyph.left, glyph.top, m_shadowColour, 255);
}

void ClsFont::Draw(ClsSurface const& surface, ClsString const& text, float x, float y, colourRGB const& colour,
    unsigned char alpha, bool shadow, int tracking, float& width, float& height)
{
    if (alpha == 0 || !m_bInitialised)
        return;
    unsigned long pos = 0;
    while (unsigned long const c = text.NextCodePoint(pos)) {
        float advance = 0;
        float glyphHeight = 0;
        Draw(surface, c, x, y, colour, alpha, shadow, advance, glyphHeight);
        // Example: advance 10 with tracking 1 moves the next character 9 on.
        x += advance - float(tracking);
        width += advance - float(tracking);
        height = std::max(height, glyphHeight);
    }
}
