// The live screen in the running core: what adding does while idle and while a song plays, copies that come
// fresh from the database, its keys and when it takes them, the cross-fade between the welcome pane and the
// playing list, the player's events reaching the list, its layout, the Songs tab handing songs to it, and a server
// that refuses the usage events of a service.
#include "view/operator/live/liveView.h"

#include "app/dataManager.h"
#include "tests/support/data/catalogueReplies.h"
#include "tests/support/view/liveFixture.h"
#include "view/operator/internalView.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

char const* const kGraceTwoPages = "Amazing grace\nhow sweet\n\nI once was lost";

class LiveViewTest : public LiveTest {
protected:
    // Each test starts with the live screen already running, so the base fixture's own setup has
    // to come first.
    void SetUp() override
    {
        LiveTest::SetUp();
        // From here the list is empty and the live side shows only the welcome pane.
        StartLive();
    }
    // The headers of the playing list, lower case.
    std::vector<std::string> Sections()
    {
        // Each item of the playing list is one section, and its header holds the section's name.
        // Lower-casing the names lets the tests compare them regardless of how the header
        // capitalises them.
        return Run([&] {
            std::vector<std::string> titles;
            for (ClsPlayingListItem const& item : List().GetItems())
                titles.push_back(std::string(item.header->GetText().Lower()));
            return titles;
        });
    }
    // Which of the welcome pane, the playing list and the hidden output are children of the live screen.
    std::vector<bool> Children()
    {
        return Run([&] {
            ClsView* live = &Live();
            // The order is the welcome pane, the playing list, then the output. A view that has
            // been taken off the live screen has some other parent, so its entry is false.
            return std::vector<bool> { Live().GetEmptyView().GetParent().Get() == live,
                List().GetParent().Get() == live, Live().GetOutput().GetParent().Get() == live };
        });
    }
    bool Responder()
    {
        // True only when the keyboard manager sends keys to the live view itself.
        return Run([&] { return ClsKeyboardManager::GetSingleton()->IsResponder(&Live()); });
    }
    bool Playing()
    {
        return Run([] { return Player().isPlaying(); });
    }
    // Lets the switcher slide to a side and come to rest.
    void ShowSide(bool right)
    {
        Run([&] {
            ClsLeftRightView& switcher = Root().GetLeftRight();
            // False slides to the prepare side and true to the live side; the tests below send
            // keys only to the side that shows.
            right ? switcher.ShowRight(ClsPointer<ClsView>()) : switcher.ShowLeft(ClsPointer<ClsView>());
        });
        // Without settling, a key sent straight after the slide could still reach the side being
        // left.
        Settle();
    }
};

// Whether a new item replaces the list or joins it depends only on the player, not on what the
// outputs show.
TEST_F(LiveViewTest, AddingWhileIdleReplacesTheListAndWhileASongPlaysAppendsToIt)
{
    ClsPointer<ClsSlide> notices = StoreSlide("Notices", "Welcome");
    ASSERT_TRUE(AddSong(StoreSong("Grace", kGraceTwoPages)));
    EXPECT_EQ(Sections(), std::vector<std::string> { "grace" });
    ASSERT_TRUE(AddSlide(notices));
    EXPECT_EQ(Sections(), std::vector<std::string> { "notices" }) << "nothing plays: replaced";
    // Return shows the slide's first page without playing anything, so the next add still counts
    // as idle.
    Do("Return");
    EXPECT_EQ(Shown(), "Welcome");
    ASSERT_TRUE(AddSong(StoreSong("Joy", "Joy to the world")));
    EXPECT_EQ(Sections(), std::vector<std::string> { "joy" }) << "a slide shows, but nothing plays: replaced";

    // The player now runs Joy, so from here adds are appended.
    Do("Return");
    ASSERT_TRUE(Playing());
    ASSERT_TRUE(AddSlide(notices));
    ClsList<ClsPointer<ClsServiceItem>> service;
    // A service item with a zero first argument and the slide's id, the form every slide item
    // takes in these tests.
    service.AddTail(Item(0, notices->id));
    ASSERT_TRUE(AddService(service));
    // The single slide and the one-item service each add a section after the playing song, giving
    // three sections.
    EXPECT_EQ(Sections(), (std::vector<std::string> { "joy", "notices", "notices" })) << "appended";
    // Current and focus stay on section 0 row 0 and section 0 keeps playing; no section is
    // stopping.
    EXPECT_EQ(Positions(), "c0.0 f0.0 p0 s-") << "the song goes on where it was";
}

TEST_F(LiveViewTest, TheListGetsCopiesFromTheDatabaseAndNothingThatIsGone)
{
    ClsPointer<ClsSlide> notices = StoreSlide("Notices", "Welcome");
    ASSERT_TRUE(AddSlide(notices));
    // Renaming the caller's object after the add must not show in the list, because the header was
    // taken from the stored record.
    notices->name = "Edited later";
    EXPECT_EQ(Sections(), std::vector<std::string> { "notices" });
    Run([&] {
        ClsPlayingListItem const& item = List().GetItems().GetHead()->data;
        EXPECT_NE(item.slide.Get(), notices.Get()) << "not the editor's object";
    });

    ClsPointer<ClsSlide> gone = StoreSlide("Gone", "Gone");
    ClsPointer<ClsSong> goneSong = StoreSong("Gone song", "Gone");
    Run([&] {
        // The records are deleted in the database while the test still holds the pointers, so the
        // adds below see stale objects.
        ASSERT_TRUE(gone->Delete()) << gone->GetError();
        ASSERT_TRUE(goneSong->Delete()) << goneSong->GetError();
    });
    EXPECT_FALSE(AddSlide(gone));
    EXPECT_FALSE(AddSong(goneSong));
    // A null pointer is refused in the same way as a deleted record.
    EXPECT_FALSE(AddSlide(ClsPointer<ClsSlide>()));
    EXPECT_EQ(Sections(), std::vector<std::string> { "notices" }) << "nothing changed";
    // The refused adds moved nothing: the focus stays on the first row and nothing is current.
    EXPECT_EQ(Positions(), "c- f0.0 p- s-");
}

TEST_F(LiveViewTest, ItTakesTheLiveKeysAndPassesOthersOn)
{
    ASSERT_TRUE(AddSlide(StoreSlide("Notices", "Welcome\n\nCoffee")));
    // The cases run in order on the same live view, so each press starts from the state the one
    // before it left.
    struct Case {
        char const* what;
        bool (*press)(ClsLiveView&);
        bool taken;
    };
    // Tab is taken whatever the modifiers are. Delete, Home, Page Down, typed text and a paste are
    // passed on, while Down, Space and Escape are taken even when there is nothing for them to do.
    Case const cases[] = {
        { "Tab is swallowed", [](ClsLiveView& live) { return live.OnKey(keyTab, false, false); }, true },
        { "Shift and Control are not looked at", [](ClsLiveView& live) { return live.OnKey(keyTab, true, true); },
            true },
        { "Delete", [](ClsLiveView& live) { return live.OnKey(keyDelete, false, false); }, false },
        { "Home", [](ClsLiveView& live) { return live.OnKey(keyHome, false, false); }, false },
        { "Page Down", [](ClsLiveView& live) { return live.OnKey(keyPageDown, false, false); }, false },
        { "other text", [](ClsLiveView& live) { return live.OnString("a"); }, false },
        { "a paste",
            [](ClsLiveView& live) {
                ClsString text = "x";
                return live.OnCommand(commandPaste, text);
            },
            false },
        { "Down, with nothing after the last", [](ClsLiveView& live) { return live.OnKey(keyDown, false, false); },
            true },
        { "Down again", [](ClsLiveView& live) { return live.OnKey(keyDown, false, false); }, true },
        { "Space", [](ClsLiveView& live) { return live.OnString(" "); }, true },
        { "Escape", [](ClsLiveView& live) { return live.OnKey(keyEscape, false, false); }, true },
        { "Escape with nothing to stop", [](ClsLiveView& live) { return live.OnKey(keyEscape, false, false); }, true },
    };
    // Each press calls the live view directly, and a true return means the key was taken.
    for (Case const& c : cases)
        EXPECT_EQ(Run([&] { return c.press(Live()); }), c.taken) << c.what;
    // After all the presses the focus has moved to the slide's second page and nothing is current
    // or playing.
    EXPECT_EQ(Positions(), "c- f0.1 p- s-");
}

TEST_F(LiveViewTest, TheKeysReachTheListOnlyWhileTheLiveSideShowsAndHasItems)
{
    // With no items the live view is not the keyboard's responder at all.
    EXPECT_FALSE(Responder()) << "an empty list takes no keys";
    ASSERT_TRUE(AddSong(StoreSong("Grace", kGraceTwoPages)));
    EXPECT_TRUE(Responder());

    // On the prepare side the live view gives up the keys, so the Return and Space below start
    // nothing.
    ShowSide(false);
    EXPECT_FALSE(Responder());
    DoAll({ "Return", "Space" });
    EXPECT_FALSE(Playing()) << "the prepare side shows";

    ShowSide(true);
    // While a song plays, Down moves the current line and not only the focus.
    DoAll({ "Return", "Down" });
    EXPECT_TRUE(Playing());
    EXPECT_EQ(Positions(), "c0.1 f0.1 p0 s-") << "the arrows reach the list before its scroll view";
    // Tab is swallowed here too, so it moves no position.
    Do("Tab");
    EXPECT_EQ(Positions(), "c0.1 f0.1 p0 s-");
}

TEST_F(LiveViewTest, EmptyingTheListFadesTheWelcomePaneInAndTheListLeavesAtTheNextTick)
{
    // At rest exactly one of the two panes is a child, and the hidden output never is.
    EXPECT_EQ(Children(), (std::vector<bool> { true, false, false })) << "the welcome pane while empty";
    ASSERT_TRUE(AddSong(StoreSong("Grace", kGraceTwoPages)));
    // During the fade both panes are children.
    EXPECT_EQ(Children(), (std::vector<bool> { true, true, false }));
    // 400 ms is past the 300 ms fade, so the welcome pane has been taken off by now.
    Advance(400);
    EXPECT_EQ(Children(), (std::vector<bool> { false, true, false }));
    EXPECT_FALSE(Run([&] { return Live().IsHideTimerRunning(); }));

    Run([&] {
        // Clearing the items alone changes no view; it is updateViews that starts the fade back to
        // the welcome pane.
        List().ClearItems();
        Live().updateViews();
    });
    auto alpha = [&](ClsView& view) {
        return Run([&] {
            // Stepping the animation first brings the value up to the fake clock's time before it
            // is read.
            view.DoAnimation();
            return view.GetAlpha().CurrentValue();
        });
    };
    EXPECT_EQ(Children(), (std::vector<bool> { true, true, false }));
    // The welcome pane starts the fade fully transparent.
    EXPECT_EQ(alpha(Live().GetEmptyView()), 0.0);
    Advance(150);
    EXPECT_GT(alpha(Live().GetEmptyView()), 0.0);
    EXPECT_LT(alpha(List()), 1.0);
    Advance(150);
    EXPECT_EQ(alpha(Live().GetEmptyView()), 1.0) << "faded in over 300 ms";
    EXPECT_EQ(alpha(List()), 0.0);
    // Both alphas have reached their ends, but the list still waits for the hide timer before it
    // leaves.
    EXPECT_EQ(Children(), (std::vector<bool> { true, true, false })) << "until the timer's tick";
    // 300 ms of fade plus 99 ms: the list is still a child one millisecond before the timer's
    // tick.
    Advance(99);
    EXPECT_TRUE(Children()[1]);
    Advance(1);
    // 400 ms after clearing, the timer has fired and taken the list off, and the timer is not
    // restarted.
    EXPECT_EQ(Children(), (std::vector<bool> { true, false, false }));
    EXPECT_FALSE(Run([&] { return Live().IsHideTimerRunning(); }));
    // With the list gone the keys no longer go to the live view.
    EXPECT_FALSE(Responder());
}

TEST_F(LiveViewTest, ThePlayersEventsReachTheListThroughTheLiveScreen)
{
    ASSERT_TRUE(AddSong(StoreSong("Grace", kGraceTwoPages)));
    Do("Return");
    EXPECT_EQ(Positions(), "c0.0 f0.0 p0 s-");
    // Stopping the player directly, outside the list, still reaches the list through the live
    // screen's handling of the player's events.
    Run([] { Player().Stop(true); });
    // Every position is cleared, the focus included.
    EXPECT_EQ(Positions(), "c- f- p- s-") << "stopped from elsewhere: no song to go back to";
    EXPECT_FALSE(Playing());
}

TEST_F(LiveViewTest, TheListFillsTheScreenAndTheWelcomePaneSitsBelowTheBand)
{
    auto place = [&](ClsView& view) {
        return Run([&] {
            // FinalValue gives where an animation will end, so the places do not depend on how far
            // any slide-in has got.
            auto at = [](ClsAnimatedValue const& value) { return std::to_string(int(value.FinalValue())); };
            return at(view.GetX()) + "," + at(view.GetY()) + " " + at(view.GetWidth()) + "x" + at(view.GetHeight());
        });
    };
    // The list covers the whole 400 by 640 screen, while the welcome pane and the output start 40
    // pixels down and are 600 high.
    EXPECT_EQ(place(List()), "0,0 400x640");
    EXPECT_EQ(place(Live().GetEmptyView()), "0,40 400x600");
    EXPECT_EQ(place(Live().GetOutput()), "0,40 400x600");
    EXPECT_EQ(Run([&] { return std::string(List().GetTitle()); }), "PsalmLantern");
    Run([&] {
        ClsLogoView const& logo = Live().GetEmptyView().GetLogo();
        // The logo's height follows from the 180-pixel width it is given.
        int const height = logo.GetHeightFromWidth(180);
        ASSERT_GT(height, 0);
        // The logo is centred across the width: (400 - 180) / 2 = 110.
        EXPECT_EQ(int(logo.GetX().FinalValue()), (400 - 180) / 2);
        // Signed out with sign-up offered: room for three buttons under it.
        EXPECT_EQ(int(logo.GetY().FinalValue()), (-180 + 600 - height - 80) / 2);
        EXPECT_EQ(int(logo.GetWidth().FinalValue()), 180);
    });
}

TEST_F(LiveViewTest, TheSongsTabHandsASongToTheLiveSideFromItsDetail)
{
    StoreSong("Joy", "Joy to the world");
    StoreSong("Amazing Grace", kGraceTwoPages);
    ShowSide(false);
    Run([&] {
        // The songs were stored after the Songs tab was built, so it has to reload them before it
        // can list them.
        Root().GetPrepare().GetSongs().ReloadAll();
        Root().GetPrepare().ShowSongs();
    });
    Settle();
    ClsSongListView& songs = *Run([&] { return &Root().GetPrepare().GetSongs(); });
    // Rows are read from what the Songs table shows after the slide has settled.
    std::vector<ScreenRow> const rows = Rows(songs);
    ASSERT_EQ(rows.size(), 3u) << "the import row and the two songs";
    // The list is sorted by title, so Amazing Grace comes before Joy even though Joy was stored
    // first.
    EXPECT_EQ(rows[1].text, "Amazing Grace") << "by title";
    EXPECT_EQ(rows[2].text, "Joy");
    // The song's row opens its detail, whose first row plays it.
    auto click = [&](ClsTableView& table, unsigned long section, unsigned long index) {
        ASSERT_TRUE(ClickRow(table, section, index));
        Settle();
    };
    // Section 1 row 1 is Joy, the second song by title.
    click(songs, 1, 1);
    ClsTableView& detail = *Run([&] {
        // The song's detail is the last view pushed on the stack of the prepare side's first tab,
        // and it is read as a table so that it can be clicked.
        return dynamic_cast<ClsTableView*>(Root().GetPrepare().GetStack(1)->GetStack().GetTail()->data.view.Get());
    });
    EXPECT_EQ(Run([&] { return std::string(detail.GetTitle()); }), "Joy");
    // Clicking the detail's first row adds Joy to the live list and slides to the live side. The
    // checks below show that Joy is only focused: nothing is current or playing.
    click(detail, 0, 0);
    EXPECT_EQ(Sections(), std::vector<std::string> { "joy" });
    EXPECT_TRUE(Run([&] { return Root().GetLeftRight().IsShowingRight(); }));
    EXPECT_EQ(Positions(), "c- f0.0 p- s-");
}

// The live screen with a server standing in for the product's, started by the test once it has said how the server
// answers.
class LiveServerTest : public LiveTest {
protected:
    // Once the server has been sent that many usage events and every reply has been handled.
    bool EventsAnswered(FakeServer& server, size_t count)
    {
        // Polls the fake server's request log together with the data manager's queue, so that
        // replies still being handled are waited for as well.
        return Until([&] {
            std::vector<std::string> const lines = server.Lines();
            // The count is a minimum, which means the event sent at start-up counts toward later
            // waits too.
            return size_t(std::count(lines.begin(), lines.end(), "POST /appEvents/")) >= count
                && ClsDataManager::GetSingleton()->GetQueue().IsEmpty();
        });
    }
};

// Usage events are the program's own reports: a server that refuses them while a service runs (an account past its
// hourly count) puts nothing over the live side when a song stops, so the operator's next Return reaches the playing
// list; a request of the church's own that fails still says so.
TEST_F(LiveServerTest, ARefusedUsageEventShowsNothingAndReturnReachesThePlayingList)
{
    FakeServer& server = Serve();
    // The catalogue answers are scripted before the start, because start-up already talks to the
    // server.
    BeforeStart([&] { ScriptCatalogueAsStored(server); });
    StartLive();
    // Waits for the start-up event, so that the refusal below applies only to the song's event.
    ASSERT_TRUE(EventsAnswered(server, 1)) << "the start's";
    // Every later usage event is refused with 429.
    server.Script("POST", "/appEvents/", { 429, "Too Many Requests" });

    // The 300 makes the song long enough that it cannot end by itself during the steps below.
    ASSERT_TRUE(AddSong(StoreSong("Joy", "Joy to the world\n\nThe Lord is come", 300)));
    // Return plays the song. After 300 ms, three Escapes speed up the fade and the fourth stops
    // it.
    DoAll({ "Return", "tick 300", "Escape", "Escape", "Escape", "Escape" });
    ASSERT_EQ(Positions(), "c- f0.0 p- s-") << "stopped";
    // Waits until the song's refused event has been sent and its reply handled before looking for
    // a modal.
    ASSERT_TRUE(EventsAnswered(server, 2)) << "the song's";
    // An empty kind means no modal covers the live side.
    EXPECT_EQ(TopModal().kind, "");
    // Return now reaches the playing list and plays the song again from its first page.
    Do("Return");
    EXPECT_EQ(Positions(), "c0.0 f0.0 p0 s-") << "the Return reached the playing list";

    // A failure of a request other than a usage event must still show an error.
    server.Script("GET", "/plans/", { 404, "Not Found" });
    Run([] { ClsDataManager::GetSingleton()->GetCommonData(); });
    // Waits, since the plans request and its failure are handled asynchronously.
    ASSERT_TRUE(Until([] { return ClsMessageView::isShown(); }));
    EXPECT_EQ(TopModal().message, "Failed to retrieve plans\n\nError; Not Found");
}

} // namespace
