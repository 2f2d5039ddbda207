/*
 * Checks the promises each single-input unit keeps, as a typed suite over the volume, pitch,
 * double-buffer and offline player units. It then checks the offline player's Play and Stop
 * against counted platform starts and stops.
 */
#include "media/audioDoubleBufferUnit.h"
#include "media/audioPitchUnit.h"
#include "media/audioPlayerUnitOffline.h"
#include "media/audioVolumeUnit.h"
#include "tests/media/audioSignals.h"

#include <gtest/gtest.h>

// What every unit with one input promises: nothing without it, its input's end as its own, Stop passed on.
namespace {

template <typename Unit> class AudioUnitContractTest : public testing::Test {
};
using UnitsWithOneInput
    = testing::Types<ClsAudioVolumeUnit, ClsAudioPitchUnit, ClsAudioDoubleBufferUnit, ClsAudioPlayerUnitOffline>;
TYPED_TEST_SUITE(AudioUnitContractTest, UnitsWithOneInput);

TYPED_TEST(AudioUnitContractTest, WithoutAnInputItIsFinishedAndGivesNothing)
{
    TypeParam unit;
    ClsAudioBuffer buffer;
    buffer.Alloc(512, 2);
    EXPECT_TRUE(unit.isFinished());
    // With no input the unit reports finished, refuses to fill, and takes a Stop without one.
    EXPECT_FALSE(unit.OnFillBuffer(0, buffer));
    unit.Stop();
}

TYPED_TEST(AudioUnitContractTest, ItEndsWithItsInputAndPassesStopOn)
{
    TestSource ended(Constant(0.5f), 0);
    TestSource playing(Constant(0.5f), kForever);
    TypeParam unit;
    unit.SetInput(&ended);
    EXPECT_TRUE(unit.isFinished());
    unit.SetInput(&playing);
    EXPECT_FALSE(unit.isFinished());
    unit.Stop();
    EXPECT_EQ(playing.stops, 1);
}

// Counts the platform's starts and stops.
class CountingPlayer : public ClsAudioPlayerUnitOffline {
public:
    int starts = 0;
    int stops = 0;

protected:
    // Both hooks only count, so Play and Stop can be checked without real output.
    void StartOutput() override { starts++; }
    void StopOutput() override { stops++; }
};

TEST(AudioPlayerUnitTest, PlayStartsTheOutputOnceAndStopAlwaysStopsTheChain)
{
    TestSource source(Constant(0.25f), kForever);
    CountingPlayer player;
    player.SetInput(&source);
    player.Stop();
    EXPECT_EQ(player.stops, 0);
    EXPECT_EQ(source.stops, 1) << "stopped, the chain is still reset";

    EXPECT_TRUE(player.Play());
    EXPECT_TRUE(player.Play());
    EXPECT_EQ(player.starts, 1);
    EXPECT_TRUE(player.isPlaying());
    float const* block = player.Pull(1000);
    ASSERT_NE(block, nullptr);
    // The block holds 1,000 interleaved stereo frames, so index 1999 is the right sample of the
    // last frame. With 24 more frames pulled, the clock reads 1,024.
    EXPECT_EQ(block[1999], 0.25f);
    player.Pull(24);
    EXPECT_EQ(player.GetCurrentSample(), 1024u);

    // Stop calls StopOutput once, stops the source a second time and resets the clock to 0.
    // Pulling after that leaves the clock at 0.
    player.Stop();
    EXPECT_EQ(player.stops, 1);
    EXPECT_EQ(source.stops, 2);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.GetCurrentSample(), 0u);
    block = player.Pull(1000);
    EXPECT_EQ(block[1999], 0.0f) << "a stopped output pulls nothing";
    EXPECT_EQ(player.GetCurrentSample(), 0u);
}

} // namespace
