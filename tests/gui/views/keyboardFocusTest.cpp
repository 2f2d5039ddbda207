// Keyboard routing and focus: keys go to the newest responder that takes them, Cut and Copy wait for the loop,
// the focus moves by click and Tab along a chain whose links hold no reference, and views that leave in their
// own key handler or go while linked leave nothing dangling, and a modal taken down keeps no focus.
#include "gui/views/focusView.h"
#include "gui/views/keyboardManager.h"
#include "tests/support/core/assertions.h"
#include "tests/support/gui/headlessDisplay.h"
#include "tests/support/gui/loopFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// A responder that notes what it hears and takes it when told to.
class Responder : public ClsKeyboardTarget {
public:
    // m_bTakes decides both what every hook answers and whether OnCommand writes back text.
    Responder(std::string name, Log& log, bool takes)
        : m_name(std::move(name))
        , m_log(log)
        , m_bTakes(takes)
    {
    }
    // ClsString is cast to char const* only so it can be logged.
    bool OnString(ClsString const& text) override { return Note("OnString " + std::string((char const*)text)); }
    bool OnKey(eKey key, bool shift, bool control) override
    {
        // The key is logged as its number. The tests expect keyReturn to log as 1 and keyTab as 0.
        return Note("OnKey " + std::to_string(key) + (shift ? " shift" : "") + (control ? " control" : ""));
    }
    // The incoming text is logged before it is overwritten. Only a taking responder with something
    // in written replaces it, so a passive one leaves the caller's text as it was.
    bool OnCommand(eCommand command, ClsString& text) override
    {
        Note("OnCommand " + std::to_string(command) + " " + (char const*)text);
        if (m_bTakes && !written.IsEmpty())
            text = written;
        return m_bTakes;
    }

    ClsString written; // what Cut and Copy write

private:
    // Answers the responder's take flag, so every hook passes input on or stops it in the same
    // way.
    bool Note(std::string const& what)
    {
        m_log.push_back(m_name + " " + what);
        return m_bTakes;
    }

    std::string m_name;
    Log& m_log;
    bool m_bTakes;
};

// A focus view that notes its focus changes.
class FocusProbe : public ClsFocusView {
public:
    FocusProbe(std::string name, Log& log)
        : m_name(std::move(name))
        , m_log(log)
    {
    }
    // The entry is logged before the base runs, so the log shows the order in which the focus
    // hooks were called.
    bool OnGetFocus() override
    {
        m_log.push_back(m_name + " OnGetFocus");
        return ClsFocusView::OnGetFocus();
    }
    bool OnLoseFocus() override
    {
        m_log.push_back(m_name + " OnLoseFocus");
        return ClsFocusView::OnLoseFocus();
    }
    // onKey runs before the base handles the key, which lets a test remove this view in the middle
    // of its own key call.
    bool OnKey(eKey key, bool shift, bool control) override
    {
        if (onKey)
            onKey();
        return ClsFocusView::OnKey(key, shift, control);
    }
    std::function<void()> onKey;

private:
    std::string m_name;
    Log& m_log;
};

class KeyboardTest : public LoopTest {
protected:
    // Clears the focus on the loop thread, so that no focused view is left over once the test
    // ends.
    ~KeyboardTest() override
    {
        RunOnLoop([] { ClsFocusView::ClearFocus(); });
    }
    ClsKeyboardManager& Manager() { return *ClsKeyboardManager::GetSingleton(); }
    // Messages are handled in order: once this has run, everything posted before it has been too.
    void Settle()
    {
        // A no-op run on the loop. Because messages are handled in order, everything posted before
        // it has been handled once it returns.
        RunOnLoop([] {});
    }

    // A single log shared by every responder and probe in a test, so entries from different
    // objects appear in call order.
    Log log;
};

TEST_F(KeyboardTest, InputGoesToTheNewestResponderThatTakesIt)
{
    // Registered in the order screen, dialog, passive, so passive is the newest. It does not take
    // input, so every input moves on to dialog. Dialog takes it, so screen never hears anything.
    Responder screen("screen", log, true), dialog("dialog", log, true), passive("passive", log, false);
    RunOnLoop([&] {
        EXPECT_TRUE(Manager().AddResponder(&screen, false));
        EXPECT_TRUE(Manager().AddResponder(&dialog, false));
        EXPECT_TRUE(Manager().AddResponder(&passive, false));
    });
    // These calls answer true on the caller's thread before the loop has handled them. The log is
    // read only after Settle.
    EXPECT_TRUE(Manager().SetKey(keyReturn, true, false));
    EXPECT_TRUE(Manager().SetString("é"));
    EXPECT_TRUE(Manager().Paste("pasted"));
    EXPECT_TRUE(Manager().Undo());
    Settle();
    // Paste logs as command 2 with its text, and Undo logs as command 3 with empty text.
    EXPECT_EQ(log,
        (Log { "passive OnKey 1 shift", "dialog OnKey 1 shift", "passive OnString é", "dialog OnString é",
            "passive OnCommand 2 pasted", "dialog OnCommand 2 pasted", "passive OnCommand 3 ",
            "dialog OnCommand 3 " }));
    RunOnLoop([&] {
        Manager().RemoveResponder(&passive, false);
        Manager().RemoveResponder(&dialog, false);
        Manager().RemoveResponder(&screen, false);
    });
}

TEST_F(KeyboardTest, InputNobodyTakesIsDroppedAndTheNextInputKeepsItsOwnPayload)
{
    Responder passive("passive", log, false);
    // Input sent with no responder registered still answers true and is simply dropped. It never
    // shows up in passive's log.
    EXPECT_TRUE(Manager().SetKey(keyEscape, false, true)) << "no responder at all";
    RunOnLoop([&] { Manager().AddResponder(&passive, false); });
    EXPECT_TRUE(Manager().SetString("first"));
    EXPECT_TRUE(Manager().SetKey(keyTab, false, false));
    EXPECT_TRUE(Manager().SetString("second"));
    Settle();
    // The second string arrives as "second", not "first": an input that was not taken does not
    // carry its payload into the next one.
    EXPECT_EQ(log, (Log { "passive OnString first", "passive OnKey 0", "passive OnString second" }));
    RunOnLoop([&] { Manager().RemoveResponder(&passive, false); });
}

TEST_F(KeyboardTest, CutAndCopyWaitForTheLoopAndHandBackWhatTheResponderWrote)
{
    ClsString text = "stale";
    // With no responder, Copy still answers true and leaves the text empty, replacing "stale".
    EXPECT_TRUE(Manager().Copy(text));
    EXPECT_TRUE(text.IsEmpty()) << "no responder wrote anything";

    Responder field("field", log, true);
    field.written = "selected words";
    RunOnLoop([&] { Manager().AddResponder(&field, false); });
    EXPECT_TRUE(Manager().Cut(text));
    EXPECT_STREQ(text, "selected words");
    // The text arrives as empty because the Copy above emptied it. The command number 0 is what
    // Cut logs.
    EXPECT_EQ(log, (Log { "field OnCommand 0 " }));

    // The loop thread would wait for itself.
    std::vector<std::string> reports
        = AssertionsDuring([&] { EXPECT_FALSE(RunOnLoop([&] { return Manager().Copy(text); })); });
    // Copy called from the loop thread answers false with exactly one assertion report, because it
    // would otherwise wait for the loop itself.
    EXPECT_EQ(reports.size(), 1u);
    RunOnLoop([&] { Manager().RemoveResponder(&field, false); });
}

TEST_F(KeyboardTest, RespondersRegisterOnceAndCountTheirKeyboardRequests)
{
    // A display that only notes what it is told about the on-screen keyboard.
    struct KeyboardDisplay : HeadlessDisplay {
        explicit KeyboardDisplay(Log& log)
            : m_log(log)
        {
        }
        bool ShowKeyboard(bool show) override
        {
            m_log.push_back(show ? "show" : "hide");
            return true;
        }
        Log& m_log;
    };
    KeyboardDisplay display(log);
    Responder one("one", log, true), two("two", log, true), plain("plain", log, true);
    RunOnLoop([&] {
        // Responders added with true count as keyboard requests. The display is told "show" only
        // when the first request arrives, and "hide" only once no request is left.
        EXPECT_TRUE(Manager().AddKeyboardDisplay(&display));
        // plain is added with false, so it makes no keyboard request.
        EXPECT_TRUE(Manager().AddResponder(&plain, false));
        EXPECT_TRUE(Manager().AddResponder(&one, true));
        EXPECT_FALSE(Manager().AddResponder(&one, true)) << "already registered";
        EXPECT_TRUE(Manager().AddResponder(&two, true));
        EXPECT_TRUE(Manager().RemoveResponder(&one, true));
        EXPECT_FALSE(Manager().RemoveResponder(&one, true)) << "not registered any more";
        EXPECT_TRUE(Manager().IsResponder(&two));
        EXPECT_EQ(log, (Log { "show" })) << "shown while any responder asks for it";
        EXPECT_TRUE(Manager().RemoveResponder(&two, true));
        EXPECT_TRUE(Manager().RemoveResponder(&plain, false));
        EXPECT_EQ(log, (Log { "show", "hide" }));
        // Detaches the display before this stack object goes out of scope.
        Manager().AddKeyboardDisplay(nullptr);
    });
}

// Runs the focus tests on the loop thread, where views live.
class FocusTest : public KeyboardTest {
protected:
    ClsPointer<FocusProbe> Make(std::string const& name)
    {
        ClsPointer<FocusProbe> view(new FocusProbe(name, log));
        return view;
    }
    // The key goes through the manager and is handled on the loop. Focused, which also runs on the
    // loop, therefore sees the result of the Tab.
    bool Tab(bool shift) { return Manager().SetKey(keyTab, shift, false); }
    // Returns the name of the focused view in views, "another" when the focus is held by a view
    // outside the list, and "none" when nothing is focused.
    std::string Focused()
    {
        return RunOnLoop([this]() -> std::string {
            for (auto const& [name, view] : views) {
                if (view.Get()->HasFocus())
                    return name;
            }
            return ClsFocusView::s_pFocus ? "another" : "none";
        });
    }
    // P, Q, R linked in that order.
    void Chain()
    {
        RunOnLoop([this] {
            for (char const* name : { "P", "Q", "R" })
                views.push_back({ name, Make(name) });
            EXPECT_TRUE(views[0].second.Get()->SetNext(views[1].second));
            EXPECT_TRUE(views[1].second.Get()->SetNext(views[2].second));
        });
    }
    ClsFocusView& View(size_t index) { return *views[index].second.Get(); }

    // This list holds the test's references. Erasing an entry is how the tests make a view go.
    std::vector<std::pair<std::string, ClsPointer<FocusProbe>>> views;
};

TEST_F(FocusTest, TabAndShiftTabMoveAlongTheChainAndRoundItsEnds)
{
    Chain();
    struct Case {
        size_t from;
        bool shift;
        char const* to;
    };
    // From P, Tab moves to Q. From R, Tab wraps round to P. From Q, Shift-Tab moves to P. From P,
    // Shift-Tab wraps round to R.
    Case const cases[] = {
        { 0, false, "Q" }, { 2, false, "P" }, // round to the first
        { 1, true, "P" }, { 0, true, "R" }, // round to the last
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.shift ? " shift" : ""));
        RunOnLoop([&] { View(c.from).SetFocus(); });
        Tab(c.shift);
        EXPECT_EQ(Focused(), c.to);
    }
}

TEST_F(FocusTest, TabWithoutLinksKeepsTheFocusAndIsTaken)
{
    RunOnLoop([this] {
        views.push_back({ "alone", Make("alone") });
        View(0).SetFocus();
        // A view with no links takes Tab and Shift-Tab and keeps the focus. Return is not taken.
        EXPECT_TRUE(View(0).OnKey(keyTab, false, false));
        EXPECT_TRUE(View(0).OnKey(keyTab, true, false));
        EXPECT_FALSE(View(0).OnKey(keyReturn, false, false)) << "only Tab moves the focus";
    });
    EXPECT_EQ(Focused(), "alone");
}

TEST_F(FocusTest, TheLosingViewHearsOfItBeforeTheNewOneAndBothAreRedrawn)
{
    Chain();
    RunOnLoop([this] {
        View(0).SetFocus();
        // Clears P's changed mark, so the IsChanged check below shows that losing the focus set it
        // again.
        View(0).SetChanged(false);
        log.clear();
        View(1).SetFocus();
        EXPECT_EQ(log, (Log { "P OnLoseFocus", "Q OnGetFocus" }));
        EXPECT_TRUE(View(0).IsChanged());
        EXPECT_TRUE(View(1).IsChanged());
        // Keyboard responder registration follows the focus: the view that lost it is no longer a
        // responder.
        EXPECT_FALSE(Manager().IsResponder(&View(0)));
        EXPECT_TRUE(Manager().IsResponder(&View(1)));
        log.clear();
        EXPECT_TRUE(View(1).SetFocus());
        EXPECT_EQ(log, Log {}) << "taking the focus it has changes nothing";
        EXPECT_TRUE(ClsFocusView::ClearFocus());
        EXPECT_EQ(log, (Log { "Q OnLoseFocus" }));
        EXPECT_FALSE(Manager().IsResponder(&View(1)));
        EXPECT_TRUE(ClsFocusView::ClearFocus()) << "nothing to drop";
    });
    EXPECT_EQ(Focused(), "none");
}

TEST_F(FocusTest, ALinkThatWouldCloseALoopIsRefused)
{
    Chain();
    RunOnLoop([this] {
        // Each of the links R to P, Q to P and P to P would close a loop in the chain, so each one
        // is refused.
        EXPECT_FALSE(View(2).SetNext(views[0].second));
        EXPECT_FALSE(View(1).SetNext(views[0].second));
        EXPECT_FALSE(View(0).SetNext(views[0].second));
        EXPECT_EQ(View(2).GetNext().Get(), nullptr) << "a refused link changes nothing";
        EXPECT_EQ(View(0).GetPrevious().Get(), nullptr);
    });
}

TEST_F(FocusTest, DestroyingTheFocusedViewLeavesNoFocusAndJoinsItsNeighbours)
{
    Chain();
    RunOnLoop([this] {
        ClsFocusView* q = &View(1);
        q->SetFocus();
        log.clear();
        // Erasing Q's entry makes it go while it holds the focus. P and R are then joined
        // directly.
        views.erase(views.begin() + 1);
        EXPECT_EQ(log, Log {}) << "a view that goes does not hear that it lost the focus";
        EXPECT_FALSE(ClsFocusView::s_pFocus);
        EXPECT_FALSE(Manager().IsResponder(q));
        EXPECT_EQ(View(0).GetNext().Get(), &View(1));
        EXPECT_EQ(View(1).GetPrevious().Get(), &View(0));
    });
}

// A form gives the focus back to the field the operator was in, after Return in it dropped the focus; a view
// that went is never given back.
TEST_F(FocusTest, TheLastFocusedViewIsKeptAfterTheFocusWentButNotAfterTheView)
{
    Chain();
    RunOnLoop([this] {
        View(0).SetFocus();
        ClsFocusView::ClearFocus();
        // ClearFocus keeps P as the last focused view, so a form can hand the focus back to it
        // later.
        EXPECT_EQ(ClsFocusView::s_pLastFocus.Get(), &View(0));
        View(1).SetFocus();
        EXPECT_EQ(ClsFocusView::s_pLastFocus.Get(), &View(1));
        ClsFocusView::ClearFocus();
        views.erase(views.begin() + 1);
        // Once Q's entry is erased, the last-focus reference reads empty rather than pointing at
        // Q.
        EXPECT_FALSE(ClsFocusView::s_pLastFocus);
    });
}

TEST_F(FocusTest, ALinkLeftBehindByAMoveReadsEmptyOnceItsViewWent)
{
    Chain();
    RunOnLoop([this] {
        // Q moves elsewhere: P still names it as its next, though Q's previous link was redone.
        ClsPointer<FocusProbe> elsewhere = Make("S");
        // Moving Q behind S redoes Q's previous link to S, but leaves P's next link still pointing
        // at Q.
        EXPECT_TRUE(elsewhere.Get()->SetNext(views[1].second));
        // R goes: Q's next link is joined past it; P's stale link to Q is untouched.
        views.erase(views.begin() + 2);
        views.erase(views.begin() + 1);
        EXPECT_EQ(View(0).GetNext().Get(), nullptr) << "the link held no reference to the view that went";
        View(0).SetFocus();
        // With its next link now empty, P takes the Tab and keeps the focus.
        EXPECT_TRUE(View(0).OnKey(keyTab, false, false));
        EXPECT_TRUE(View(0).HasFocus());
        EXPECT_EQ(elsewhere.Get()->GetNext().Get(), nullptr);
    });
}

TEST_F(FocusTest, AViewLeavingInItsOwnKeyHandlerLivesToTheEndOfTheCall)
{
    Chain();
    RunOnLoop([this] {
        View(1).SetFocus();
        // Q removes its own entry from inside its key handler, while it is handling the Tab.
        views[1].second.Get()->onKey = [this] { views.erase(views.begin() + 1); };
    });
    Tab(false);
    // The Tab was handled by Q as it went: its next, R, took the focus.
    EXPECT_EQ(Focused(), "R");
    // After Q went, P's next link leads straight to R.
    RunOnLoop([this] { EXPECT_EQ(View(0).GetNext().Get(), &View(1)); });
}

TEST_F(FocusTest, AModalTakenDownTakesTheFocusInsideItAlong)
{
    Chain();
    RunOnLoop([this] {
        ClsPointer<ClsView> host(new ClsView);
        ClsPointer<ClsView> const form(new ClsView);
        form->AddChild(views[1].second);
        // Both ways of taking the form down drop the focus held by Q inside it and end Q's
        // registration as a responder.
        for (bool const pop : { true, false }) {
            SCOPED_TRACE(pop ? "PopModal" : "RemoveModal");
            host->PushModal(form);
            View(1).SetFocus();
            EXPECT_TRUE(pop ? host->PopModal() : host->RemoveModal(form));
            EXPECT_FALSE(ClsFocusView::s_pFocus) << "a field of a closed form hears no keys";
            EXPECT_FALSE(Manager().IsResponder(&View(1)));
        }
        // A focus held outside the form is left alone when the form is popped.
        View(0).SetFocus();
        host->PushModal(form);
        host->PopModal();
        EXPECT_TRUE(View(0).HasFocus()) << "the focus outside the form stays";
    });
}

} // namespace
