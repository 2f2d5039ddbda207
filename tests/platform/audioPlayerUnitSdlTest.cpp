// The sound card's output over SDL's dummy and disk drivers, alone and as the audio engine's output.
#include "platform/audioPlayerUnitSdl.h"
#include "media/multiPlayer.h"
#include "tests/media/audioSignals.h"
#include "tests/media/recordingTarget.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/files.h"
#include "tests/support/core/patience.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// SDL's audio driver and its settings for one test; SDL reads them when its audio starts.
class SdlAudioDriver {
public:
    explicit SdlAudioDriver(std::map<std::string, std::string> const& variables)
        : m_variables(variables)
    {
        for (auto const& [name, value] : m_variables)
            setenv(name.c_str(), value.c_str(), 1);
    }
    ~SdlAudioDriver()
    {
        for (auto const& variable : m_variables)
            unsetenv(variable.first.c_str());
    }

private:
    std::map<std::string, std::string> m_variables;
};

// Waits until the output has delivered the frames; the patience only guards a hang.
void WaitForFrames(ClsAudioPlayerUnit& output, unsigned long long frames)
{
    auto const deadline = Clock::now() + kPatience;
    while (output.GetCurrentSample() < frames && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// The dummy driver waits out each block of 1,024 frames as a sound card plays it: a busy machine makes it pull
// later, never sooner. So a second's frames come in the end, and never before the second has passed.
TEST(AudioPlayerUnitSdlTest, TheDummyDriverPullsAtTheSoundCardsPace)
{
    SdlAudioDriver driver({ { "SDL_AUDIODRIVER", std::string("dummy") } });
    TestSource source(Constant(0.5f), kForever);
    ClsAudioPlayerUnitSdl output;
    output.SetInput(&source);
    auto const start = Clock::now();
    EXPECT_TRUE(output.Play());
    WaitForFrames(output, 44100);
    unsigned long long const delivered = output.GetCurrentSample();
    double const seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_GE(delivered, 44100u);
    // The block a pull is under way with, and the one the device takes as it opens, come ahead of their time.
    EXPECT_LE(double(delivered), 44100 * 1.3 * seconds + 2 * 1024) << "in " << seconds << " s";
    output.Lock();
    output.Stop();
    output.Unlock();
    EXPECT_EQ(output.GetCurrentSample(), 0u);
    EXPECT_EQ(source.stops, 1);
}

TEST(AudioPlayerUnitSdlTest, TheDiskDriverWritesTheChainsSamplesUnchanged)
{
    TempFolder folder;
    std::string const file = folder.File("out.raw");
    SdlAudioDriver driver(
        { { "SDL_AUDIODRIVER", "disk" }, { "SDL_DISKAUDIOFILE", file }, { "SDL_DISKAUDIODELAY", "0" } });
    // Starts away from 0, so that the first sample stands out from the silence of the paused device.
    auto const tone = [](unsigned long long frame, int channel) {
        return float(0.5 * std::cos(2 * M_PI * 1000 * double(frame) / 44100.0 + channel));
    };
    TestSource source(tone, kForever);
    unsigned long long delivered = 0;
    {
        ClsAudioPlayerUnitSdl output;
        output.SetInput(&source);
        output.Play();
        WaitForFrames(output, 44100);
        output.Lock();
        delivered = output.GetCurrentSample();
        output.Stop();
        output.Unlock();
    }
    ASSERT_GE(delivered, 44100u);
    std::string const bytes = ReadFile(file);
    std::vector<float> samples(bytes.size() / sizeof(float));
    memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    size_t first = 0;
    while (first < samples.size() && samples[first] == 0.0f)
        first++;
    ASSERT_GE(samples.size(), first + delivered * 2);
    for (unsigned long long frame = 0; frame < delivered; frame++)
        for (int channel = 0; channel < 2; channel++)
            ASSERT_EQ(samples[first + frame * 2 + channel], tone(frame, channel)) << frame << " " << channel;
}

TEST(AudioPlayerUnitSdlTest, ADeviceThatCannotBeOpenedGivesWayToTheDummyDriver)
{
    SdlAudioDriver driver({ { "SDL_AUDIODRIVER", "disk" }, { "SDL_DISKAUDIOFILE", "/no-such-folder/out.raw" } });
    TestSource source(Constant(0.5f), kForever);
    std::string const written = StderrDuring([&] {
        ClsAudioPlayerUnitSdl output;
        output.SetInput(&source);
        output.Play();
        WaitForFrames(output, 4096);
        EXPECT_GE(output.GetCurrentSample(), 4096u) << "the clock runs without a device";
    });
    EXPECT_EQ(written.rfind("SDL_OpenAudioDevice(NULL, 0, &want, &have, 0) failed with error: ", 0), 0u) << written;
}

TEST(MultiPlayerOnSoundCardTest, StarvedFillThreadsOfTheFinerEngineAskTheAudioProblemQuestion)
{
    // Without a delay the disk driver asks for blocks as fast as it can write them, faster than any fill
    // thread can keep up with. The song lasts more than 100 reads of 1024 frames, so that the shortfall
    // window fills even when every wait ends in time.
    SdlAudioDriver driver(
        { { "SDL_AUDIODRIVER", "disk" }, { "SDL_DISKAUDIOFILE", "/dev/null" }, { "SDL_DISKAUDIODELAY", "0" } });
    struct {
        char const* name;
        std::map<std::string, long> settings;
        bool asked;
    } const cases[] = {
        { "double buffers, finer engine", { { "useDoubleBuffer", 1 } }, true },
        { "don't ask again", { { "useDoubleBuffer", 1 }, { "changeAudioIgnore", 1 } }, false },
        { "fast engine", { { "useDoubleBuffer", 1 }, { "pitchChoice", -1 } }, false },
        { "no double buffers", { { "useDoubleBuffer", 0 } }, false },
    };
    ClsAudioPlayerUnit::SetFactory(&ClsAudioPlayerUnitSdl::Create);
    for (auto const& c : cases) {
        RecordingTarget target;
        target.settings = c.settings;
        ClsMultiPlayer::SetTarget(&target);
        ClsMultiPlayer& engine = *ClsMultiPlayer::GetSingleton();
        engine.SetVolume(1.0f);
        ASSERT_TRUE(engine.PlayFile(Songs().longer.c_str(), 0)) << c.name;
        auto const deadline = Clock::now() + kPatience;
        while (!engine.isFinished() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_TRUE(engine.isFinished()) << c.name;
        engine.Stop();
        EXPECT_EQ(
            target.questions, c.asked ? std::vector<std::string> { "Audio Problem" } : std::vector<std::string> {})
            << c.name;
        target.questions.clear();
        engine.Stop();
        EXPECT_TRUE(target.questions.empty()) << "asked once per run: " << c.name;
        ClsMultiPlayer::Free();
        ClsMultiPlayer::SetTarget(nullptr);
    }
    ClsAudioPlayerUnit::SetFactory(nullptr);
}

} // namespace
