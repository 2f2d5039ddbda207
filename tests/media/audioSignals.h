// What the audio tests measure and feed: a signal source unit, levels by RMS, frequencies by zero crossings,
// and the MP3 files the decoder and the engine play, made once per test program.
#pragma once

#include "media/audioUnit.h"
#include "tests/support/core/mp3Files.h"
#include "tests/support/core/tempFolder.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Plays a signal given frame by frame for a number of frames, then is finished. Counts its Stop calls. Its
// end may be asked on another thread than the one that pulls it, as a double buffer does.
class TestSource : public ClsAudioUnit {
public:
    using Signal = std::function<float(unsigned long long frame, int channel)>;

    TestSource(Signal signal, unsigned long long length)
        : m_signal(std::move(signal))
        , m_length(length)
    {
    }

    bool OnFillBuffer(unsigned long long, ClsAudioBuffer& buffer) override
    {
        if (isFinished())
            return false;
        unsigned long long position = m_position;
        for (unsigned long long frame = 0; frame < buffer.frames; frame++, position++)
            for (int channel = 0; channel < buffer.channels; channel++)
                buffer.data[frame * buffer.channels + channel]
                    = position < m_length ? m_signal(position, channel) : 0.0f;
        m_position = position;
        return true;
    }
    bool isFinished() override { return m_position >= m_length; }
    void Stop() override
    {
        m_position = 0;
        stops++;
    }

    int stops = 0;

private:
    Signal m_signal;
    unsigned long long m_length;
    std::atomic<unsigned long long> m_position { 0 };
};

inline TestSource::Signal Constant(float level)
{
    return [level](unsigned long long, int) { return level; };
}

inline TestSource::Signal Sine(double frequency, float amplitude)
{
    return [frequency, amplitude](unsigned long long frame, int) {
        return amplitude * float(std::sin(2 * M_PI * frequency * double(frame) / 44100.0));
    };
}

constexpr unsigned long long kForever = ~0ULL;

// One channel of interleaved stereo samples.
inline std::vector<float> Channel(std::vector<float> const& stereo, int channel)
{
    std::vector<float> samples;
    for (size_t i = size_t(channel); i < stereo.size(); i += 2)
        samples.push_back(stereo[i]);
    return samples;
}

inline double Rms(float const* samples, size_t count)
{
    double sum = 0;
    for (size_t i = 0; i < count; i++)
        sum += double(samples[i]) * samples[i];
    return count ? std::sqrt(sum / double(count)) : 0.0;
}

// From the first upward zero crossing to the last, interpolated between samples.
inline double Frequency(std::vector<float> const& samples, double rate = 44100)
{
    double first = -1;
    double last = -1;
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); i++) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            double const at = double(i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]);
            if (first < 0)
                first = at;
            last = at;
            crossings++;
        }
    }
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

// The song files, made once per program: 1 kHz tones and a text file in MP3's clothes.
struct SongFiles {
    std::string stereo; // 2 s, 44.1 kHz
    std::string mono; // 2 s, 44.1 kHz
    std::string stereo48; // 2 s, 48 kHz
    std::string brief; // 0.1 s, 44.1 kHz stereo
    std::string longer; // 4 s, 44.1 kHz stereo
    std::string text;
};

inline SongFiles const& Songs()
{
    static TempFolder folder;
    static SongFiles const files = [] {
        auto encode = [](std::string const& name, long rate, int channels, double seconds) {
            std::string const wave = folder.File(name + ".wav");
            std::string const mp3 = folder.File(name + ".mp3");
            WriteWave(wave, rate, channels, std::lround(rate * seconds), false, 1000);
            EXPECT_TRUE(EncodeMP3(wave, mp3)) << "lame is needed: scripts/install-deps.sh installs it";
            return mp3;
        };
        SongFiles made;
        made.stereo = encode("stereo", 44100, 2, 2);
        made.mono = encode("mono", 44100, 1, 2);
        made.stereo48 = encode("stereo48", 48000, 2, 2);
        made.brief = encode("brief", 44100, 2, 0.1);
        made.longer = encode("longer", 44100, 2, 4);
        made.text = folder.File("lyrics.mp3");
        std::ofstream(made.text) << "Amazing grace, how sweet the sound\nThat saved a wretch like me\n";
        return made;
    }();
    return files;
}
