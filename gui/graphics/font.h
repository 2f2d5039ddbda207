// ClsFont: one font file opened with FreeType at one pixel size. It measures characters, texts and wrapped
// lines, and draws text into a surface in a colour and opacity, with an optional soft drop shadow; the advance
// and height of each character and its rendered coverage are made once and kept. A character the file lacks
// is measured and drawn from an installed font that has it (gui/graphics/fontFallback.h), at the same size, so
// lines wrap where they are drawn. Slide pagination and the
// views measure through it (ClsDisplayFont shares one per file and size); each render thread draws with fonts
// of its own. A font belongs to one thread at a time.
#pragma once

#include "core/base/colourPacking.h"
#include "core/base/list.h"
#include "core/base/map.h"
#include "core/base/string2.h"
#include "gui/graphics/glyphBitmap.h"

#include <memory>
#include <vector>

class ClsSurface;
struct ClsFontTestAccess;
struct FT_LibraryRec_;
struct FT_FaceRec_;

// The weight a variable font is opened at: 600, brought within the font's weight axis (design units, 16.16
// fixed point as FreeType gives them). The axis minimum wins over 600, the maximum over both.
long VariableFontWeight(long axisMinimum, long axisMaximum);

class ClsFont {
public:
    // One wrapped line: its text, its width in the font's pixels, and whether a line-break character ended it
    // (rather than the width).
    struct lineInfo {
        ClsString text;
        float width = 0;
        bool lineBreak = false;
    };

    ClsFont() = default;
    ~ClsFont();
    ClsFont(ClsFont const&) = delete;
    ClsFont& operator=(ClsFont const&) = delete;

    // Opens the first face of the file at size pixels per em (size points at 72 dpi), releasing any face
    // opened before. A variable font with a weight axis opens at weight 600 within that axis. False, traced
    // with FreeType's error code, when the file cannot be opened or sized; the font is then empty.
    bool Init(ClsString const& path, int size);
    // Releases the face and forgets every measurement and glyph; the font is empty afterwards. Always true.
    bool Free();
    bool IsInitialised() const { return m_bInitialised; }
    // Whether the font's own file has a glyph for the character (false for an empty font).
    bool Covers(unsigned long codePoint) const;
    // Sizes the open face again and forgets what was measured at the old size. False for an empty font, and,
    // traced, when FreeType refuses the size (the font then keeps the old one).
    bool SetSize(int size);

    // Measurements are in pixels at the font's size; an empty font measures 0 throughout.
    // The horizontal advance of the character.
    float Width(unsigned long codePoint);
    // The height of the character's outline (its bounding box).
    float Height(unsigned long codePoint);
    // The widest line of the text: line-break characters (10, 13) end a line.
    float Width(ClsString const& text);
    // The tallest character of the text; 0 for an empty text.
    float Height(ClsString const& text);
    // How far the text's characters reach below the baseline: the deepest descender; 0 when none reaches below.
    float Depth(ClsString const& text);
    // The line height: size × 1.2.
    float Height() const;
    // The height of the text wrapped to width as SplitIntoLines wraps it: a line height for the first line and
    // one more for every line break and every wrap. An empty text is one line; so is the empty line after a
    // trailing line break, which SplitIntoLines leaves out.
    float HeightWrapped(ClsString const& text, float width);
    // The lines of the text wrapped to width. Every line-break character ends a line (so "\r\n" leaves an
    // empty one between). A word that does not fit moves to the next line, after the blanks before it, which
    // stay at the end of the line they fit on; a run of blanks that does not fit ends the line and is dropped.
    // A word here runs to the next place a line may break (core/base/lineBreaks.h), so Chinese and Japanese
    // break between their characters; a word wider than width stands alone. No lines for an empty text or font.
    void SplitIntoLines(ClsString const& text, int width, ClsList<lineInfo>& lines);

    // Draws the text with its top at (x, y) in the surface's logical units, each character tracking pixels
    // closer to the one before, in the colour at opacity alpha and, when shadow is set, over its shadow. Adds
    // the advances (less the tracking) to width, and raises height to the largest character height; callers
    // pass zeros. Nothing is drawn or measured at alpha 0 or with an empty font.
    void Draw(ClsSurface const& surface, ClsString const& text, float x, float y, colourRGB const& colour,
        unsigned char alpha, bool shadow, int tracking, float& width, float& height);
    // One character, as above; width and height are set to its advance and height in logical units.
    void Draw(ClsSurface const& surface, unsigned long codePoint, float x, float y, colourRGB const& colour,
        unsigned char alpha, bool shadow, float& width, float& height);

    // The shadow: offset right and down (3), colour (black), blur radius (kInitialShadowBlur) and opacity (164
    // of 255, taken with the text's own). Shadows cached at the old blur are made again at the next draw. The
    // blur spreads the shadow past its offset: it reaches offset + blur below the character.
    static constexpr int kInitialShadowBlur = 3;
    void SetShadowOffset(int offset) { m_nShadowOffset = offset; }
    void SetShadowColour(colourRGB const& colour) { m_shadowColour = colour; }
    void SetShadowAlpha(int alpha) { m_nShadowAlpha = alpha; }
    void SetShadowBlur(int blur);

private:
    friend struct ClsFontTestAccess;

    struct Metrics {
        float height;
        float advance;
        float depth; // below the baseline; negative for a character that stands above it
    };
    // A rendered character. The advance and height are in logical units of the surface it was first drawn
    // on: a font is drawn at one scale.
    struct Glyph {
        ClsGlyphBitmap bitmap;
        ClsGlyphBitmap shadow; // made on first use
        // The shadow as drawn under the glyph at full opacity (PrepareShadowBitmap), for the opacity and
        // the glyph's offset it was made for; made again when either changes.
        ClsGlyphBitmap readyShadow;
        int readyOpacity = -1;
        int readyX = 0;
        int readyY = 0;
        int left = 0;
        int top = 0;
        float advance = 0;
        float height = 0;
    };

    // An installed font opened for the characters the file lacks, at the font's size; a face that would not
    // open stays null and is not tried again.
    struct Fallback {
        ClsString path;
        int index = 0;
        FT_FaceRec_* face = nullptr;
    };

    Metrics const* Measure(unsigned long codePoint);
    // The face that draws the character: the font's own, or a fallback that has it.
    FT_FaceRec_* FaceFor(unsigned long codePoint);
    Glyph* Render(unsigned long codePoint, int scale);
    // Blends the glyph's shadow at (x, y) for text at opacity alpha, the glyph's device pixel (i + glyphX,
    // j + glyphY) lying on the shadow's (i, j).
    void DrawShadow(Glyph& glyph, ClsSurface const& surface, int x, int y, int glyphX, int glyphY, unsigned char alpha);
    // Walks the text as SplitIntoLines wraps it, calling ended(start, end, width, lineBreak) for each line
    // that a break or a wrap ends (start and end are byte positions); returns where the last line starts and
    // sets its width.
    template <typename LineEnded>
    unsigned long Wrap(ClsString const& text, float width, float& lastWidth, LineEnded&& ended);
    // The end of the run of blanks, or of the word, that begins with first, read just before pos; and its width.
    unsigned long RunEnd(ClsString const& text, unsigned long pos, unsigned long first, float& width);
    void ForgetMeasurements();
    void SetDefaultWeight(FT_FaceRec_* face);
    void Release();

    FT_LibraryRec_* m_library = nullptr;
    FT_FaceRec_* m_face = nullptr;
    std::vector<Fallback> m_fallbacks;
    int m_nSize = 0;
    bool m_bInitialised = false;
    ClsMap<unsigned long, Metrics> m_metrics;
    ClsMap<unsigned long, std::unique_ptr<Glyph>> m_glyphs;
    int m_nShadowOffset = 3;
    colourRGB m_shadowColour { 0, 0, 0 };
    int m_nShadowBlur = kInitialShadowBlur;
    int m_nShadowAlpha = 164;
};
