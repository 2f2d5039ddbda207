#include "bench/quietStderr.h"
#include "media/audioDoubleBufferUnit.h"
#include "media/audioMP3Unit.h"
#include "media/audioMixerUnit.h"
#include "media/audioPitchUnit.h"
#include "media/audioPlayerUnitOffline.h"
#include "media/audioVolumeUnit.h"
#include "media/multiPlayer.h"
#include "platform/audioPlayerUnitSdl.h"
#include "tests/support/core/mp3Files.h"
#include "tests/support/core/tempFolder.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <random>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <vector>

// What a deck costs: decoding, pitch and tempo, mixing and volume, in CPU seconds per second of audio, beside
// the command-line decoder and stretcher on the same music; and whether two decks cross-fading through
// their double buffers keep up with a sound card on two busy cores.
namespace {

constexpr double kSeconds = 60;

// A minute of chords, a melody and some noise, as a song's backing track might be.
struct Music {
    Music()
    {
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0, 0.03);
        long const frames = long(44100 * kSeconds);
        std::vector<int16_t> samples;
        samples.reserve(size_t(frames) * 2);
        double const chord[] = { 220, 277.18, 329.63 };
        for (long frame = 0; frame < frames; frame++) {
            double const t = double(frame) / 44100;
            double const melody = 440 * std::pow(2.0, double((frame / 11025) % 8) / 12);
            double value = 0.3 * std::sin(2 * M_PI * melody * t);
            for (double note : chord)
                value += 0.15 * std::sin(2 * M_PI * note * t);
            for (int channel = 0; channel < 2; channel++)
                samples.push_back(int16_t(std::lround(12000 * (value + noise(random)))));
        }
        WriteWaveSamples(wave, 44100, 2, samples);
        EncodeMP3(wave, mp3);
    }

    TempFolder folder;
    std::string wave = folder.File("music.wav");
    std::string mp3 = folder.File("music.mp3");
};

Music const& TheMusic()
{
    static Music const music;
    return music;
}

double ProcessSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double ChildSeconds()
{
    rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class BenchSettings : public ClsMultiPlayerTarget {
public:
    explicit BenchSettings(long pitchChoice)
        : m_pitchChoice(pitchChoice)
    {
    }
    bool GetSetting(char const* key, long& value) override
    {
        value = std::string(key) == "pitchChoice" ? m_pitchChoice : 0;
        return true;
    }
    void OnAudioProblem(ClsString const&, ClsString const&) override { }

private:
    long m_pitchChoice;
};

ClsAudioPlayerUnitOffline* s_output = nullptr;
ClsAudioPlayerUnit* MakeOffline()
{
    return s_output = new ClsAudioPlayerUnitOffline();
}

// range(0): the engine choice (0 finer, -1 faster); range(1): semitones.
void BM_OneDeck(benchmark::State& state)
{
    std::string const mp3 = TheMusic().mp3;
    BenchSettings settings(state.range(0));
    ClsMultiPlayer::SetTarget(&settings);
    ClsAudioPlayerUnit::SetFactory(&MakeOffline);
    double cpu = 0;
    for (auto _ : state) {
        ClsMultiPlayer& engine = *ClsMultiPlayer::GetSingleton();
        engine.SetVolume(0.8f);
        engine.PlaySong(int(state.range(1)), 0);
        engine.PlayFile(mp3.c_str(), 0);
        double const start = ProcessSeconds();
        while (!engine.isFinished())
            benchmark::DoNotOptimize(s_output->Pull(1024));
        cpu += ProcessSeconds() - start;
        ClsMultiPlayer::Free();
    }
    ClsAudioPlayerUnit::SetFactory(nullptr);
    ClsMultiPlayer::SetTarget(nullptr);
    state.counters["cpu_s_per_audio_s"] = cpu / (kSeconds * double(state.iterations()));
}
BENCHMARK(BM_OneDeck)
    ->ArgsProduct({ { 0, -1 }, { 0, 2 } })
    ->ArgNames({ "engine", "pitch" })
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kSecond);

// The same jobs done by the libraries' own command-line tools, timed as child processes.
void RunTool(benchmark::State& state, std::string const& command)
{
    double cpu = 0;
    for (auto _ : state) {
        double const start = ChildSeconds();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError(("failed: " + command).c_str());
        cpu += ChildSeconds() - start;
    }
    state.counters["cpu_s_per_audio_s"] = cpu / (kSeconds * double(state.iterations()));
}

void BM_Mpg123Decode(benchmark::State& state)
{
    RunTool(state, "mpg123 -q -e f32 -s '" + TheMusic().mp3 + "' > /dev/null");
}
std::string Rubberband(char const* options)
{
    return std::string("rubberband ") + options + " '" + TheMusic().wave + "' '" + TheMusic().folder.File("out.wav")
        + "' > /dev/null 2>&1";
}
void BM_RubberbandFinerPitch2(benchmark::State& state)
{
    RunTool(state, Rubberband("-R -3 -F --pitch-hq -p 2"));
}
void BM_RubberbandFasterPitch2(benchmark::State& state)
{
    RunTool(state, Rubberband("-R -2 -F -p 2"));
}
BENCHMARK(BM_Mpg123Decode)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kSecond);
BENCHMARK(BM_RubberbandFinerPitch2)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kSecond);
BENCHMARK(BM_RubberbandFasterPitch2)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kSecond);

// One deck of the engine's chain, built by hand so that its double buffer's underrun ratio can be read.
struct Deck {
    explicit Deck(std::string const& mp3, int pitch)
    {
        file.PlayFile(mp3.c_str(), 0);
        track.SetInput(&file);
        mixer.AddInput(&track);
        stretcher.SetInput(&mixer);
        stretcher.SetPitch(pitch);
        buffer.SetInput(&stretcher);
        buffer.SetThreadPriority(ClsThread::ePriorityInteractive);
    }
    ClsAudioMP3Unit file;
    ClsAudioVolumeUnit track;
    ClsAudioMixerUnit mixer;
    ClsAudioPitchUnit stretcher;
    ClsAudioDoubleBufferUnit buffer;
};

// Two decks on the finer engine at +2 through SDL's dummy sound card, which pulls at real time, the second
// deck coming in as the first fades out, with the process held to two cores that two spinning threads keep
// busy. The figure is the higher of the two decks' underrun ratios.
void BM_TwoDecksCrossFadingOnTwoBusyCores(benchmark::State& state)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    cpu_set_t saved;
    sched_getaffinity(0, sizeof(saved), &saved);
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; cpu++)
        if (CPU_ISSET(cpu, &saved)) {
            CPU_SET(cpu, &two);
            taken++;
        }
    sched_setaffinity(0, sizeof(two), &two);
    std::atomic<bool> spinning { true };
    std::vector<std::thread> spinners;
    for (int i = 0; i < 2; i++)
        spinners.emplace_back([&spinning, two] {
            sched_setaffinity(0, sizeof(two), &two);
            while (spinning)
                benchmark::ClobberMemory();
        });
    double worst = 0;
    for (auto _ : state) {
        Deck first(TheMusic().mp3, 2);
        Deck second(TheMusic().mp3, 2);
        ClsAudioMixerUnit master;
        ClsAudioVolumeUnit volume;
        volume.SetInput(&master);
        ClsAudioPlayerUnitSdl output;
        output.SetInput(&volume);
        output.Lock();
        master.AddInput(&first.buffer);
        output.Unlock();
        output.Play();
        std::this_thread::sleep_for(std::chrono::seconds(8));
        output.Lock();
        first.track.SetVolumeMultiply(0.0f, 1.0004f);
        master.AddInput(&second.buffer);
        output.Unlock();
        std::this_thread::sleep_for(std::chrono::seconds(8));
        output.Lock();
        output.Stop();
        output.Unlock();
        worst = std::max({ worst, first.buffer.GetUnderrunRatio(), second.buffer.GetUnderrunRatio() });
    }
    spinning = false;
    for (auto& spinner : spinners)
        spinner.join();
    sched_setaffinity(0, sizeof(saved), &saved);
    state.counters["underrun_ratio"] = worst;
}
BENCHMARK(BM_TwoDecksCrossFadingOnTwoBusyCores)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
