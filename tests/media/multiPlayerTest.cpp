/*
 * Runs the engine singleton end to end on generated MP3 files, over offline outputs that the
 * fixture's factory makes and keeps. Each test pulls blocks itself and measures their levels. The
 * fixture installs the factory and a recording target before each test, then frees the engine and
 * clears both afterwards, since both are shared by every test. Fades, positions, song changes,
 * file errors, the pitch engine setting and double-buffered playback are checked.
 */
#include "media/multiPlayer.h"
#include "media/audioPlayerUnitOffline.h"
#include "tests/media/audioSignals.h"
#include "tests/media/recordingTarget.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/patience.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

// The engine over an output whose blocks the test pulls itself, without double buffering unless a test says.
class MultiPlayerTest : public testing::Test {
protected:
    void SetUp() override
    {
        s_output = nullptr;
        ClsAudioPlayerUnit::SetFactory(&MakeOutput);
        ClsMultiPlayer::SetTarget(&target);
        target.settings["useDoubleBuffer"] = 0;
    }
    void TearDown() override
    {
        ClsMultiPlayer::Free();
        ClsMultiPlayer::SetTarget(nullptr);
        ClsAudioPlayerUnit::SetFactory(nullptr);
    }

    ClsMultiPlayer& Engine() { return *ClsMultiPlayer::GetSingleton(); }

    // The RMS of the left channel of each of the next blocks of 1,024 frames.
    std::vector<double> Levels(int blocks)
    {
        std::vector<double> levels;
        for (int block = 0; block < blocks; block++) {
            float const* pulled = s_output->Pull(1024);
            std::vector<float> const stereo(pulled, pulled + 2048);
            std::vector<float> const left = Channel(stereo, 0);
            levels.push_back(Rms(left.data(), left.size()));
        }
        return levels;
    }
    double Level(int blocks)
    {
        std::vector<double> const levels = Levels(blocks);
        return levels.back();
    }
    // The level's change a block, averaged over the blocks given.
    double RatioPerBlock(int blocks)
    {
        std::vector<double> const levels = Levels(blocks + 1);
        // With blocks + 1 levels there are that many steps between the first and the last, so this
        // is their geometric mean. Levels going from 1.0 to 0.5 over 6 steps give 0.5^(1/6) ≈
        // 0.891 a block.
        return std::pow(levels.back() / levels.front(), 1.0 / blocks);
    }

    static ClsAudioPlayerUnit* MakeOutput() { return s_output = new ClsAudioPlayerUnitOffline(); }
    static inline ClsAudioPlayerUnitOffline* s_output = nullptr;
    RecordingTarget target;
};

TEST_F(MultiPlayerTest, EachFadeRequestTheSameWayIsFasterAndTheFadeEndsInSilence)
{
    Engine().SetVolume(1.0f);
    ASSERT_TRUE(Engine().PlayFile(Songs().longer.c_str(), 0));
    Levels(30);
    // Each further Fade(false) lowers the rate by one, to -1, -2 and -3, and each is steeper:
    // about 0.9908, 0.955 and 0.794 a block. At -3 a fourth request is refused and the rate stays.
    double const expected[] = { 0.9908, 0.955, 0.794 };
    for (int step = 0; step < 3; step++) {
        ASSERT_TRUE(Engine().Fade(false));
        EXPECT_EQ(Engine().getFadeRate(), -step - 1);
        EXPECT_NEAR(RatioPerBlock(6), expected[step], expected[step] * 0.01) << "step " << step;
    }
    EXPECT_FALSE(Engine().Fade(false));
    EXPECT_EQ(Engine().getFadeRate(), -3);
    for (int block = 0; block < 40 && Engine().getVolume() > 0.0f; block++)
        Levels(1);
    EXPECT_EQ(Engine().getVolume(), 0.0f);
    EXPECT_EQ(Level(1), 0.0);
    float current = -1.0f;
    int level = 0;
    // GetVolume returns the volume set, 1.0. Through its pointers it reports the current level, 0
    // after the fade, and the fade rate.
    EXPECT_EQ(Engine().GetVolume(&current, &level), 1.0f);
    EXPECT_EQ(current, 0.0f);
    EXPECT_EQ(level, -3);
}

TEST_F(MultiPlayerTest, AFadeUpDuringAFadeDownTurnsItAtTheSlowestRate)
{
    Engine().SetVolume(1.0f);
    ASSERT_TRUE(Engine().PlayFile(Songs().longer.c_str(), 0));
    Levels(30);
    Engine().Fade(false);
    Engine().Fade(false);
    Levels(10);
    // Fading up from -2 jumps straight to rate 1, the slowest upward one, rising by 1/0.9908 a
    // block.
    ASSERT_TRUE(Engine().Fade(true));
    EXPECT_EQ(Engine().getFadeRate(), 1);
    EXPECT_NEAR(RatioPerBlock(6), 1 / 0.9908, 0.01);
    Engine().Stop();
    EXPECT_EQ(Engine().getFadeRate(), 0);
}

TEST_F(MultiPlayerTest, FadingOutThePlayingTracksLosesAbout7DecibelsIn2Seconds)
{
    Engine().SetVolume(1.0f);
    ASSERT_TRUE(Engine().PlayFile(Songs().longer.c_str(), 0));
    double const before = Level(30);
    ASSERT_GT(before, 0.1);
    Engine().FadeOutCurrentlyPlayingRegions();
    // The tracks fade before the stretcher, whose delay passes before the fade is heard.
    int delay = 0;
    // Up to 20 blocks are allowed for the level to fall below 99.9% of before.
    while (delay < 20 && Level(1) > before * 0.999)
        delay++;
    EXPECT_LT(delay, 20);
    // 86 blocks are 88,064 frames, about 2 s at 44.1 kHz, and the level at the end should be about
    // 6.95 dB down.
    double const after = Level(86);
    EXPECT_NEAR(20 * std::log10(after / before), -6.95, 0.3);
}

TEST_F(MultiPlayerTest, TheClockRunsOnAcrossSongsWhileTheOldDeckPlaysOut)
{
    Engine().SetVolume(1.0f);
    ASSERT_TRUE(Engine().PlayFile(Songs().longer.c_str(), 0));
    Levels(20);
    unsigned long long const clock = Engine().GetCurrentSample();
    EXPECT_GT(clock, 20u * 1024);
    // The new song sets the time ratio to 1/1.1 without moving the clock. Until a file plays on
    // it, the clock and input position stay put while the old deck is still heard.
    EXPECT_TRUE(Engine().PlaySong(2, 10));
    EXPECT_EQ(Engine().GetCurrentSample(), clock);
    EXPECT_EQ(Engine().GetTimeRatio(), 1 / 1.1);
    EXPECT_GT(Level(5), 0.1) << "the old deck plays on";
    EXPECT_EQ(Engine().GetCurrentSample(), clock) << "a deck without tracks is not pulled";
    EXPECT_EQ(Engine().GetCurrentInputSample(), 0u);
    ASSERT_TRUE(Engine().PlayFile(Songs().stereo.c_str(), 0));
    Levels(5);
    EXPECT_GT(Engine().GetCurrentSample(), clock);
    EXPECT_TRUE(Engine().PlaySong(0, 0));
    EXPECT_EQ(Engine().GetTimeRatio(), 1.0);
}

TEST_F(MultiPlayerTest, PositionsInTheFileFollowStartsAndJumps)
{
    Engine().SetVolume(1.0f);
    ASSERT_TRUE(Engine().PlayFile(Songs().longer.c_str(), 44100));
    EXPECT_EQ(Engine().GetCurrentInputSample(), 44100u);
    Levels(10);
    EXPECT_GT(Engine().GetCurrentInputSample(), 44100u + 2 * 10 * 1024);
    // 176400 frames is 4 s into the file. After one block the position must lie between there and
    // 16,384 frames further on.
    Engine().SetCurrentSample(176400);
    EXPECT_EQ(Engine().GetCurrentInputSample(), 176400u);
    Levels(1);
    EXPECT_GE(Engine().GetCurrentInputSample(), 176400u);
    EXPECT_LT(Engine().GetCurrentInputSample(), 176400u + 2 * 8192);
}

TEST_F(MultiPlayerTest, ASongThatEndsLeavesTheEngineFinishedAndItsTrackForTheNext)
{
    Engine().SetVolume(1.0f);
    for (int round = 0; round < 2; round++) {
        // The 0.1 s file ends well within 100 blocks and leaves the input position at 0. The
        // second round shows that a song played after one has ended plays again.
        ASSERT_TRUE(Engine().PlayFile(Songs().brief.c_str(), 0));
        EXPECT_FALSE(Engine().isFinished());
        int blocks = 0;
        for (; blocks < 100 && !Engine().isFinished(); blocks++)
            Levels(1);
        EXPECT_LT(blocks, 100) << "round " << round;
        EXPECT_EQ(Engine().GetCurrentInputSample(), 0u);
    }
}

TEST_F(MultiPlayerTest, AFileThatCannotBePlayedAddsNothing)
{
    // A text file named .mp3 fails to open. One line goes to stderr, the engine stays finished,
    // and no question is put to the target.
    std::string const written = StderrDuring([&] { EXPECT_FALSE(Engine().PlayFile(Songs().text.c_str(), 0)); });
    EXPECT_EQ(written, "Failed to open file: " + Songs().text + "\n");
    EXPECT_TRUE(Engine().isFinished());
    EXPECT_EQ(Engine().GetCurrentInputSample(), 0u);
    EXPECT_TRUE(Engine().Stop());
    EXPECT_TRUE(target.questions.empty());
}

TEST_F(MultiPlayerTest, ThePitchEngineIsTakenFromTheSettingOnlyWhileStopped)
{
    target.settings["pitchChoice"] = -1;
    EXPECT_EQ(Engine().GetPitchEngine(), -1);
    target.settings["pitchChoice"] = 0;
    // A setting of 0 reads back as engine 1. While a file plays, the engine keeps the one it had,
    // and Stop lets the setting be read again.
    EXPECT_EQ(Engine().GetPitchEngine(), 1);
    ASSERT_TRUE(Engine().PlayFile(Songs().stereo.c_str(), 0));
    target.settings["pitchChoice"] = -1;
    EXPECT_EQ(Engine().GetPitchEngine(), 1);
    Engine().Stop();
    EXPECT_EQ(Engine().GetPitchEngine(), -1);
}

TEST_F(MultiPlayerTest, WithDoubleBufferingTheDecksPlayThroughTheirFillThreads)
{
    target.settings["useDoubleBuffer"] = 1;
    Engine().SetVolume(1.0f);
    ASSERT_TRUE(Engine().PlayFile(Songs().stereo.c_str(), 0));
    ASSERT_TRUE(Engine().PlayFile(Songs().brief.c_str(), 0));
    // A read the fill threads did not keep up with is short, never wrong, so the songs end however many reads a
    // busy machine takes; the patience only guards a hang.
    double loudest = 0;
    auto const limit = std::chrono::steady_clock::now() + kPatience;
    while (!Engine().isFinished() && std::chrono::steady_clock::now() < limit) {
        loudest = std::max(loudest, Level(1));
        // Paced a little, as a sound card would be, so that the fill threads mostly keep up.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(Engine().isFinished());
    EXPECT_GT(loudest, 0.15);
    Engine().Stop();
}

} // namespace
