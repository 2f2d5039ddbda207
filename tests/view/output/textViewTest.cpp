// The lyric text views: chords placed over their syllables, pages sized together, lines justified, and the
// small next-text and credit blocks. Widths are checked against the Inter faces' own measures.
#include "view/output/textView.h"
#include "data/slide.h"
#include "data/utilities.h"
#include "tests/view/viewFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Each test starts from a 1600 by 900 view with the two fonts measured at the view's base sizes,
// so expected widths and heights come from the same faces the view draws with.
class TextViewTest : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        ASSERT_TRUE(m_view.Init(ClsString()));
        // Width 1600 and height 900 are the area the sizing and justification tests fit text into.
        Resize(1600, 900);
        m_regular.Init(g_directoryResource + ClsView::s_font_name, ClsTextView::kMainFontSize);
        m_bold.Init(g_directoryResource + ClsView::s_bold_font_name, ClsTextView::kSecondFontSize);
    }
    void Resize(int width, int height) { m_view.SetSize(width, height, 0, animationEaseOut, 1.2); }
    int MainSize() const
    {
        int size = 0;
        m_view.getTextSize(size);
        return size;
    }
    // Copies the view's pieces into a vector so tests can index them.
    std::vector<ClsTextView::Piece> Pieces() const
    {
        std::vector<ClsTextView::Piece> pieces;
        for (ClsTextView::Piece const& piece : m_view.Pieces())
            pieces.push_back(piece);
        return pieces;
    }
    // Wraps the chord's code in brackets, the form setText reads as a chord.
    static ClsString Chord(char const* name) { return "[" + chordToCode(name) + "]"; }

    ClsTextView m_view;
    ClsDisplayFont m_regular; // the main font at its base size
    ClsDisplayFont m_bold; // the second font at its base size
};

TEST_F(TextViewTest, ChordsSitOverTheirSyllablesAndTheFirstPushesTheLineRight)
{
    // Chords are turned on and the alignment set to -1 before the text, so the layout below
    // includes the chords.
    m_view.setChords(true);
    m_view.setAlign(-1);
    m_view.setText(Chord("Am") + "Amazing " + Chord("G") + "grace", false);

    ASSERT_EQ(m_view.GetLines().GetCount(), 1u);
    ClsTextView::Line const& line = m_view.GetLines().GetHead()->data;
    EXPECT_EQ(line.text, "Amazing grace");
    ASSERT_EQ(line.chords.GetCount(), 2u);
    // The second chord sits where "grace" starts: after the regular-font width of "Amazing ".
    int const secondX = m_regular.Width(ClsString("Amazing "));
    EXPECT_EQ(line.chords.GetHead()->data.x, 0);
    EXPECT_EQ(line.chords.GetTail()->data.x, secondX);

    std::vector<ClsTextView::Piece> const pieces = Pieces();
    ASSERT_EQ(pieces.size(), 3u);
    // The chords come first in the piece list, the words last.
    ClsTextView::Piece const& words = pieces[2];
    EXPECT_TRUE(words.main);
    EXPECT_EQ(words.text, "Amazing grace");
    int const first = m_bold.Width(ClsString("Am"));
    int const second = m_bold.Width(ClsString("G"));
    // The first chord would hang out left of the words: it and every later chord of the line move right by
    // half its width, the words stay.
    EXPECT_EQ(pieces[0].text, "Am");
    // Example: if "Am" is 30 wide, centring it on x 0 puts its left edge at -15; shifting by 15
    // puts it at words.x, which is what this sum reduces to.
    EXPECT_EQ(pieces[0].x, words.x + first / 2 - first / 2);
    EXPECT_EQ(pieces[1].text, "G");
    EXPECT_EQ(pieces[1].x, words.x + secondX + first / 2 - second / 2);
    // The words' line is one bold line height below the chords' line.
    EXPECT_EQ(words.y, pieces[0].y + m_bold.Height());
}

TEST_F(TextViewTest, HiddenChordsLeaveTheWordsMeasuredInTheSecondFont)
{
    // No setChords call here, so the chord codes are dropped from the text.
    m_view.setText(Chord("Am") + "Amazing " + Chord("G") + "grace", false);

    ASSERT_EQ(m_view.GetLines().GetCount(), 1u);
    ClsTextView::Line const& line = m_view.GetLines().GetHead()->data;
    EXPECT_EQ(line.text, "Amazing grace");
    EXPECT_TRUE(line.chords.IsEmpty());
    // Without chords the words are measured in the second font's base size.
    EXPECT_EQ(line.width, m_bold.Width(ClsString("Amazing grace")));
    int const oneLine = m_view.GetLayoutHeight();
    // A two-line page whose second line carries a chord: the layout grows by exactly one line
    // height, with no room made for the hidden chord.
    m_view.setText("Amazing grace\n" + Chord("G") + "Amazing grace", false);
    EXPECT_EQ(m_view.GetLayoutHeight() - oneLine, m_bold.Height()) << "a line more";
}

TEST_F(TextViewTest, LineBreaksAndBracketsAreReadAsWritten)
{
    struct Case {
        char const* text;
        std::vector<std::string> lines;
        std::vector<std::string> chords; // every chord entry of the page, in order
    };
    // Both "\n" and "\r\n" end a line, and a trailing newline adds no empty line.
    Case const cases[] = {
        { "One\nTwo\r\nThree\n", { "One", "Two", "Three" }, {} },
        // An unclosed chord runs to the end of its line and takes the next line's text up to a "]".
        { "Amazing [G grace\nhow] sweet", { "Amazing ", " sweet" }, { "G grace", "how" } },
        { "a]b", { "a]b" }, {} },
    };
    m_view.setChords(true);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        m_view.setText(c.text, false);
        std::vector<std::string> lines, chords;
        for (ClsTextView::Line const& line : m_view.GetLines()) {
            lines.push_back(static_cast<char const*>(line.text));
            for (ClsTextView::ChordEntry const& chord : line.chords)
                chords.push_back(static_cast<char const*>(chord.text));
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(chords, c.chords);
    }
}

TEST_F(TextViewTest, AChineseSlideReachesTheOutputInLinesWithItsChordsOverTheirSyllables)
{
    ClsSlide slide;
    // One slide text with five chords and Chinese punctuation but no line breaks, so the view must
    // break the lines itself.
    slide.SetText(Chord("C") + "奇异恩典，何等" + Chord("F") + "甘甜，我罪已得" + Chord("C") + "赦免；前我失丧，今被"
        + Chord("G") + "寻回，瞎眼今得" + Chord("C") + "看见。" + Chord("F") + "如此恩典，使我敬畏，使我心得安慰。");
    ASSERT_EQ(slide.GetPages().GetCount(), 1u);
    m_view.setChords(true);
    m_view.setText(slide.GetPage(0), true);
    // The text is too wide for one line at the fitted size, so it is broken into at least three.
    ASSERT_GE(m_view.GetLines().GetCount(), 3u);
    for (ClsTextView::Line const& line : m_view.GetLines()) {
        std::string const text(line.text);
        // rfind with position 0 finds only a match at the start: no line may begin with a closing
        // mark.
        for (char const* closing : { "，", "；", "。" })
            EXPECT_NE(text.rfind(closing, 0), 0u) << text;
        // A chord at a line's end would stand over nothing.
        for (ClsTextView::ChordEntry const& chord : line.chords)
            EXPECT_LT(chord.x, line.width) << text;
    }
}

TEST_F(TextViewTest, PagesOfASongShareOneSizeThatFitsTheLargest)
{
    ClsList<ClsString> pages;
    pages.AddTail("Short");
    pages.AddTail("A much longer line than the first page has\nand a second line");
    // One size is chosen for the whole song, fitted to its largest page at scale 1.0.
    m_view.setTextSize(pages, 1.0f);
    int const size = MainSize();
    EXPECT_GT(size, 0);

    for (ClsString const& page : pages) {
        // Each page in its own view at the shared size keeps that size and fits the 1600 by 900
        // area.
        ClsTextView view;
        ASSERT_TRUE(view.Init(ClsString()));
        view.SetSize(1600, 900, 0, animationEaseOut, 1.2);
        view.setTextSize(size);
        view.setText(page, true);
        int pageSize = 0;
        view.getTextSize(pageSize);
        EXPECT_EQ(pageSize, size) << static_cast<char const*>(page);
        EXPECT_LE(view.GetMaximumWidth(), 1600);
        EXPECT_LE(view.GetLayoutHeight(), 900);
    }
    // The widest line fills the width within the truncation of the size.
    m_view.setText(pages.GetTail()->data, false);
    // The longer page's widest line reaches above 95% of 1600, i.e. more than 1520.
    EXPECT_GT(m_view.GetMaximumWidth(), 1600 * 95 / 100);
}

TEST_F(TextViewTest, SizingWithoutAreaOrToZeroChangesNothing)
{
    m_view.setTextSize(60);
    // A size of 0 is ignored: the size stays 60.
    m_view.setTextSize(0);
    EXPECT_EQ(MainSize(), 60);
    // The second font follows the main size, at 48 for a main size of 60.
    EXPECT_EQ(m_view.GetSecondFont().GetSize(), 48);

    ClsList<ClsString> pages;
    pages.AddTail("Amazing grace");
    // Zero width or zero height leaves no area to fit, so the earlier size of 60 is kept.
    for (auto [width, height] : { std::pair { 0, 900 }, std::pair { 1600, 0 } }) {
        Resize(width, height);
        m_view.setTextSize(pages, 1.0f);
        EXPECT_EQ(MainSize(), 60);
    }
}

TEST_F(TextViewTest, JustifiedLinesSpreadOnlyWhenNearlyFullAndNotLast)
{
    char const* const widest = "alpha beta gamma delta epsilon";
    struct Case {
        char const* line;
        bool last;
        bool spread;
    };
    Case const cases[] = {
        { "alpha beta gamma delta epsil", false, true },
        { "alpha beta gamma delta epsil", true, false }, // the page's last line
        { "alpha beta", false, false }, // below three quarters of the block
        { "alphabetagammadeltaepsi", false, false }, // one word
    };
    // Alignment 2 justifies lines; the block itself is centred in the view.
    m_view.setAlign(2);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.line);
        // Unless the case is the last line, an "end" line follows, so the tested line is not the
        // page's last.
        std::string const page
            = c.last ? std::string(widest) + "\n" + c.line : std::string(widest) + "\n" + c.line + "\nend";
        m_view.setText(page.c_str(), false);
        int const blockWidth = m_view.GetMaximumWidth();
        // The block is centred in 1600, so its left edge is half the space left over.
        int const blockX = (1600 - blockWidth) / 2;
        ClsList<ClsTextView::Piece> const all = m_view.Pieces();
        // The first piece belongs to the widest line; the tested line's pieces are one bold line
        // height below it.
        int const secondLine = all.GetHead()->data.y + m_bold.Height();
        std::vector<ClsTextView::Piece> pieces;
        for (ClsTextView::Piece const& piece : all) {
            if (piece.y == secondLine)
                pieces.push_back(piece);
        }
        ASSERT_FALSE(pieces.empty());
        // Spread or not, the line starts at the block's left edge.
        EXPECT_EQ(pieces.front().x, blockX);
        if (!c.spread) {
            EXPECT_EQ(pieces.size(), 1u);
            EXPECT_EQ(pieces.front().text, c.line);
            continue;
        }
        // A spread line is drawn word by word: five words, five pieces.
        ASSERT_EQ(pieces.size(), 5u);
        // The last word ends on the block's right edge, within the font's kerning of spaces.
        int const end = pieces.back().x + m_bold.Width(pieces.back().text);
        EXPECT_NEAR(end, blockX + blockWidth, 2);
    }
}

TEST_F(TextViewTest, NextTextShowsItsFirstLineOrTheWholeBlockWithoutChords)
{
    struct Case {
        bool firstLineOnly;
        char const* shown;
    };
    for (Case const c : { Case { true, "Amazing grace" }, Case { false, "Amazing grace\nhow sweet" } }) {
        ClsNextTextView view;
        ASSERT_TRUE(view.Init(c.firstLineOnly, ClsString(), 20));
        // Leading space, trailing tab and the chord code are all dropped from what is shown.
        view.SetText(" " + Chord("G") + "Amazing grace\nhow sweet\t");
        EXPECT_EQ(view.GetText(), c.shown);
    }
}

} // namespace
