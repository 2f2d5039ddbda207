/*
 * Checks the volume unit's level rules on a constant 0.5 input. Targets outside 0 to 1 are
 * refused. A multiplicative fade loses the same share each block until it lands on its target, and
 * an additive fade steps by a fixed amount each block. Starting one kind of fade after another
 * does not carry the old kind on.
 */
#include "media/audioVolumeUnit.h"
#include "tests/media/audioSignals.h"

#include <gtest/gtest.h>

namespace {

// A volume unit over a constant 0.5.
class AudioVolumeUnitTest : public testing::Test {
protected:
    AudioVolumeUnitTest() { volume.SetInput(&source); }

    // One 1,024-frame block through the unit; the level it came out at.
    float Block()
    {
        ClsAudioBuffer buffer;
        buffer.Alloc(1024, 2);
        EXPECT_TRUE(volume.OnFillBuffer(0, buffer));
        // Index 2047 is the right sample of the last frame; dividing it by the input's 0.5 gives
        // the gain applied.
        return buffer.data[2047] / 0.5f;
    }

    TestSource source { Constant(0.5f), kForever };
    ClsAudioVolumeUnit volume;
};

TEST_F(AudioVolumeUnitTest, LevelsOutsideZeroToOneAreRefused)
{
    volume.SetVolume(0.5f);
    volume.SetVolume(1.5f);
    // 1.5, -0.1 and 1.1 are all outside 0 to 1, so only the 0.5 takes effect.
    volume.SetVolumeMultiply(-0.1f, 1.01f);
    volume.SetVolumeAddition(1.1f, 0.1f);
    EXPECT_EQ(volume.GetCurrentVolume(), 0.5f);
    EXPECT_EQ(volume.GetFinalVolume(), 0.5f);
    EXPECT_EQ(Block(), 0.5f) << "SetVolume's additive step ends at once";
    EXPECT_EQ(Block(), 0.5f);
}

TEST_F(AudioVolumeUnitTest, AMultiplicativeFadeLosesTheSameShareEachBlockAndEndsExactlyAtItsTarget)
{
    volume.SetVolumeMultiply(0.0f, 1.01f);
    // Full volume is the starting level, so the first block's ratio is taken against 1. The zero
    // block that ends the fade is left out of the ratio check.
    float previous = 1.0f;
    int blocks = 0;
    for (; blocks < 100 && volume.GetCurrentVolume() > 0.0f; blocks++) {
        float const level = Block();
        if (level > 0.0f) {
            EXPECT_NEAR(level / previous, 0.7937, 0.0005) << "block " << blocks;
        }
        previous = level;
    }
    EXPECT_EQ(volume.GetCurrentVolume(), 0.0f);
    EXPECT_EQ(blocks, 33) << "1.01^-23.2 a block reaches 0.0005 after 33 blocks";
    EXPECT_EQ(Block(), 0.0f);
}

TEST_F(AudioVolumeUnitTest, AFadeStartedRightAfterSetVolumeStillEndsAtItsTarget)
{
    volume.SetVolume(1.0f);
    volume.SetVolumeMultiply(0.0f, 1.01f);
    for (int blocks = 0; blocks < 100 && volume.GetCurrentVolume() > 0.0f; blocks++)
        Block();
    EXPECT_EQ(volume.GetCurrentVolume(), 0.0f);

    volume.SetVolumeMultiply(1.0f, 1.01f);
    Block();
    volume.SetVolumeAddition(0.0f, 0.25f);
    float const before = volume.GetCurrentVolume();
    EXPECT_FLOAT_EQ(Block(), before - 0.25f) << "an additive fade does not go on multiplying";
}

TEST_F(AudioVolumeUnitTest, AnAdditiveFadeStepsEachBlockUpOrDown)
{
    volume.SetVolumeAddition(0.0f, 0.25f);
    EXPECT_FLOAT_EQ(Block(), 0.75f);
    EXPECT_FLOAT_EQ(Block(), 0.5f);
    EXPECT_FLOAT_EQ(Block(), 0.25f);
    EXPECT_EQ(Block(), 0.0f);
    volume.SetVolumeAddition(0.5f, 0.25f);
    EXPECT_FLOAT_EQ(Block(), 0.25f);
    EXPECT_FLOAT_EQ(Block(), 0.5f);
    EXPECT_FLOAT_EQ(Block(), 0.5f);
}

} // namespace
