/*
 * Lays out and draws the output's lyric page and its small next-text and credit lines. ClsTextView
 * reads a page with bracketed chords code point by code point into lines of words and chord
 * entries measured in pixels. It then fits them to the view, either by laying them out again at
 * smaller sizes (setText with fit) or by one size for all of a song's pages (setTextSize with
 * pages). Pieces places what the last Layout or ScaleLayout stored, using the fonts' current
 * heights, and OnDraw draws each piece with a shadow. ClsNextTextView strips chords, keeps one
 * line or a wrapped block, and draws it against its bottom edge with shadow offset 0.
 */
#include "view/output/textView.h"

#include "core/base/directories.h"
#include "data/utilities.h"
#include "gui/graphics/draw.h"
#include "gui/graphics/textDraw.h"
#include "gui/views/atOnce.h"

#include <algorithm>

namespace {

// Text pieces are drawn opaque over their shadow; the view's own alpha fades them.
constexpr int kShadowOffset = 5;

// Truncates toward zero: 45 times 0.9 gives 40, not 41.
int Scaled(int value, float factor)
{
    return int(float(value) * factor);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The runs of characters other than space and tab.
ClsList<ClsString> Words(ClsString const& text)
{
    ClsList<ClsString> words;
    char const* p = text;
    char const* end = p + text.Length();
    while (p < end) {
        while (p < end && IsBlank(*p))
            p++;
        char const* start = p;
        while (p < end && !IsBlank(*p))
            p++;
        // Only runs of at least one character are kept, so leading, trailing or doubled blanks
        // make no empty words.
        if (p > start)
            words.AddTail(ClsString(start, (unsigned long)(p - start)));
    }
    return words;
}

} // namespace

bool ClsTextView::Init(ClsString const& font)
{
    return LoadFonts(font);
}

bool ClsTextView::LoadFonts(ClsString const& font)
{
    ClsString const main = font.IsEmpty() ? g_directoryResource + ClsView::s_font_name : g_directoryContent + font;
    ClsString const second
        = font.IsEmpty() ? g_directoryResource + ClsView::s_bold_font_name : g_directoryContent + font;
    m_mainFont.Init(main, kMainFontSize);
    if (!m_mainFont.IsInitialized())
        return false;
    m_secondFont.Init(second, kSecondFontSize);
    return m_secondFont.IsInitialized();
}

bool ClsTextView::setFont(ClsString const& font)
{
    // Releasing first means a failed load leaves the view without its old fonts.
    Free();
    if (!LoadFonts(font))
        return false;
    SetChanged(true);
    return true;
}

bool ClsTextView::Free()
{
    m_mainFont.Free();
    m_secondFont.Free();
    return true;
}

bool ClsTextView::setChords(bool show)
{
    m_bShowChords = show;
    return true;
}

bool ClsTextView::setKey(int shift, bool sharp)
{
    m_nKeyShift = shift;
    m_bSharp = sharp;
    SetChanged(true);
    return true;
}

bool ClsTextView::setColour(ClsColour const& colour)
{
    m_colour = colour;
    SetChanged(true);
    return true;
}

bool ClsTextView::setAlign(long align)
{
    m_nAlign = align;
    SetChanged(true);
    return true;
}

bool ClsTextView::SetFontSizes(int main, int second)
{
    // The main result is taken first so the second font is sized even when the main one fails; the
    // result needs both.
    bool const mainSet = m_mainFont.SetSize(main);
    return m_secondFont.SetSize(second) && mainSet;
}

int ClsTextView::SecondSize(int mainSize)
{
    // E.g. 50 gives 40 and 33 gives 26, truncated.
    return int(mainSize * double(kSecondFontSize) / double(kMainFontSize));
}

bool ClsTextView::setTextSize(int size)
{
    // Both SetSize results are ignored; the call reports true either way.
    if (size == 0)
        return true;
    SetFontSizes(size, SecondSize(size));
    return true;
}

bool ClsTextView::getTextSize(int& size) const
{
    size = m_mainFont.GetSize();
    return true;
}

int ClsTextView::Width() const
{
    return int(GetWidth().FinalValue());
}

int ClsTextView::Height() const
{
    return int(GetHeight().FinalValue());
}

ClsString ClsTextView::ChordName(ChordEntry const& chord) const
{
    return codeToChord(chord.text, m_nKeyShift, m_bSharp);
}

bool ClsTextView::setText(ClsString const& text, bool fit)
{
    ClsString source = text;
    // With chords hidden the text goes through stripChords and is trimmed before layout; with
    // chords shown it is laid out as given.
    if (!m_bShowChords) {
        source = stripChords(text);
        source.Trim(true);
    }
    Layout(source);
    // Font sizes are whole pixels and so are line heights, and the shadow does not grow with the font: the
    // layout scaled by the factor is not the one drawn at the sizes it gives, and could end a few rows below
    // the view. The page is laid out again at those sizes instead, until it fits or cannot shrink.
    while (fit) {
        int const width = Width();
        int const height = Height();
        // E.g. a layout 1100 wide in a view 1000 wide gives 0.909, so fonts 100 and 80 become 90
        // and 72 and the page is laid out again.
        float factor = m_nMaximumWidth > width ? float(width) / float(m_nMaximumWidth) : 1.0f;
        if (m_nHeight > height)
            factor = std::min(factor, float(height) / float(m_nHeight));
        // A factor of 1 means the layout fits; 0 comes from a view with no width or height that
        // has lines, and would shrink the fonts to nothing.
        if (factor == 0 || factor == 1.0f)
            break;
        int const main = Scaled(m_mainFont.GetSize(), factor);
        int const second = Scaled(m_secondFont.GetSize(), factor);
        // When truncation leaves both sizes as they are, no later pass could change the layout, so
        // the loop stops instead of repeating forever.
        if (main == m_mainFont.GetSize() && second == m_secondFont.GetSize())
            break;
        SetFontSizes(main, second);
        Layout(source);
    }
    SetChanged(true);
    return true;
}

void ClsTextView::Layout(ClsString const& source)
{
    m_lines.RemoveAll();
    m_nMaximumWidth = 0;
    m_nHeight = 0;

    // Words are measured in the font they are drawn in: the main font beside chords, the second
    // when chords are hidden.
    ClsDisplayFont const& lyricFont = m_bShowChords ? m_mainFont : m_secondFont;
    char const* bytes = source;
    unsigned long const length = source.Length();
    Line line;
    int w = 0;
    int pendingX = 0;
    bool inChord = false;
    unsigned long segment = 0; // where the bytes since the last delimiter start
    unsigned long pos = 0;
    for (;;) {
        // at is the code point's first byte and pos moves past it; piece() is the bytes from
        // segment up to, not including, the delimiter at at.
        unsigned long const at = pos;
        unsigned long const cp = pos < length ? source.NextCodePoint(pos) : 0;
        auto piece = [&] { return ClsString(bytes + segment, at - segment); };
        // A second '[' inside a chord becomes part of the chord's text; a ']' outside one is an
        // ordinary, measured character.
        if (cp == '[' && !inChord) {
            line.text += piece();
            // Characters inside the brackets add nothing to w; in 'Amazing [C]grace' the chord's x
            // is the width of 'Amazing '.
            pendingX = w;
            inChord = true;
        } else if (cp == ']' && inChord) {
            line.chords.AddTail(ChordEntry { piece(), pendingX });
            inChord = false;
        } else if (cp == 0 || cp == '\n' || cp == '\r') {
            // An unclosed chord runs on into the next line: the flag stays as it is.
            if (inChord)
                line.chords.AddTail(ChordEntry { piece(), pendingX });
            else
                line.text += piece();
            // A '\r\n' pair ends two lines; the second is empty and EndLine drops it.
            EndLine(line, w);
            line = Line();
            w = 0;
            if (cp == 0)
                break;
        } else {
            if (!inChord)
                w += lyricFont.Width(cp);
            // Skipping the segment update keeps segment at the run's start, so the next
            // delimiter's piece covers every character since the last one.
            continue;
        }
        segment = pos;
    }
    // Added once, for the last line only, so m_nHeight reaches the last row drawn.
    m_nHeight += BelowLastLine();
}

int ClsTextView::BelowLastLine() const
{
    ClsDisplayFont const& lyricFont = m_bShowChords ? m_mainFont : m_secondFont;
    int const depth = m_lines.IsEmpty() ? 0 : lyricFont.Depth(m_lines.GetTail()->data.text);
    // Example: a line height of 96 at size 80 leaves 16 rows below the baseline; descenders 20
    // deep with a shadow depth of 3 add 7 rows, while a shallow last line adds 0.
    int const roomBelowBaseline = lyricFont.Height() - lyricFont.GetSize();
    return std::max(0, depth + ClsFontDraw::ShadowDepth(kShadowOffset) - roomBelowBaseline);
}

void ClsTextView::EndLine(Line& line, int width)
{
    if (m_bShowChords) {
        for (ChordEntry const& chord : line.chords) {
            int const chordWidth = m_secondFont.Width(ChordName(chord));
            // Chord names are measured in the second font, as drawn. A chord nearer the start than
            // its own width adds that width, for the shift PlaceChordLine gives it; one reaching
            // past the width so far adds its width again, and that test already sees the grown
            // width.
            if (chord.x < chordWidth)
                width += chordWidth;
            if (chord.x + chordWidth > width)
                width += chordWidth;
        }
    }
    // A line with no words is dropped unless chords show and it has some, so blank source lines
    // take no height.
    if (line.text.IsEmpty() && !(m_bShowChords && !line.chords.IsEmpty()))
        return;
    line.width = width;
    m_lines.AddTail(line);
    m_nMaximumWidth = std::max(m_nMaximumWidth, width);
    // Chords shown: a chord row in the second font above words in the main font; hidden: one row
    // in the second font.
    m_nHeight += m_secondFont.Height() + (m_bShowChords ? m_mainFont.Height() : 0);
}

void ClsTextView::ScaleLayout(float factor)
{
    // Only the stored layout values scale, not the font sizes, each truncated: 1234 times 0.8
    // gives 987.
    m_nMaximumWidth = Scaled(m_nMaximumWidth, factor);
    m_nHeight = Scaled(m_nHeight, factor);
    for (auto* node = m_lines.GetHead(); node; node = node->next) {
        node->data.width = Scaled(node->data.width, factor);
        for (auto* chord = node->data.chords.GetHead(); chord; chord = chord->next)
            chord->data.x = Scaled(chord->data.x, factor);
    }
}

bool ClsTextView::setTextSize(ClsList<ClsString> const& pages, float scale)
{
    int const width = Width();
    int const height = Height();
    if (width < 1 || height < 1)
        return true;
    // Every page is measured from the base sizes, whatever size the fonts were left at.
    SetFontSizes(kMainFontSize, kSecondFontSize);
    float factor = 1.0f;
    if (!pages.IsEmpty()) {
        int largestWidth = 0;
        int largestHeight = 0;
        for (ClsString const& page : pages) {
            // Unfitted layout at base sizes; the widest and the tallest may come from different
            // pages, and the layout left afterwards is the last page's.
            setText(page, false);
            largestWidth = std::max(largestWidth, m_nMaximumWidth);
            largestHeight = std::max(largestHeight, m_nHeight);
        }
        // Example: a 1920 by 1080 view with pages at most 2400 wide and 900 tall: width gives 0.8,
        // height 1.2, so 0.8 and fonts 80 and 64 at scale 1; pages 960 wide and 360 tall give 2,
        // fonts 200 and 160.
        factor = largestWidth != 0 ? float(width) / float(largestWidth) : 1.0f;
        if (largestHeight != 0 && float(height) / float(largestHeight) <= factor)
            factor = float(height) / float(largestHeight);
    }
    if (factor != 0) {
        int main = int(factor * kMainFontSize * scale);
        int second = int(factor * kSecondFontSize * scale);
        // The text size slider reaches 0, where the product would draw nothing. A page whose fitted size is
        // below the smallest still shows at its fitted size, so every page of the song keeps one size.
        int const smallest = std::max(1, std::min(width / kWidthPerSmallestSize, int(factor * kMainFontSize)));
        // In the 1920-wide view at factor 0.8 and scale 0, main is 0 and smallest is min(48, 80) =
        // 48, giving fonts 48 and 38; at factor 0.3 smallest drops to the fitted 30.
        if (main < smallest) {
            main = smallest;
            second = SecondSize(main);
        }
        SetFontSizes(main, second);
        // The layout left by the last page is scaled by the fit factor alone, not by scale.
        ScaleLayout(factor);
    }
    SetChanged(true);
    return true;
}

bool ClsTextView::OnResize(int, int)
{
    return true;
}

namespace {

void Place(ClsList<ClsTextView::Piece>& pieces, bool main, bool chord, ClsString const& text, int x, int y)
{
    // Empty text makes no piece, so a line of chords alone draws no word row.
    if (text.HasContent())
        pieces.AddTail(ClsTextView::Piece { chord, main, text, x, y });
}

} // namespace

void ClsTextView::PlaceChordLine(ClsList<Piece>& pieces, Line const& line, int x, int y) const
{
    // shift grows for each chord that would cross the left edge and carries to every later chord
    // on the line; e.g. a chord at x 0 whose name is 60 wide is shifted 30 and starts at the
    // line's x.
    int shift = 0;
    for (ChordEntry const& chord : line.chords) {
        ClsString const name = ChordName(chord);
        int const chordWidth = m_secondFont.Width(name);
        // A chord at the very start of the line would hang out to its left: the line's chords move right.
        if (chord.x - chordWidth / 2 < 0)
            shift += chordWidth / 2;
        Place(pieces, false, true, name, x + chord.x + shift - chordWidth / 2, y);
    }
    // The words keep their place: only the chords move, and the word row starts one second-font
    // line below the chord row.
    Place(pieces, true, false, line.text, x, y + m_secondFont.Height());
}

void ClsTextView::PlaceJustified(ClsList<Piece>& pieces, Line const& line, int x, int y, int blockWidth) const
{
    ClsList<ClsString> const words = Words(line.text);
    int const lineWidth = m_secondFont.Width(line.text);
    int const gaps = int(words.GetCount()) - 1;
    // Lines of one word, already as wide as the block, or under three quarters of it, are placed
    // as they are, so a short line is not spread across the page.
    if (gaps < 1 || lineWidth >= blockWidth || lineWidth < int(blockWidth * 0.75)) {
        Place(pieces, false, false, line.text, x, y);
        return;
    }
    int const gap = blockWidth - lineWidth;
    int const extra = gap / gaps;
    int remainder = gap % gaps;
    int const space = m_secondFont.Width(ClsString(" "));
    for (auto* word = words.GetHead(); word; word = word->next) {
        Place(pieces, false, false, word->data, x, y);
        if (!word->next)
            break;
        // Each step uses one space's width, so a run of blanks in the source closes to one space
        // plus the extra.
        x += m_secondFont.Width(word->data) + space + extra;
        if (remainder > 0) {
            x++;
            remainder--;
        }
    }
}

ClsList<ClsTextView::Piece> ClsTextView::Pieces() const
{
    ClsList<Piece> pieces;
    int const width = Width();
    int const height = Height();
    // The block is as wide as the widest line but never wider than the view, centred across it; y
    // centres the layout height and goes negative when the page is taller than the view.
    int const blockWidth = m_nMaximumWidth < width ? m_nMaximumWidth : width;
    int const blockX = (width - blockWidth) / 2;
    int y = (height - m_nHeight) / 2;
    for (auto* entry = m_lines.GetHead(); entry; entry = entry->next) {
        Line const& line = entry->data;
        int x;
        if (m_nAlign == 1)
            x = blockX + blockWidth - line.width;
        else if (m_nAlign == -1 || m_nAlign == 2)
            x = blockX;
        else
            x = blockX + (blockWidth - line.width) / 2;
        // With chords shown justification is not applied, whatever the alignment.
        if (m_bShowChords) {
            PlaceChordLine(pieces, line, x, y);
            y += m_secondFont.Height() + m_mainFont.Height();
            continue;
        }
        // Justification leaves the page's last line as it is.
        if (m_nAlign == 2 && entry->next)
            PlaceJustified(pieces, line, x, y, blockWidth);
        else
            Place(pieces, false, false, line.text, x, y);
        y += m_secondFont.Height();
    }
    return pieces;
}

bool ClsTextView::OnDraw(ClsViewDraw& node)
{
    for (Piece const& piece : Pieces()) {
        ClsDisplayFont const& font = piece.main ? m_mainFont : m_secondFont;
        // Chords and words share m_colour; main picks the font the piece was measured in.
        node.Add(new ClsFontDraw(font, piece.text, AtOnce(piece.x), piece.y, m_colour, AtOnce(255), kShadowOffset, 0));
    }
    return true;
}

bool ClsNextTextView::Init(bool firstLineOnly, ClsString const& font, int size)
{
    m_bFirstLineOnly = firstLineOnly;
    m_nTextSize = size;
    // The size given here is also the one DrawnHeight and OnDraw use for the one-line spacing.
    m_font.Init(font.IsEmpty() ? g_directoryResource + ClsView::s_bold_font_name : g_directoryContent + font, size);
    if (!m_font.IsInitialized())
        return false;
    m_text.setFont(m_font);
    return true;
}

bool ClsNextTextView::SetText(ClsString const& text)
{
    ClsString shown = stripChords(text);
    if (m_bFirstLineOnly) {
        // Only '\n' is searched for; a text without one is kept whole.
        size_t const lineEnd = shown.Find("\n");
        if (lineEnd != ClsString::NotFound)
            shown = shown.Left(lineEnd);
    }
    shown.Trim(false);
    m_text = shown;
    SetChanged(true);
    return true;
}

bool ClsNextTextView::SetColour(ClsColour const& colour)
{
    m_colour = colour;
    SetChanged(true);
    return true;
}

bool ClsNextTextView::SetTextSize(int size)
{
    m_nTextSize = size;
    m_font.SetSize(size);
    // The handle is the one the text already holds, but its measure changed: the text measures again.
    m_text.setFont(ClsPointer<ClsDisplayFont>());
    m_text.setFont(m_font);
    return true;
}

bool ClsNextTextView::Free()
{
    // The text drops its font handle before the font is freed, so it holds none to a released
    // font.
    m_text.setFont(ClsPointer<ClsDisplayFont>());
    m_font.Free();
    return true;
}

bool ClsNextTextView::OnResize(int, int)
{
    return false;
}

int ClsNextTextView::DrawnHeight() const
{
    char const* text = m_text.GetText();
    // One line takes one and a half times the text size, e.g. 60 rows at size 40, where OnDraw
    // places it.
    if (m_bFirstLineOnly)
        return *text ? int(m_nTextSize * 1.5) : 0;
    // The block sits on the bottom edge, so the lines below the empty ones are drawn where they would be alone.
    while (*text == '\n' || *text == '\r')
        text++;
    return *text ? m_font.HeightWrapped(text, int(GetWidth().FinalValue())) : 0;
}

bool ClsNextTextView::OnDraw(ClsViewDraw& node)
{
    ClsString const& text = m_text.GetText();
    if (text.IsEmpty())
        return true;
    int const width = int(GetWidth().FinalValue());
    int const height = int(GetHeight().FinalValue());
    if (m_bFirstLineOnly) {
        // Right-aligned by the measured width, with its top one and a half sizes above the bottom
        // edge.
        node.Add(new ClsFontDraw(m_font, text, AtOnce(width - m_text.Width()), height - int(m_nTextSize * 1.5),
            m_colour, AtOnce(255), 0, 0));
        return true;
    }
    int const wrappedHeight = m_font.HeightWrapped(text, width);
    // Wrapped at the view's width, with its top the wrapped height above the bottom edge.
    node.Add(new ClsFontWrappedDraw(m_font, text, 0, height - wrappedHeight, m_colour, AtOnce(255), 0, width, -1));
    return true;
}
