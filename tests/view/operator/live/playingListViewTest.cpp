// The playing list on the live screen with the real player: scenarios of keys, clicks, swipes and the player's
// own time, each step checked against the list's positions (current, focus, playing, stopping), its rows'
// marks and what the outputs show; a service's sections; the usage event of the play icon; the bar's share of
// the song; and the picture of a list in the middle of a song.
#include "view/operator/live/playingListView.h"

#include "core/base/directories.h"
#include "tests/support/gui/goldens.h"
#include "tests/support/gui/renderTree.h"
#include "tests/support/view/liveFixture.h"
#include "view/operator/internalView.h"
#include "view/operator/songs/songView.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Blank lines split the lyrics into three pages, each shown in the list by its first line.
char const* const kGrace = "Amazing grace\nhow sweet\n\nI once was lost\n\nWas blind";
// Two pages.
char const* const kJoy = "Joy to the world\n\nThe Lord is come";

class PlayingListViewTest : public LiveTest {
protected:
    void SetUp() override
    {
        LiveTest::SetUp();
        StartLive();
    }

    // One input and what the list and the outputs show after it.
    struct Step {
        char const* input;
        char const* positions;
        char const* shown; // null: not checked
    };
    // Each step sends one input and checks the positions afterwards. An empty shown text means the
    // outputs show nothing; a null one skips the check.
    void Play(char const* what, std::vector<Step> const& steps)
    {
        for (Step const& step : steps) {
            Do(step.input);
            EXPECT_EQ(Positions(), step.positions) << what << ", after " << step.input;
            if (step.shown) {
                EXPECT_EQ(Shown(), step.shown) << what << ", after " << step.input;
            }
        }
    }
    bool Playing()
    {
        return Run([] { return Player().isPlaying(); });
    }
    // These overloads share the name Play with the step runner, but take no arguments and give the
    // icon constants that HeaderIcons reports.
    static int Play() { return ClsPlayingListView::kPlayIcon; }
    static int Stop() { return ClsPlayingListView::kStopIcon; }
};

TEST_F(PlayingListViewTest, WhileASongPlaysOnlyItsLinesAndTheFirstLinesOfOtherSongsCanBeReached)
{
    ClsPointer<ClsSong> grace = StoreSong("Grace", kGrace);
    ClsPointer<ClsSlide> notices = StoreSlide("Notices", "Welcome\n\nCoffee after");
    ClsPointer<ClsSong> joy = StoreSong("Joy", kJoy);
    ClsList<ClsPointer<ClsServiceItem>> service;
    for (auto item : { Item(grace->id), Item(0, notices->id), Item(joy->id) })
        service.AddTail(item);
    ASSERT_TRUE(AddService(service));
    EXPECT_EQ(Positions(), "c- f0.0 p- s-");
    // A row reads as section.row, then the text, then its marks. Before anything plays, only a
    // song's first line can be reached; its other lines are grey, and the focused row carries the
    // Next label.
    EXPECT_EQ(ListRows(),
        (Lines { "0.0 Amazing grace focus \"Next\"", "0.1 I once was lost grey", "0.2 Was blind grey", "1.0 Welcome",
            "1.1 Coffee after", "2.0 Joy to the world", "2.1 The Lord is come grey" }));

    Play("before the song",
        {
            { "Down", "c- f1.0 p- s-", "" },
            { "Up", "c- f0.0 p- s-", "" },
            { "Return", "c0.0 f0.0 p0 s-", "Amazing grace\nhow sweet" },
            { "Down", "c0.1 f0.1 p0 s-", "I once was lost" },
            { "Space", "c0.2 f0.2 p0 s-", "Was blind" },
            { "Down", "c0.2 f2.0 p0 s-", "Was blind" },
        });
    EXPECT_EQ(ListRows(),
        (Lines { "0.0 Amazing grace", "0.1 I once was lost", "0.2 Was blind current bar", "1.0 Welcome grey",
            "1.1 Coffee after grey", "2.0 Joy to the world focus \"Next\"", "2.1 The Lord is come grey" }))
        << "the slide rows are grey while the song plays";
    // The playing section shows Stop, the slide section shows no icon, and the other song shows
    // Play.
    EXPECT_EQ(HeaderIcons(), (std::vector<int> { Stop(), 0, Play() }));
    Do("click 1.0");
    EXPECT_EQ(Positions(), "c0.2 f2.0 p0 s-") << "a grey row takes no click";

    Play("cutting over",
        {
            { "Up", "c0.2 f0.2 p0 s-", "Was blind" },
            { "Down", "c0.2 f2.0 p0 s-", nullptr },
            { "Return", "c0.2 f2.0 p2 s-", "Was blind" },
        });
    EXPECT_EQ(HeaderIcons(), (std::vector<int> { Play(), 0, Stop() }));
    // After 2100 ms Joy's first line has become current and is shown.
    Play("two seconds later", { { "tick 2100", "c2.0 f2.0 p2 s-", "Joy to the world" } });
    EXPECT_TRUE(Playing());
}

TEST_F(PlayingListViewTest, ASongWithoutLyricsIsPassedOverAndOnlyItsPlayIconStartsIt)
{
    ClsPointer<ClsSlide> welcome = StoreSlide("Welcome", "Welcome");
    ClsPointer<ClsSong> silent = StoreSong("Silent", "");
    ClsPointer<ClsSlide> notices = StoreSlide("Notices", "Notices");
    ClsList<ClsPointer<ClsServiceItem>> service;
    for (auto item : { Item(0, welcome->id), Item(silent->id), Item(0, notices->id) })
        service.AddTail(item);
    ASSERT_TRUE(AddService(service));
    // A song with no lyrics gets no rows, so section 1 does not appear.
    EXPECT_EQ(ListRows(), (Lines { "0.0 Welcome focus", "2.0 Notices" }));
    Play("arrows",
        {
            { "Down", "c- f2.0 p- s-", "" },
            { "Up", "c- f0.0 p- s-", "" },
            { "Left", "c- f0.0 p- s-", nullptr },
        });
    // Pressing section 1's play icon makes its empty row current and starts the song, with nothing
    // shown.
    Play("the icon", { { "play 1", "c1.0 f1.0 p1 s-", "" } });
    EXPECT_TRUE(Playing());
    EXPECT_EQ(HeaderIcons(), (std::vector<int> { 0, Stop(), 0 }));
}

TEST_F(PlayingListViewTest, SelectingTheCurrentRowAgainTakesItsTextOffTheOutputs)
{
    ASSERT_TRUE(AddSong(StoreSong("Grace", kGrace)));
    Play("a lyric row",
        {
            { "Return", "c0.0 f0.0 p0 s-", "Amazing grace\nhow sweet" },
            { "Down", "c0.1 f0.1 p0 s-", "I once was lost" },
            { "click 0.1", "c- f0.1 p0 s-", "" },
            { "tick 300", "c- f0.1 p0 s-", "" },
            { "Return", "c0.1 f0.1 p0 s-", "I once was lost" },
            { "Down", "c0.2 f0.2 p0 s-", "Was blind" },
            { "Return", "c0.2 f0.2 p0 s-", "Was blind" },
        });
    // Neither way of moving on finds a row after the last line, and both report that they did
    // nothing.
    EXPECT_FALSE(Run([&] { return List().ActivateKeyboardItem(); })) << "nothing after the last line";
    EXPECT_FALSE(Run([&] { return List().MoveNextItem(false); }));
    EXPECT_EQ(Positions(), "c0.2 f0.2 p0 s-");
}

TEST_F(PlayingListViewTest, WithNothingCurrentTheArrowsOnlyFocusSlidesUntilReturnShowsOne)
{
    ASSERT_TRUE(AddSlide(StoreSlide("Notices", "Welcome\n\nCoffee\n\nPrayer")));
    Play("a slide",
        {
            { "Down", "c- f0.1 p- s-", "" },
            { "Return", "c0.1 f0.1 p- s-", "Coffee" },
            { "Down", "c0.2 f0.2 p- s-", "Prayer" },
            { "click 0.2", "c- f0.2 p- s-", "" },
            { "Escape", "c- f0.2 p- s-", "" },
            { "click 0.0", "c0.0 f0.0 p- s-", "Welcome" },
            { "Escape", "c- f0.0 p- s-", "" },
            { "swipe right", "c- f0.1 p- s-", "" },
            { "Return", "c0.1 f0.1 p- s-", "Coffee" },
            { "swipe left", "c0.0 f0.0 p- s-", "Welcome" },
        });
    EXPECT_FALSE(Playing());
    // Only rows of a playing song get a bar.
    EXPECT_EQ(ListRows(), (Lines { "0.0 Welcome current", "0.1 Coffee", "0.2 Prayer" })) << "a slide row shows no bar";
}

TEST_F(PlayingListViewTest, AtItsEndASongHandsOverToTheNextSongButNeverToASlide)
{
    struct Case {
        char const* what;
        bool songFollows;
        char const* positions;
        bool playing;
        std::vector<int> icons;
    };
    // A section the player stops after shows Play again, and the next section shows Stop only once
    // it plays.
    Case const cases[] = {
        { "a slide follows: the player stops", false, "c- f- p- s-", false, { Play(), 0 } },
        { "a song follows: it plays at once", true, "c1.0 f1.0 p1 s-", true, { Play(), Stop() } },
    };
    for (Case const& c : cases) {
        // 0.3 makes the song end within the 500 ms tick.
        ClsPointer<ClsSong> first = StoreSong("Short", "Short verse", 0.3);
        ClsPointer<ClsServiceItem> next
            = c.songFollows ? Item(StoreSong("Joy", kJoy)->id) : Item(0, StoreSlide("Notices", "Notices")->id);
        ClsList<ClsPointer<ClsServiceItem>> service;
        service.AddTail(Item(first->id));
        service.AddTail(next);
        // The previous case stopped the player, so this add replaces the list rather than
        // appending to it.
        ASSERT_TRUE(AddService(service));
        DoAll({ "Return", "tick 500" });
        EXPECT_EQ(Positions(), c.positions) << c.what;
        EXPECT_EQ(Playing(), c.playing) << c.what;
        EXPECT_EQ(HeaderIcons(), c.icons) << c.what;
        // Stops the player so the next case starts idle.
        Run([] { Player().Stop(true); });
    }
}

TEST_F(PlayingListViewTest, EscapeFadesFasterThreeTimesAndThenStopsWithTheSongReadyAgain)
{
    ASSERT_TRUE(AddSong(StoreSong("Grace", kGrace)));
    Play("four presses",
        {
            { "Return", "c0.0 f0.0 p0 s-", nullptr },
            { "Down", "c0.1 f0.1 p0 s-", "I once was lost" },
            { "Escape", "c0.1 f0.1 p0 s0", "I once was lost" },
            { "Escape", "c0.1 f0.1 p0 s0", nullptr },
            { "Escape", "c0.1 f0.1 p0 s0", nullptr },
        });
    EXPECT_TRUE(Playing()) << "fading";
    // The fourth press stops the song. The focus returns to the first line, ready to play again,
    // and the other lines turn grey once more.
    Play("the fourth", { { "Escape", "c- f0.0 p- s-", "" } });
    EXPECT_FALSE(Playing());
    EXPECT_EQ(
        ListRows(), (Lines { "0.0 Amazing grace focus \"Next\"", "0.1 I once was lost grey", "0.2 Was blind grey" }));
    EXPECT_EQ(HeaderIcons(), std::vector<int> { Play() });

    // The fastest fade reaches silence within a second of audio.
    Play("a fade that ends by itself",
        {
            { "Return", "c0.0 f0.0 p0 s-", "Amazing grace\nhow sweet" },
            { "Escape", "c0.0 f0.0 p0 s0", nullptr },
            { "Escape", "c0.0 f0.0 p0 s0", nullptr },
            { "Escape", "c0.0 f0.0 p0 s0", nullptr },
            { "tick 1000", "c- f0.0 p- s-", "" },
        });
}

TEST_F(PlayingListViewTest, AServiceGivesEachItemASectionAndAMissingRecordAPause)
{
    // An author is given so that the section gets an info icon.
    ClsPointer<ClsSong> grace = StoreSong("Grace", kGrace, 30, "John Newton");
    ClsPointer<ClsSong> deleted = StoreSong("Deleted", "Gone");
    Run([&] { ASSERT_TRUE(deleted->Delete()) << deleted->GetError(); });
    ClsPointer<ClsSlide> notices = StoreSlide("Notices", "Welcome\n\nCoffee");
    long long const hymns = StoreFolder("Hymns");
    StoreSlide("Second hymn", "Second", hymns, 1);
    // The folder's slides are stored out of order. The last argument orders them, and the list
    // shows First before Second.
    StoreSlide("First hymn", "First\n\nFirst again", hymns, 0);
    ClsList<ClsPointer<ClsServiceItem>> service;
    for (auto item :
        { Item(grace->id), Item(deleted->id), Item(0, notices->id), Item(0, 0, hymns), Item(0, 0, 999), Item(0) })
        service.AddTail(item);
    ASSERT_TRUE(AddService(service));
    EXPECT_EQ(ListRows(),
        (Lines { "0.0 Amazing grace focus \"Next\"", "0.1 I once was lost grey", "0.2 Was blind grey", "1.0 ",
            "2.0 Welcome", "2.1 Coffee", "3.0 First", "3.1 First again", "3.2 Second", "4.0 ", "5.0 " }));
    std::vector<std::string> const headers = Run([&] {
        std::vector<std::string> texts;
        for (ClsPlayingListItem const& item : List().GetItems())
            texts.push_back(std::string(item.header->GetText().Lower()));
        return texts;
    });
    // A pause section's header has no name.
    EXPECT_EQ(headers, (Lines { "grace", "", "notices", "hymns", "", "" }));
    // Only the song section has a play icon.
    EXPECT_EQ(HeaderIcons(), (std::vector<int> { Play(), 0, 0, 0, 0, 0 }));
    Run([&] {
        ClsPlayingListHeaderView const& header = *List().GetItems().GetHead()->data.header;
        // The song's header has the info icon as its second icon.
        EXPECT_EQ(IconOf(header, 1)->GetIcon(), (unsigned long)ClsPlayingListView::kInfoIcon);
        // OnInfo pushes the song's detail view onto the root stack.
        EXPECT_TRUE(List().OnInfo(IconOf(header, 1)->GetThis()));
        ClsStackView& stack = Root().GetStack();
        EXPECT_NE(dynamic_cast<ClsSongView*>(stack.GetStack().GetTail()->data.view.Get()), nullptr)
            << "the song's detail over the list";
        // Pops the detail again so the list can take the click below.
        stack.PopView(ClsPointer<ClsView>());
    });
    Settle();
    // Clicking a pause row makes it current, and nothing plays.
    Play("the pause", { { "click 1.0", "c1.0 f1.0 p- s-", "" } });
}

TEST_F(PlayingListViewTest, ThePlayIconStartsItsSongAndRecordsTheSection)
{
    ClsPointer<ClsSlide> welcome = StoreSlide("Welcome", "Welcome");
    ClsPointer<ClsSong> grace = StoreSong("Grace", kGrace);
    ClsList<ClsPointer<ClsServiceItem>> service;
    service.AddTail(Item(0, welcome->id));
    service.AddTail(Item(grace->id));
    ASSERT_TRUE(AddService(service));
    // No event is recorded until a song is started.
    EXPECT_TRUE(PlayedEvents().empty());
    Play("the icon", { { "play 1", "c1.0 f1.0 p1 s-", "Amazing grace\nhow sweet" } });
    std::vector<std::string> const events = Run([] { return PlayedEvents(); });
    ASSERT_EQ(events.size(), 1u);
    // The payload is a JSON text inside the event's JSON.
    for (std::string const& member :
        { std::string("\\\"section\\\":1"), "\\\"idSong\\\":" + std::to_string(grace->id) })
        EXPECT_NE(events[0].find(member), std::string::npos) << events[0];
    // A second press on the same icon stops section 1, and no event is added.
    Play("its stop icon", { { "play 1", "c1.0 f1.0 p1 s1", nullptr } });
    EXPECT_EQ(Run([] { return PlayedEvents().size(); }), 1u) << "stopping records nothing";
}

TEST_F(PlayingListViewTest, TheBarShowsTheShareOfTheSongPlayedAndNoneWithoutASong)
{
    struct Case {
        char const* what;
        double now, start, end;
        bool bar;
        double fraction;
        int remaining;
    };
    // The times are truncated to whole milliseconds first: 1000.9, 0.7 and 2000.5 give 1000 / 2000
    // = 0.5, leaving 1000. A span of zero or less gives no bar. A clock before the start gives a
    // fraction of 0 but a remaining time of 1500 - 100 = 1400, while a clock past the end gives a
    // fraction of 1.
    Case const cases[] = {
        { "40 % in", 4000, 0, 10000, true, 0.4, 6000 },
        { "whole milliseconds", 1000.9, 0.7, 2000.5, true, 0.5, 1000 },
        { "no song: start and end 0", 0, 0, 0, false, 0, 0 },
        { "an end before the start", 50, 100, 40, false, 0, 0 },
        { "the clock before the start", 100, 500, 1500, true, 0, 1400 },
        { "the clock past the end", 2000, 500, 1500, true, 1, 0 },
    };
    for (Case const& c : cases) {
        // Sentinel values; they are only checked when a bar is reported.
        double fraction = -1;
        int remaining = -1;
        EXPECT_EQ(ClsPlayingListView::ProgressAt(c.now, c.start, c.end, fraction, remaining), c.bar) << c.what;
        if (c.bar) {
            EXPECT_DOUBLE_EQ(fraction, c.fraction) << c.what;
            EXPECT_EQ(remaining, c.remaining) << c.what;
        }
    }

    ASSERT_TRUE(AddSong(StoreSong("Grace", kGrace, 5)));
    // The song lasts 5 seconds, and after 2 seconds Down makes 0.1 the current row.
    DoAll({ "Return", "tick 2000", "Down" });
    Run([&] {
        ClsProgressRowView& row = *List().RowAt(0, 1);
        double const width = row.GetWidth().FinalValue();
        // Computes the share with the same truncation the list uses; two of five seconds is about
        // 0.4.
        double const played = (std::trunc(Player().currentTime()) - std::trunc(Player().songStartTime()))
            / (std::trunc(Player().songEndTime()) - std::trunc(Player().songStartTime()));
        EXPECT_GT(played, 0.35);
        EXPECT_DOUBLE_EQ(row.GetProgress().CurrentValue(), played * width);
        // The bar's animation ends at the row's full width, at the song's end.
        EXPECT_EQ(row.GetProgress().FinalValue(), width) << "growing to the full width by the song's end";
        EXPECT_EQ(List().RowAt(0, 0)->GetProgress().FinalValue(), 0) << "no bar but the current row's";
    });
}

TEST_F(PlayingListViewTest, AListInTheMiddleOfASongMatchesItsPicture)
{
    // Two headers and two rows under the title bar need 240 pixels.
    Resize(320, 240);
    ASSERT_TRUE(AddSong(StoreSong("Grace", "Amazing grace", 5, "John Newton")));
    ClsPointer<ClsSong> joy = StoreSong("Joy", "Joy to the world");
    DoAll({ "Return", "tick 1900" });
    // Adding Joy while Grace plays appends a second section.
    Run([&] { ASSERT_TRUE(Live().AddSong(joy)); });
    Do("Down");
    // The focus moves to Joy's first line while Grace stays current.
    EXPECT_EQ(Positions(), "c0.0 f1.0 p0 s-");
    // The colours' fades ended, then the bar where the song is now.
    Settle();
    Run([&] {
        // Refreshes the rows so the bar reflects the player's time before drawing.
        List().UpdateAll();
        RenderTree render(List(), 320, 240);
        // Compared pixel by pixel with the stored picture.
        EXPECT_TRUE(MatchesGolden(render.surface, "tests/view/golden/playingList.png"));
    });
}

} // namespace
