// The text field's model: word classes, the one layout walk and what is read off it (caret places, hit points,
// vertical moves, drawing), the editing primitives with undo and redo, the commands and the counted clicks.
#include "gui/widgets/editText.h"
#include "gui/graphics/draw.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/graphics/textDraw.h"
#include "tests/gui/editFixture.h"
#include "tests/support/core/assertions.h"
#include "tests/support/gui/goldens.h"
#include "tests/support/gui/renderTree.h"
#include "tests/support/gui/sceneViews.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(EditWordClassTest, ClassesAndJoins)
{
    struct Case {
        unsigned long codePoint;
        int type;
    };
    for (Case c : { Case { 'a', 1 }, { 'Z', 1 }, { '_', 1 }, { '0', 2 }, { '9', 2 }, { '-', 3 }, { '.', 3 }, { ' ', 0 },
             { '\n', 0 }, { ',', 0 }, { 0xE9, 0 }, { '@', 0 } })
        EXPECT_EQ(codePointType(c.codePoint), c.type) << c.codePoint;

    struct Join {
        int type, t;
        bool same;
        int typeAfter;
    };
    for (Join j : { Join { 1, 1, true, 1 }, { 1, 2, false, 1 }, { 1, 3, true, 1 }, { 2, 3, true, 2 }, { 0, 0, true, 0 },
             { 0, 1, false, 0 }, { 3, 1, true, 1 }, { 3, 0, true, 0 }, { 3, 3, true, 3 } }) {
        int type = j.type;
        EXPECT_EQ(isTypeSame(type, j.t), j.same) << j.type << " " << j.t;
        EXPECT_EQ(type, j.typeAfter) << j.type << " " << j.t;
    }
}

class EditTextTest : public FakeClockTest {
protected:
    EditTextTest()
    {
        m_field.Init();
        m_field.SetTarget(ClsPointer<ClsEditViewTarget>::NotOwning(&m_listener));
    }
    // A field n advances wide inside its margins, so exactly n characters fit on a wrapped line.
    void Configure(char const* text, int columns, bool multiline, bool wrap, bool password = false)
    {
        m_field.width = 2 * ClsEditText::s_gap + columns * m_font.advance;
        m_field.height = 50;
        m_field.SetMultiline(multiline);
        m_field.SetWordWrap(wrap);
        m_field.SetPassword(password);
        m_field.SetText(text);
    }
    int Y0() const
    {
        return m_field.IsMultiline() ? ClsEditText::s_gap : (m_field.height - ClsEditText::s_text_size) / 2 - 2;
    }
    int X(int columns, int extra = 0) const { return ClsEditText::s_gap + columns * m_font.advance + extra; }
    int Y(int line) const { return Y0() + line * m_font.lineHeight; }
    void Select(unsigned long anchor, unsigned long caret)
    {
        m_field.SetSelection(anchor, caret);
        m_listener.calls.clear();
    }
    void ExpectState(char const* text, unsigned long anchor, unsigned long caret)
    {
        EXPECT_STREQ(m_field.GetText(), text);
        EXPECT_EQ(m_field.GetAnchor(), anchor);
        EXPECT_EQ(m_field.GetCaret(), caret);
    }

    MonospaceFont m_font;
    TestEditText m_field;
    RecordingEditTarget m_listener { m_field };
};

TEST_F(EditTextTest, MonospaceHarnessHasOneAdvance)
{
    ASSERT_GT(m_font.advance, 0);
    for (unsigned long c = 32; c < 127; c++)
        ASSERT_EQ(m_font.Font().Width(c), m_font.advance) << c;
}

TEST_F(EditTextTest, LayoutPlacesEachCharacter)
{
    struct Place {
        unsigned long index;
        int columns, extra, line;
    };
    struct Case {
        char const* text;
        int columns;
        bool multiline, wrap, password;
        std::vector<Place> places;
    };
    Case const cases[] = {
        // The second word does not fit and starts the next line.
        { "aaa bbb", 6, true, true, false, { { 3, 3, 0, 0 }, { 4, 0, 0, 1 }, { 6, 2, 0, 1 } } },
        // A word wider than the line is not broken: it takes a line of its own and runs past the edge.
        { "ab cdefghij k", 5, true, true, false,
            { { 3, 0, 0, 1 }, { 10, 7, 0, 1 }, { 11, 8, 0, 1 }, { 12, 0, 0, 2 }, { 13, 1, 0, 2 } } },
        // The blanks at a break stay at the end of the line, squeezed into its margin: the next line starts with
        // its word, never with a blank.
        { "aaaa   bb", 5, true, true, false, { { 4, 4, 0, 0 }, { 5, 5, 0, 0 }, { 7, 0, 0, 1 }, { 9, 2, 0, 1 } } },
        { "aaa bbb", 3, true, true, false, { { 3, 3, 0, 0 }, { 4, 0, 0, 1 }, { 7, 3, 0, 1 } } },
        // Without word wrap the same text runs on.
        { "aaaa   bb", 5, true, false, false, { { 4, 4, 0, 0 }, { 8, 8, 0, 0 } } },
        // A line break is 5 wide in a multi-line field and breaks the line; 0 wide and no break in a single line.
        { "ab\ncd", 10, true, false, false, { { 2, 2, 0, 0 }, { 3, 0, 0, 1 }, { 5, 2, 0, 1 } } },
        { "ab\ncd", 10, false, false, false, { { 2, 2, 0, 0 }, { 3, 2, 0, 0 }, { 4, 3, 0, 0 } } },
        { "ab\r\ncd", 10, true, false, false, { { 3, 0, 0, 1 }, { 4, 0, 0, 2 } } },
        // Tab is 20 wide.
        { "a\tb", 10, true, false, false, { { 2, 1, 20, 0 } } },
        // Bullets are 10 wide, line breaks included.
        { "ab\nc", 10, false, false, true, { { 1, 0, 10, 0 }, { 3, 0, 30, 0 } } },
        // Single-line fields are centred vertically.
        { "abc", 10, false, false, false, { { 0, 0, 0, 0 }, { 3, 3, 0, 0 } } },
    };
    for (Case const& c : cases) {
        Configure(c.text, c.columns, c.multiline, c.wrap, c.password);
        for (Place const& p : c.places) {
            int x = 0, y = 0;
            m_field.GetCaretPosition(p.index, x, y);
            EXPECT_EQ(x, X(p.columns, p.extra)) << c.text << " @" << p.index;
            EXPECT_EQ(y, Y(p.line)) << c.text << " @" << p.index;
        }
    }
    EXPECT_EQ(Y0(), 15);
}

TEST_F(EditTextTest, HitTestingFollowsTheLayout)
{
    struct Case {
        char const* text;
        int columns;
        bool multiline, wrap;
        int columnsX, extraX; // the point: columns and pixels from the left margin,
        int line, extraY; // lines and pixels from the first line's top
        bool found;
        unsigned long pos;
        bool atLineEnd;
    };
    int const a = m_font.advance;
    Case const cases[] = {
        // Either half of a character puts the caret before it.
        { "abc", 10, false, false, 1, 1, 0, 2, true, 1, false },
        { "abc", 10, false, false, 1, a - 1, 0, 2, true, 1, false },
        // Past the end of a single line, or left of the first character.
        { "abc", 10, false, false, 8, 0, 0, 2, true, 3, false },
        { "abc", 10, false, false, 0, -ClsEditText::s_gap, 0, 2, true, 0, false },
        // Right of a wrapped line's last word: the end of that line, flagged so the caret stays there.
        { "aaa bbb", 6, true, true, 5, a / 2, 0, 2, true, 4, true },
        { "aaa bbb", 6, true, true, 1, 0, 1, 2, true, 5, false },
        // Right of a line break, and below the text.
        { "ab\ncd", 10, true, false, 6, 0, 0, 2, true, 2, false },
        { "ab\ncd", 10, true, false, 0, 0, 5, 0, true, 5, false },
        // Empty text: anywhere right of or below the origin gives 0; the origin itself nothing.
        { "", 10, true, false, 3, 0, 0, 0, true, 0, false },
        { "", 10, true, false, 0, 0, 0, 0, false, 0, false },
    };
    for (Case const& c : cases) {
        Configure(c.text, c.columns, c.multiline, c.wrap);
        int const x = X(c.columnsX, c.extraX);
        int const y = Y(c.line) + c.extraY;
        unsigned long pos = 99;
        bool const found = m_field.FindPosition(x, y, pos);
        EXPECT_EQ(found, c.found) << c.text << " (" << x << ", " << y << ")";
        if (c.found) {
            EXPECT_EQ(pos, c.pos) << c.text << " (" << x << ", " << y << ")";
        }
        EXPECT_EQ(m_field.IsAtLineEnd(), c.atLineEnd) << c.text;
    }
}

TEST_F(EditTextTest, ClickRightOfWrappedLineKeepsCaretAtThatLineEnd)
{
    Configure("aaa bbb", 6, true, true);
    m_field.ClickAt(X(5), Y(0) + 2);
    ExpectState("aaa bbb", 4, 4);
    int x = 0, y = 0;
    m_field.GetCaretPosition(4, x, y);
    EXPECT_EQ(x, X(4));
    EXPECT_EQ(y, Y(0));
}

TEST_F(EditTextTest, TypingOverSelectionNotifiesInOrder)
{
    Configure("abc", 10, false, false);
    Select(1, 2);
    m_field.ReplaceSelection("X");
    ExpectState("aXc", 2, 2);
    ASSERT_EQ(m_listener.calls.size(), 4u);
    // Removal, then the anchor moving past the insertion, then the insertion, then the step's own report.
    EXPECT_EQ(m_listener.calls[0].kind, 't');
    EXPECT_EQ(m_listener.calls[0].text, "ac");
    EXPECT_EQ(m_listener.calls[1].kind, 't');
    EXPECT_EQ(m_listener.calls[1].text, "aXc");
    EXPECT_EQ(m_listener.calls[2].kind, 's');
    EXPECT_EQ(m_listener.calls[3].kind, 't');
    EXPECT_EQ(m_listener.Count('t'), 3);
    EXPECT_EQ(m_listener.Count('s'), 1);
}

TEST_F(EditTextTest, DebouncedChangesReportOnceAfterTheLast)
{
    Configure("", 20, false, false);
    m_field.SetChangeTime(500);
    std::vector<unsigned long long> reports;
    unsigned long long const start = m_clock.Now();
    for (int ms = 0; ms <= 1500; ms += 50) {
        if (ms <= 400 && ms % 100 == 0)
            m_field.ReplaceSelection("x");
        if (m_field.Tick())
            reports.push_back(m_clock.Now() - start);
        m_clock.Advance(50);
    }
    EXPECT_EQ(reports, std::vector<unsigned long long> { 900 });
    EXPECT_EQ(m_listener.Count('t'), 1);
    EXPECT_EQ(m_listener.calls.back().text, "xxxxx");
}

TEST_F(EditTextTest, PendingChangeIsFlushedOrReportedEarly)
{
    Configure("", 20, false, false);
    m_field.SetChangeTime(500);
    m_field.ReplaceSelection("a");
    EXPECT_EQ(m_listener.Count('t'), 0);
    // Losing the focus reports at once and leaves the timer running, so the tick reports again.
    m_field.ReportPendingChange();
    EXPECT_EQ(m_listener.Count('t'), 1);
    m_clock.Advance(500);
    EXPECT_TRUE(m_field.Tick());
    EXPECT_EQ(m_listener.Count('t'), 2);
    // Nothing pending: nothing to report.
    m_field.ReportPendingChange();
    EXPECT_EQ(m_listener.Count('t'), 2);

    // A change time of 0 reports what waits and stops the timer.
    m_field.ReplaceSelection("b");
    m_field.SetChangeTime(0);
    EXPECT_EQ(m_listener.Count('t'), 3);
    m_clock.Advance(1000);
    EXPECT_FALSE(m_field.Tick());
    m_field.ReplaceSelection("c");
    EXPECT_EQ(m_listener.Count('t'), 6);
}

TEST_F(EditTextTest, EachStringIsOneUndoStepAndRedoRestoresItExactly)
{
    Configure("", 20, true, false);
    m_field.ReplaceSelection("héllo");
    m_field.ReplaceSelection(" wörld\n");
    ExpectState("héllo wörld\n", 12, 12);
    EXPECT_EQ(m_field.GetUndoCount(), 2u);
    Select(1, 5);
    m_field.ReplaceSelection("i");
    ExpectState("hi wörld\n", 2, 2);

    ASSERT_TRUE(m_field.Undo());
    EXPECT_STREQ(m_field.GetText(), "héllo wörld\n");
    ASSERT_TRUE(m_field.Redo());
    ExpectState("hi wörld\n", 2, 2);
    ASSERT_TRUE(m_field.Undo());
    ASSERT_TRUE(m_field.Undo());
    ASSERT_TRUE(m_field.Undo());
    ExpectState("", 0, 0);
    EXPECT_FALSE(m_field.Undo());
    ASSERT_TRUE(m_field.Redo());
    ExpectState("héllo", 5, 5);
    // A new edit forgets what could be redone.
    m_field.ReplaceSelection("!");
    EXPECT_EQ(m_field.GetRedoCount(), 0u);
    EXPECT_FALSE(m_field.Redo());
}

TEST_F(EditTextTest, DeletesAndTheirUndo)
{
    struct Case {
        char const* text;
        unsigned long anchor, caret;
        bool forward;
        char const* after;
        unsigned long at;
        bool changed;
    };
    Case const cases[] = {
        { "abc", 2, 2, false, "ac", 1, true },
        { "abc", 2, 2, true, "ab", 2, true },
        { "abc", 0, 0, false, "abc", 0, false },
        { "abc", 3, 3, true, "abc", 3, false },
        { "abcd", 3, 1, false, "ad", 1, true },
        { "abcd", 1, 3, true, "ad", 1, true },
    };
    for (Case const& c : cases) {
        Configure(c.text, 20, false, false);
        Select(c.anchor, c.caret);
        size_t const steps = m_field.GetUndoCount();
        EXPECT_EQ(m_field.DeleteCharacter(c.forward), c.changed) << c.text;
        ExpectState(c.after, c.at, c.at);
        EXPECT_EQ(m_field.GetUndoCount(), steps + (c.changed ? 1 : 0));
        if (c.changed) {
            ASSERT_TRUE(m_field.Undo());
            EXPECT_STREQ(m_field.GetText(), c.text);
        }
    }
}

TEST_F(EditTextTest, Commands)
{
    Configure("one two", 20, false, false);
    Select(4, 7);
    ClsString text;
    ASSERT_TRUE(m_field.Copy(text));
    EXPECT_STREQ(text, "two");
    ExpectState("one two", 4, 7);
    ASSERT_TRUE(m_field.Cut(text));
    EXPECT_STREQ(text, "two");
    ExpectState("one ", 4, 4);
    ASSERT_TRUE(m_field.Paste("2"));
    ExpectState("one 2", 5, 5);
    ASSERT_TRUE(m_field.SelectAll());
    ExpectState("one 2", 0, 5);
    ASSERT_TRUE(m_field.Undo());
    ASSERT_TRUE(m_field.Undo());
    EXPECT_STREQ(m_field.GetText(), "one two");

    // A password is neither cut nor copied, and the text argument is left alone.
    Configure("secret", 20, false, false, true);
    Select(0, 6);
    text = "kept";
    EXPECT_FALSE(m_field.Copy(text));
    EXPECT_FALSE(m_field.Cut(text));
    EXPECT_STREQ(text, "kept");
    ExpectState("secret", 0, 6);

    Configure("", 20, false, false);
    m_listener.calls.clear();
    EXPECT_TRUE(m_field.SelectAll());
    ExpectState("", 0, 0);
    EXPECT_TRUE(m_listener.calls.empty());
}

TEST_F(EditTextTest, CaretMoves)
{
    enum Move { left, right, up, down, home, end };
    struct Case {
        char const* text;
        bool multiline;
        unsigned long anchor, caret;
        Move move;
        bool extend, wholeText;
        unsigned long anchorAfter, caretAfter;
    };
    Case const cases[] = {
        { "abc", false, 1, 2, left, false, false, 1, 1 }, // collapses to the selection's start
        { "abc", false, 0, 2, left, true, false, 0, 1 },
        { "abc", false, 0, 0, left, false, false, 0, 0 },
        { "abc", false, 1, 2, right, false, false, 2, 2 },
        { "abc", false, 2, 1, right, false, false, 2, 2 },
        { "abc", false, 3, 3, right, false, false, 3, 3 },
        { "abc", false, 1, 1, right, true, false, 1, 2 },
        { "abc", false, 1, 2, up, false, false, 0, 0 }, // a single line's ends
        { "abc", false, 1, 1, down, true, false, 1, 3 },
        { "ab\ncd", true, 4, 4, home, false, false, 3, 3 }, // Home and End of the line
        { "ab\ncd", true, 1, 1, end, false, false, 2, 2 },
        { "ab\ncd", true, 2, 2, end, false, false, 2, 2 },
        { "ab\ncd", true, 4, 4, home, false, true, 0, 0 },
        { "ab\ncd", true, 1, 1, end, true, true, 1, 5 },
        { "abc", false, 2, 2, home, false, false, 0, 0 },
        // Column targeting without word wrap: after the character whose right edge reaches the column, to a
        // shorter line's end, nothing from the first or the last line.
        { "abcd\nab\nabcd", true, 11, 11, up, false, false, 7, 7 },
        { "abcd\nab\nabcd", true, 7, 7, up, false, false, 2, 2 },
        { "abcd\nab\nabcd", true, 2, 2, down, false, false, 7, 7 },
        { "abcd\nab\nabcd", true, 5, 5, down, true, false, 5, 8 },
        { "abcd\nab\nabcd", true, 1, 1, up, false, false, 1, 1 },
        { "abcd\nab\nabcd", true, 9, 9, down, false, false, 9, 9 },
    };
    for (Case const& c : cases) {
        Configure(c.text, 30, c.multiline, false);
        Select(c.anchor, c.caret);
        switch (c.move) {
        case left:
            m_field.MoveLeft(c.extend);
            break;
        case right:
            m_field.MoveRight(c.extend);
            break;
        case up:
        case down:
            m_field.MoveVertically(c.move == down, c.extend);
            break;
        case home:
            m_field.MoveHome(c.wholeText, c.extend);
            break;
        case end:
            m_field.MoveEnd(c.wholeText, c.extend);
            break;
        }
        EXPECT_EQ(m_field.GetAnchor(), c.anchorAfter) << c.text << " move " << c.move << " from " << c.caret;
        EXPECT_EQ(m_field.GetCaret(), c.caretAfter) << c.text << " move " << c.move << " from " << c.caret;
        EXPECT_TRUE(m_listener.calls.empty());
    }
}

TEST_F(EditTextTest, WrappedVerticalMovesKeepTheRememberedX)
{
    // Lines "aaaa ", "b ", "aaaa": the short middle line must not pull the caret left for good.
    Configure("aaaa b aaaa", 5, true, true);
    Select(11, 11);
    unsigned long const expected[] = { 6, 4, 6, 11 };
    bool const downs[] = { false, false, true, true };
    for (int i = 0; i < 4; i++) {
        m_field.MoveVertically(downs[i], false);
        EXPECT_EQ(m_field.GetCaret(), expected[i]) << i;
        EXPECT_EQ(m_field.GetRememberedX(), X(4)) << i;
    }
    // Up from the first line goes nowhere.
    Select(2, 2);
    EXPECT_FALSE(m_field.MoveVertically(false, false));
    EXPECT_EQ(m_field.GetCaret(), 2u);
}

TEST_F(EditTextTest, JapaneseWrapsBetweenCharactersInsideTheField)
{
    // No blank anywhere: the characters themselves (from the installed CJK font) are the places to break.
    ClsString const text
        = "いつくしみ深き友なるイエスは、罪、咎、憂いを「取り去りたもう」。いつくしみ深き友なるイエスは。";
    Configure(text, 12, true, true);
    std::vector<unsigned long> characters;
    unsigned long pos = 0;
    while (unsigned long const c = text.NextCodePoint(pos))
        characters.push_back(c);
    int lines = 1;
    int previousY = Y(0);
    for (unsigned long i = 0; i < characters.size(); i++) {
        int x = 0, y = 0;
        m_field.GetCaretPosition(i, x, y);
        EXPECT_LE(x + m_font.Font().Width(characters[i]), m_field.width - ClsEditText::s_gap) << "past the edge @" << i;
        if (y == previousY)
            continue;
        lines++;
        previousY = y;
        for (unsigned long closing : { 0x3001ul, 0x3002ul, 0x300Dul })
            EXPECT_NE(characters[i], closing) << "a line begins with punctuation @" << i;
        EXPECT_NE(characters[i - 1], 0x300Cul) << "a line ends with an opening bracket @" << i;
    }
    EXPECT_GT(lines, 3);
}

TEST_F(EditTextTest, CountedClicks)
{
    Configure("well-known 3.14   \nnext", 40, true, false);
    int const y = Y(0) + 2;
    struct Click {
        int x;
        unsigned long long afterMs;
        int count;
        unsigned long anchor, caret;
    };
    Click const clicks[] = {
        { X(2), 0, 1, 2, 2 }, { X(2), 100, 2, 0, 10 }, // the hyphenated word
        { X(2), 100, 3, 0, 19 }, // the line with its break
        { X(2), 100, 4, 0, 23 }, // everything
        { X(2), 100, 1, 2, 2 }, // a fifth starts over
        { X(2), 500, 1, 2, 2 }, // too late to count
        { X(12), 600, 1, 12, 12 }, { X(12), 499, 2, 11, 15 }, // the decimal number
        { X(16), 600, 1, 16, 16 }, { X(16), 10, 2, 15, 19 }, // trailing spaces and the line break
        { X(1), 10, 1, 1, 1 }, // outside the selection: single
    };
    for (Click const& c : clicks) {
        m_clock.Advance(c.afterMs);
        ASSERT_TRUE(m_field.ClickAt(c.x, y));
        EXPECT_EQ(m_field.GetClickCount(), c.count) << c.x;
        EXPECT_EQ(m_field.GetAnchor(), c.anchor) << c.x << " click " << c.count;
        EXPECT_EQ(m_field.GetCaret(), c.caret) << c.x << " click " << c.count;
    }
}

TEST_F(EditTextTest, DragMovesOnlyTheCaret)
{
    Configure("abcdef", 20, false, false);
    m_field.ClickAt(X(1), Y(0) + 2);
    m_listener.calls.clear();
    EXPECT_TRUE(m_field.DragTo(X(4), Y(0) + 2));
    ExpectState("abcdef", 1, 4);
    EXPECT_TRUE(m_listener.calls.empty());
    m_field.SetCanEdit(false);
    EXPECT_FALSE(m_field.DragTo(X(5), Y(0) + 2));
    EXPECT_EQ(m_field.GetCaret(), 4u);
}

TEST_F(EditTextTest, ShorterTextKeepsEveryLaterEditInside)
{
    Configure("", 20, true, true);
    m_field.ReplaceSelection("a long line of text");
    ExpectState("a long line of text", 19, 19);
    auto const reports = AssertionsDuring([&] {
        m_field.SetText("ab");
        ExpectState("ab", 2, 2);
        ClsViewDraw node(Fixed(1), Fixed(0), Fixed(0), Fixed(m_field.width), Fixed(50));
        m_field.DrawText(node, true, 0, m_field.height);
        EXPECT_TRUE(m_field.DeleteCharacter(false));
        EXPECT_FALSE(m_field.DeleteCharacter(true));
        ExpectState("a", 1, 1);
        // The delete comes back, then the typing is taken out of what is left, and Redo puts it back whole.
        ASSERT_TRUE(m_field.Undo());
        EXPECT_STREQ(m_field.GetText(), "ab");
        ASSERT_TRUE(m_field.Undo());
        EXPECT_STREQ(m_field.GetText(), "");
        ASSERT_TRUE(m_field.Redo());
        EXPECT_STREQ(m_field.GetText(), "a long line of text");
    });
    EXPECT_TRUE(reports.empty());
}

TEST_F(EditTextTest, DrawsGlyphsSelectionCaretAndHint)
{
    struct Counts {
        int glyphs = 0, selection = 0, caret = 0, hint = 0, bullets = 0;
    };
    auto draw = [&](bool focused) {
        ClsViewDraw node(Fixed(1), Fixed(0), Fixed(0), Fixed(m_field.width), Fixed(50));
        m_field.DrawText(node, focused, 0, m_field.height);
        Counts counts;
        for (ClsDraw* child : node.GetChildren()) {
            counts.glyphs += dynamic_cast<ClsFont2Draw*>(child) != nullptr;
            counts.selection += dynamic_cast<ClsRectDraw*>(child) != nullptr;
            counts.caret += dynamic_cast<ClsVLineDraw*>(child) != nullptr;
            counts.hint += dynamic_cast<ClsFontDraw*>(child) != nullptr;
            counts.bullets += dynamic_cast<ClsRoundedRectDraw*>(child) != nullptr;
        }
        return counts;
    };
    Configure("ab\tc d\n", 20, true, false);
    m_field.SetHint("hint");
    Counts c = draw(true);
    EXPECT_EQ(c.glyphs, 5); // the Tab and the line break are not drawn; the space is
    EXPECT_EQ(c.caret, 1);
    EXPECT_EQ(c.selection, 0);
    EXPECT_EQ(c.hint, 0);
    EXPECT_EQ(c.bullets, 1); // the field
    Select(1, 4);
    c = draw(true);
    EXPECT_EQ(c.selection, 3);
    EXPECT_EQ(c.caret, 0);
    c = draw(false);
    EXPECT_EQ(c.selection, 0);
    EXPECT_EQ(c.caret, 0);

    Configure("", 20, true, false);
    c = draw(false);
    EXPECT_EQ(c.hint, 1);
    EXPECT_EQ(c.glyphs, 0);

    Configure("pw\n", 20, false, false, true);
    c = draw(false);
    EXPECT_EQ(c.glyphs, 0);
    EXPECT_EQ(c.bullets, 4);
}

TEST_F(EditTextTest, DrawsOnlyTheLinesThatReachIntoTheRowsShown)
{
    ClsString text;
    for (int line = 0; line < 200; line++)
        text += ClsString("line ") + ClsString((long long)(line % 10)) + "\n";
    Configure(text, 20, true, false);
    // Each line is seven characters, its line break included.
    int x = 0, top = 0, next = 0;
    m_field.GetCaretPosition(100 * 7, x, top);
    m_field.GetCaretPosition(101 * 7, x, next);
    int const lineHeight = next - top;
    ASSERT_GT(lineHeight, 0);
    auto glyphsBetween = [&](int top, int bottom) {
        ClsViewDraw node(Fixed(1), Fixed(0), Fixed(0), Fixed(m_field.width), Fixed(50));
        m_field.DrawText(node, true, top, bottom);
        int glyphs = 0;
        for (ClsDraw* child : node.GetChildren())
            glyphs += dynamic_cast<ClsFont2Draw*>(child) != nullptr;
        return glyphs;
    };
    struct Case {
        int top, bottom, lines;
    } const cases[] = {
        { top, top + lineHeight, 1 }, // exactly one line
        { top + 1, top + lineHeight + 1, 2 }, // the end of one and the start of the next
        { top - 1, top, 1 }, // one row of the line above
        { 0, 0, 0 }, // nothing shows
        { 0, 1 << 30, 200 }, // all of it
    };
    for (Case const& c : cases)
        EXPECT_EQ(glyphsBetween(c.top, c.bottom), 6 * c.lines) << c.top << ".." << c.bottom;
}

TEST_F(EditTextTest, FocusedWrappedFieldWithSelectionMatchesItsGolden)
{
    Configure("Amazing grace how sweet the sound", 12, true, true);
    Select(8, 19);
    m_field.height = 80;
    auto view = MakeSceneView(0, 0, m_field.width, m_field.height,
        [&](SceneView&, ClsViewDraw& node) { m_field.DrawText(node, true, 0, m_field.height); });
    RenderTree frame(*view, m_field.width, m_field.height);
    EXPECT_TRUE(MatchesGolden(frame.surface, "tests/gui/golden/editFieldWrappedSelection.png"));
}

} // namespace
