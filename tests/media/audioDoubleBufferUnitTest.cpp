#include "media/audioDoubleBufferUnit.h"
#include "tests/media/audioSignals.h"
#include "tests/support/core/patience.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Frame n carries n + 1, so that the silence of a short read stands apart from the signal.
TestSource::Signal Ramp()
{
    return [](unsigned long long frame, int channel) { return float(frame + 1) + (channel ? 0.5f : 0.0f); };
}

// A read waits for the fill thread no longer than its block lasts, so a starved fill thread turns reads short,
// not wrong. This guards a hang only.
constexpr auto kPullLimit = kPatience;

// Reads blocks until done says so, and gives the frames that came through, with the silence of short reads and
// of the input's end left out.
std::vector<float> PullUntil(ClsAudioDoubleBufferUnit& unit, unsigned long long block,
    std::function<bool(std::vector<float> const& received)> const& done)
{
    std::vector<float> received;
    ClsAudioBuffer buffer;
    buffer.Alloc(block, 2);
    auto const limit = std::chrono::steady_clock::now() + kPullLimit;
    for (unsigned long long sample = 0; !done(received); sample += block) {
        if (std::chrono::steady_clock::now() > limit) {
            ADD_FAILURE() << "still reading after " << received.size() << " frames";
            break;
        }
        EXPECT_TRUE(unit.OnFillBuffer(sample, buffer));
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
    std::vector<float> const received
        = PullUntil(unit, 1000, [](std::vector<float> const& received) { return received.size() >= 110000; });
    ASSERT_GE(received.size(), 110000u);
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
    // Finished holds once the ring is empty, and the ring also holds the silence the input rendered past its
    // end: after a slow start of the fill thread, that silence may still be there when the last frame was read.
    std::vector<float> const received
        = PullUntil(unit, 1024, [&](std::vector<float> const&) { return unit.isFinished(); });
    ASSERT_EQ(received.size(), 3000u);
    EXPECT_EQ(received.back(), 3000.0f);
    for (size_t i = 0; i < received.size(); i++)
        ASSERT_EQ(received[i], float(i + 1)) << "frame " << i;
    ClsAudioBuffer buffer;
    buffer.Alloc(1024, 2);
    std::fill(buffer.data, buffer.data + buffer.SampleCount(), 9.0f);
    EXPECT_TRUE(unit.OnFillBuffer(0, buffer));
    EXPECT_TRUE(std::all_of(buffer.data, buffer.data + buffer.SampleCount(), [](float v) { return v == 0.0f; }))
        << "a read after the end is silence, never the block's old contents";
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
    // 44 frames last under a millisecond, the shortest wait for the fill thread. The reads until the first
    // samples arrive do not count, however many they are.
    ClsAudioBuffer buffer;
    buffer.Alloc(44, 2);
    int reads = 0;
    auto const limit = std::chrono::steady_clock::now() + kPullLimit;
    for (; std::chrono::steady_clock::now() < limit && buffer.data[0] == 0.0f; reads++)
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
