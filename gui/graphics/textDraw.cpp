/*
 * Implements the text nodes and the per-thread font cache they draw with. Each thread keeps its
 * own list of opened fonts, keyed by file name and device size, plus a generation number naming
 * the current filling of that list. A node keeps the font pointer it took, together with the
 * generation and surface scale it was taken under, and fetches again when either changes. Each
 * Draw gets its font, advances its animated values, draws, and reports its own extent as dirty
 * while anything animates. The wrapped node splits its text into lines once, then places each line
 * centred, right, justified or left.
 */
#include "gui/graphics/textDraw.h"

#include "core/base/list.h"
#include "gui/graphics/displayFont.h"
#include "gui/graphics/drawDamage.h"
#include "gui/graphics/font.h"
#include "gui/graphics/surface.h"

#include <atomic>

namespace {

// One cache entry; size is in device pixels, because Font asks for the node's size × the surface's
// scale.
struct CachedFont {
    ClsString name;
    int size;
    ClsFont* font; // owned by the thread's list until Free
};

thread_local ClsList<CachedFont> tls_fonts;
// Which filling of this thread's cache its fonts belong to; 0 while it holds none. A node keeps it beside the
// font it took, so a node drawn again by a later render thread (a display paused and resumed keeps its tree),
// or by this one after a Free, takes a font of the cache as it is now.
thread_local unsigned long long tls_nGeneration = 0;
// Shared by all threads and atomic, so no two fillings of any caches get the same number; it
// starts at 1 so that 0 can mean "none".
std::atomic<unsigned long long> s_nNextGeneration { 1 };

// The first call after a thread starts, or after Free, takes a fresh number: thread A gets 1,
// thread B gets 2, and A after a Free gets 3, so a node still holding A's generation 1 fetches its
// font again.
unsigned long long CacheGeneration()
{
    if (!tls_nGeneration)
        tls_nGeneration = s_nNextGeneration++;
    return tls_nGeneration;
}

int SurfaceScale(ClsSurface const& surface)
{
    unsigned char* pixels;
    int x1, y1, x2, y2, scale;
    unsigned long stride;
    surface.Get(pixels, x1, y1, x2, y2, scale, stride);
    return scale;
}

// Gives the int-y constructor a value it can pass to the constructor that takes animated values.
ClsAnimatedValue AtOnce(int value)
{
    ClsAnimatedValue fixed;
    fixed = value;
    return fixed;
}

bool IsSeparator(char c)
{
    return c == ' ' || c == '\t';
}

// Calls visit with each run of characters between spaces and tabs; runs of separators make no empty words.
template <typename Visit> void ForEachWord(ClsString const& text, Visit visit)
{
    char const* chars = text;
    unsigned long const length = text.Length();
    unsigned long start = 0;
    while (start < length) {
        while (start < length && IsSeparator(chars[start]))
            start++;
        unsigned long end = start;
        while (end < length && !IsSeparator(chars[end]))
            end++;
        // For "  ab\t c " this visits "ab" and then "c"; trailing separators leave start at length
        // and end the loop.
        if (end > start)
            visit(ClsString(chars + start, end - start));
        start = end;
    }
}

// Used only to find how many gaps a justified line has.
int CountWords(ClsString const& text)
{
    int words = 0;
    ForEachWord(text, [&](ClsString const&) { words++; });
    return words;
}

} // namespace

// A linear scan over this thread's entries. A miss adds the new font even when Init fails, so the
// same name and size is never opened twice.
ClsFont* ClsFontDrawCache::Find(ClsString const& name, int size)
{
    for (CachedFont const& entry : tls_fonts) {
        if (entry.size == size && entry.name == name)
            return entry.font;
    }
    auto* font = new ClsFont;
    font->Init(name, size);
    tls_fonts.AddTail(CachedFont { name, size, font });
    return font;
}

// Resetting the generation to 0 makes the next CacheGeneration hand out a new number, so nodes
// holding one of the deleted pointers fetch a font again instead of using it.
void ClsFontDrawCache::Free()
{
    for (CachedFont const& entry : tls_fonts)
        delete entry.font;
    tls_fonts.RemoveAll();
    tls_nGeneration = 0;
}

int ClsFontDrawCache::ShadowDepth(int shadowOffset)
{
    return shadowOffset != 0 ? shadowOffset + ClsFont::kInitialShadowBlur : 0;
}

ClsFontDrawCache::ClsFontDrawCache(
    ClsDisplayFont const& font, ClsColour const& colour, ClsAnimatedValue const& alpha, int shadowOffset)
    : m_name(font.GetName())
    , m_nSize(font.GetSize())
    , m_colour(colour)
    , m_alpha(alpha)
    , m_bShadow(shadowOffset != 0)
    , m_nShadowOffset(shadowOffset)
{
}

// One font is shared by every node on the thread with the same name and device size. The shadow
// offset is therefore set on each call, since another node may have set its own offset in between.
ClsFont& ClsFontDrawCache::Font(ClsSurface const& surface)
{
    int const scale = SurfaceScale(surface);
    unsigned long long const generation = CacheGeneration();
    if (!m_pFont || m_nFontGeneration != generation || m_nFontScale != scale) {
        m_pFont = Find(m_name, m_nSize * scale);
        m_nFontGeneration = generation;
        m_nFontScale = scale;
    }
    if (m_bShadow)
        m_pFont->SetShadowOffset(m_nShadowOffset);
    return *m_pFont;
}

unsigned char ClsFontDrawCache::Opacity(unsigned char parent) const
{
    return blend(parent, (unsigned char)(int)m_alpha.CurrentValue());
}

bool ClsFontDrawCache::PrintLook(ClsDrawPrint& print) const
{
    print.Mix(m_name);
    print.Mix(m_nSize);
    print.Mix(m_bShadow);
    print.Mix(m_nShadowOffset);
    return print.Mix(m_colour) && print.Mix(m_alpha);
}

ClsFontDraw::ClsFontDraw(ClsDisplayFont const& font, ClsString const& text, ClsAnimatedValue const& x,
    ClsAnimatedValue const& y, ClsColour const& colour, ClsAnimatedValue const& alpha, int shadowOffset, int tracking)
    : ClsFontDrawCache(font, colour, alpha, shadowOffset)
    , m_text(text)
    , m_x(x)
    , m_y(y)
    , m_nTracking(tracking)
{
}

ClsFontDraw::ClsFontDraw(ClsDisplayFont const& font, ClsString const& text, ClsAnimatedValue const& x, int y,
    ClsColour const& colour, ClsAnimatedValue const& alpha, int shadowOffset, int tracking)
    : ClsFontDraw(font, text, x, AtOnce(y), colour, alpha, shadowOffset, tracking)
{
}

// The text and tracking are mixed whatever happens; the && chain returns false as soon as the look
// or either coordinate is animating.
bool ClsFontDraw::Fingerprint(ClsDrawPrint& print) const
{
    print.Mix(m_text);
    print.Mix(m_nTracking);
    return PrintLook(print) && print.Mix(m_x) && print.Mix(m_y);
}

// The shadow colour is set on each draw for the same reason as the offset: another node sharing
// this font may have changed it.
bool ClsFontDraw::Draw(ClsSurface const& surface, unsigned char alpha, ClsRect const&, ClsRect& dirty, int& nextMs)
{
    ClsFont& font = Font(surface);
    if (m_bShadow)
        font.SetShadowColour(m_shadowColour);
    // Advanced before CurrentValue is read, so the line is drawn at this frame's position.
    // Truncation of the dirty rectangle: x 10.7 and width 40.2 give left 10 and right int(50.9) =
    // 50.
    bool const animating = Advance(nextMs, m_x, m_y);
    float const x = float(m_x.CurrentValue());
    float const y = float(m_y.CurrentValue());
    float width = 0, height = 0;
    font.Draw(surface, m_text, x, y, m_colour, Opacity(alpha), m_bShadow, m_nTracking, width, height);
    if (animating)
        dirty = ClsRect(int(x), int(y), int(x + width), int(y + height));
    return true;
}

ClsFont2Draw::ClsFont2Draw(ClsDisplayFont const& font, unsigned long codePoint, int x, int y, ClsColour const& colour,
    ClsAnimatedValue const& alpha, int shadowOffset)
    : ClsFontDrawCache(font, colour, alpha, shadowOffset)
    , m_nCodePoint(codePoint)
    , m_x(x)
    , m_y(y)
{
}

bool ClsFont2Draw::Fingerprint(ClsDrawPrint& print) const
{
    print.Mix(m_nCodePoint);
    print.Mix(m_x);
    print.Mix(m_y);
    return PrintLook(print);
}

bool ClsFont2Draw::Draw(ClsSurface const& surface, unsigned char alpha, ClsRect const&, ClsRect& dirty, int& nextMs)
{
    ClsFont& font = Font(surface);
    // Only the colour and opacity can animate here; the position is fixed.
    bool const animating = Advance(nextMs);
    float width = 0, height = 0;
    font.Draw(surface, m_nCodePoint, float(m_x), float(m_y), m_colour, Opacity(alpha), m_bShadow, width, height);
    if (animating)
        dirty = ClsRect(m_x, m_y, m_x + int(width), m_y + int(height));
    return true;
}

ClsFontWrappedDraw::ClsFontWrappedDraw(ClsDisplayFont const& font, ClsString const& text, int x, int y,
    ClsColour const& colour, ClsAnimatedValue const& alpha, int shadowOffset, int width, int alignment)
    : ClsFontDrawCache(font, colour, alpha, shadowOffset)
    , m_text(text)
    , m_x(x)
    , m_y(y)
    , m_nWidth(width)
    , m_nAlignment(alignment)
{
}

bool ClsFontWrappedDraw::Fingerprint(ClsDrawPrint& print) const
{
    print.Mix(m_text);
    print.Mix(m_x);
    print.Mix(m_y);
    print.Mix(m_nWidth);
    print.Mix(m_nAlignment);
    return PrintLook(print);
}

// The split uses m_nWidth × scale because the font is sized in device pixels. line.width is device
// pixels too and is divided back by scale to logical units.
bool ClsFontWrappedDraw::Draw(
    ClsSurface const& surface, unsigned char alpha, ClsRect const&, ClsRect& dirty, int& nextMs)
{
    ClsFont& font = Font(surface);
    bool const animating = Advance(nextMs);
    int const scale = SurfaceScale(surface);
    if (!m_bSplit) {
        font.SplitIntoLines(m_text, m_nWidth * scale, m_lines);
        m_bSplit = true;
    }
    colourRGB const colour = m_colour;
    unsigned char const opacity = Opacity(alpha);
    int lineY = m_y;
    for (auto const* node = m_lines.GetHead(); node; node = node->next) {
        ClsFont::lineInfo const& line = node->data;
        int const lineWidth = int(line.width / float(scale));
        // The last line, and any line ended by a line break, is laid out as if left-aligned rather
        // than justified.
        bool const justify = m_nAlignment == 2 && node->next && !line.lineBreak;
        if (justify) {
            float extra = 0;
            int const words = CountWords(line.text);
            // Gaps are widened only when the line has at least two words and fills 75–100% of the
            // width. For example, width 200, measured 170 and 4 words give 30 / 3 = 10 extra per
            // gap. Otherwise extra stays 0, and the words are still drawn one by one.
            if (words >= 2) {
                float const measured = font.Width(line.text) / float(scale);
                if (measured < float(m_nWidth) && measured >= 0.75f * float(m_nWidth))
                    extra = (float(m_nWidth) - measured) / float(words - 1);
            }
            DrawSpread(font, surface, line.text, lineY, extra, colour, opacity, scale);
        } else {
            int lineX = m_x;
            // With m_x 10, width 200 and lineWidth 150, right alignment starts at 60 and centring
            // at 10 + 50 / 2 = 35.
            if (m_nAlignment == 1)
                lineX = m_x + m_nWidth - lineWidth;
            else if (m_nAlignment == 0)
                lineX = m_x + (m_nWidth - lineWidth) / 2;
            float width = 0, height = 0;
            font.Draw(surface, line.text, float(lineX), float(lineY), colour, opacity, m_bShadow, 0, width, height);
        }
        // The font height is in device pixels; dividing by scale gives logical units, truncated,
        // so each line advances by a whole logical pixel.
        lineY += int(font.Height()) / scale;
    }
    // The dirty area spans the whole block width, from the first line's top to just below the last
    // line.
    if (animating)
        dirty = ClsRect(m_x, m_y, m_x + m_nWidth, lineY);
    return true;
}

void ClsFontWrappedDraw::DrawSpread(ClsFont& font, ClsSurface const& surface, ClsString const& line, int lineY,
    float extra, colourRGB const& colour, unsigned char alpha, int scale)
{
    // The pen moves by each word's drawn width plus a space's advance in logical pixels plus the
    // extra share.
    float const gap = font.Width((unsigned long)' ') / float(scale) + extra;
    float penX = float(m_x);
    ForEachWord(line, [&](ClsString const& word) {
        float width = 0, height = 0;
        font.Draw(surface, word, penX, float(lineY), colour, alpha, m_bShadow, 0, width, height);
        penX += width + gap;
    });
}
