// The song and slide player on the real audio engine over the offline output: a tick is the timer's message
// after the test has pulled the frames a sound card would have taken meanwhile. A recording controller,
// display and host stand in for the live screen, the output views and the output window.
#include "app/corePlayer.h"
#include "data/play.h"
#include "data/settings.h"
#include "media/audioPlayerUnitOffline.h"
#include "tests/app/appFixture.h"
#include "tests/media/audioSignals.h"
#include "tests/media/recordingTarget.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// Every call the player makes of the layers around it, in order, in one log.
struct CallLog {
    std::vector<std::string> calls;
    void Add(std::string call) { calls.push_back(std::move(call)); }
    bool Has(std::string const& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
    // How many log entries equal the call exactly, which lets a test check that something was sent
    // a set number of times.
    long Count(std::string const& call) const { return std::count(calls.begin(), calls.end(), call); }
    // The position of the first matching entry, or -1 when there is none, so tests can compare the
    // order of two calls.
    long IndexOf(std::string const& call) const
    {
        auto const found = std::find(calls.begin(), calls.end(), call);
        return found == calls.end() ? -1 : long(found - calls.begin());
    }
};

class Controller : public ClsCorePlayerControllerTarget {
public:
    explicit Controller(CallLog& log)
        : m_log(log)
    {
    }
    void started() override { m_log.Add("started"); }
    void movedToNextSlide() override { m_log.Add("movedToNextSlide"); }
    void fadeFinished(bool up) override { m_log.Add(up ? "fadeFinished(true)" : "fadeFinished(false)"); }
    // Logs the call and returns goOn, so each test decides whether the player goes on after a song
    // or stops the run.
    bool songFinished() override
    {
        m_log.Add("songFinished");
        return goOn;
    }
    void stopped() override { m_log.Add("stopped"); }
    void paused() override { m_log.Add("paused"); }

    // False by default: a song's end then stops the run, as the lyrics test expects.
    bool goOn = false;

private:
    CallLog& m_log;
};

class Display : public ClsCorePlayerDisplayTarget {
public:
    explicit Display(CallLog& log)
        : m_log(log)
    {
    }
    // Each kind of update is prefixed, so tests match whole strings such as "text:Grace verse" or
    // "key:G/0/0".
    void textChanged(ClsString const& text) override { m_log.Add("text:" + std::string(text)); }
    void ccliChanged(ClsString const& text) override { m_log.Add("ccli:" + std::string(text)); }
    void keyChanged(ClsString const& key, int pitch, int capo) override
    {
        m_log.Add("key:" + std::string(key) + "/" + std::to_string(pitch) + "/" + std::to_string(capo));
    }

private:
    CallLog& m_log;
};

class PlayerHost : public ClsCorePlayerHostTarget {
public:
    // Counts requests up and down instead of keeping the last one, so a start that asks twice
    // shows up as 2.
    void PreventSleep(bool prevent) override { preventing += prevent ? 1 : -1; }
    void ShowLogo(bool show) override { logo = show; }
    void SetShowChords(bool, bool) override { }
    void SetShouldShow(bool show) override { shouldShow = show; }
    // Always reports the output as shown; the play-recording test expects externalScreen true in
    // both the event and the play row.
    bool IsOutputShown() override { return true; }

    int preventing = 0; // references held, as a platform that counts them would see
    bool logo = true;
    // Unset until the player says something, so a test can tell "never told" from "told to hide".
    std::optional<bool> shouldShow; // the last word on the output window; none: never told
};

class CorePlayerTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The engine makes its output through this factory, so it gets the offline unit, and
        // MakeOutput keeps the newest one in s_output for Tick to pull from.
        ClsAudioPlayerUnit::SetFactory(&MakeOutput);
        // Without double buffering the audio clock moves only when the test pulls frames.
        engineTarget.settings["useDoubleBuffer"] = 0;
        ClsMultiPlayer::SetTarget(&engineTarget);
        // Song copies the audio files into this cache folder of the test database.
        std::filesystem::create_directories(Database().Folder().File("cache"));
        Player().SetController(&controller);
        Player().SetHost(&host);
        Player().AddDisplay(&display);
        // Setting the controller, host and display may log calls, so the log is cleared and each
        // test sees only the calls it causes.
        log.calls.clear();
    }
    void TearDown() override
    {
        // The fixture's teardown frees the player and engine first, while the recording target and
        // factory are still set; only then are they cleared.
        AppFixture::TearDown();
        ClsMultiPlayer::SetTarget(nullptr);
        ClsAudioPlayerUnit::SetFactory(nullptr);
    }

    // Static because the factory takes a plain function pointer; it also records the unit it
    // makes.
    static ClsAudioPlayerUnit* MakeOutput() { return s_output = new ClsAudioPlayerUnitOffline(); }
    static ClsCorePlayer& Player() { return *ClsCorePlayer::GetSingleton(); }
    static ClsMultiPlayer& Engine() { return *ClsMultiPlayer::GetSingleton(); }

    // A song whose file is a copy of the given one in the cache folder (or missing), with a two-page slide.
    ClsPointer<ClsSong> Song(std::string const& source, double seconds, char const* title = "Grace")
    {
        ClsPointer<ClsSong> song(new ClsSong);
        // Each song gets the next id, so each one's file name in the cache differs.
        song->id = ++m_nextId;
        song->title = title;
        song->filename = ("song" + std::to_string(m_nextId) + ".mp3").c_str();
        song->duration = seconds;
        song->key = "G";
        // With an empty source no file is copied, which leaves the song's file missing.
        if (!source.empty())
            std::filesystem::copy_file(source, Database().Folder().File("cache/" + std::string(song->filename)));
        song->slide = ClsPointer<ClsSlide>(new ClsSlide);
        // The blank line splits the slide into two pages; the first one sent is "Grace verse".
        song->slide->SetText(ClsString(title) + " verse\n\n" + title + " chorus");
        return song;
    }

    // The frames a sound card takes in about that many milliseconds, then the timer's message.
    void Tick(int milliseconds = 100)
    {
        // In the sound card's blocks of 1,024 frames.
        for (int pulled = 0; s_output && pulled < 44100 * milliseconds / 1000; pulled += 1024)
            s_output->Pull(1024);
        // The frames come first, so the timer message finds the audio clock already moved. For 100
        // ms the target is 4,410 frames, pulled as five blocks (5,120 frames, about 116 ms).
        // Nothing is pulled before the engine has made an output.
        Player().OnMessage(0, nullptr);
    }

    void Queue(ClsPointer<ClsSong> song)
    {
        ClsPointer<ClsSlide> none;
        // Queues the song with no slide, at index 0.
        Player().SetNextItem(song, none, 0);
    }

    static inline ClsAudioPlayerUnitOffline* s_output = nullptr;
    CallLog log;
    Controller controller { log };
    Display display { log };
    PlayerHost host;
    RecordingTarget engineTarget;

private:
    long long m_nextId = 0;
};

TEST_F(CorePlayerTest, StartWithNothingQueuedOnlyTellsTheControllerAndKeepsTheComputerAwake)
{
    // With nothing queued, Start still succeeds and takes a wake reference, but tells the
    // controller only that it moved to the next slide.
    ASSERT_TRUE(Player().Start());
    EXPECT_EQ(log.calls, std::vector<std::string> { "movedToNextSlide" });
    EXPECT_FALSE(Player().isPlaying());
    EXPECT_TRUE(Engine().isFinished());
    EXPECT_EQ(host.preventing, 1);
}

TEST_F(CorePlayerTest, RepeatedStartsHoldOneWakeReferenceThatOneStopReleases)
{
    Player().Start();
    Queue(Song(Songs().longer, 4));
    Player().Start();
    Player().Start();
    // Three starts, one of them with a song queued, still hold a single reference, and one stop
    // brings it back to 0.
    EXPECT_EQ(host.preventing, 1);
    Player().Stop(true);
    EXPECT_EQ(host.preventing, 0);
}

TEST_F(CorePlayerTest, ASongPlaysItsLyricsAndWithNothingQueuedItsEndStopsTheRun)
{
    ClsPointer<ClsSong> song = Song(Songs().stereo, 0.3);
    Queue(song);
    ASSERT_TRUE(Player().Start());
    EXPECT_TRUE(Player().isPlaying());
    EXPECT_FALSE(host.logo);
    EXPECT_TRUE(log.Has("started"));
    EXPECT_TRUE(log.Has("text:Grace verse"));
    EXPECT_TRUE(log.Has("key:G/0/0"));
    EXPECT_TRUE(log.Has("ccli:Grace"));

    // The tick count is capped so the loop ends even if the song never finishes.
    for (int tick = 0; tick < 10 && Player().isPlaying(); tick++)
        Tick();
    EXPECT_FALSE(Player().isPlaying());
    EXPECT_TRUE(log.Has("songFinished"));
    EXPECT_TRUE(log.Has("stopped"));
    EXPECT_TRUE(Engine().isFinished());
    EXPECT_TRUE(host.logo);
    // The run ends with "stopped" as the last call, after songFinished.
    EXPECT_EQ(log.calls.back(), "stopped");
    EXPECT_EQ(host.preventing, 0);
}

TEST_F(CorePlayerTest, AFadeDownToSilenceStopsThePlayerBeforeReportingTheFade)
{
    Queue(Song(Songs().longer, 4));
    ASSERT_TRUE(Player().Start());
    ASSERT_TRUE(Player().Fade(false));
    // Calls Fade(false) until it returns false, then ticks until playing ends.
    while (Player().Fade(false)) { }
    for (int tick = 0; tick < 30 && Player().isPlaying(); tick++)
        Tick();
    EXPECT_FALSE(Player().isPlaying());
    long const stopped = log.IndexOf("stopped");
    long const faded = log.IndexOf("fadeFinished(false)");
    ASSERT_GE(stopped, 0);
    ASSERT_GE(faded, 0);
    // The player reports itself stopped before it reports the fade down as finished.
    EXPECT_LT(stopped, faded);
}

TEST_F(CorePlayerTest, StartItemNowStartsTheNextItemTwoSecondsOfAudioLaterAndTurnsAFadeDownUp)
{
    Queue(Song(Songs().longer, 4, "First"));
    ASSERT_TRUE(Player().Start());
    Tick();
    ASSERT_TRUE(Player().Fade(false));
    ASSERT_LT(Player().getFadeRate(), 0);

    ClsPointer<ClsSong> second = Song(Songs().longer, 4, "Second");
    ClsPointer<ClsSlide> none;
    // The time of the request; the next item's start is measured from it.
    double const asked = Player().currentTime();
    ASSERT_TRUE(Player().StartItemNow(second, none, 0));
    EXPECT_GT(Player().getFadeRate(), 0);
    // The current song is made to end two seconds of audio after the request, and the fade down is
    // turned into a fade up.
    EXPECT_DOUBLE_EQ(Player().songEndTime(), asked + 2000);

    log.calls.clear();
    while (!log.Has("started") && Player().currentTime() < asked + 3000)
        Tick();
    ASSERT_TRUE(log.Has("started"));
    // The start is only seen after the tick that crossed it, so one tick's 100 ms is taken off
    // before checking that the start fell between 1,900 and 2,000 ms after the request.
    EXPECT_GE(Player().currentTime() - 100, asked + 1900);
    EXPECT_LE(Player().currentTime() - 100, asked + 2000);
    EXPECT_EQ(Player().currentSong()->title, ClsString("Second"));
}

TEST_F(CorePlayerTest, TheCreditLineIsSentOnEveryUpdateAndNamesTitleArtistsAndNumber)
{
    struct {
        char const* artists;
        long ccli;
        // A null setting means the "ccliNumber" setting is removed rather than set empty.
        char const* setting; // "ccliNumber"; null: missing
        bool song;
        std::string line;
    } const cases[] = {
        { "", 0, nullptr, true, "ccli:Grace" },
        { "John Newton", 0, nullptr, true, "ccli:Grace\nJohn Newton" },
        { "John Newton", 22025, nullptr, true, "ccli:Grace\nJohn Newton\nCCLI #22025" },
        { "", 22025, nullptr, true, "ccli:Grace\nCCLI #22025" },
        { "", 0, "123456", false, "ccli:\n\n\nCCLI: #123456" },
        { "", 0, "", false, "ccli:" },
        { "", 0, nullptr, false, "ccli:" },
    };
    for (auto const& c : cases) {
        // Each case starts from a cleared player, so one case's song or slide cannot carry into
        // the next.
        Player().Clear();
        if (c.setting)
            ASSERT_TRUE(ClsSettings::GetSingleton()->Set("ccliNumber", c.setting));
        else
            ASSERT_TRUE(ClsSettings::GetSingleton()->Unset("ccliNumber"));
        ClsPointer<ClsSong> song = Song(Songs().longer, 4);
        song->artists = c.artists;
        song->ccli = c.ccli;
        Queue(song);
        ASSERT_TRUE(Player().Start());
        // The song's slide is made current without a song, as a slide item would be; the credit
        // line then comes from the "ccliNumber" setting alone, with empty title lines.
        if (!c.song) {
            // A slide item of the run: playing goes on without a song.
            ClsPointer<ClsSong> none;
            Player().SetCurrentItem(none, song->slide, 0);
        }
        log.calls.clear();
        Player().OnChange();
        Player().OnChange();
        // Two updates with nothing changed must send the same line twice: the player does not skip
        // a line it already sent.
        EXPECT_EQ(log.Count(c.line), 2) << c.line;
        Player().Stop(true);
    }
}

TEST_F(CorePlayerTest, APlayIsRecordedAsAnEventAndWhenSignedInAsAPlayRow)
{
    long long const user = SignInAsNewUser();
    ClsPointer<ClsSong> song = Song(Songs().longer, 4);
    // The song is stored as a new row, and its id afterwards is what both the event and the play
    // row must name.
    song->id = 0;
    song->idUser = user;
    ASSERT_TRUE(song->Insert()) << song->GetError();
    Queue(song);
    ASSERT_TRUE(Player().Start());
    Player().Stop(true);

    // The tail of the data manager's queue is the last request queued, which is the app event for
    // this play.
    ClsDataManager::Request const& event = ClsDataManager::GetSingleton()->GetQueue().GetTail()->data;
    EXPECT_EQ(std::string(event.name), "app event");
    std::string const body(event.data);
    EXPECT_NE(body.find("\"event\":\"song_played\""), std::string::npos) << body;
    // The payload sits as a JSON string inside the event body, so its quotes appear escaped.
    std::string const payload = "\\\"idSong\\\":" + std::to_string(song->id);
    EXPECT_NE(body.find(payload), std::string::npos) << body;
    EXPECT_NE(body.find("\\\"externalScreen\\\":true"), std::string::npos) << body;

    ClsPlaySet plays;
    ASSERT_TRUE(plays.Load(ClsString()));
    ASSERT_EQ(plays.GetCount(), 1u);
    ClsPlay const& play = *plays.GetFirst()->value;
    EXPECT_EQ(play.idSong, song->id);
    EXPECT_EQ(play.idUser, user);
    EXPECT_TRUE(play.subscribed);
    EXPECT_TRUE(play.externalScreen);
    // The song was stopped straight after it started, so the recorded length is at most a second.
    EXPECT_LE(play.length, 1.0);
}

TEST_F(CorePlayerTest, ASongWhoseFileIsMissingGivesWayToTheNextItemAtTheNextTick)
{
    // The first tick runs inside Start: the engine, with no track, reports itself finished at once.
    controller.goOn = true;
    Queue(Song("", 60, "Missing"));
    ASSERT_TRUE(Player().Start());
    EXPECT_TRUE(log.Has("songFinished"));
    // The missing song finished inside Start, but goOn is true, so the run keeps playing and waits
    // for a next item.
    ASSERT_TRUE(Player().isPlaying());
    Queue(Song(Songs().longer, 4, "Present"));
    log.calls.clear();
    // The next tick takes the song queued since then, and "Present" starts.
    Tick();
    EXPECT_TRUE(log.Has("started"));
    EXPECT_EQ(Player().currentSong()->title, ClsString("Present"));
}

TEST_F(CorePlayerTest, ItemQueriesAnswerAboutTheCurrentSongByIdentity)
{
    ClsPointer<ClsSong> none;
    ClsPointer<ClsSlide> slide;
    // No song and no slide may be current at any time.
    EXPECT_TRUE(Player().CanBeCurrentItem(none, slide, 0));
    EXPECT_FALSE(Player().currentSong());
    ClsPointer<ClsSong> song = Song(Songs().longer, 4);
    Player().SetCurrentItem(song, slide, 0);
    ClsPointer<ClsSong> copy(new ClsSong(*song));
    EXPECT_TRUE(Player().CanBeCurrentItem(song, slide, 0));
    EXPECT_TRUE(Player().CanBeNextItem(song, slide, 0));
    // The copy has the same fields but is a different object, and it is refused: the player
    // compares songs by identity, not by content.
    EXPECT_FALSE(Player().CanBeCurrentItem(copy, slide, 0));
}

// Under "show screen: when playing" the output window is up while anything is on the outputs, a slide made
// current from the playing list as much as a song or a pause, and down once nothing is.
TEST_F(CorePlayerTest, WhenPlayingTheWindowShowsWhileAnythingIsLiveAndHidesWhenNothingIs)
{
    // 0 selects "when playing", under which the player tells the host to show or hide the window.
    ASSERT_TRUE(ClsSettings::GetSingleton()->Set("showExternalAlways", 0L));
    ClsPointer<ClsSong> noSong;
    ClsPointer<ClsSlide> noSlide;
    ClsPointer<ClsSlide> slide(new ClsSlide);
    slide->SetText("Welcome\n\nNotices");
    struct Step {
        char const* what;
        std::function<void()> act;
        bool shown;
    };
    Step const steps[] = {
        { "a slide made current", [&] { Player().SetCurrentItem(noSong, slide, 0); }, true },
        { "its next page", [&] { Player().SetCurrentItem(noSong, slide, 1); }, true },
        { "the slide taken off", [&] { Player().SetCurrentItem(noSong, noSlide, 0); }, false },
        { "a pause", [&] { Player().Pause(); }, true },
        { "a folder page after the pause", [&] { Player().SetCurrentItem(noSong, slide, 0); }, true },
        { "stopped", [&] { Player().Stop(true); }, false },
        { "a song started",
            [&] {
                Queue(Song(Songs().longer, 4));
                Player().Start();
            },
            true },
        { "the song stopped", [&] { Player().Stop(true); }, false },
    };
    for (Step const& step : steps) {
        // A failure then names the step at which the window was left wrong.
        SCOPED_TRACE(step.what);
        step.act();
        // After each step the host's last word must match the step: shown while anything is live,
        // hidden once nothing is.
        EXPECT_EQ(host.shouldShow, std::optional<bool>(step.shown));
    }

    // "Always": the window stays as the settings screen put it.
    ASSERT_TRUE(ClsSettings::GetSingleton()->Set("showExternalAlways", 1L));
    // The last word is cleared, so nullopt below means the player said nothing at all under
    // "always".
    host.shouldShow.reset();
    Player().SetCurrentItem(noSong, slide, 0);
    Player().SetCurrentItem(noSong, noSlide, 0);
    EXPECT_EQ(host.shouldShow, std::nullopt);
}

} // namespace
