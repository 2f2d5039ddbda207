// The message box, questions and dialogs: their layout in the window, which key presses which button, that
// each box takes down itself and not whatever is on top, that a callback may dismiss its own box, and that
// outside text reaches the screen literally, cut only between characters.
#include "gui/widgets/messageView.h"
#include "gui/views/keyboardManager.h"
#include "gui/views/releaseLater.h"
#include "gui/widgets/dialogView.h"
#include "gui/widgets/questionView.h"
#include "tests/gui/widgetFixture.h"
#include "tests/support/gui/fakePlatform.h"
#include "tests/support/gui/renderTree.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Answers and records what it was asked to do; the question handlers record who asked.
class Owner : public ClsView {
public:
    // Records the sender and whether it still had a parent at call time; the question tests read
    // that flag as false to show that a question hides itself before its callback runs.
    bool OnAnswer(ClsPointer<ClsView> sender)
    {
        answers.push_back(sender.Get());
        senderWasShown = sender && sender->GetParent();
        return true;
    }
    // Frees the message box singleton from inside the box's own callback, and hands back what that
    // Free returns, so the box's click or key handler must cope with its box going away underneath
    // it.
    bool OnAnswerAndFreeMessage(ClsPointer<ClsView> sender)
    {
        answers.push_back(sender.Get());
        return ClsMessageView::Free();
    }
    // Records the dialog's m_bOK for each answer; with removeDialog set, it also takes the dialog
    // off its parent's modal list and drops heldDialog, so the dialog loses both references while
    // its own button callback is still running.
    bool OnDialog(ClsPointer<ClsView> sender)
    {
        auto dialog = ClsPointer<ClsDialogView>(sender);
        dialogOK.push_back(dialog->m_bOK);
        if (removeDialog) {
            // The parent is reached through the sender, so this has to happen while the dialog is
            // still pushed as a modal.
            sender->GetParent()->RemoveModal(sender);
            heldDialog.Free();
        }
        return true;
    }
    std::vector<ClsView*> answers;
    std::vector<std::string> pressed; // the titles of the question buttons pressed
    // Overwritten on every answer; it starts true so that a false value can only come from an
    // answer seen while its sender had no parent.
    bool senderWasShown = true;
    std::vector<bool> dialogOK;
    // When true, OnDialog removes and releases the dialog it is answering.
    bool removeDialog = false;
    // The test's reference to the dialog, so OnDialog can drop it from inside the callback.
    ClsPointer<ClsDialogView> heldDialog;
};

// The target of one question button: tells the owner which button answered.
class ButtonOwner : public ClsView {
public:
    // Holds a reference to the owner, so the owner has to outlive every ButtonOwner; in the
    // fixture m_owner is declared before m_buttonOwners, so it is destroyed after them.
    ButtonOwner(Owner& owner, std::string title)
        : m_owner(owner)
        , m_title(std::move(title))
    {
    }
    // Pushes the title first and then forwards, so pressed and answers grow together and their
    // entries line up by index.
    bool OnAnswer(ClsPointer<ClsView> sender)
    {
        m_owner.pressed.push_back(m_title);
        return m_owner.OnAnswer(sender);
    }

private:
    Owner& m_owner;
    std::string m_title;
};

class MessageTest : public WidgetTest {
protected:
    MessageTest() { UseWindow(1000, 700); }
    // Freeing the box first lets ReleaseDeferredViews flush its deferred release; freeing the
    // keyboard manager afterwards means the next test starts with no leftover responders.
    ~MessageTest() override
    {
        ClsMessageView::Free();
        ReleaseDeferredViews();
        ClsKeyboardManager::Free();
    }
    // Swaps in a new root of the given size and makes it the default modal host; the host is held
    // weakly, so it lasts only as long as m_root keeps it.
    void UseWindow(int width, int height)
    {
        m_root = Make<ClsView>(0, 0, width, height);
        ClsView::s_pDefaultModal = m_root.Weak();
    }
    // Valid only after a Show call has created the singleton.
    ClsMessageView& Box() { return *ClsMessageView::s_pSingleton; }
    bool IsResponder(ClsKeyboardTarget* target) { return ClsKeyboardManager::GetSingleton()->IsResponder(target); }
    struct Answer {
        char const* title;
        bool isDefault;
        ClsQuestionView::eAnswer answer;
    };
    // Gives each button its own ButtonOwner, kept in m_buttonOwners, so the button targets outlive
    // the question and pressed can tell which title answered.
    ClsPointer<ClsQuestionView> Question(std::vector<Answer> const& buttons)
    {
        ClsPointer<ClsQuestionView> question(new ClsQuestionView);
        question->SetTitle("Title");
        question->SetMessage("Are you sure?");
        for (Answer const& button : buttons) {
            m_buttonOwners.emplace_back(new ButtonOwner(*m_owner, button.title));
            question->AddButton(button.title, m_buttonOwners.back(), ViewCallback(&ButtonOwner::OnAnswer),
                button.isDefault, button.answer);
        }
        return question;
    }
    // A key as the keyboard manager routes it while the question is up: the focused view, its newest
    // responder, hears it first.
    void Key(ClsQuestionView& question, eKey key, bool shift)
    {
        // The focused view, which may be one of the question's buttons, gets the key first, and
        // the question hears it only if that view does not handle it.
        if (ClsPointer<ClsFocusView> const focus = ClsFocusView::s_pFocus.Counted()) {
            if (focus->OnKey(key, shift, false))
                return;
        }
        question.OnKey(key, shift, false);
    }

    ClsPointer<ClsView> m_root;
    ClsPointer<Owner> m_owner { new Owner };
    std::vector<ClsPointer<ButtonOwner>> m_buttonOwners;
};

// Cases for the width limits: a short text in a 1000-wide window gives 300 at x=(1000-300)/2=350;
// a 400-character text is capped at 600; a 250-wide window still gets 300, at x=(250-300)/2=-25.
// The OK button sits 15+40=55 above the bottom edge, at x=(300-100)/2=100 for the narrowest box.
TEST_F(MessageTest, BoxWidthKeepsBetweenItsLimitsWhateverTheWindow)
{
    std::string const longText(400, 'w');
    struct Case {
        int window;
        std::string text;
        int width;
    };
    for (Case const& c : { Case { 1000, "Saved", 300 }, Case { 2000, longText, 600 }, Case { 250, "Saved", 300 } }) {
        UseWindow(c.window, 700);
        ClsMessageView::Free();
        ASSERT_TRUE(ClsMessageView::Show("Note", "%s", c.text.c_str()));
        EXPECT_EQ(Box().GetWidth().FinalValue(), c.width) << c.window;
        EXPECT_EQ(Box().GetX().FinalValue(), (c.window - c.width) / 2);
        int const height = int(Box().GetHeight().FinalValue());
        EXPECT_EQ(Box().GetOKButton().GetY().FinalValue(), height - (15 + 40));
        EXPECT_EQ(Box().GetOKButton().GetX().FinalValue(), (c.width - 100) / 2);
    }
    // Draws the last case, where the box is wider than the window it sits in.
    RenderTree frame(*m_root, 250, 700);
}

// With no default host, Show still returns true but puts nothing on screen and registers no key
// responder; a later Show, once there is a host, has to lay the box out from scratch.
TEST_F(MessageTest, BoxShownBeforeItHadAHostIsLaidOutWhenShownAgain)
{
    ClsView::s_pDefaultModal.Free();
    ASSERT_TRUE(ClsMessageView::Show("Note", "Offline"));
    EXPECT_FALSE(ClsMessageView::isShown());
    EXPECT_FALSE(IsResponder(&Box())) << "no host: no keys taken";
    ClsView::s_pDefaultModal = m_root.Weak();
    ASSERT_TRUE(ClsMessageView::Show("Note", "Offline"));
    ASSERT_TRUE(ClsMessageView::isShown());
    EXPECT_EQ(Box().GetWidth().FinalValue(), 300);
    EXPECT_GT(Box().GetHeight().FinalValue(), 0);
    EXPECT_TRUE(IsResponder(&Box()));
    EXPECT_TRUE(Box().GetOKButton().OnClick(5, 5));
    EXPECT_FALSE(ClsMessageView::isShown());
    EXPECT_FALSE(IsResponder(&Box()));
}

TEST_F(MessageTest, EmptyMessageShowsNothing)
{
    ASSERT_TRUE(ClsMessageView::Show("Note", "%s", ""));
    EXPECT_FALSE(ClsMessageView::isShown());
}

TEST_F(MessageTest, ReturnAndEscapePressOkOtherKeysPassOn)
{
    for (eKey key : { keyReturn, keyEscape }) {
        ClsMessageView::Show("Note", "Saved");
        ASSERT_TRUE(ClsMessageView::isShown());
        // Both keys press OK and so close the box; Tab below is refused with false and leaves the
        // box up.
        EXPECT_TRUE(Box().OnKey(key, false, false));
        EXPECT_FALSE(ClsMessageView::isShown()) << int(key);
    }
    ClsMessageView::Show("Note", "Saved");
    EXPECT_FALSE(Box().OnKey(keyTab, false, false));
    EXPECT_TRUE(ClsMessageView::isShown());
}

TEST_F(MessageTest, CallbackMayFreeTheBoxUnderItsOwnClickOrKey)
{
    // Runs once through the OK button and once through Return, since either path runs the callback
    // that frees the box.
    for (bool byKey : { false, true }) {
        ClsMessageView::Show("Note", "Saved");
        ClsMessageView::SetCallback(m_owner, ViewCallback(&Owner::OnAnswerAndFreeMessage));
        // The raw pointer is taken before the callback clears the singleton, and it stays usable
        // only until ReleaseDeferredViews below.
        ClsMessageView* const box = ClsMessageView::s_pSingleton.Get();
        if (byKey)
            EXPECT_TRUE(box->OnKey(keyReturn, false, false));
        else
            EXPECT_TRUE(box->GetOKButton().OnClick(5, 5));
        EXPECT_FALSE(ClsMessageView::s_pSingleton);
        EXPECT_FALSE(box->GetParent()) << "still there until the loop message ends";
        // Releases this round's box before the next round's Show creates a new one.
        ReleaseDeferredViews();
    }
    EXPECT_EQ(m_owner->answers.size(), 2u);
}

TEST_F(MessageTest, FormattedTextIsShownLiterallyAndCutBetweenCharacters)
{
    // Passing the text through "%s" shows that the percent signs reach the screen as they are and
    // are never formatted a second time.
    ClsMessageView::Show("Note", "%s", "%n%x");
    EXPECT_EQ(std::string(Box().GetMessage()), "%n%x");
    std::string const twoBytes = "\xC3\xA9";
    std::string const fourBytes = "\xF0\x9F\x8E\xB5";
    struct Case {
        std::string text;
        size_t kept;
    };
    // The message keeps at most 1023 bytes and never splits a multi-byte sequence: 1021+2=1023
    // fits whole; 1022+2 would end at byte 1024, so the sequence is dropped and 1022 remain;
    // 1019+4=1023 fits; 1020+4 is cut back to 1020.
    Case const cases[] = {
        { std::string(1021, 'a') + twoBytes, 1023 },
        { std::string(1022, 'a') + twoBytes, 1022 },
        { std::string(1019, 'a') + fourBytes, 1023 },
        { std::string(1020, 'a') + fourBytes, 1020 },
        { std::string(1022, 'a') + fourBytes, 1022 },
        { std::string(2000, 'a'), 1023 },
    };
    for (Case const& c : cases) {
        ClsMessageView::Show("Note", "%s", c.text.c_str());
        EXPECT_EQ(Box().GetMessage().Length(), c.kept) << c.text.size();
        EXPECT_EQ(std::string(Box().GetMessage()), c.text.substr(0, c.kept));
    }
}

TEST_F(MessageTest, LinkOpensOnlyWebAndMailAddresses)
{
    FakePlatform platform;
    ClsMessageView::Show("Update", "A new version is out");
    struct Case {
        char const* url;
        bool opened;
    };
    // The https and mailto links open and the file link is refused; only the two that opened are
    // expected in platform.opened at the end.
    for (Case const c : { Case { "https://example.com/download", true }, Case { "file:///etc/passwd", false },
             Case { "mailto:help@example.com", true } }) {
        ClsMessageView::SetUrl(c.url);
        EXPECT_TRUE(Box().IsClickable(20, 30));
        EXPECT_EQ(Box().OnClick(20, 30), c.opened) << c.url;
    }
    int const okX = int(Box().GetOKButton().GetX().FinalValue()) + 5;
    int const okY = int(Box().GetOKButton().GetY().FinalValue()) + 5;
    EXPECT_FALSE(Box().IsClickable(okX, okY)) << "the button is not the link";
    // A fresh Show clears the link, so the same point no longer opens anything.
    ClsMessageView::Show("Error", "Please enter username.");
    EXPECT_FALSE(Box().OnClick(20, 30)) << "the next message has no link of its own";
    EXPECT_EQ(
        platform.opened, (std::vector<std::string> { "https://example.com/download", "mailto:help@example.com" }));
}

TEST_F(MessageTest, QuestionKeysMoveTheFocusAndPressTheFocusedOrTheKeepingButton)
{
    using Q = ClsQuestionView;
    std::vector<Answer> const offer = { { "Yes", true, Q::answerActs }, { "No", false, Q::answerKeeps },
        { "Don't ask again", false, Q::answerActs } };
    std::vector<Answer> const deletion = { { "Yes", true, Q::answerDestroys }, { "No", false, Q::answerKeeps } };
    struct Case {
        char const* what;
        std::vector<Answer> buttons;
        std::vector<std::pair<eKey, bool>> keys; // with Shift
        int opening; // the focused button at opening
        int pressed; // index, -1 none
    };
    // The deletion set opens with focus on its keeping button, index 1; Shift+Tab from the first
    // button wraps round to the last, index 2; Escape presses the keeping button wherever the
    // focus is, and with no keeping answer it presses nothing.
    std::vector<Case> const cases = {
        { "one button takes Return", { { "Close", false, Q::answerActs } }, { { keyReturn, false } }, 0, 0 },
        { "one button takes Escape", { { "Close", false, Q::answerActs } }, { { keyEscape, false } }, 0, 0 },
        { "Return presses the default", offer, { { keyReturn, false } }, 0, 0 },
        { "Escape presses the answer that keeps", offer, { { keyEscape, false } }, 0, 1 },
        { "Tab moves the focus on", offer, { { keyTab, false }, { keyReturn, false } }, 0, 1 },
        { "Shift+Tab goes round to the last", offer, { { keyTab, true }, { keyReturn, false } }, 0, 2 },
        { "Escape from a button Tab reached", offer, { { keyTab, true }, { keyEscape, false } }, 0, 1 },
        { "a deletion opens on the answer that keeps", deletion, { { keyReturn, false } }, 1, 1 },
        { "Tab then Return deletes", deletion, { { keyTab, false }, { keyReturn, false } }, 1, 0 },
        { "Escape keeps", deletion, { { keyEscape, false } }, 1, 1 },
        { "no keeping answer: Escape presses nothing",
            { { "Yes", true, Q::answerActs }, { "Don't ask again", false, Q::answerActs } }, { { keyEscape, false } },
            0, -1 },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        m_owner->answers.clear();
        m_owner->pressed.clear();
        ClsPointer<ClsQuestionView> question = Question(c.buttons);
        question->Show();
        EXPECT_TRUE(IsResponder(question.Get()));
        EXPECT_TRUE(question->GetButton(c.opening)->HasFocus()) << "the ring shows on the opening button";
        for (auto const& [key, shift] : c.keys)
            Key(*question, key, shift);
        // Exactly one answer when a button is expected, none otherwise.
        EXPECT_EQ(m_owner->answers.size(), c.pressed >= 0 ? 1u : 0u);
        if (c.pressed >= 0) {
            ASSERT_EQ(m_owner->answers.size(), 1u);
            EXPECT_EQ(m_owner->answers[0], question.Get()) << "the question is the sender";
            EXPECT_EQ(m_owner->pressed, std::vector<std::string> { c.buttons[size_t(c.pressed)].title });
            EXPECT_FALSE(m_owner->senderWasShown) << "hidden before the callback";
            EXPECT_FALSE(IsResponder(question.Get()));
            EXPECT_FALSE(ClsFocusView::s_pFocus) << "no button of a closed question keeps the focus";
        }
        // Hides and releases the question in every case, including those where no button closed
        // it.
        question->Hide();
        ReleaseDeferredViews();
    }
}

TEST_F(MessageTest, AQuestionTakesTheKeepingButtonByItsCancelTitleWhenNotTold)
{
    ClsPointer<ClsQuestionView> question(new ClsQuestionView);
    for (char const* title : { "Yes", "CANCEL" }) {
        m_buttonOwners.emplace_back(new ButtonOwner(*m_owner, title));
        // Only "Yes" is made the default; no answer kind is passed, so the question has to find
        // its keeping button by the CANCEL title alone.
        question->AddButton(title, m_buttonOwners.back(), ViewCallback(&ButtonOwner::OnAnswer), title[0] == 'Y');
    }
    question->Show();
    Key(*question, keyEscape, false);
    EXPECT_EQ(m_owner->pressed, std::vector<std::string> { "CANCEL" });
    ReleaseDeferredViews();
}

TEST_F(MessageTest, QuestionLaysItsButtonsOutInACentredRow)
{
    // Two 100-wide buttons, a 10 gap and 15 margins on each side give 240, so the second button
    // starts at 15+100+10=125.
    ClsPointer<ClsQuestionView> question
        = Question({ { "Yes", true, ClsQuestionView::answerActs }, { "No", false, ClsQuestionView::answerKeeps } });
    int const width = int(question->GetWidth().FinalValue());
    EXPECT_EQ(width, 2 * 100 + 10 + 2 * 15) << "the buttons are wider than the texts";
    EXPECT_EQ(question->GetButton(0)->GetX().FinalValue(), 15);
    EXPECT_EQ(question->GetButton(1)->GetX().FinalValue(), 15 + 100 + 10);
    question->Show();
    RenderTree frame(*m_root, 1000, 700);
}

TEST_F(MessageTest, QuestionWithTheOnlyReferenceInTheModalListLivesThroughItsButton)
{
    ClsPointer<ClsQuestionView> question = Question({ { "OK", true, ClsQuestionView::answerKeeps } });
    question->Show();
    ClsButtonView* const button = question->GetButton(0).Get();
    // After this the modal list holds the only reference, and the click below has to keep the
    // question alive through its own callback.
    question.Free();
    EXPECT_TRUE(button->OnClick(5, 5));
    EXPECT_EQ(m_owner->answers.size(), 1u);
    ReleaseDeferredViews();
}

TEST_F(MessageTest, HidingTheLowerBoxLeavesTheUpperOneUp)
{
    ClsPointer<ClsQuestionView> lower = Question({ { "OK", true, ClsQuestionView::answerKeeps } });
    ClsPointer<ClsQuestionView> upper = Question({ { "OK", true, ClsQuestionView::answerKeeps } });
    lower->Show();
    upper->Show();
    // Hiding the lower box removes only itself, and hiding the upper one leaves a message box
    // shown later still up.
    lower->Hide();
    EXPECT_FALSE(lower->GetParent());
    EXPECT_EQ(upper->GetParent().Get(), m_root.Get());
    ClsMessageView::Show("Note", "Saved");
    upper->Hide();
    EXPECT_TRUE(ClsMessageView::isShown());
}

TEST_F(MessageTest, WithoutAHostAQuestionIsNotShown)
{
    ClsView::s_pDefaultModal.Free();
    ClsPointer<ClsQuestionView> question = Question({ { "OK", true, ClsQuestionView::answerKeeps } });
    question->Show();
    EXPECT_FALSE(question->GetParent());
    EXPECT_FALSE(IsResponder(question.Get()));
}

TEST_F(MessageTest, DialogTellsItsOwnerWhichButtonAndMayBeRemovedInTheCallback)
{
    auto content = Make<ClsView>(0, 0, 300, 200);
    for (bool ok : { true, false }) {
        // A new dialog each round, because the callback drops heldDialog.
        m_owner->heldDialog
            = ClsPointer<ClsDialogView>(new ClsDialogView(m_owner, ViewCallback(&Owner::OnDialog), content));
        ClsDialogView& dialog = *m_owner->heldDialog.Get();
        dialog.Init();
        // Content height 200 plus 2*20 plus 36 gives 276.
        EXPECT_EQ(dialog.GetHeight().FinalValue(), 200 + 2 * 20 + 36);
        EXPECT_EQ(dialog.GetCancelButton().GetX().FinalValue(), 20 + (300 - 40) / 2 - 3 + 6);
        m_root->PushModal(m_owner->heldDialog);
        // Set before the click, so the dialog is taken down inside its own button callback.
        m_owner->removeDialog = true;
        ClsButtonView& button = ok ? dialog.GetOKButton() : dialog.GetCancelButton();
        EXPECT_TRUE(button.OnClick(5, 5));
        dialog.Free();
        ReleaseDeferredViews();
    }
    EXPECT_EQ(m_owner->dialogOK, (std::vector<bool> { true, false }));
}

} // namespace
