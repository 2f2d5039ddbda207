/*
 * Drives the pitch unit over test tones on both engines, 0 and -1, and checks what comes out. It
 * covers the tone's frequency after a semitone shift, the level kept through a shift, the length
 * after a stretch, which settings replace the stretcher, how its clock counts, and that the
 * stretcher never asks for more than one feed. Each test pulls 1,024-frame stereo blocks and
 * measures the left channel after skipping the stretcher's latency.
 */
#include "media/audioPitchUnit.h"
#include "tests/media/audioSignals.h"
#include "tests/support/core/assertions.h"

#include <gtest/gtest.h>
#include <rubberband/RubberBandStretcher.h>

namespace {

// The left channel of blocks of 1,024 frames, after the first skipped ones (the stretcher's latency).
std::vector<float> Listen(ClsAudioPitchUnit& unit, int skipped, int blocks)
{
    std::vector<float> left;
    ClsAudioBuffer buffer;
    buffer.Alloc(1024, 2);
    for (int block = 0; block < skipped + blocks; block++) {
        EXPECT_TRUE(unit.OnFillBuffer(0, buffer));
        if (block >= skipped)
            for (unsigned long long frame = 0; frame < buffer.frames; frame++)
                left.push_back(buffer.data[frame * 2]);
    }
    return left;
}

TEST(AudioPitchUnitTest, SemitonesMoveTheToneOnEitherEngine)
{
    // The scale is 2^(semitones/12): 2 semitones gives 1.122462, so the 1 kHz tone should come out
    // near 1122.46 Hz, within 0.5%.
    struct {
        int engine;
        int semitones;
        double scale;
        double frequency;
    } const cases[] = {
        { 0, 12, 2.0, 2000 },
        { 0, -12, 0.5, 500 },
        { 0, 2, 1.122462, 1122.46 },
        { 0, 0, 1.0, 1000 },
        { -1, 2, 1.122462, 1122.46 },
        { -1, -1, 0.943874, 943.87 },
    };
    for (auto const& c : cases) {
        TestSource source(Sine(1000, 0.25f), kForever);
        ClsAudioPitchUnit unit;
        unit.SetInput(&source);
        unit.SetEngine(c.engine);
        unit.SetPitch(c.semitones);
        std::vector<float> const left = Listen(unit, 30, 40);
        EXPECT_NEAR(unit.GetStretcher()->getPitchScale(), c.scale, 1e-5) << c.semitones;
        EXPECT_NEAR(Frequency(left), c.frequency, c.frequency * 0.005) << c.engine << " " << c.semitones;
    }
}

TEST(AudioPitchUnitTest, APitchChangeKeepsTheLevelOnEitherEngine)
{
    // A held note, and notes struck five times a second (0.2 s on, 0.2 s off).
    TestSource::Signal const held = Sine(440, 0.68f);
    TestSource::Signal const struck
        = [&](unsigned long long frame, int channel) { return frame % 17640 < 8820 ? held(frame, channel) : 0.0f; };
    // A held sine of amplitude 0.68 has an RMS of 0.68/√2 ≈ 0.481. The struck one sounds for half
    // of each 17,640-frame period, which halves the mean square, so its RMS is 0.68/2 = 0.34.
    struct {
        char const* signal;
        TestSource::Signal const& samples;
        double rms; // of the input
    } const signals[] = { { "held", held, 0.68 / std::sqrt(2.0) }, { "struck", struck, 0.68 / 2.0 } };
    for (auto const& signal : signals) {
        for (int engine : { 0, -1 }) {
            for (int semitones : { 2, -3 }) {
                TestSource source(signal.samples, kForever);
                ClsAudioPitchUnit unit;
                unit.SetInput(&source);
                unit.SetEngine(engine);
                unit.SetPitch(semitones);
                // A second in, past the latency: five of the struck notes' periods (2 s).
                std::vector<float> const left = Listen(unit, 44, 87);
                // 44 skipped blocks are 45,056 frames, about a second, and 87 blocks are 89,088
                // frames, enough for the 88,200 measured. A gain within 0.6 dB of the input's
                // counts as the level kept.
                double const decibels = 20 * std::log10(Rms(left.data(), 5 * 17640) / signal.rms);
                EXPECT_NEAR(decibels, 0.0, 0.6) << signal.signal << ", engine " << engine << ", " << semitones;
            }
        }
    }
}

TEST(AudioPitchUnitTest, AStretchOfMinus50TakesTwiceAsLongAndPlaysToTheEnd)
{
    for (int engine : { 0, -1 }) {
        TestSource source(Sine(1000, 0.25f), 44100);
        ClsAudioPitchUnit unit;
        unit.SetInput(&source);
        unit.SetEngine(engine);
        // Set twice, the ratio still comes out 2.0, so a repeated stretch does not compound. A
        // ratio of 2 turns the 44,100-frame second of tone into about 88,200 frames.
        unit.SetStretch(-50);
        unit.SetStretch(-50);
        ClsAudioBuffer buffer;
        buffer.Alloc(1024, 2);
        std::vector<float> left;
        while (unit.OnFillBuffer(0, buffer) && left.size() < 1000000)
            for (unsigned long long frame = 0; frame < buffer.frames; frame++)
                left.push_back(buffer.data[frame * 2]);
        EXPECT_EQ(unit.GetStretcher()->getTimeRatio(), 2.0);
        // Samples below 0.01 are trimmed from both ends before the length is compared within 5%.
        // This drops the latency at the start and the silent tail at the end.
        size_t first = 0;
        while (first < left.size() && std::fabs(left[first]) < 0.01f)
            first++;
        size_t last = left.size();
        while (last > first && std::fabs(left[last - 1]) < 0.01f)
            last--;
        EXPECT_NEAR(double(last - first), 88200.0, 88200.0 * 0.05) << engine;
        EXPECT_LT(last, left.size()) << "the stretcher's last output came out before the end: " << engine;
        EXPECT_TRUE(unit.isFinished());
        EXPECT_FALSE(unit.OnFillBuffer(0, buffer));
        EXPECT_EQ(Rms(buffer.data, buffer.SampleCount()), 0.0);
    }
}

TEST(AudioPitchUnitTest, OnlyAChangeOfEngineReplacesTheStretcherAndTheNewOneKeepsTheDecksSettings)
{
    TestSource source(Sine(1000, 0.25f), kForever);
    ClsAudioPitchUnit unit;
    unit.SetInput(&source);
    unit.SetPitch(12);
    unit.SetStretch(10);
    Listen(unit, 0, 1);
    auto const* finer = unit.GetStretcher();
    EXPECT_EQ(finer->getEngineVersion(), 3);
    // The default engine reads back as 1 and has engine version 3. Setting 1 or 0 keeps the same
    // stretcher, as both name that engine.
    EXPECT_EQ(unit.GetEngine(), 1) << "0 means the finer engine";
    unit.SetEngine(1);
    EXPECT_EQ(unit.GetStretcher(), finer);
    unit.SetEngine(0);
    EXPECT_EQ(unit.GetStretcher(), finer);

    unit.SetEngine(-1);
    EXPECT_EQ(unit.GetEngine(), -1);
    EXPECT_EQ(unit.GetStretcher()->getEngineVersion(), 2);
    // After one block through the new version-2 stretcher, it carries the 12 semitones (scale 2.0)
    // and the stretch of 10 (time ratio 1/1.1) that were set before the swap.
    Listen(unit, 0, 1);
    EXPECT_EQ(unit.GetStretcher()->getPitchScale(), 2.0);
    EXPECT_NEAR(unit.GetStretcher()->getTimeRatio(), 1 / 1.1, 1e-9);
    unit.SetEngine(0);
    EXPECT_EQ(unit.GetStretcher()->getEngineVersion(), 3);
}

TEST(AudioPitchUnitTest, TheClockCountsInputFramesFromWhereItWasSet)
{
    TestSource source(Sine(1000, 0.25f), kForever);
    ClsAudioPitchUnit unit;
    unit.SetInput(&source);
    ClsAudioBuffer buffer;
    buffer.Alloc(1024, 2);
    unit.OnFillBuffer(50000, buffer);
    // 50000 % 4096 is 848. The clock starts from the position passed in and moves on in whole
    // 4,096-frame feeds, so after one fill it sits past 50000 with the same remainder.
    EXPECT_EQ(unit.GetCurrentSample() % 4096, 50000u % 4096) << "started at the caller's position";
    EXPECT_GT(unit.GetCurrentSample(), 50000u);
    unit.SetCurrentSample(7);
    EXPECT_EQ(unit.GetCurrentSample(), 7u);
    unit.OnFillBuffer(50000, buffer);
    EXPECT_EQ(unit.GetCurrentSample() % 4096, 7u);
    unit.Stop();
    EXPECT_EQ(unit.GetCurrentSample(), 0u);
}

TEST(AudioPitchUnitTest, TheStretcherNeverAsksForMoreThanOneFeed)
{
    // 2 engines × 3 pitches × 3 stretches make 18 combinations, and none may raise an assertion
    // while 20 blocks are pulled.
    for (int engine : { 0, -1 })
        for (int semitones : { -12, 0, 12 })
            for (int stretch : { -50, 0, 100 }) {
                TestSource source(Sine(1000, 0.25f), kForever);
                ClsAudioPitchUnit unit;
                unit.SetInput(&source);
                unit.SetEngine(engine);
                unit.SetPitch(semitones);
                unit.SetStretch(stretch);
                EXPECT_TRUE(AssertionsDuring([&] { Listen(unit, 0, 20); }).empty())
                    << engine << " " << semitones << " " << stretch;
            }
}

TEST(AudioPitchUnitTest, AnInputThatComesBackAfterItsEndIsHeard)
{
    TestSource first(Sine(1000, 0.25f), 10000);
    ClsAudioPitchUnit unit;
    unit.SetInput(&first);
    ClsAudioBuffer buffer;
    buffer.Alloc(1024, 2);
    // The 10,000-frame source ends within 40 blocks. The next SetInput must let a fresh input be
    // heard at its 1 kHz.
    for (int block = 0; block < 40 && unit.OnFillBuffer(0, buffer); block++) { }
    EXPECT_TRUE(unit.isFinished());
    TestSource second(Sine(1000, 0.25f), kForever);
    unit.SetInput(&second);
    std::vector<float> const left = Listen(unit, 30, 10);
    EXPECT_NEAR(Frequency(left), 1000, 5);
}

} // namespace
