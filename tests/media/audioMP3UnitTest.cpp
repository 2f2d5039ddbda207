#include "media/audioMP3Unit.h"
#include "tests/support/id3Writer.h"
#include "tests/support/mp3Files.h"
#include "tests/support/tempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

struct SongCase {
    char const* name;
    long rate;
    int channels;
    // Kept off whole seconds: the count is checked against the frames written, and a decoder that dropped
    // or kept the encoder's delay and padding would still land near a round number.
    long frames;
    bool silent;
    bool tagged;
};

TEST(AudioMP3UnitTest, CountsSamplesPerChannelAndGivesTheFilesOwnRate)
{
    TempFolder folder;
    SongCase const cases[] = {
        { "stereo44", 44100, 2, 57330, false, false }, // 1.3 s
        { "mono44", 44100, 1, 30870, false, false }, // 0.7 s
        { "stereo48", 48000, 2, 110400, false, false }, // 2.3 s
        { "silence48", 48000, 1, 33600, true, false }, // 0.7 s
        { "tagged44", 44100, 2, 57330, false, true },
    };
    for (auto const& c : cases) {
        std::string const wave = folder.File(std::string(c.name) + ".wav");
        std::string const mp3 = folder.File(std::string(c.name) + ".mp3");
        WriteWave(wave, c.rate, c.channels, c.frames, c.silent);
        ASSERT_TRUE(EncodeMP3(wave, mp3)) << "lame is needed: scripts/install-deps.sh installs it";
        if (c.tagged) {
            std::string const audio = ReadFile(mp3);
            // An ID3v2.3 tag with a title, as song files carry in front of their first frame.
            std::string const tag = id3::Tag(3).Frame("TIT2", id3::TextFrame(id3::latin1, "Amazing Grace")).Bytes();
            std::ofstream(mp3, std::ios::binary | std::ios::trunc) << tag << audio;
        }
        unsigned long long samples = 0;
        long rate = 0;
        ASSERT_TRUE(ClsAudioMP3Unit::GetSamples(mp3.c_str(), samples, rate)) << c.name;
        EXPECT_EQ(samples, (unsigned long long)c.frames) << c.name;
        EXPECT_EQ(rate, c.rate) << c.name;
        unsigned long long samplesOnly = 0;
        ASSERT_TRUE(ClsAudioMP3Unit::GetSamples(mp3.c_str(), samplesOnly)) << c.name;
        EXPECT_EQ(samplesOnly, samples) << c.name;
    }
}

TEST(AudioMP3UnitTest, FilesThatCannotBeOpenedOrAreNotMP3AreRefusedAndLogged)
{
    TempFolder folder;
    std::ofstream(folder.File("lyrics.mp3")) << "Amazing grace, how sweet the sound\nThat saved a wretch like me\n";
    std::ofstream(folder.File("empty.mp3")).flush();
    WriteWave(folder.File("tone.mp3"), 44100, 2, 44100, false);
    std::string const paths[] = {
        folder.File("missing.mp3"),
        folder.File("lyrics.mp3"),
        folder.File("empty.mp3"),
        folder.File("tone.mp3"),
        folder.Path(),
    };
    for (auto const& path : paths) {
        unsigned long long samples = 777;
        long rate = 555;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ClsAudioMP3Unit::GetSamples(path.c_str(), samples, rate)) << path;
        EXPECT_FALSE(ClsAudioMP3Unit::GetSamples(path.c_str(), samples)) << path;
        std::string const line = "Failed to open file: " + path + "\n";
        EXPECT_EQ(testing::internal::GetCapturedStderr(), line + line);
        EXPECT_EQ(samples, 777u) << path;
        EXPECT_EQ(rate, 555) << path;
    }
}

} // namespace
