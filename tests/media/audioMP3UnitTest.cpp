/*
 * Checks the MP3 unit against files encoded during the test with lame and against prepared songs.
 * GetSamples reports frames per channel and the file's own rate, also behind an ID3 tag, and it
 * refuses and logs paths that are not MP3. In every case, playback comes out as interleaved stereo
 * at 44.1 kHz. DecodeAll pulls 1,024-frame blocks until the unit is finished. The position counts
 * interleaved samples, two per frame, so a start or a seek given in samples lands at half as many
 * frames.
 */
#include "media/audioMP3Unit.h"
#include "tests/media/audioSignals.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/id3Writer.h"
#include "tests/support/core/mp3Files.h"
#include "tests/support/core/tempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct SongCase {
    char const* name;
    long rate;
    int channels;
    // Kept off whole seconds: the count is checked against the frames written, and a decoder that dropped
    // or kept the encoder's delay and padding would still land near a round number.
    long frames;
    // Written as silence, so the count must hold without any sound in the file.
    bool silent;
    // Gets an ID3 tag put in front of the encoded audio.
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
            // Rewrites the file with the tag's bytes first and the untouched MP3 audio after them.
            std::ofstream(mp3, std::ios::binary | std::ios::trunc) << tag << audio;
        }
        unsigned long long samples = 0;
        long rate = 0;
        ASSERT_TRUE(ClsAudioMP3Unit::GetSamples(mp3.c_str(), samples, rate)) << c.name;
        // The count is per channel, so mono 30870 and stereo 57330 each equal the frames written.
        EXPECT_EQ(samples, (unsigned long long)c.frames) << c.name;
        EXPECT_EQ(rate, c.rate) << c.name;
        unsigned long long samplesOnly = 0;
        // The overload without a rate must give the same count.
        ASSERT_TRUE(ClsAudioMP3Unit::GetSamples(mp3.c_str(), samplesOnly)) << c.name;
        EXPECT_EQ(samplesOnly, samples) << c.name;
    }
}

TEST(AudioMP3UnitTest, FilesThatCannotBeOpenedOrAreNotMP3AreRefusedAndLogged)
{
    TempFolder folder;
    // A text file, an empty file, a WAV under an .mp3 name, a missing path and a folder all have
    // to be refused.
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
        // Sentinel values show that a refused call leaves both outputs untouched.
        unsigned long long samples = 777;
        long rate = 555;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ClsAudioMP3Unit::GetSamples(path.c_str(), samples, rate)) << path;
        EXPECT_FALSE(ClsAudioMP3Unit::GetSamples(path.c_str(), samples)) << path;
        std::string const line = "Failed to open file: " + path + "\n";
        // Each of the two calls logs the same line once.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), line + line);
        EXPECT_EQ(samples, 777u) << path;
        EXPECT_EQ(rate, 555) << path;
    }
}

// Every interleaved sample the unit gives from where it stands until it is finished, in blocks of 1,024
// frames; frames is set to how far the decoder moved meanwhile.
std::vector<float> DecodeAll(ClsAudioMP3Unit& unit, unsigned long long& frames)
{
    std::vector<float> samples;
    ClsAudioBuffer buffer;
    buffer.Alloc(1024, 2);
    // GetCurrentSample counts interleaved samples, so halving it gives frames.
    unsigned long long const start = unit.GetCurrentSample() / 2;
    while (!unit.isFinished()) {
        EXPECT_TRUE(unit.OnFillBuffer(0, buffer));
        samples.insert(samples.end(), buffer.data, buffer.data + buffer.SampleCount());
    }
    frames = unit.GetCurrentSample() / 2 - start;
    // Cuts off the padding of the last block past where the decoder moved.
    samples.resize(frames * 2);
    return samples;
}

TEST(AudioMP3UnitTest, EveryFilePlaysAsStereoAt44100)
{
    struct {
        char const* name;
        std::string path;
        unsigned long long tolerance; // resampling may land a frame or two either side
    } const cases[] = {
        { "stereo 44.1 kHz", Songs().stereo, 0 },
        { "mono", Songs().mono, 0 },
        { "stereo 48 kHz", Songs().stereo48, 2 },
    };
    for (auto const& c : cases) {
        ClsAudioMP3Unit unit;
        EXPECT_TRUE(unit.isFinished());
        ASSERT_TRUE(unit.PlayFile(c.path.c_str(), 0)) << c.name;
        EXPECT_FALSE(unit.isFinished());
        unsigned long long frames = 0;
        std::vector<float> const samples = DecodeAll(unit, frames);
        // 88200 frames are two seconds at 44.1 kHz.
        EXPECT_NEAR(double(frames), 88200.0, double(c.tolerance)) << c.name;
        std::vector<float> const left = Channel(samples, 0);
        EXPECT_NEAR(Frequency(left), 1000.0, 5.0) << c.name;
        // The left channel must equal the right, so mono comes out duplicated on both sides.
        EXPECT_EQ(left, Channel(samples, 1)) << c.name;
        // A sine with a peak of 8000 / 32768 has an RMS of that value over √2, about 0.173.
        EXPECT_NEAR(Rms(left.data(), left.size()), 8000 / 32768.0 / std::sqrt(2.0), 0.01) << c.name;
    }
}

TEST(AudioMP3UnitTest, PlayingFromASampleStartsAtHalfThatManyFrames)
{
    ClsAudioMP3Unit unit;
    ASSERT_TRUE(unit.PlayFile(Songs().stereo.c_str(), 0));
    unsigned long long frames = 0;
    std::vector<float> const whole = DecodeAll(unit, frames);
    // An odd start is rounded down to a whole frame: 100001 becomes 100000 samples, which is frame
    // 50000.
    for (unsigned long long start : { 2ULL, 20000ULL, 100001ULL }) {
        ASSERT_TRUE(unit.PlayFile(Songs().stereo.c_str(), start));
        EXPECT_EQ(unit.GetCurrentSample(), start / 2 * 2);
        std::vector<float> const rest = DecodeAll(unit, frames);
        // The rest is the whole decode with the first start / 2 * 2 samples left out.
        ASSERT_EQ(rest.size(), whole.size() - start / 2 * 2) << start;
        // The decoder starts a few frames early to fill its bit reservoir, so the samples agree closely
        // rather than exactly.
        for (size_t i = 0; i < rest.size(); i++)
            ASSERT_NEAR(rest[i], whole[start / 2 * 2 + i], 1e-3) << start << " sample " << i;
    }
}

TEST(AudioMP3UnitTest, ASeekTakesEffectAtTheNextPullAndShowsAtOnce)
{
    ClsAudioMP3Unit unit;
    ASSERT_TRUE(unit.PlayFile(Songs().stereo.c_str(), 0));
    unsigned long long frames = 0;
    std::vector<float> const whole = DecodeAll(unit, frames);
    ASSERT_TRUE(unit.PlayFile(Songs().stereo.c_str(), 0));
    // 88200 samples are 44100 frames, one second in.
    unit.SetCurrentSample(88200);
    // The seek shows in the position before any pull.
    EXPECT_EQ(unit.GetCurrentSample(), 88200u);
    std::vector<float> const rest = DecodeAll(unit, frames);
    ASSERT_EQ(rest.size(), whole.size() - 88200);
    EXPECT_NEAR(rest[1000], whole[88200 + 1000], 1e-3);
}

TEST(AudioMP3UnitTest, ThePositionIsTheFramesHandedOutUpToTheFilesEnd)
{
    // The decoder's own position reaches the file's end as soon as it has decoded the last MPEG frame, up to
    // 1,152 frames before those frames are handed out; lyrics timed by the position would run early.
    struct {
        char const* name;
        std::string path;
        unsigned long long seek; // interleaved samples; 0 plays from the start
    } const cases[] = {
        { "44.1 kHz", Songs().stereo, 0 },
        { "44.1 kHz after a seek", Songs().stereo, 88200 },
        { "48 kHz", Songs().stereo48, 0 },
        { "48 kHz after a seek", Songs().stereo48, 88200 },
    };
    for (auto const& c : cases) {
        ClsAudioMP3Unit unit;
        ASSERT_TRUE(unit.PlayFile(c.path.c_str(), 0)) << c.name;
        if (c.seek != 0)
            unit.SetCurrentSample(c.seek);
        ClsAudioBuffer buffer;
        buffer.Alloc(1024, 2);
        unsigned long long blocks = 0;
        while (true) {
            // Each 1,024-frame block advances the position by 2048 interleaved samples until the
            // last, short one.
            ASSERT_TRUE(unit.OnFillBuffer(0, buffer)) << c.name;
            ++blocks;
            if (unit.isFinished())
                break;
            ASSERT_EQ(unit.GetCurrentSample(), c.seek + blocks * 2048) << c.name << ", block " << blocks;
        }
        // Two seconds at 44.1 kHz, give or take a frame where the decoder resamples.
        EXPECT_NEAR(double(unit.GetCurrentSample()), 176400.0, c.path == Songs().stereo48 ? 4.0 : 0.0) << c.name;
        // The last block still moved the position, but by less than a full block.
        EXPECT_GT(unit.GetCurrentSample(), c.seek + (blocks - 1) * 2048) << c.name;
    }
}

TEST(AudioMP3UnitTest, AFileEndingInsideABlockFillsItWithSilenceAndIsFinished)
{
    ClsAudioMP3Unit unit;
    // The brief song runs 4410 frames, so four full blocks of 4096 frames leave 314 for the fifth.
    ASSERT_TRUE(unit.PlayFile(Songs().brief.c_str(), 0));
    ClsAudioBuffer buffer;
    buffer.Alloc(1024, 2);
    for (int block = 0; block < 4; block++) {
        ASSERT_TRUE(unit.OnFillBuffer(0, buffer));
        EXPECT_FALSE(unit.isFinished());
    }
    // Filling with 1.0 shows that the silence past the end is written, not left from before.
    for (unsigned long long i = 0; i < buffer.SampleCount(); i++)
        buffer.data[i] = 1.0f;
    ASSERT_TRUE(unit.OnFillBuffer(0, buffer));
    EXPECT_TRUE(unit.isFinished());
    unsigned long long const sounding = 4410 - 4 * 1024;
    EXPECT_GT(Rms(buffer.data, sounding * 2), 0.1);
    // The first 314 frames sound, and the remaining 710 are exactly zero.
    EXPECT_EQ(Rms(buffer.data + sounding * 2, (1024 - sounding) * 2), 0.0);
    // Once finished, a further read gives false.
    EXPECT_FALSE(unit.OnFillBuffer(0, buffer));
    unit.Stop();
    EXPECT_TRUE(unit.isFinished());
}

TEST(AudioMP3UnitTest, AFileThatIsNotMP3IsRefusedAndLogged)
{
    ClsAudioMP3Unit unit;
    // Both a text file and a path that does not exist are refused with one logged line.
    for (std::string const& path : { Songs().text, Songs().text + ".missing" }) {
        std::string const written = StderrDuring([&] { EXPECT_FALSE(unit.PlayFile(path.c_str(), 0)) << path; });
        EXPECT_EQ(written, "Failed to open file: " + path + "\n");
        EXPECT_TRUE(unit.isFinished());
        ClsAudioBuffer buffer;
        buffer.Alloc(16, 2);
        // A unit whose file was refused gives false on a read.
        EXPECT_FALSE(unit.OnFillBuffer(0, buffer));
    }
}

} // namespace
