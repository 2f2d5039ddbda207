// The application core over a real support folder: what a first start, a second start, a database that cannot
// be opened, a crash dump and a request for a new database leave behind, the may-I-close answer, the live
// screen's keys on a real song, and the program-wide objects it makes at its start and frees at its exit.
#include "view/control/coreControl.h"

#include "app/corePlayer.h"
#include "app/dataManager.h"
#include "app/displayManager.h"
#include "app/serverRequest.h"
#include "core/base/singleton.h"
#include "core/system/crashDump.h"
#include "data/settings.h"
#include "gui/widgets/messageView.h"
#include "gui/widgets/questionView.h"
#include "media/multiPlayer.h"
#include "tests/support/view/librarySong.h"
#include "tests/support/view/screenFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Each RunCore is a whole start and stop over the same support folder, so a second RunCore in one
// test sees the files and settings the first one left behind.
class CoreControlTest : public ScreenTest {
protected:
    // One run of the program's core: start, look at it from its loop thread, where the program touches views
    // and fonts, and exit.
    template <typename Look> void RunCore(Look look, bool newDatabase = false)
    {
        // newDatabase asks the start to move the existing client.db aside and begin with a fresh
        // one.
        Start(kWidth, kHeight, newDatabase);
        // Run blocks until the look has run on the loop thread, so the core is still started while
        // the look runs.
        Run([&] { look(Core()); });
        Stop();
    }

    // Reads the data manager's queue head first and keeps each app_started or app_closed it finds;
    // a payload that also carries the escaped {"recordedAfterRestart":true} gets "+restart", so a
    // close queued by the next start reads "app_closed+restart".
    static std::vector<std::string> QueuedEvents()
    {
        std::vector<std::string> events;
        for (auto* node = ClsDataManager::GetSingleton()->GetQueue().GetHead(); node; node = node->next) {
            // Each queued payload is read as a NUL-terminated C string.
            std::string const data = static_cast<char const*>(node->data.data);
            for (char const* name : { "app_started", "app_closed" }) {
                // The name is matched with its quotes, so a longer name that merely contains it
                // does not count.
                if (data.find(std::string("\"") + name + "\"") != std::string::npos)
                    events.push_back(data.find("{\\\"recordedAfterRestart\\\":true}") != std::string::npos
                            ? std::string(name) + "+restart"
                            : name);
            }
        }
        return events;
    }

    // The titles and messages of the questions pending on the operator window, bottom first.
    static std::vector<std::string> Questions(ClsCoreControl& core)
    {
        std::vector<std::string> questions;
        for (auto* node = core.GetInternalView()->GetModals().GetHead(); node; node = node->next) {
            // Modals that are not questions, such as other views, are skipped.
            if (auto* question = dynamic_cast<ClsQuestionView*>(node->data.Get()))
                questions.push_back(std::string(question->GetTitle()) + ": " + std::string(question->GetMessage()));
        }
        return questions;
    }

    // Which of the data manager, the audio engine, the broadcaster and the player exist.
    static std::vector<bool> ProgramObjects()
    {
        // Existing is asked rather than GetSingleton, because after the core is gone GetSingleton
        // makes a new object, as the exit test shows.
        return { ClsSingleton<ClsDataManager>::Existing() != nullptr,
            ClsSingleton<ClsMultiPlayer>::Existing() != nullptr, ClsSingleton<ClsDisplayManager>::Existing() != nullptr,
            ClsSingleton<ClsCorePlayer>::Existing() != nullptr };
    }
};

TEST_F(CoreControlTest, AFirstStartMakesTheDatabaseAppliesTheDefaultsAndRecordsOnlyItsStart)
{
    RunCore([](ClsCoreControl& core) {
        EXPECT_TRUE(core.IsStarted());
        ClsExternalView& external = *core.GetExternalView();
        EXPECT_TRUE(external.getShouldShow());
        EXPECT_EQ(external.getMonitor(), 1);
        EXPECT_TRUE(external.getFullScreen());
        EXPECT_FLOAT_EQ(ClsMultiPlayer::GetSingleton()->getVolume(), 1.0f);
        EXPECT_EQ(QueuedEvents(), std::vector<std::string> { "app_started" });
        EXPECT_TRUE(Questions(core).empty());
        ClsString host;
        // Get returns false when the key was never stored.
        EXPECT_FALSE(ClsSettings::GetSingleton()->Get("data_host", host)) << "no content host was configured";
    });
    // The database file is checked after Stop, so it outlives the run.
    EXPECT_TRUE(std::filesystem::is_regular_file(File("client.db")));
}

TEST_F(CoreControlTest, StoredSettingsReachTheOutputWindow)
{
    RunCore([](ClsCoreControl&) {
        // The values are stored as longs in the first run and only read by the second run's start.
        ASSERT_TRUE(ClsSettings::GetSingleton()->Set("monitorSelection", 3L));
        ASSERT_TRUE(ClsSettings::GetSingleton()->Set("monitorFullScreen", 0L));
        ASSERT_TRUE(ClsSettings::GetSingleton()->Set("showExternalAlways", 0L));
    });
    RunCore([](ClsCoreControl& core) {
        ClsExternalView& external = *core.GetExternalView();
        EXPECT_EQ(external.getMonitor(), 3);
        EXPECT_FALSE(external.getFullScreen());
        EXPECT_FALSE(external.getShouldShow());
    });
}

TEST_F(CoreControlTest, AConfiguredContentHostWinsForItsRunsAndIsForgottenOnceUnset)
{
    struct Case {
        char const* configured; // PSALMLANTERN_DATA_HOST
        char const* served; // the content host of the run's settings reply from the server; null: none came
        char const* expected; // the content host after the reply
    };
    // Run 2 expects no host even though run 1 configured one, so a configured host is never
    // stored. Run 5 gets back the host served in run 3, which run 4's configured host had only
    // hidden.
    Case const runs[] = {
        { "content.example", nullptr, "content.example" },
        { "", nullptr, "" },
        { "", "server.example", "server.example" },
        { "other.example", nullptr, "other.example" },
        { "", nullptr, "server.example" },
    };
    for (Case const& run : runs) {
        // The global is set before the run's start reads it.
        g_dataHost = run.configured;
        RunCore([&run](ClsCoreControl&) {
            // As the reply stores it.
            if (run.served) {
                ASSERT_TRUE(ClsSettings::GetSingleton()->Set("data_host", run.served));
            }
            // The failure message names the configured host, which tells the runs apart.
            EXPECT_EQ(std::string(ClsServerRequest::ContentHost()), run.expected) << run.configured;
        });
    }
}

TEST_F(CoreControlTest, TheNextStartRecordsThePreviousCloseOnceAndForgetsIt)
{
    RunCore([](ClsCoreControl&) {});
    RunCore([](ClsCoreControl&) {
        // The first run's close is kept until the next start, which queues it ahead of its own
        // app_started and then drops the pending setting.
        EXPECT_EQ(QueuedEvents(), (std::vector<std::string> { "app_closed+restart", "app_started" }));
        ClsDateTime pending;
        EXPECT_FALSE(ClsSettings::GetSingleton()->Get("appEventPendingClosed", pending));
    });
}

TEST_F(CoreControlTest, ADatabaseThatCannotOpenAsksToQuitAndStartsNothing)
{
    // A folder in place of the database file makes opening it fail.
    std::filesystem::create_directory(File("client.db"));
    RunCore([](ClsCoreControl& core) {
        EXPECT_FALSE(core.IsStarted());
        EXPECT_EQ(Questions(core),
            std::vector<std::string> { "Error: Failed to open database\n\nPlease contact PsalmLantern support at " });
        // A failed open queues nothing, not even app_started.
        EXPECT_TRUE(ClsDataManager::GetSingleton()->GetQueue().IsEmpty());
    });
}

TEST_F(CoreControlTest, ACrashDumpIsOfferedWithOrWithoutADatabase)
{
    // A one-line dump file in the support folder is enough to be offered.
    std::ofstream(File(g_crashDumpFile)) << "0   0x1\n";
    std::string const diagnostics = "Diagnostics: PsalmLantern quit unexpectedly.\n\nDo you want to send information "
                                    "back to PsalmLantern to help fix this issue?\n\n(This contains no user "
                                    "information.)";
    RunCore([&](ClsCoreControl& core) { EXPECT_EQ(Questions(core), std::vector<std::string> { diagnostics }); });

    // The first run left the dump in place. Here the database that run made is swapped for a
    // folder, so the second run fails to open it.
    std::filesystem::remove(File("client.db"));
    std::filesystem::create_directory(File("client.db"));
    RunCore([&](ClsCoreControl& core) {
        std::vector<std::string> const questions = Questions(core);
        ASSERT_EQ(questions.size(), 2u);
        // The database error lies under the diagnostics question, since the list runs bottom
        // first.
        EXPECT_EQ(questions[0].substr(0, 6), "Error:");
        EXPECT_EQ(questions[1], diagnostics);
    });
}

TEST_F(CoreControlTest, RemovingTheDumpGivesItADatedNameAndItIsNotOfferedAgain)
{
    std::ofstream(File(g_crashDumpFile)) << "0   0x1\n";
    // An empty pointer stands for no sending view.
    RunCore([](ClsCoreControl& core) { EXPECT_TRUE(core.GetInternalView()->OnRemoveDumpFile(ClsPointer<ClsView>())); });
    EXPECT_FALSE(std::filesystem::exists(File(g_crashDumpFile)));
    int dated = 0;
    // Exactly one renamed copy must exist: the dump is kept under a dated name, not deleted.
    for (auto const& entry : std::filesystem::directory_iterator(m_support.Path()))
        dated += entry.path().filename().string().starts_with("psalmlantern-(");
    EXPECT_EQ(dated, 1);
    // With the dump renamed, a third start asks nothing.
    RunCore([](ClsCoreControl& core) { EXPECT_TRUE(Questions(core).empty()); });
}

TEST_F(CoreControlTest, ANewDatabaseMovesTheOldOneAsideAndStartsAsANewInstallation)
{
    // The first run leaves a database and a pending close behind.
    RunCore([](ClsCoreControl&) {});
    RunCore(
        [](ClsCoreControl& core) {
            EXPECT_TRUE(core.IsStarted());
            EXPECT_EQ(QueuedEvents(), std::vector<std::string> { "app_started" })
                << "the old close went with the old file";
        },
        true);
    int movedAside = 0;
    for (auto const& entry : std::filesystem::directory_iterator(m_support.Path()))
        movedAside += entry.path().filename().string().starts_with("client_");
    EXPECT_EQ(movedAside, 1);
}

TEST_F(CoreControlTest, ClosingIsRefusedWithAMessageOnlyWhilePlaying)
{
    // The song's audio is written before the start, and the song row is inserted once the database
    // is open.
    ASSERT_NO_FATAL_FAILURE(WriteSongAudio(m_support.Path()));
    RunCore([](ClsCoreControl& core) {
        ASSERT_NO_FATAL_FAILURE(InsertSong());
        EXPECT_TRUE(core.canClose());
        EXPECT_FALSE(ClsMessageView::isShown());
        // Return on the live view starts the inserted song.
        ASSERT_TRUE(core.GetInternalView()->GetLive().OnKey(keyReturn, false, false));
        ASSERT_TRUE(ClsCorePlayer::GetSingleton()->isPlaying());
        // canClose both refuses and shows the message, so the message appears only once a close
        // has been refused.
        EXPECT_FALSE(core.canClose());
        EXPECT_TRUE(ClsMessageView::isShown());
        // Stop(true) ends playback at once, after which closing is allowed again.
        EXPECT_TRUE(ClsCorePlayer::GetSingleton()->Stop(true));
        EXPECT_TRUE(core.canClose());
    });
}

TEST_F(CoreControlTest, ReturnStartsTheLiveSongAndSpaceStepsThroughItsPages)
{
    // Collects every text the player hands its displays, in order, so back() is the page last
    // shown.
    struct Shown : ClsCorePlayerDisplayTarget {
        void textChanged(ClsString const& text) override { texts.emplace_back(static_cast<char const*>(text)); }
        std::vector<std::string> texts;
    };
    ASSERT_NO_FATAL_FAILURE(WriteSongAudio(m_support.Path()));
    RunCore([](ClsCoreControl& core) {
        ASSERT_NO_FATAL_FAILURE(InsertSong());
        Shown shown;
        ClsCorePlayer& player = *ClsCorePlayer::GetSingleton();
        // An ASSERT would return from the lambda before RemoveDisplay, leaving the player pointing
        // at the dead local.
        player.AddDisplay(&shown);
        ClsLiveView& live = core.GetInternalView()->GetLive();
        // Expectations only from here: the display must leave the player before it goes.
        EXPECT_TRUE(live.OnKey(keyReturn, false, false));
        EXPECT_TRUE(player.isPlaying());
        EXPECT_EQ(shown.texts.back(), "Grace verse");
        EXPECT_TRUE(live.OnString(" "));
        EXPECT_EQ(shown.texts.back(), "Grace chorus");
        std::size_t const sent = shown.texts.size();
        EXPECT_TRUE(live.OnKey(keyReturn, false, false));
        // Return on the last page sends no new text.
        EXPECT_EQ(shown.texts.size(), sent) << "the last page stays";
        EXPECT_TRUE(live.OnKey(keyEscape, false, false));
        // Escape starts a fade rather than a stop, so Stop(true) is still needed.
        EXPECT_TRUE(player.isPlaying()) << "fading out";
        player.Stop(true);
        player.RemoveDisplay(&shown);
    });
}

TEST_F(CoreControlTest, TheExitFreesTheProgramWideObjectsAndNothingMakesThemAgain)
{
    // The core is driven directly here, without the fixture's Start, so the test controls when
    // Init and Exit run.
    auto core = std::make_unique<ClsCoreControl>();
    ASSERT_TRUE(core->Init());
    // The audio engine comes with the start's second half, queued behind the first.
    ASSERT_TRUE(core->Send([] {}));
    // Each of the four objects exists once the second half has run.
    EXPECT_EQ(ProgramObjects(), std::vector<bool>(4, true));
    ASSERT_TRUE(core->Exit());
    EXPECT_EQ(ProgramObjects(), std::vector<bool>(4, false));
    // While the exited core still exists, GetSingleton returns null rather than making a new
    // object.
    EXPECT_EQ(ClsDisplayManager::GetSingleton(), nullptr) << "asking after the exit makes nothing";
    EXPECT_EQ(ClsCorePlayer::GetSingleton(), nullptr);
    // The root views' destructors leave the player and the broadcaster.
    core.reset();
    EXPECT_EQ(ProgramObjects(), std::vector<bool>(4, false));
    // With the core destroyed, first use makes the broadcaster again. Free releases it so it does
    // not outlive the test.
    ClsDisplayManager* later = ClsDisplayManager::GetSingleton();
    EXPECT_NE(later, nullptr) << "made again on first use once the core is gone";
    ClsDisplayManager::Free();
}

TEST_F(CoreControlTest, TheApplicationsFactoryMakesTheCore)
{
    // The unique_ptr owns the application object and deletes it when the test ends.
    std::unique_ptr<ClsApplication> const made(ClsApplication::CreateSingleton());
    EXPECT_NE(dynamic_cast<ClsCoreControl*>(made.get()), nullptr);
    EXPECT_EQ(ClsApplication::GetSingleton(), made.get());
}

TEST_F(CoreControlTest, AskedToWaitTheSecondHalfComesOnceWithFinishStart)
{
    auto core = std::make_unique<ClsCoreControl>();
    // FinishStartLater must come before Init to hold back the start's second half.
    core->FinishStartLater();
    ASSERT_TRUE(core->Init());
    // Sends a read of the engine and the queue to the loop thread and returns whether Send
    // succeeded.
    auto look = [&](bool& engine, std::vector<std::string>& events) {
        return core->Send([&] {
            engine = ClsSingleton<ClsMultiPlayer>::Existing() != nullptr;
            events = QueuedEvents();
        });
    };
    // engine starts true, so reading false shows the look really ran.
    bool engine = true;
    std::vector<std::string> events;
    ASSERT_TRUE(look(engine, events));
    EXPECT_FALSE(engine) << "no sound card before the windows' first frames";
    EXPECT_TRUE(events.empty());
    // The core counts as started before its second half.
    EXPECT_TRUE(core->IsStarted());

    ASSERT_TRUE(core->FinishStart());
    // A second FinishStart also succeeds but queues no second app_started.
    ASSERT_TRUE(core->FinishStart());
    ASSERT_TRUE(look(engine, events));
    EXPECT_TRUE(engine);
    EXPECT_EQ(events, std::vector<std::string> { "app_started" }) << "once";
    ASSERT_TRUE(core->Exit());
}

} // namespace
