/*
 * Checks the audio buffer's memory rules. Alloc gives zeroed owned memory, and Realloc keeps the
 * same block for the same shape and keeps the samples when it grows. Set lends outside memory that
 * Detach and Free leave alone, Free keeps ownership so a later Realloc allocates, and sizes that
 * cannot be represented are refused with the shape unchanged.
 */
#include "media/audioBuffer.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(AudioBufferTest, ReallocKeepsOwnedMemoryOfTheSameShapeAndAllocClearsIt)
{
    ClsAudioBuffer buffer;
    ASSERT_TRUE(buffer.Alloc(4, 2));
    EXPECT_TRUE(buffer.IsOwned());
    // 4 frames × 2 channels make 8 interleaved samples, all zero after Alloc.
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(buffer.data[i], 0.0f);
    buffer.data[7] = 0.5f;
    float* const before = buffer.data;
    ASSERT_TRUE(buffer.Realloc(4, 2));
    EXPECT_EQ(buffer.data, before);
    EXPECT_EQ(buffer.data[7], 0.5f);
    // 1000 frames × 2 channels give 2000 samples, and sample 7 from the old block survives.
    ASSERT_TRUE(buffer.Realloc(1000, 2));
    EXPECT_EQ(buffer.data[7], 0.5f) << "grown in place keeps the samples";
    EXPECT_EQ(buffer.SampleCount(), 2000u);
}

TEST(AudioBufferTest, OnlyOwnedMemoryIsDetachedOrFreed)
{
    float samples[4] = { 1, 2, 3, 4 };
    ClsAudioBuffer lent;
    lent.Set(samples, 2, 2);
    EXPECT_FALSE(lent.IsOwned());
    // Lent memory cannot be detached: Detach gives null and data still points at the caller's
    // array.
    EXPECT_EQ(lent.Detach(), nullptr);
    EXPECT_EQ(lent.data, samples);
    lent.Free();
    EXPECT_EQ(lent.data, samples) << "memory of someone else's is left alone";

    ClsAudioBuffer owned;
    ASSERT_TRUE(owned.Alloc(2, 2));
    float* const block = owned.data;
    // Detach hands the owned block to the caller, which frees it with free below.
    EXPECT_EQ(owned.Detach(), block);
    EXPECT_EQ(owned.data, nullptr);
    EXPECT_FALSE(owned.IsOwned());
    free(block);
}

TEST(AudioBufferTest, FreeLeavesTheBufferOwnedSoReallocAllocatesAfresh)
{
    ClsAudioBuffer buffer;
    ASSERT_TRUE(buffer.Alloc(16, 2));
    buffer.Free();
    EXPECT_TRUE(buffer.IsOwned());
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(buffer.frames, 0u);
    // 8 frames × 2 channels make 16 samples, so index 15 is the last one written.
    ASSERT_TRUE(buffer.Realloc(8, 2));
    ASSERT_NE(buffer.data, nullptr);
    buffer.data[15] = 1.0f;
}

TEST(AudioBufferTest, SizesThatCannotBeRepresentedAreRefused)
{
    ClsAudioBuffer buffer;
    ASSERT_TRUE(buffer.Alloc(4, 2));
    // ~0ULL / 2 frames times 2 channels cannot be represented, and a negative channel count is
    // refused too; neither changes frames or channels.
    EXPECT_FALSE(buffer.Realloc(~0ULL / 2, 2));
    EXPECT_FALSE(buffer.Realloc(4, -1));
    EXPECT_EQ(buffer.frames, 4u);
    EXPECT_EQ(buffer.channels, 2);
}

} // namespace
