// The text field as a view: keys, commands, clicks and the focus, driven by direct calls on a field inside a
// plain root view; and the change timer on a running application loop.
#include "gui/widgets/editView.h"
#include "gui/views/viewTimer.h"
#include "gui/widgets/popupMenuView.h"
#include "gui/widgets/scrollView.h"
#include "tests/gui/editFixture.h"
#include "tests/support/core/patience.h"
#include "tests/support/core/tickWitness.h"
#include "tests/support/gui/fakePlatform.h"
#include "tests/support/gui/loopFixture.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

// The field with its change timer on the fake clock, and the anchor and caret settable.
class TestEditView : public ClsEditView {
public:
    using ClsEditView::SetSelection;

    TestEditView()
    {
        auto timer = std::make_unique<FakeClockTimer>();
        m_pFakeTimer = timer.get();
        SetTimer(std::move(timer));
    }
    bool Tick() { return m_pFakeTimer->Tick(); }

private:
    FakeClockTimer* m_pFakeTimer; // owned by the field
};

class EditViewTest : public FakeClockTest {
protected:
    EditViewTest()
        : m_root(new ClsView)
        , m_field(new TestEditView)
        , m_listener(*m_field)
    {
        m_root->SetSize(800, 600, 0, animationEaseOut, 1.2);
        m_root->AddChild(m_field);
        m_field->Init();
        m_field->SetTarget(ClsPointer<ClsEditViewTarget>::NotOwning(&m_listener));
    }
    ~EditViewTest() override { ClsFocusView::ClearFocus(); }

    void Configure(char const* text, int columns, bool multiline, bool wrap, bool password = false)
    {
        m_field->SetSize(2 * ClsEditText::s_gap + columns * m_font.advance, 50, 0, animationEaseOut, 1.2);
        m_field->SetMultiline(multiline);
        m_field->SetWordWrap(wrap);
        m_field->SetPassword(password);
        m_field->SetText(text);
    }
    void ExpectState(char const* text, unsigned long anchor, unsigned long caret)
    {
        EXPECT_STREQ(m_field->GetText(), text);
        EXPECT_EQ(m_field->GetAnchor(), anchor);
        EXPECT_EQ(m_field->GetCaret(), caret);
    }
    int X(int columns) const { return ClsEditText::s_gap + columns * m_font.advance; }

    MonospaceFont m_font;
    ClsPointer<ClsView> m_root;
    ClsPointer<TestEditView> m_field;
    RecordingEditTarget m_listener;
};

TEST_F(EditViewTest, Keys)
{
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
        int textCalls, selectionCalls;
        bool handled;
    };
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
        // Page keys are a multi-line field's: on the first or the last line they go to the start or the end.
        { "abc", multi, 1, 1, keyPageDown, false, false, "abc", 3, 3, true, 0, 1, true },
        { "aaa bbb", wrapped, 2, 2, keyPageUp, false, false, "aaa bbb", 0, 0, true, 0, 1, true },
        { "abc", single, 1, 1, keyPageDown, false, false, "abc", 1, 1, true, 0, 0, false },
    };
    for (Case const& c : cases) {
        Configure(c.text, 6, c.kind != single, c.kind == wrapped);
        m_field->SetFocus();
        m_field->SetSelection(c.anchor, c.caret);
        m_listener.calls.clear();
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
    ASSERT_TRUE(m_field->OnClick(X(5), ClsEditText::s_gap + 2));
    EXPECT_TRUE(m_field->HasFocus());
    ExpectState("aaa bbb", 4, 4);
    EXPECT_TRUE(m_field->IsAtLineEnd());
    m_field->OnKey(keyLeft, false, false);
    m_field->OnKey(keyRight, false, false);
    EXPECT_FALSE(m_field->IsAtLineEnd());
    int x = 0, y = 0;
    m_field->GetCaretPosition(4, x, y);
    EXPECT_EQ(y, ClsEditText::s_gap + m_font.lineHeight);
}

TEST_F(EditViewTest, APasteScrollsTheFieldToTheCaretAndClicksHitWhatIsShown)
{
    int const width = X(6) + ClsEditText::s_gap;
    auto caretInSight = [&] {
        int x = 0, y = 0;
        m_field->GetCaretPosition(m_field->GetCaret(), x, y);
        return x >= ClsEditText::s_gap && x <= width - ClsEditText::s_gap && y >= 0
            && y + m_font.lineHeight <= int(m_field->GetHeight().FinalValue());
    };
    Configure("", 6, false, false);
    ClsString line("0123456789abcdefghij");
    ASSERT_TRUE(m_field->OnCommand(commandPaste, line));
    EXPECT_TRUE(caretInSight());
    EXPECT_EQ(m_field->GetScrollX(), 14 * m_font.advance);
    // The first column shown is character 14, and a click there lands on it.
    ASSERT_TRUE(m_field->OnClick(X(0) + 1, 25));
    EXPECT_EQ(m_field->GetCaret(), 14u);
    m_field->OnKey(keyHome, false, false);
    EXPECT_EQ(m_field->GetScrollX(), 0);
    EXPECT_TRUE(caretInSight());

    Configure("", 20, true, false);
    ClsString lines("one\ntwo\nthree\nfour\nfive");
    ASSERT_TRUE(m_field->OnCommand(commandPaste, lines));
    EXPECT_GT(m_field->GetScrollY(), 0);
    EXPECT_TRUE(caretInSight());
    m_field->OnKey(keyHome, false, true);
    EXPECT_EQ(m_field->GetScrollY(), 0);

    // A field that grows to hold its lines, as the slide editor's does, gives its scroll back.
    m_field->OnKey(keyEnd, false, true);
    ASSERT_GT(m_field->GetScrollY(), 0);
    m_field->SetSize(X(20) + ClsEditText::s_gap, 300, 0, animationEaseOut, 1.2);
    EXPECT_EQ(m_field->GetScrollY(), 0);
}

// The slide editor's field is as tall as its text, in a scrolling table: Page down and up move the caret by what
// the table shows of it less a line, at its x, the table follows the caret, and the next key acts there.
TEST_F(EditViewTest, PageKeysMoveTheCaretByWhatShowsAndTheViewFollows)
{
    int const lineHeight = m_font.lineHeight;
    ClsPointer<ClsScrollView> scroll(new ClsScrollView);
    m_root->AddChild(scroll);
    scroll->AddChild(m_field);
    std::string text;
    int const lines = 40;
    for (int line = 0; line < lines; line++)
        text += (line ? "\nline" : "line") + std::to_string(100 + line).substr(1);
    Configure(text.c_str(), 20, true, true);
    int const width = X(20) + ClsEditText::s_gap;
    int const height = 2 * ClsEditText::s_gap + lines * lineHeight;
    m_field->SetSize(width, height, 0, animationEaseOut, 1.2);
    int const shown = 10 * lineHeight;
    scroll->SetSize(width, shown, 0, animationEaseOut, 1.2);
    scroll->SetMaxX(width);
    scroll->SetMaxY(height);
    scroll->Resize();
    auto lineOf = [&](unsigned long pos) {
        int x = 0, y = 0;
        m_field->GetCaretPosition(pos, x, y);
        EXPECT_EQ(x, X(2)) << "the caret keeps its x";
        // The table shows the caret's line.
        EXPECT_GE(y, scroll->GetScrollY());
        EXPECT_LE(y + lineHeight, scroll->GetScrollY() + shown);
        return (y - ClsEditText::s_gap) / lineHeight;
    };
    constexpr unsigned long kLine = 7; // "lineNN" and its break
    m_field->SetFocus();
    m_field->SetSelection(2, 2);
    ASSERT_TRUE(m_field->OnKey(keyPageDown, false, false));
    EXPECT_EQ(lineOf(m_field->GetCaret()), 9);
    EXPECT_EQ(m_field->GetCaret(), 9 * kLine + 2);
    EXPECT_GT(scroll->GetScrollY(), 0);
    ASSERT_TRUE(m_field->OnString("x"));
    EXPECT_EQ(std::string(m_field->GetText()).substr(9 * kLine, kLine), "lixne09");

    m_field->SetSelection(9 * kLine + 2, 9 * kLine + 2);
    ASSERT_TRUE(m_field->OnKey(keyPageDown, true, false));
    EXPECT_EQ(lineOf(m_field->GetCaret()), 18);
    EXPECT_EQ(m_field->GetAnchor(), 9 * kLine + 2) << "Shift extends the selection";
    ASSERT_TRUE(m_field->OnKey(keyPageUp, false, false));
    EXPECT_EQ(lineOf(m_field->GetCaret()), 9);
    ASSERT_TRUE(m_field->OnKey(keyPageUp, false, false));
    EXPECT_EQ(lineOf(m_field->GetCaret()), 0);
    EXPECT_EQ(scroll->GetScrollY(), 0);
    for (int page = 0; page < 5; page++)
        m_field->OnKey(keyPageDown, false, false);
    EXPECT_EQ(lineOf(m_field->GetCaret()), lines - 1) << "as far as there are lines";
    m_field->OnKey(keyPageDown, false, false);
    EXPECT_EQ(m_field->GetCaret(), m_field->GetLength()) << "then to the end";
}

TEST_F(EditViewTest, Commands)
{
    Configure("one two", 20, false, false);
    m_field->SetSelection(4, 7);
    ClsString text;
    EXPECT_TRUE(m_field->OnCommand(commandCopy, text));
    EXPECT_STREQ(text, "two");
    text = "";
    EXPECT_TRUE(m_field->OnCommand(commandCut, text));
    EXPECT_STREQ(text, "two");
    ExpectState("one ", 4, 4);
    ClsString pasted("2");
    EXPECT_TRUE(m_field->OnCommand(commandPaste, pasted));
    ClsString none;
    EXPECT_TRUE(m_field->OnCommand(commandSelectAll, none));
    ExpectState("one 2", 0, 5);
    EXPECT_TRUE(m_field->OnCommand(commandUndo, none));
    EXPECT_TRUE(m_field->OnCommand(commandUndo, none));
    EXPECT_STREQ(m_field->GetText(), "one two");
    EXPECT_TRUE(m_field->OnCommand(commandRedo, none));
    EXPECT_STREQ(m_field->GetText(), "one ");

    // Refused by the field, the commands stop at the focus view all the same; nothing is written or changed.
    Configure("secret", 20, false, false, true);
    m_field->SetSelection(0, 6);
    text = "kept";
    EXPECT_TRUE(m_field->OnCommand(commandCopy, text));
    EXPECT_TRUE(m_field->OnCommand(commandCut, text));
    EXPECT_STREQ(text, "kept");
    ExpectState("secret", 0, 6);
}

TEST_F(EditViewTest, StringsIgnoreTheEditFlagAndKeepLineBreaks)
{
    Configure("", 20, false, false);
    m_field->SetCanEdit(false);
    EXPECT_TRUE(m_field->OnString("a\nb"));
    ExpectState("a\nb", 3, 3);
    // The mouse is another matter.
    EXPECT_FALSE(m_field->IsClickable(0, 0));
    EXPECT_FALSE(m_field->OnClick(X(0), 20));
    EXPECT_FALSE(m_field->HasFocus());
    ClsView::eCursor cursor = ClsView::cursorArrow;
    EXPECT_FALSE(m_field->OnSetCursor(0, 0, cursor));
    m_field->SetCanEdit(true);
    EXPECT_TRUE(m_field->OnSetCursor(0, 0, cursor));
    EXPECT_EQ(cursor, ClsView::cursorIBeam);
}

TEST_F(EditViewTest, TypingACharacterMovesBothEndsPastIt)
{
    Configure("ac", 20, false, false);
    m_field->SetSelection(1, 1);
    EXPECT_TRUE(m_field->OnString("b"));
    ExpectState("abc", 2, 2);
    EXPECT_EQ(m_listener.Count('s'), 1);
    EXPECT_EQ(m_listener.Count('t'), 3);
}

TEST_F(EditViewTest, AListenerThatWentIsNotCalled)
{
    Configure("", 20, false, false);
    ClsPointer<RecordingEditTarget> listener(new RecordingEditTarget(*m_field));
    m_field->SetTarget(listener);
    m_field->OnString("a");
    EXPECT_EQ(listener->Count('t'), 3);
    listener.Free();
    m_field->OnString("b");
    m_field->SetSelection(0, 2);
    ClsString none;
    EXPECT_TRUE(m_field->OnCommand(commandUndo, none));
    EXPECT_STREQ(m_field->GetText(), "a");
}

TEST_F(EditViewTest, LosingTheFocusReportsAndTheTickReportsAgain)
{
    Configure("", 20, false, false);
    m_field->SetChangeTime(500);
    m_field->SetFocus();
    EXPECT_TRUE(m_field->OnString("a"));
    EXPECT_EQ(m_listener.Count('t'), 0);
    ClsPointer<ClsFocusView> other(new ClsFocusView);
    m_root->AddChild(other);
    other->SetFocus();
    EXPECT_EQ(m_listener.Count('t'), 1);
    m_clock.Advance(500);
    EXPECT_TRUE(m_field->Tick());
    EXPECT_EQ(m_listener.Count('t'), 2);
}

class EditContextMenuTest : public EditViewTest {
protected:
    // The menu a right click at column x of the first line opened, or empty.
    ClsPointer<ClsPopupMenuView> RightClick(int column)
    {
        m_field->OnContext(X(column), 20);
        if (m_root->GetModals().IsEmpty())
            return ClsPointer<ClsPopupMenuView>();
        return ClsPointer<ClsPopupMenuView>(m_root->GetModals().GetTail()->data);
    }
    // Which of Cut, Copy and Paste can be chosen, as "xcp" with "-" for a disabled item.
    static std::string Enabled(ClsPopupMenuView const& menu)
    {
        std::string enabled;
        for (int row = 0; row < 3; row++)
            enabled += menu.ItemAt(menu.GetMenuX() + 5, RowY(menu, row)) >= 0 ? "xcp"[row] : '-';
        return enabled;
    }
    static int RowY(ClsPopupMenuView const& menu, int row)
    {
        return menu.GetMenuY() + row * ClsPopupMenuView::s_row_height + ClsPopupMenuView::s_row_height / 2;
    }
    // Chooses the row as a click on it does.
    static void Choose(ClsPopupMenuView& menu, int row) { menu.OnClick(menu.GetMenuX() + 5, RowY(menu, row)); }

    FakePlatform m_platform;
};

TEST_F(EditContextMenuTest, ItemsFollowTheFieldAndTheClipboard)
{
    struct Case {
        bool password, canEdit, clipboardHasText;
        unsigned long anchor, caret;
        char const* enabled;
    };
    Case const cases[] = {
        { false, true, true, 0, 4, "xcp" },
        { false, true, false, 0, 4, "xc-" },
        { false, true, true, 2, 2, "--p" },
        { true, true, true, 0, 4, "--p" },
        { false, false, true, 0, 4, "-c-" },
    };
    for (Case const& c : cases) {
        Configure("text more", 20, false, false, c.password);
        m_field->SetCanEdit(c.canEdit);
        m_platform.clipboard = c.clipboardHasText ? std::optional<std::string>("clip") : std::nullopt;
        m_field->SetSelection(c.anchor, c.caret);
        ClsPointer<ClsPopupMenuView> menu = RightClick(1);
        ASSERT_TRUE(menu);
        EXPECT_EQ(Enabled(*menu), c.enabled) << c.password << c.canEdit << c.clipboardHasText << c.caret;
        EXPECT_TRUE(m_field->HasFocus());
        menu->Dismiss();
    }
}

TEST_F(EditContextMenuTest, RightClickKeepsTheSelectionItLandsIn)
{
    Configure("text more", 20, false, false);
    m_field->SetSelection(0, 4);
    m_listener.calls.clear();
    RightClick(2)->Dismiss();
    ExpectState("text more", 0, 4);
    EXPECT_EQ(m_listener.Count('s'), 0);
    RightClick(6)->Dismiss();
    ExpectState("text more", 6, 6);
    EXPECT_EQ(m_listener.Count('s'), 1);
}

TEST_F(EditContextMenuTest, ChosenItemsGoThroughTheClipboard)
{
    Configure("text more", 20, false, false);
    m_field->SetSelection(5, 9);
    Choose(*RightClick(6), 1);
    EXPECT_EQ(m_platform.clipboard, "more");
    ExpectState("text more", 5, 9);
    Choose(*RightClick(6), 0);
    EXPECT_EQ(m_platform.clipboard, "more");
    ExpectState("text ", 5, 5);
    m_platform.clipboard = "less";
    Choose(*RightClick(1), 2);
    ExpectState("tlessext ", 5, 5);
}

TEST_F(EditContextMenuTest, FailingClipboardChangesNothing)
{
    Configure("text more", 20, false, false);
    m_platform.clipboard = "clip";
    m_field->SetSelection(0, 4);
    ClsPointer<ClsPopupMenuView> menu = RightClick(1);
    m_platform.clipboardFails = true;
    for (int id : { 0, 1, 2, 7 }) {
        menu->m_nChosenId = id;
        EXPECT_FALSE(m_field->OnContextAction(menu)) << id;
    }
    ExpectState("text more", 0, 4);
    EXPECT_EQ(m_field->GetUndoCount(), 0u);
    // Only a menu's choice is carried out.
    EXPECT_FALSE(m_field->OnContextAction(m_root));
}

TEST_F(EditContextMenuTest, MenuOfAFieldThatWentDoesNothing)
{
    Configure("text more", 20, false, false);
    m_field->SetSelection(0, 4);
    ClsPointer<ClsPopupMenuView> menu = RightClick(1);
    ClsFocusView::ClearFocus();
    m_root->RemoveChild(m_field);
    m_field.Free();
    Choose(*menu, 1);
    EXPECT_FALSE(m_platform.clipboard);
}

// The real timer, on a running loop: a change is reported once its time passed, and a field that goes with a
// change pending leaves no tick behind to reach it.
TEST(EditViewTimerTest, ReportsOnTheLoopAndNeverAfterTheFieldWent)
{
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
    auto const deadline = std::chrono::steady_clock::now() + kPatience;
    while (loop.RunOnLoop([&] { return listener->Count('t'); }) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(loop.RunOnLoop([&] { return listener->Count('t'); }), 1);

    loop.RunOnLoop([&] {
        field->SetChangeTime(1);
        field->OnString("b");
        field.Free();
    });
    // A timer of the same pace on the same loop: by its tenth tick, a tick the field left behind would have come,
    // however slowly the machine runs.
    TickWitness witness;
    std::unique_ptr<ClsViewTimer> pace;
    loop.RunOnLoop([&] {
        pace = ClsViewTimer::MakeLoopTimer();
        EXPECT_TRUE(pace->Start(&witness, 0, 1));
    });
    bool const paced = witness.WaitForTicks(10);
    loop.RunOnLoop([&] { pace.reset(); });
    EXPECT_TRUE(paced);
    EXPECT_EQ(loop.RunOnLoop([&] { return listener->Count('t'); }), 1);
}

// The keyboard manager's Cut waits for the loop and hands back what the focused field cut.
TEST(EditViewKeyboardTest, CutThroughTheKeyboardManagerReturnsTheText)
{
    LoopFixture loop;
    ClsPointer<ClsEditView> field;
    loop.RunOnLoop([&] {
        field = ClsPointer<ClsEditView>(new ClsEditView);
        field->OnString("keep cut");
        field->SetFocus();
        field->OnKey(keyLeft, true, false);
        field->OnKey(keyLeft, true, false);
        field->OnKey(keyLeft, true, false);
    });
    ClsString text;
    EXPECT_TRUE(ClsKeyboardManager::GetSingleton()->Cut(text));
    EXPECT_STREQ(text, "cut");
    loop.RunOnLoop([&] {
        EXPECT_STREQ(field->GetText(), "keep ");
        ClsFocusView::ClearFocus();
        field.Free();
    });
}

} // namespace
