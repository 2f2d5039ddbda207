/*
 * Checks how the mixer combines its inputs. The first input that is not finished is written as it
 * is, and each later one is added with the sum clamped. Finished inputs are skipped. A mixer with
 * no inputs, or with only finished ones, gives silence and false. Removing inputs and passing Stop
 * on are checked last.
 */
#include "media/audioMixerUnit.h"
#include "tests/media/audioSignals.h"

#include <gtest/gtest.h>

namespace {

struct MixCase {
    char const* name;
    std::vector<float> levels;
    float expected;
};

TEST(AudioMixerUnitTest, LaterInputsAreAddedWithinTheClampAndALoneInputPassesAsItIs)
{
    // Each sum is clamped to ±0.99 before the next input is added: 1.2 + -0.1 = 1.1 clamps to
    // 0.99, and 0.99 + -0.1 gives 0.89, where an unclamped total would be 1.0. A lone 1.2 is not
    // clamped at all.
    MixCase const cases[] = {
        { "two past the top", { 0.7f, 0.6f }, 0.99f },
        { "two past the bottom", { -0.7f, -0.6f }, -0.99f },
        { "two within", { 0.25f, -0.5f }, -0.25f },
        { "one above 1", { 1.2f }, 1.2f },
        { "each sum clamped in turn", { 1.2f, -0.1f, -0.1f }, 0.89f },
    };
    for (auto const& c : cases) {
        std::vector<std::unique_ptr<TestSource>> sources;
        ClsAudioMixerUnit mixer;
        for (float level : c.levels) {
            sources.push_back(std::make_unique<TestSource>(Constant(level), kForever));
            mixer.AddInput(sources.back().get());
        }
        // Past the scratch block's 4,096 frames, so later inputs are added slice by slice.
        ClsAudioBuffer buffer;
        buffer.Alloc(5000, 2);
        EXPECT_TRUE(mixer.OnFillBuffer(0, buffer)) << c.name;
        for (unsigned long long i = 0; i < buffer.SampleCount(); i++)
            ASSERT_FLOAT_EQ(buffer.data[i], c.expected) << c.name << " sample " << i;
    }
}

TEST(AudioMixerUnitTest, FinishedInputsAreSkippedAndAllFinishedGivesSilenceAndFalse)
{
    // A length of 0 makes the source finished from the start.
    TestSource ended(Constant(0.5f), 0);
    TestSource playing(Constant(0.25f), kForever);
    ClsAudioMixerUnit mixer;
    ClsAudioBuffer buffer;
    buffer.Alloc(256, 2);
    buffer.data[3] = 0.7f;
    EXPECT_FALSE(mixer.OnFillBuffer(0, buffer)) << "no inputs";
    EXPECT_TRUE(mixer.isFinished());
    EXPECT_EQ(buffer.data[3], 0.0f);

    mixer.AddInput(&ended);
    buffer.data[3] = 0.7f;
    EXPECT_TRUE(mixer.isFinished());
    EXPECT_FALSE(mixer.OnFillBuffer(0, buffer));
    EXPECT_EQ(buffer.data[3], 0.0f);

    mixer.AddInput(&playing);
    EXPECT_FALSE(mixer.isFinished());
    EXPECT_TRUE(mixer.OnFillBuffer(0, buffer));
    EXPECT_EQ(buffer.data[3], 0.25f) << "the playing input comes first once the finished one is skipped";

    // The second removal finds nothing and returns false. With the ended input gone, Stop reaches
    // only the playing one, so ended.stops stays 0.
    EXPECT_TRUE(mixer.RemoveInput(&ended));
    EXPECT_FALSE(mixer.RemoveInput(&ended));
    EXPECT_EQ(mixer.GetInputs().GetCount(), 1u);
    mixer.Stop();
    EXPECT_EQ(playing.stops, 1);
    EXPECT_EQ(ended.stops, 0);
    mixer.RemoveAllInputs();
    EXPECT_TRUE(mixer.GetInputs().IsEmpty());
}

} // namespace
