// Real MP3 files made at test time: a 16-bit PCM WAV of a tone, of silence or of any samples, encoded by
// Debian's lame.
#pragma once

#include "tests/support/core/files.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

inline void PutLittleEndian(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out += char((value >> (8 * i)) & 0xFF);
}

// A 16-bit PCM WAV file of the given interleaved samples.
inline void WriteWaveSamples(std::string const& path, long rate, int channels, std::vector<int16_t> const& samples)
{
    std::string data;
    data.reserve(samples.size() * 2);
    for (int16_t sample : samples)
        PutLittleEndian(data, uint16_t(sample), 2);
    std::string wave = "RIFF";
    PutLittleEndian(wave, uint32_t(36 + data.size()), 4);
    wave += "WAVEfmt ";
    PutLittleEndian(wave, 16, 4);
    PutLittleEndian(wave, 1, 2);
    PutLittleEndian(wave, uint32_t(channels), 2);
    PutLittleEndian(wave, uint32_t(rate), 4);
    PutLittleEndian(wave, uint32_t(rate * channels * 2), 4);
    PutLittleEndian(wave, uint32_t(channels * 2), 2);
    PutLittleEndian(wave, 16, 2);
    wave += "data";
    PutLittleEndian(wave, uint32_t(data.size()), 4);
    std::ofstream(path, std::ios::binary) << wave << data;
}

// A 16-bit PCM WAV file of a tone at about a quarter of full scale (or silence) in every channel.
inline void WriteWave(
    std::string const& path, long rate, int channels, long frames, bool silent, double frequency = 440)
{
    std::vector<int16_t> samples;
    samples.reserve(size_t(frames) * size_t(channels));
    for (long frame = 0; frame < frames; frame++) {
        double const phase = 2 * M_PI * frequency * double(frame) / double(rate);
        int16_t const sample = silent ? 0 : int16_t(std::lround(8000 * std::sin(phase)));
        for (int channel = 0; channel < channels; channel++)
            samples.push_back(sample);
    }
    WriteWaveSamples(path, rate, channels, samples);
}

// Encodes with Debian's lame, which keeps the input's rate at the default bit rate.
inline bool EncodeMP3(std::string const& wave, std::string const& mp3)
{
    std::string const command = "lame --quiet '" + wave + "' '" + mp3 + "'";
    return std::system(command.c_str()) == 0;
}
