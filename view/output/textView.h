// The two text views of the output display. ClsTextView lays out one page of lyrics or slide text, with the
// chord names above the words when chords are shown, sizes its fonts so that the page (or the largest page of
// a slide) fits its rectangle, and draws it with a shadow. ClsNextTextView draws a small text: the first line
// of the next text, right-aligned, or a short block (title, artists, CCLI number) wrapped and sitting on its
// bottom edge. The output view makes, sizes and feeds both; they live on the loop thread.
//
// Chords come inline, in brackets before the syllable they belong to, in the encoded form of chordToCode
// ("[%4]Amazing"), and are shown transposed by the view's key shift.
#pragma once

#include "core/base/list.h"
#include "core/base/string2.h"
#include "gui/graphics/colour.h"
#include "gui/graphics/displayFont.h"
#include "gui/views/view.h"

class ClsTextView : public ClsView {
public:
    // A chord as written between its brackets, and where it stands: pixels from the start of the line's words
    // to the character after the closing bracket.
    struct ChordEntry {
        ClsString text;
        int x = 0;
    };
    struct Line {
        ClsString text; // the words, without chord entries
        ClsList<ChordEntry> chords;
        int width = 0;
    };

    // The base sizes the fonts start at: the lyric font when chords are shown, and the chord font, which is
    // also the lyric font when chords are hidden.
    static constexpr int kMainFontSize = 100;
    static constexpr int kSecondFontSize = 80;
    // The smallest lyric size sizing for pages gives, in parts of the view's width: the size of the output's
    // next-text line, which is read from the back of the church too.
    static constexpr int kWidthPerSmallestSize = 40;

    ClsTextView() = default;
    ~ClsTextView() override = default;

    // Loads both fonts: with an empty name the interface's regular face (main) and bold face (second) from the
    // resources folder, else the named file of the support folder for both. False when the main font does not
    // load (the second is then not tried), else whether the second did.
    bool Init(ClsString const& font);
    // Releases both fonts and loads them as Init does, back at the base sizes; true when both loaded.
    bool setFont(ClsString const& font);
    bool Free();

    // Takes effect at the next setText.
    bool setChords(bool show);
    bool setKey(int shift, bool sharp);
    bool setColour(ClsColour const& colour);
    // -1 left, 1 right, 2 justified, anything else centred.
    bool setAlign(long align);

    // The main font at size and the second font at 80 % of it; 0 changes nothing.
    bool setTextSize(int size);
    bool getTextSize(int& size) const;
    // Sizes the fonts so that the widest line and the tallest of the pages fit the view, growing or shrinking,
    // times scale; so every page of a song shows at one size. Never below the smallest size (a fortieth of the
    // width) unless the pages fit only smaller, whatever the scale, 0 included. A view without area keeps its
    // fonts.
    bool setTextSize(ClsList<ClsString> const& pages, float scale);
    // Lays the text out; with fit, shrinks the fonts (never grows them) so that it fits, its last line's
    // descenders and shadow included.
    bool setText(ClsString const& text, bool fit);

    // One run of text as drawn: which font, where in the view.
    struct Piece {
        bool chord = false; // drawn in the second font above the words
        bool main = false; // in the main font; else the second
        ClsString text;
        int x = 0;
        int y = 0;
    };
    // What OnDraw draws, in order: the page placed by alignment, chords over their syllables, justified lines
    // spread word by word.
    ClsList<Piece> Pieces() const;

    ClsList<Line> const& GetLines() const { return m_lines; }
    int GetMaximumWidth() const { return m_nMaximumWidth; }
    int GetLayoutHeight() const { return m_nHeight; }
    ClsDisplayFont const& GetMainFont() const { return m_mainFont; }
    ClsDisplayFont const& GetSecondFont() const { return m_secondFont; }

    bool OnDraw(ClsViewDraw& node) override;
    bool OnResize(int width, int height) override;

private:
    bool LoadFonts(ClsString const& font);
    bool SetFontSizes(int main, int second);
    // The chord font's size beside a lyric font of the size.
    static int SecondSize(int mainSize);
    // Lays the source (chords already stripped when hidden) out at the fonts' sizes now.
    void Layout(ClsString const& source);
    // The words and chords of one line are complete: measures its chords and keeps it when it shows anything.
    void EndLine(Line& line, int width);
    // The rows the page draws below its last line's height: the characters of that line that reach deeper than
    // the line leaves room for below the baseline, and their shadow.
    int BelowLastLine() const;
    // Multiplies the fonts and the whole layout by the factor, each result truncated.
    void ScaleLayout(float factor);
    ClsString ChordName(ChordEntry const& chord) const;
    void PlaceChordLine(ClsList<Piece>& pieces, Line const& line, int x, int y) const;
    void PlaceJustified(ClsList<Piece>& pieces, Line const& line, int x, int y, int blockWidth) const;
    int Width() const;
    int Height() const;

    ClsDisplayFont m_mainFont;
    ClsDisplayFont m_secondFont;
    ClsColour m_colour { colourRGB { 255, 255, 255 } };
    long m_nAlign = 0;
    bool m_bShowChords = false;
    int m_nKeyShift = 0;
    bool m_bSharp = false;
    ClsList<Line> m_lines;
    int m_nMaximumWidth = 0;
    int m_nHeight = 0; // to the last row drawn: the last line's descenders and shadow included
};

class ClsNextTextView : public ClsView {
public:
    ClsNextTextView() = default;
    ~ClsNextTextView() override = default;

    // firstLineOnly: one right-aligned line; otherwise a block wrapped to the view's width. The font is the
    // interface's bold face with an empty name, else the named file of the support folder. True when it loaded.
    bool Init(bool firstLineOnly, ClsString const& font, int size);
    // Shows the text without its chords (only up to its first line break in first-line mode), trimmed of
    // spaces and tabs.
    bool SetText(ClsString const& text);
    bool SetColour(ClsColour const& colour);
    bool SetTextSize(int size);
    bool Free();

    ClsString const& GetText() const { return m_text.GetText(); }
    int GetTextSize() const { return m_nTextSize; }
    // How far above its bottom edge the view draws, at its width and text size now; 0 when it draws nothing.
    // Empty lines at the head of a block draw nothing and do not count.
    int DrawnHeight() const;
    ClsDisplayFont const& GetFont() const { return m_font; }

    bool OnDraw(ClsViewDraw& node) override;
    bool OnResize(int width, int height) override;

private:
    ClsDisplayFont m_font;
    int m_nTextSize = 0;
    ClsFontString m_text; // measured in m_font
    bool m_bFirstLineOnly = false;
    ClsColour m_colour { colourRGB { 255, 255, 255 } };
};
