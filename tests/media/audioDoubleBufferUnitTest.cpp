#include "media/audioDoubleBufferUnit.h"
#include "tests/media/audioSignals.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Frame n carries n + 1, so that the silence of a short read stands apart from the signal.
TestSource::Signal Ramp()
{
    return [](unsigned long long frame, int channel) { return float(frame + 1) + (channel ? 0.5f : 0.0f); };
}

// The frames that came through, with the silence of short reads left out.
std::vector<float> Pull(ClsAudioDoubleBufferUnit& unit, unsigned long long frames, unsigned long long block)
{
    std::vector<float> received;
    ClsAudioBuffer buffer;
    buffer.Alloc(block, 2);
    for (unsigned long long done = 0; done < frames; done += block) {
        EXPECT_TRUE(unit.OnFillBuffer(done, buffer));
        for (unsigned long long i = 0; i < buffer.SampleCount(); i += 2)
            if (buffer.data[i] != 0.0f) {
                received.push_back(buffer.data[i]);
                EXPECT_EQ(buffer.data[i + 1], buffer.data[i] + 0.5f);
            }
    }
    return received;
}

TEST(AudioDoubleBufferUnitTest, EveryFrameComesThroughInOrderAcrossRingWraps)
{
    TestSource source(Ramp(), kForever);
    ClsAudioDoubleBufferUnit unit;
    unit.SetInput(&source);
    // Five times round the half-second ring, in blocks that do not divide it.
    std::vector<float> const received = Pull(unit, 110000, 1000);
    ASSERT_GT(received.size(), 100000u);
    for (size_t i = 0; i < received.size(); i++)
        ASSERT_EQ(received[i], float(i + 1)) << "frame " << i;
    unit.Stop();
    EXPECT_FALSE(unit.IsRunning());
    EXPECT_EQ(source.stops, 1);
}

TEST(AudioDoubleBufferUnitTest, AFinishedInputEndsTheReadsWithSilenceOnceTheRingIsEmpty)
{
    TestSource source(Ramp(), 3000);
    ClsAudioDoubleBufferUnit unit;
    unit.SetInput(&source);
    EXPECT_FALSE(unit.isFinished());
    std::vector<float> const received = Pull(unit, 8192, 1024);
    ASSERT_EQ(received.size(), 3000u);
    EXPECT_EQ(received.back(), 3000.0f);
    EXPECT_TRUE(unit.isFinished());
    unit.Stop();
}

// Gives one fill step (2,700 frames), then nothing until opened: the reads after those frames come up short.
class GatedSource : public TestSource {
public:
    GatedSource()
        : TestSource(Ramp(), kForever)
    {
    }
    bool OnFillBuffer(unsigned long long sample, ClsAudioBuffer& buffer) override
    {
        while (calls > 0 && !open)
            std::this_thread::yield();
        calls++;
        return TestSource::OnFillBuffer(sample, buffer);
    }
    std::atomic<int> calls { 0 };
    std::atomic<bool> open { false };
};

TEST(AudioDoubleBufferUnitTest, TheUnderrunRatioCountsFromAHundredReadsOfARunningDeck)
{
    GatedSource source;
    ClsAudioDoubleBufferUnit unit;
    unit.SetInput(&source);
    // 44 frames last under a millisecond, the shortest wait for the fill thread.
    ClsAudioBuffer buffer;
    buffer.Alloc(44, 2);
    int reads = 0;
    for (; reads < 1000 && buffer.data[0] == 0.0f; reads++)
        unit.OnFillBuffer(0, buffer);
    ASSERT_EQ(buffer.data[0], 1.0f) << "the deck's first samples came after " << reads << " reads";
    // 60 more full reads of the 2,700 frames, then short ones; the reads while starting did not count.
    for (int read = 1; read < 100; read++)
        unit.OnFillBuffer(0, buffer);
    EXPECT_EQ(unit.GetUnderrunRatio(), 0.0);
    unit.OnFillBuffer(0, buffer);
    EXPECT_NEAR(unit.GetUnderrunRatio(), 0.40, 0.011);
    source.open = true;
    unit.Stop();
    EXPECT_NEAR(unit.GetUnderrunRatio(), 0.40, 0.011) << "the engine reads it after Stop";
    unit.OnFillBuffer(0, buffer);
    EXPECT_EQ(unit.GetUnderrunRatio(), 0.0);
    unit.Stop();
}

} // namespace
