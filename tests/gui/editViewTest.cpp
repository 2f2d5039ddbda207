// The text field as a view: keys, commands, clicks and the focus, driven by direct calls on a field inside a
// plain root view; and the change timer on a running application loop.
#include "gui/editView.h"
#include "tests/gui/editFixture.h"
#include "tests/support/loopFixture.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using TestEditView = OnFakeClock<ClsEditView>;

// Fixture that gives each test a fresh plain root view holding one field on the fake clock, with a
// recording listener as the field's target. Configure and ExpectState let every case set up and
// check the field the same way.
class EditViewTest : public FakeClockTest {
protected:
    EditViewTest()
        : m_root(new ClsView)
        , m_field(new TestEditView)
        , m_listener(*m_field)
    {
        m_root->AddChild(m_field);
        m_field->Init();
        m_field->SetTarget(ClsPointer<ClsEditViewTarget>::NotOwning(&m_listener));
    }
    // ClearFocus is called on the class, so the focus is shared state; clearing it keeps a focused
    // field from one test out of the next.
    ~EditViewTest() override { ClsFocusView::ClearFocus(); }

    void Configure(char const* text, int columns, bool multiline, bool wrap, bool password = false)
    {
        // Width is both gaps plus `columns` monospace advances, so exactly that many characters
        // fit on a line. At 6 columns, "aaa bbb" wraps as "aaa " and "bbb".
        m_field->SetSize(2 * ClsEditText::s_gap + columns * m_font.advance, 50, 0, animationEaseOut, 1.2);
        m_field->SetMultiline(multiline);
        m_field->SetWordWrap(wrap);
        m_field->SetPassword(password);
        // The text is set last, after the modes that decide how it is laid out.
        m_field->SetText(text);
    }
    void ExpectState(char const* text, unsigned long anchor, unsigned long caret)
    {
        EXPECT_STREQ(m_field->GetText(), text);
        EXPECT_EQ(m_field->GetAnchor(), anchor);
        EXPECT_EQ(m_field->GetCaret(), caret);
    }
    // Left edge of the given column: X(0) is the first character, and X(5) lies past the end of
    // the four-character first line "aaa ".
    int X(int columns) const { return ClsEditText::s_gap + columns * m_font.advance; }

    MonospaceFont m_font;
    ClsPointer<ClsView> m_root;
    ClsPointer<TestEditView> m_field;
    RecordingEditTarget m_listener;
};

TEST_F(EditViewTest, Keys)
{
    // single clears both Configure flags, multi sets multiline only, and wrapped sets multiline
    // and word wrap.
    enum Kind { single, multi, wrapped };
    struct Case {
        char const* text;
        Kind kind;
        unsigned long anchor, caret;
        eKey key;
        bool shift, control;
        char const* after;
        unsigned long anchorAfter, caretAfter;
        bool focused;
        // Expected numbers of 't' (text) and 's' (selection) records in the listener after the
        // key.
        int textCalls, selectionCalls;
        bool handled;
    };
    // Worked rows: Down in wrapped "aaa bbb" moves column 1 of "aaa " to column 1 of "bbb", caret
    // 5. Down from caret 3 in "abcd\nab" lands at the end of the shorter line, 7. In a single
    // line, Up goes to 0 and Down to the end. Shift+Home treats "ab\ncd" as one line, so it
    // reaches 0. Control+End goes to the end of the text, 5. PageDown is left unhandled.
    Case const cases[] = {
        // Tab and Return insert in a multi-line field (the insertion and the key each report the anchor); in a
        // single line Tab is the focus chain's (which takes it even with nowhere to go) and Return gives up the
        // focus.
        { "abc", multi, 1, 1, keyTab, false, false, "a\tbc", 2, 2, true, 3, 2, true },
        { "abc", single, 1, 1, keyTab, false, false, "abc", 1, 1, true, 0, 0, true },
        { "abc", multi, 1, 1, keyReturn, false, false, "a\nbc", 2, 2, true, 3, 2, true },
        { "abc", single, 1, 1, keyReturn, false, false, "abc", 1, 1, false, 0, 0, true },
        { "abc", multi, 1, 1, keyEscape, false, false, "abc", 1, 1, false, 0, 0, true },
        // Deletes: the removal and the step each report the text; the removal and the key each the anchor.
        { "abc", single, 2, 2, keyDelete, false, false, "ac", 1, 1, true, 2, 2, true },
        { "abc", single, 0, 0, keyDelete, false, false, "abc", 0, 0, true, 0, 0, true },
        { "abc", single, 1, 1, keyForwardDelete, false, false, "ac", 1, 1, true, 2, 0, true },
        { "abc", single, 3, 3, keyForwardDelete, false, false, "abc", 3, 3, true, 0, 0, true },
        // Moving the caret alone is not told; moving the anchor is.
        { "abc", single, 0, 2, keyLeft, true, false, "abc", 0, 1, true, 0, 0, true },
        { "abc", single, 2, 1, keyLeft, false, false, "abc", 1, 1, true, 0, 1, true },
        { "abc", single, 0, 0, keyRight, false, false, "abc", 1, 1, true, 0, 1, true },
        { "abc", single, 1, 1, keyRight, true, false, "abc", 1, 2, true, 0, 0, true },
        { "abc", single, 2, 2, keyUp, false, false, "abc", 0, 0, true, 0, 1, true },
        { "abc", single, 1, 1, keyDown, true, false, "abc", 1, 3, true, 0, 0, true },
        { "ab\ncd", multi, 4, 4, keyHome, false, false, "ab\ncd", 3, 3, true, 0, 1, true },
        { "ab\ncd", multi, 1, 1, keyEnd, false, false, "ab\ncd", 2, 2, true, 0, 1, true },
        { "ab\ncd", multi, 1, 1, keyEnd, false, true, "ab\ncd", 5, 5, true, 0, 1, true },
        { "ab\ncd", single, 4, 4, keyHome, true, false, "ab\ncd", 4, 0, true, 0, 0, true },
        { "abcd\nab", multi, 3, 3, keyDown, false, false, "abcd\nab", 7, 7, true, 0, 1, true },
        { "aaa bbb", wrapped, 1, 1, keyDown, false, false, "aaa bbb", 5, 5, true, 0, 1, true },
        { "aaa bbb", wrapped, 5, 5, keyUp, false, false, "aaa bbb", 1, 1, true, 0, 1, true },
        { "abc", multi, 1, 1, keyPageDown, false, false, "abc", 1, 1, true, 0, 0, false },
    };
    for (Case const& c : cases) {
        // Every case reuses the same field, so text, modes, focus and selection are all set again
        // before the key.
        Configure(c.text, 6, c.kind != single, c.kind == wrapped);
        m_field->SetFocus();
        m_field->SetSelection(c.anchor, c.caret);
        // Records left by the setup calls are dropped, so the counts cover OnKey alone.
        m_listener.calls.clear();
        // The text and key label each failure, since many rows share the same text.
        EXPECT_EQ(m_field->OnKey(c.key, c.shift, c.control), c.handled) << c.text << " key " << c.key;
        ExpectState(c.after, c.anchorAfter, c.caretAfter);
        EXPECT_EQ(m_field->HasFocus(), c.focused) << c.text << " key " << c.key;
        EXPECT_EQ(m_listener.Count('t'), c.textCalls) << c.text << " key " << c.key;
        EXPECT_EQ(m_listener.Count('s'), c.selectionCalls) << c.text << " key " << c.key;
    }
}

TEST_F(EditViewTest, AKeyMovesACaretLeftAtALineEndBackIntoTheFlow)
{
    Configure("aaa bbb", 6, true, true);
    // A click just below the top gap and past the end of "aaa " puts the caret at 4, on the first
    // line's end rather than at the start of "bbb".
    ASSERT_TRUE(m_field->OnClick(X(5), ClsEditText::s_gap + 2));
    EXPECT_TRUE(m_field->HasFocus());
    ExpectState("aaa bbb", 4, 4);
    EXPECT_TRUE(m_field->IsAtLineEnd());
    // Left then Right brings the caret back to 4 but drops the line-end mark. The caret is then
    // drawn at the start of the second line, one line height down.
    m_field->OnKey(keyLeft, false, false);
    m_field->OnKey(keyRight, false, false);
    EXPECT_FALSE(m_field->IsAtLineEnd());
    int x = 0, y = 0;
    m_field->GetCaretPosition(4, x, y);
    EXPECT_EQ(y, ClsEditText::s_gap + m_font.lineHeight);
}

TEST_F(EditViewTest, Commands)
{
    Configure("one two", 20, false, false);
    m_field->SetSelection(4, 7);
    ClsString text;
    // Copy writes the selected "two" into the string and returns true.
    EXPECT_TRUE(m_field->OnCommand(commandCopy, text));
    EXPECT_STREQ(text, "two");
    text = "";
    EXPECT_TRUE(m_field->OnCommand(commandCut, text));
    EXPECT_STREQ(text, "two");
    ExpectState("one ", 4, 4);
    ClsString pasted("2");
    // Paste inserts "2" at the caret left by Cut, giving "one 2".
    EXPECT_TRUE(m_field->OnCommand(commandPaste, pasted));
    ClsString none;
    EXPECT_TRUE(m_field->OnCommand(commandSelectAll, none));
    ExpectState("one 2", 0, 5);
    // The first Undo removes the paste and the second restores the cut "two". Redo then cuts it
    // again, leaving "one ".
    EXPECT_TRUE(m_field->OnCommand(commandUndo, none));
    EXPECT_TRUE(m_field->OnCommand(commandUndo, none));
    EXPECT_STREQ(m_field->GetText(), "one two");
    EXPECT_TRUE(m_field->OnCommand(commandRedo, none));
    EXPECT_STREQ(m_field->GetText(), "one ");

    // Refused by the field, the commands stop at the focus view all the same; nothing is written or changed.
    Configure("secret", 20, false, false, true);
    // A password field with all of it selected: Copy and Cut still return true but leave both the
    // string and the text as they were.
    m_field->SetSelection(0, 6);
    text = "kept";
    EXPECT_TRUE(m_field->OnCommand(commandCopy, text));
    EXPECT_TRUE(m_field->OnCommand(commandCut, text));
    EXPECT_STREQ(text, "kept");
    ExpectState("secret", 0, 6);
}

TEST_F(EditViewTest, StringsIgnoreTheEditFlagAndKeepLineBreaks)
{
    // The field is single-line, yet the inserted "\n" stays, and the caret ends after the three
    // inserted characters.
    Configure("", 20, false, false);
    m_field->SetCanEdit(false);
    EXPECT_TRUE(m_field->OnString("a\nb"));
    ExpectState("a\nb", 3, 3);
    // The mouse is another matter.
    EXPECT_FALSE(m_field->IsClickable(0, 0));
    // With editing off, a click on the first column is refused and does not take the focus.
    EXPECT_FALSE(m_field->OnClick(X(0), 20));
    EXPECT_FALSE(m_field->HasFocus());
    ClsView::eCursor cursor = ClsView::cursorArrow;
    // OnSetCursor returns false and leaves the cursor alone while editing is off. Once editing is
    // on, it picks the I-beam.
    EXPECT_FALSE(m_field->OnSetCursor(0, 0, cursor));
    m_field->SetCanEdit(true);
    EXPECT_TRUE(m_field->OnSetCursor(0, 0, cursor));
    EXPECT_EQ(cursor, ClsView::cursorIBeam);
}

TEST_F(EditViewTest, LosingTheFocusReportsAndTheTickReportsAgain)
{
    Configure("", 20, false, false);
    m_field->SetChangeTime(500);
    m_field->SetFocus();
    // With a 500 ms change time, typing does not report at once.
    EXPECT_TRUE(m_field->OnString("a"));
    EXPECT_EQ(m_listener.Count('t'), 0);
    ClsPointer<ClsFocusView> other(new ClsFocusView);
    m_root->AddChild(other);
    // Moving the focus to a sibling under the same root reports the pending change straight away.
    other->SetFocus();
    EXPECT_EQ(m_listener.Count('t'), 1);
    m_clock.Advance(500);
    // Once the fake clock has passed the 500 ms change time, Tick reports again, making two
    // records.
    EXPECT_TRUE(m_field->Tick());
    EXPECT_EQ(m_listener.Count('t'), 2);
}

// The real timer, on a running loop: a change is reported once its time passed, and a field that goes with a
// change pending leaves no tick behind to reach it.
TEST(EditViewTimerTest, ReportsOnTheLoopAndNeverAfterTheFieldWent)
{
    // Each access to the field and listener goes through RunOnLoop, which runs the lambda on the
    // loop and hands back what it returns.
    LoopFixture loop;
    ClsPointer<ClsEditView> field;
    std::unique_ptr<RecordingEditTarget> listener;
    loop.RunOnLoop([&] {
        field = ClsPointer<ClsEditView>(new ClsEditView);
        listener = std::make_unique<RecordingEditTarget>(*field);
        field->SetTarget(ClsPointer<ClsEditViewTarget>::NotOwning(listener.get()));
        field->SetChangeTime(10);
        field->OnString("a");
        EXPECT_EQ(listener->Count('t'), 0);
    });
    // Polls every 2 ms, at most 500 times, until the 10 ms change time has produced its report.
    // Then it checks that there is exactly one.
    for (int i = 0; i < 500 && loop.RunOnLoop([&] { return listener->Count('t'); }) == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(loop.RunOnLoop([&] { return listener->Count('t'); }), 1);

    // The field is freed right after a change with a 1 ms change time. The listener outlives it,
    // so a report arriving afterwards would show as a second count.
    loop.RunOnLoop([&] {
        field->SetChangeTime(1);
        field->OnString("b");
        field.Free();
    });
    // 30 ms is far past the 1 ms change time, so a tick left behind would have fired by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(loop.RunOnLoop([&] { return listener->Count('t'); }), 1);
}

} // namespace
