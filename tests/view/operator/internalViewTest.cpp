// The operator window's root in the running core: its one- and two-column layouts and the folded left column,
// the Hide button's life on the fake clock, the swipe that steps the live presentation, the shortcuts
// question, the answers of the core's questions, and the crash dump's upload at start-up.
#include "view/operator/internalView.h"

#include "core/base/directories.h"
#include "core/system/crashDump.h"
#include "data/settings.h"
#include "gui/tables/tableControlRowView.h"
#include "gui/views/widgetCallback.h"
#include "tests/support/view/screenFixture.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Helpers read the root through Run and report final animation values, so each expectation checks
// where a view is headed, not the frame it is on at that moment.
class InternalViewTest : public ScreenTest {
protected:
    // "x,y wxh" of a view of the root's, or "-" when it is no child of the root.
    std::string Place(ClsView const& view)
    {
        return Run([&] {
            // A view that the root does not parent reports "-"; the preview in one column is one
            // example.
            if (view.GetParent().Get() != &Root())
                return std::string("-");
            // FinalValue is the end of any running animation, so a place can be checked without
            // waiting for the slide to finish.
            auto at = [](ClsAnimatedValue const& value) { return std::to_string(int(value.FinalValue())); };
            return at(view.GetX()) + "," + at(view.GetY()) + " " + at(view.GetWidth()) + "x" + at(view.GetHeight());
        });
    }
    std::string StackPlace() { return Place(Root().GetStack()); }
    std::string PreviewPlace() { return Place(Root().GetPreview()); }
    std::string ButtonPlace() { return Place(Root().GetHideButton()); }
    std::string ButtonTitle()
    {
        return Run([&] { return std::string(Root().GetHideButton().GetTitle()); });
    }
    // Shows the Hide button with a move over the preview and clicks it.
    void PressHide()
    {
        // A move over the preview (x 900 lies beyond the 400-pixel stack) is what brings the
        // button in, as the fade test shows.
        MouseMove(900, 300);
        // The button sits at y 5 and is 30 high. Adding 10 to its x lands inside it when folded (5
        // + 10 = 15, in 5..35) and when unfolded (405 + 10 = 415, in 405..485).
        int const x = Run([&] { return int(Root().GetHideButton().GetX().FinalValue()) + 10; });
        Click(x, 15);
    }
    // The root's running Hide-button timer, or null.
    FakeClockTimer* HideTimer()
    {
        return Run([&]() -> FakeClockTimer* {
            // The root is looked up as its ClsMessageTarget base, and the first running timer is
            // taken as the Hide timer.
            std::vector<FakeClockTimer*> const running = Timers().RunningFor(static_cast<ClsMessageTarget*>(&Root()));
            return running.empty() ? nullptr : running.front();
        });
    }
    double ButtonAlpha(bool final)
    {
        return Run([&] {
            // DoAnimation brings the alpha up to the fake clock's time before CurrentValue is
            // read.
            Root().GetHideButton().DoAnimation();
            ClsAnimatedValue const& alpha = Root().GetHideButton().GetAlpha();
            return final ? alpha.FinalValue() : alpha.CurrentValue();
        });
    }
    // The root screen of the Services tab: an empty table until its screen is built.
    ClsTableView& Services()
    {
        // The Services tab's table is the head view of the Prepare side's first stack. A reference
        // dynamic_cast throws std::bad_cast if that view is no table.
        return dynamic_cast<ClsTableView&>(*Root().GetPrepare().GetStack(0)->GetStack().GetHead()->data.view);
    }
    // A slide of 30 pages on the live side, long enough to scroll, with the focus on its 16th page: a swipe
    // moves the focus a row, as nothing is current.
    void LiveSlideList()
    {
        Run([&] {
            ClsString text;
            for (int page = 1; page <= 30; page++)
                text += ClsString("Page ") + ClsString((long long)page) + "\n\n";
            ClsPointer<ClsSlide> slide(new ClsSlide);
            slide->name = "Long";
            slide->SetText(text);
            // An ASSERT inside the lambda only leaves the lambda, so the helper carries on after a
            // failure.
            ASSERT_TRUE(slide->Insert()) << slide->GetError();
            ASSERT_TRUE(Root().GetLive().AddSlide(slide));
        });
        // Fifteen presses move the focus from row 0 to row 15, the 16th page, so there is room to
        // step either way.
        for (int row = 0; row < 15; row++)
            Key(keyDown);
        Settle();
    }
    // The live list's focus row: the steps taken, from 15.
    int Steps()
    {
        // Subtracting 15 makes 0 mean no step, +1 one step forward and -1 one step back.
        return Run([&] { return int(Root().GetLive().GetPlayingList().GetFocus().row) - 15; });
    }
    long Setting(char const* key)
    {
        return Run([&] {
            // -99 survives only when the setting was never written. The shortcuts test relies on
            // it to tell "unset" apart from 0.
            long value = -99;
            ClsSettings::GetSingleton()->Get(key, value);
            return value;
        });
    }
};

TEST_F(InternalViewTest, SevenHundredAndOnePixelsMakeTwoColumns)
{
    struct Case {
        int width;
        char const* stack;
        char const* preview;
    };
    // 701 is the first width with two columns: the stack keeps 400 and the preview gets the rest,
    // 701 - 400 = 301. At 700 the stack takes the whole width.
    Case const cases[] = {
        { 700, "0,0 700x640", "-" },
        { 701, "0,0 400x640", "400,0 301x640" },
        { 1024, "0,0 400x640", "400,0 624x640" },
    };
    Start();
    for (Case const& c : cases) {
        Resize(c.width, 640);
        EXPECT_EQ(StackPlace(), c.stack) << c.width;
        EXPECT_EQ(PreviewPlace(), c.preview) << c.width;
        // Lyrics can be shown exactly when the preview exists, so the result flips at the same
        // 701.
        EXPECT_EQ(Run([&] { return Root().canShowLyrics(); }), c.width >= 701) << c.width;
    }
    // Resizing alone never places the Hide button; only a pointer move over the preview does.
    EXPECT_EQ(ButtonPlace(), "-") << "the button waits for the pointer";
}

TEST_F(InternalViewTest, AtRestTheStackHoldsTheSwitcherShowingTheLiveSide)
{
    Start();
    Run([&] {
        ClsLeftRightView& switcher = Root().GetLeftRight();
        // At rest the stack holds a single entry, the switcher, showing its right (live) side.
        ASSERT_EQ(Root().GetStack().GetStack().GetCount(), 1u);
        EXPECT_EQ(Root().GetStack().GetStack().GetHead()->data.view.Get(), &switcher);
        EXPECT_TRUE(switcher.IsShowingRight());
        std::vector<ClsView*> children;
        for (ClsPointer<ClsView> const& child : switcher.GetChildren()) {
            if (child)
                children.push_back(child.Get());
        }
        // Null children are skipped. What remains is the live view and the button to the left
        // side, in that order.
        EXPECT_EQ(children, (std::vector<ClsView*> { &Root().GetLive(), switcher.GetLeftButton().Get() }));
        EXPECT_EQ(std::string(switcher.GetLeftButton()->GetTitle()), "Prepare");
        // The Prepare view waits at half the stack's 400 width to the left, -200.
        EXPECT_EQ(int(Root().GetPrepare().GetX().FinalValue()), -200) << "waiting off to the left";
        // The root is both the default modal view and the singleton.
        EXPECT_EQ(ClsView::s_pDefaultModal.Get(), &Root());
        EXPECT_EQ(ClsInternalView::GetSingleton(), &Root());
    });
}

TEST_F(InternalViewTest, FoldingGivesThePreviewTheWindowAndSurvivesOneColumn)
{
    Start();
    // Folding hands the whole 1024x640 window to the preview. The button shrinks to an untitled
    // 30x30 at 5,5, and the first fold asks the shortcuts question.
    PressHide();
    EXPECT_EQ(StackPlace(), "-");
    EXPECT_EQ(PreviewPlace(), "0,0 1024x640");
    EXPECT_EQ(ButtonPlace(), "5,5 30x30");
    EXPECT_EQ(ButtonTitle(), "") << "an arrow alone";
    EXPECT_EQ(TopModal().title, "Shortcuts");
    ASSERT_TRUE(Press("OK"));
    EXPECT_EQ(TopModal().kind, "");

    // In one column the fold has no effect: the stack fills the 600 width, and both the preview
    // and the button leave the root.
    Resize(600, 640);
    EXPECT_EQ(StackPlace(), "0,0 600x640");
    EXPECT_EQ(PreviewPlace(), "-");
    EXPECT_EQ(ButtonPlace(), "-");

    // The fold survives the round trip. The stack is laid out again at 400 wide but stays covered,
    // and the left side counts as not shown.
    Resize(1024, 640);
    EXPECT_EQ(PreviewPlace(), "0,0 1024x640") << "still folded: the preview covers the stack";
    EXPECT_EQ(StackPlace(), "0,0 400x640");
    EXPECT_TRUE(Run([&] { return !Root().IsLeftShown(); }));
    // Unfolding puts the button back at the preview's x plus 5 (400 + 5 = 405), 80 wide and titled
    // "Hide".
    PressHide();
    EXPECT_EQ(StackPlace(), "0,0 400x640");
    EXPECT_EQ(PreviewPlace(), "400,0 624x640");
    EXPECT_EQ(ButtonPlace(), "405,5 80x30");
    EXPECT_EQ(ButtonTitle(), "Hide");
    EXPECT_EQ(TopModal().kind, "") << "unfolding asks nothing";
}

TEST_F(InternalViewTest, TheHideButtonFadesInThenOutTwoSecondsAfterTheLastMoveAndLeavesTwoSecondsLater)
{
    Start();
    // x 300 lies in the left column, so neither the button nor its timer appears.
    MouseMove(300, 300);
    EXPECT_EQ(ButtonPlace(), "-") << "over the left column";
    EXPECT_EQ(HideTimer(), nullptr);

    MouseMove(600, 300);
    EXPECT_EQ(ButtonPlace(), "405,5 80x30");
    // The fade-in is asked for at once: the final alpha is 1 while the current alpha is still 0.
    EXPECT_EQ(ButtonAlpha(true), 1.0);
    EXPECT_EQ(ButtonAlpha(false), 0.0);
    // animationSpeedMedium is 300 ms, as the message states, after which the button is fully in.
    Advance(animationSpeedMedium);
    EXPECT_EQ(ButtonAlpha(false), 1.0) << "faded in after 300 ms";

    // 300 + 700 ms have passed. Leaving and coming back at x 610 restarts the 2000 ms wait from
    // now.
    Advance(700);
    MouseMove(300, 300);
    MouseMove(610, 300);
    EXPECT_EQ(HideTimer()->Due(), m_clock.Now() + 2000) << "a move over the preview starts the wait again";
    // At 1999 ms the button is still meant to be visible, and the fade-out starts at exactly 2000
    // ms.
    Advance(1999);
    EXPECT_EQ(ButtonAlpha(true), 1.0);
    Advance(1);
    EXPECT_EQ(ButtonAlpha(true), 0.0) << "2000 ms after the last move";
    Advance(animationSpeedMedium);
    EXPECT_EQ(ButtonAlpha(false), 0.0);
    EXPECT_EQ(ButtonPlace(), "405,5 80x30") << "faded out, still there";
    // The fade took 300 ms and 1699 more make 1999, so the button is still placed. One more
    // millisecond reaches 2000 ms after the fade began, and the button and its timer go.
    Advance(1699);
    EXPECT_NE(ButtonPlace(), "-");
    Advance(1);
    EXPECT_EQ(ButtonPlace(), "-") << "gone 2000 ms after the fade began";
    EXPECT_EQ(HideTimer(), nullptr);

    // After it leaves, a move over the left column still does not bring it back.
    MouseMove(300, 300);
    EXPECT_EQ(ButtonPlace(), "-");
    EXPECT_EQ(HideTimer(), nullptr);
}

TEST_F(InternalViewTest, ASwipeOverTheLivePresentationStepsItOnceAndNowhereElse)
{
    struct Case {
        char const* what;
        std::vector<std::pair<int, int>> path;
        int steps;
    };
    // A right drag steps +1 and a left drag -1, over the preview or the live list. 120 pixels of
    // vertical drift before the horizontal part cancels the swipe, 90 pixels is too short, and 150
    // is enough. A long drag, or one that reverses, still steps only once, in the direction first
    // passed.
    Case const cases[] = {
        { "left over the preview", { { 700, 300 }, { 550, 320 } }, -1 },
        { "right over the preview", { { 550, 300 }, { 700, 320 } }, 1 },
        { "left over the live side", { { 300, 300 }, { 150, 280 } }, -1 },
        { "too much drift first", { { 700, 300 }, { 700, 420 }, { 550, 420 } }, 0 },
        { "on and on", { { 900, 300 }, { 420, 310 } }, -1 },
        { "back and forth", { { 600, 300 }, { 750, 300 }, { 450, 300 } }, 1 },
        { "too short", { { 700, 300 }, { 610, 300 } }, 0 },
        { "right over the scrolling list", { { 100, 300 }, { 250, 320 } }, 1 },
        { "too much drift over the list", { { 250, 300 }, { 100, 420 } }, 0 },
    };
    Start();
    LiveSlideList();
    for (Case const& c : cases) {
        // Steps accumulate across cases, so each case is measured from its own starting point.
        int const before = Steps();
        Drag(c.path);
        EXPECT_EQ(Steps() - before, c.steps) << c.what;
    }
}

TEST_F(InternalViewTest, ADragThatStartsOnThePrepareSideNeverSwipes)
{
    Start();
    LiveSlideList();
    Run([&] {
        // Switching to the Prepare side puts the Services table under the pointer. Its rows are
        // replaced by a single slider row, so a drag can start on the slider.
        Root().GetLeftRight().ShowLeft(ClsPointer<ClsView>());
        ClsTableView& services = Services();
        services.RemoveAllRows();
        services.AddRow(ClsPointer<ClsTableRowView>(new ClsTableSliderRowView));
        services.FinishedRows();
    });
    // Settling first lets the switch finish, so the slider's middle is measured where it will
    // stay.
    Settle();
    // The slider row lies under the table's title bar, the tab bar along the bottom.
    std::pair<int, int> const slider
        = Run([&] { return Middle(dynamic_cast<ClsTableSliderRowView&>(*RowOf(Services(), 0, 0)).GetSlider()); });
    struct Case {
        char const* what;
        std::vector<std::pair<int, int>> path;
    };
    Case const cases[] = {
        { "a slider", { slider, { slider.first - 150, slider.second + 10 } } },
        { "the tab bar", { { 250, 620 }, { 100, 615 } } },
        { "the list", { { 250, 300 }, { 100, 300 } } },
    };
    for (Case const& c : cases) {
        Drag(c.path);
        // No case may step at all, so the absolute value stays 0.
        EXPECT_EQ(Steps(), 0) << c.what;
    }
    // A drag starting over the preview still works while the left column shows Prepare.
    Drag({ { 700, 300 }, { 550, 300 } });
    EXPECT_EQ(Steps(), -1) << "the preview still swipes";
}

TEST_F(InternalViewTest, ShortcutsOfferDontShowAgainUntilItWasPressed)
{
    Start();
    Run([&] { Root().showKeyboardShortcuts(); });
    ScreenModal const first = TopModal();
    EXPECT_EQ(first.title, "Shortcuts");
    EXPECT_EQ(first.message,
        "Enter or Space - Start song or move to next slide\nEscape - Clear slide or fade/stop song\n\nRight or "
        "Down Arrow - Move to next section or slide\nLeft or Up Arrow - Move to previous section or slide\n\nSwipe "
        "Left - Move to previous section or slide\nSwipe Right - Move to next section or slide");
    // Two buttons are offered while the setting is unset, with OK as the default.
    EXPECT_EQ(first.buttons, (std::vector<std::string> { "OK", "Don't Show Again" }));
    EXPECT_EQ(first.defaultButton, "OK");
    Key(keyEscape);
    EXPECT_EQ(TopModal().kind, "");
    // Escape gives the OK answer, which writes nothing, so the -99 sentinel remains.
    EXPECT_EQ(Setting("showKeyboardShortcuts"), -99) << "Escape answers OK, which changes nothing";
    Run([&] { Root().showKeyboardShortcuts(); });
    ASSERT_TRUE(Press("Don't Show Again"));
    // "Don't Show Again" stores 0 under showKeyboardShortcuts.
    EXPECT_EQ(Setting("showKeyboardShortcuts"), 0);
    EXPECT_EQ(TopModal().kind, "");

    // With the setting at 0, folding no longer asks. The second press unfolds again.
    PressHide();
    EXPECT_EQ(TopModal().kind, "") << "folding no longer asks";
    PressHide();
    Run([&] { Root().showKeyboardShortcuts(); });
    // An explicit request still shows the shortcuts, but with only the OK button.
    EXPECT_EQ(TopModal().buttons, std::vector<std::string> { "OK" }) << "the settings screen still shows it";
}

TEST_F(InternalViewTest, EachAnswerDoesWhatItsQuestionOffered)
{
    struct Case {
        char const* what;
        bool (ClsInternalView::*callback)(ClsPointer<ClsView>);
        bool result;
        std::vector<std::string> opened;
        int closes;
        char const* key; // the setting written, or null
        long value;
    };
    g_host = "127.0.0.1:4433";
    std::string const download = "https://127.0.0.1:4433/download";
    Case const cases[] = {
        { "fatal error", &ClsInternalView::OnFatalError, true, {}, 1, nullptr, 0 },
        { "install update", &ClsInternalView::OnInstallUpdate, true, { download }, 0, nullptr, 0 },
        { "install update and quit", &ClsInternalView::OnInstallUpdateAndQuit, true, { download }, 1, nullptr, 0 },
        { "cancel", &ClsInternalView::OnCancel, true, {}, 0, nullptr, 0 },
        { "shortcuts OK", &ClsInternalView::OnShortcutsOK, true, {}, 0, nullptr, 0 },
        { "don't show shortcuts", &ClsInternalView::OnShortcutsDontShow, true, {}, 0, "showKeyboardShortcuts", 0 },
        { "fast audio", &ClsInternalView::OnChangeAudioToFast, true, {}, 0, "pitchChoice", -1 },
        { "ignore audio", &ClsInternalView::OnChangeAudioIgnore, true, {}, 0, "changeAudioIgnore", 1 },
        { "send diagnostics", &ClsInternalView::OnSendDiagnostics, true, {}, 0, nullptr, 0 },
    };
    Start();
    for (Case const& c : cases) {
        // The platform records and the setting are reset before each case, so every check sees
        // only this one callback.
        m_platform.opened.clear();
        m_platform.closeRequests = 0;
        if (c.key)
            Run([&] { (void)ClsSettings::GetSingleton()->Unset(c.key); });
        // Each callback is called directly through its member pointer, with a null sender view.
        EXPECT_EQ(Run([&] { return (Root().*c.callback)(ClsPointer<ClsView>()); }), c.result) << c.what;
        EXPECT_EQ(m_platform.opened, c.opened) << c.what;
        EXPECT_EQ(m_platform.closeRequests, c.closes) << c.what;
        if (c.key) {
            EXPECT_EQ(Setting(c.key), c.value) << c.what;
        }
        // Every answer must leave no modal behind.
        EXPECT_EQ(TopModal().kind, "") << c.what;
    }
}

// The dump is offered at start-up; the tests keep the server synchronisation quiet (no network) while the
// upload, which does not ask, still reaches the server.
class CrashDumpTest : public InternalViewTest {
protected:
    // The dump file is written before any Start, so the start-up finds it and offers to send it.
    void SetUp() override
    {
        InternalViewTest::SetUp();
        std::ofstream(File(g_crashDumpFile)) << "0   0x1 crashed\n";
        // Server synchronisation is quiet without a network, yet the upload still reaches the
        // served fake.
        m_platform.networkAvailable = false;
        m_server = &Serve();
        // An unset TZ is recorded apart from an empty one, so TearDown can restore exactly what
        // was there.
        m_savedZone = getenv("TZ") ? getenv("TZ") : "";
        m_hadZone = getenv("TZ") != nullptr;
        // Five hours and three quarters ahead of UTC: a local name cannot pass for a UTC one.
        setenv("TZ", "PLT-5:45", 1);
        // tzset makes localtime_r use the new zone.
        tzset();
    }
    void TearDown() override
    {
        // The base teardown runs first, and the process zone is restored afterwards.
        InternalViewTest::TearDown();
        if (m_hadZone)
            setenv("TZ", m_savedZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    static std::string UploadPath()
    {
        // The subject is percent-encoded: %20 is a space, %28 and %29 are the brackets.
        return "/emailFile?filename=psalmlantern.dmp.zip&subject=Application%20Diagnostics%201.0.2%20%283%29"
               "&contentType=application%2Fzip";
    }
    // The dated names the dump may have been given between two moments.
    static std::vector<std::string> DatedNames(time_t from, time_t to)
    {
        std::vector<std::string> names;
        // One name for every second from before to after, both included, because the rename
        // happens at some second in that window.
        for (time_t t = from; t <= to; t++) {
            tm local;
            localtime_r(&t, &local);
            char name[64];
            strftime(name, sizeof name, "psalmlantern-(%Y-%m-%d-%H-%M-%S).dmp", &local);
            names.push_back(name);
        }
        return names;
    }
    // Every dump name, dated or not, starts with "psalmlantern".
    std::vector<std::string> Dumps() const { return FilesStartingWith("psalmlantern"); }

    FakeServer* m_server = nullptr;

private:
    std::string m_savedZone;
    bool m_hadZone = false;
};

TEST_F(CrashDumpTest, ASentDumpReachesTheServerAndGetsALocalDatedName)
{
    Start();
    ScreenModal const offer = TopModal();
    EXPECT_EQ(offer.title, "Diagnostics");
    EXPECT_EQ(offer.buttons, (std::vector<std::string> { "Yes", "No" }));
    // before and after bracket the upload, so the dated name must fall within them.
    time_t const before = time(nullptr);
    ASSERT_TRUE(Press("Yes"));
    time_t const after = time(nullptr);
    std::vector<FakeServer::Received> const requests = m_server->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, UploadPath());
    // "PK\x03\x04" opens a ZIP local file header.
    EXPECT_EQ(requests[0].body.substr(0, 4), std::string("PK\x03\x04", 4)) << "a ZIP archive";
    EXPECT_EQ(TopModal().kind, "");
    std::vector<std::string> const dumps = Dumps();
    // The original dump file is replaced by exactly one dated copy.
    ASSERT_EQ(dumps.size(), 1u);
    std::vector<std::string> const expected = DatedNames(before, after);
    EXPECT_NE(std::find(expected.begin(), expected.end(), dumps[0]), expected.end()) << dumps[0];
}

TEST_F(CrashDumpTest, AFailedUploadAsksWhetherToTryAgainNextTime)
{
    // Every upload answers 503, so each start-up's "Yes" fails.
    m_server->Script("POST", UploadPath(), { 503, "" });
    struct Case {
        char const* answer;
        bool kept;
    };
    // Escape answers Yes here: trying again next time is what changes nothing.
    for (Case const c : { Case { "Yes", true }, Case { "Escape", true }, Case { "No", false } }) {
        // Each round starts the view afresh and stops it at the end, so the offer is made again.
        Start();
        ASSERT_TRUE(Press("Yes")) << c.answer;
        ScreenModal const question = TopModal();
        EXPECT_EQ(question.title, "Diagnostics") << c.answer;
        EXPECT_EQ(question.message,
            "PsalmLantern failed to send information to PsalmLantern.\n\nDo you want to retry again next time?");
        EXPECT_EQ(question.buttons, (std::vector<std::string> { "Yes", "No" }));
        EXPECT_EQ(question.defaultButton, "Yes");
        if (std::string(c.answer) == "Escape")
            Key(keyEscape);
        else
            ASSERT_TRUE(Press(c.answer));
        EXPECT_EQ(TopModal().kind, "") << c.answer;
        // The undated dump survives only when it is kept for next time.
        EXPECT_EQ(std::filesystem::exists(File(g_crashDumpFile)), c.kept) << c.answer;
        // Kept or renamed, exactly one file starting with psalmlantern exists, and the ZIP is
        // never left behind.
        EXPECT_EQ(Dumps().size(), 1u) << "kept or renamed, never lost";
        EXPECT_FALSE(std::filesystem::exists(File("psalmlantern.dmp.zip")));
        Stop();
    }
}

} // namespace
