#include "gui/video/videoDecoder.h"
#include "core/system/messageloop.h"
#include "core/system/timer.h"
#include "tests/gui/webmWriter.h"
#include "tests/support/core/allocationPeak.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/childProcess.h"
#include "tests/support/core/files.h"
#include "tests/support/core/patience.h"
#include "tests/support/core/squarePicture.h"
#include "tests/support/core/tempFolder.h"
#include "tests/support/core/tickWitness.h"
#include "tests/support/core/webmFiles.h"

#include <libyuv.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The committed videos (tests/gui/fixtures/makeVideoFixtures.py made them): 12 frames of 64 x 48, frame k
// one solid colour, 40 ms apart, no stored frame rate.

namespace {

using namespace std::chrono_literals;

std::string Fixture(char const* name)
{
    return std::string(PSALM_SOURCE_DIR) + "tests/gui/fixtures/" + name;
}

using Colour = std::array<int, 3>;
// The colours of frames 1 to 12, as the fixture script lists them.
Colour const g_colours[12]
    = { { 200, 40, 40 }, { 40, 200, 40 }, { 40, 40, 200 }, { 200, 200, 40 }, { 40, 200, 200 }, { 200, 40, 200 },
          { 128, 128, 128 }, { 230, 120, 30 }, { 90, 30, 160 }, { 30, 110, 90 }, { 180, 150, 120 }, { 60, 60, 60 } };
int const g_frames = 12;

// A copy of a renderer's front image, taken under its lock as a draw node would.
struct DecodedFrame {
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int stride = 0;
    bool hasPixels = false;
    std::string bytes;

    Colour At(unsigned int x, unsigned int y) const
    {
        size_t at = size_t(y) * stride + x * 4;
        return { (unsigned char)bytes[at], (unsigned char)bytes[at + 1], (unsigned char)bytes[at + 2] };
    }
    Colour Centre() const { return At(width / 2, height / 2); }
};

DecodedFrame FrontOf(ClsVideoRenderer& renderer)
{
    DecodedFrame frame;
    unsigned char* pixels = nullptr;
    EXPECT_TRUE(renderer.GetImage(pixels, frame.width, frame.height, frame.stride));
    frame.hasPixels = pixels != nullptr;
    if (pixels)
        frame.bytes.assign(reinterpret_cast<char*>(pixels), size_t(frame.stride) * frame.height);
    renderer.ReleaseImage();
    return frame;
}

::testing::AssertionResult Near(Colour const& actual, Colour const& expected)
{
    for (int i = 0; i < 3; i++) {
        if (std::abs(actual[i] - expected[i]) > 3)
            return ::testing::AssertionFailure()
                << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ") is not (" << expected[0] << ", "
                << expected[1] << ", " << expected[2] << ") within 3";
    }
    return ::testing::AssertionSuccess();
}

struct Size {
    int w;
    int h;
};

// Subscribes the renderers at their sizes, then takes the decoder's own ticks away so the test drives each
// one: Init again stops the decoder's loop and timer and rewinds, and the renderers stay subscribed.
void Subscribe(ClsVideoDecoder& decoder, std::string const& path, bool loop,
    std::initializer_list<std::pair<ClsVideoRenderer*, Size>> renderers)
{
    ASSERT_TRUE(decoder.Init(path.c_str(), loop)) << path;
    for (auto [renderer, size] : renderers) {
        renderer->Init(&decoder);
        renderer->Resize(size.w, size.h);
        renderer->Start();
    }
    ASSERT_TRUE(decoder.Init(path.c_str(), loop)) << path;
}

// Every frame a 64 x 48 renderer receives, until the video (without loop) ends.
std::vector<DecodedFrame> PlayAll(std::string const& path)
{
    ClsVideoDecoder decoder;
    ClsVideoRenderer renderer;
    Subscribe(decoder, path, false, { { &renderer, { 64, 48 } } });
    std::vector<DecodedFrame> frames;
    for (int tick = 0; tick < 100 && decoder.OnMessage(1, nullptr); tick++)
        frames.push_back(FrontOf(renderer));
    return frames;
}

std::string WriteFile(TempFolder const& folder, char const* name, std::string const& bytes)
{
    std::string path = folder.File(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The fixture with one byte string replaced by another of the same length.
std::string Patched(char const* fixture, std::string const& from, std::string const& to)
{
    std::string bytes = ReadFile(Fixture(fixture));
    size_t at = bytes.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        bytes.replace(at, from.size(), to);
    return bytes;
}

char const* const g_videos[] = { "colours-vp8.webm", "colours-vp9.webm", "audio-then-vp9.webm" };

TEST(VideoDecoderTest, PlaysVp8AndVp9AndTheVideoTrackBehindAnAudioTrack)
{
    for (char const* video : g_videos) {
        ClsVideoDecoder decoder;
        ClsVideoRenderer renderer;
        Subscribe(decoder, Fixture(video), false, { { &renderer, { 64, 48 } } });
        // No stored rate: guessed from the blocks, 40 ms apart.
        EXPECT_EQ(decoder.GetRefreshRate(), 25) << video;
        EXPECT_EQ(renderer.GetFrameRate(), 25) << video;
        for (int k = 0; k < g_frames; k++) {
            ASSERT_TRUE(decoder.OnMessage(1, nullptr)) << video << " frame " << k + 1;
            DecodedFrame frame = FrontOf(renderer);
            ASSERT_EQ(frame.width, 64u);
            ASSERT_EQ(frame.height, 48u);
            EXPECT_TRUE(Near(frame.Centre(), g_colours[k])) << video << " frame " << k + 1;
        }
    }
}

TEST(VideoDecoderTest, FramesEqualLibyuvsConversionOfVpxdecsDecode)
{
    TempFolder folder;
    for (char const* video : { "colours-vp8.webm", "colours-vp9.webm" }) {
        std::string const raw = folder.File(std::string(video) + ".i420");
        std::string const command = "vpxdec --i420 --rawvideo -o '" + raw + "' '" + Fixture(video) + "' 2>&1";
        RunCommand(command);
        std::string const planes = ReadFile(raw);
        size_t const planeBytes = 64 * 48 * 3 / 2;
        ASSERT_EQ(planes.size(), planeBytes * g_frames) << "vpxdec (vpx-tools) is needed: " << command;
        std::vector<DecodedFrame> const frames = PlayAll(Fixture(video));
        ASSERT_EQ(frames.size(), size_t(g_frames)) << video;
        for (int k = 0; k < g_frames; k++) {
            auto const* y = reinterpret_cast<uint8_t const*>(planes.data()) + k * planeBytes;
            std::string expected(64 * 48 * 4, '\0');
            libyuv::I420ToABGR(y, 64, y + 64 * 48, 32, y + 64 * 48 * 5 / 4, 32,
                reinterpret_cast<uint8_t*>(expected.data()), 64 * 4, 64, 48);
            EXPECT_TRUE(frames[k].bytes == expected) << video << " frame " << k + 1;
        }
    }
}

TEST(VideoDecoderTest, RefusesFilesWithoutAPlayableTrackAndLogsNothing)
{
    TempFolder folder;
    using namespace webmWriter;
    struct Case {
        char const* name;
        std::string bytes;
    };
    Case const cases[] = {
        { "av1.webm", Patched("colours-vp9.webm", "V_VP9", "V_AV1") },
        { "empty.webm", "" },
        { "text.webm", "Amazing grace, how sweet the sound" },
        { "audio-only.webm", File({ Info(), Tracks({ { 1, 2, "A_OPUS" } }), Cluster(0, { SimpleBlock(1, 0) }) }) },
        { "vp8-as-audio.webm", File({ Info(), Tracks({ { 1, 2, "V_VP8" } }) }) },
        { "no-tracks.webm", File({ Info(), Cluster(0, { SimpleBlock(1, 0) }) }) },
        { "no-info.webm", File({ Tracks({ { 1, 1, "V_VP8" } }) }) },
        { "no-header.webm", Element(0x18538067, Info() + Tracks({ { 1, 1, "V_VP8" } })) },
    };
    for (Case const& c : cases) {
        std::string const path = WriteFile(folder, c.name, c.bytes);
        ClsVideoDecoder decoder;
        EXPECT_EQ(StderrDuring([&] { EXPECT_FALSE(decoder.Init(path.c_str(), true)) << c.name; }), "") << c.name;
        EXPECT_FALSE(decoder.IsInit()) << c.name;
    }
    ClsVideoDecoder decoder;
    EXPECT_FALSE(decoder.Init(folder.File("missing.webm").c_str(), true));
}

TEST(VideoDecoderTest, FrameRateIsTheStoredOrGuessedOneWhenSaneElse25)
{
    TempFolder folder;
    using namespace webmWriter;
    // Blocks of track 1 at these times in milliseconds, in one cluster.
    auto at = [](std::vector<int> const& times) {
        std::vector<std::string> made;
        for (int time : times)
            made.push_back(SimpleBlock(1, int16_t(time)));
        return Cluster(0, made);
    };
    auto every = [&at](int n, int step) {
        std::vector<int> times;
        for (int i = 0; i < n; i++)
            times.push_back(i * step);
        return at(times);
    };
    std::vector<int> hundredThenLate;
    for (int i = 0; i < 100; i++)
        hundredThenLate.push_back(i * 10);
    hundredThenLate.push_back(995);
    std::vector<std::string> clusterPerBlock;
    for (int i = 0; i < 5; i++)
        clusterPerBlock.push_back(Cluster(uint64_t(i) * 20000, { SimpleBlock(1, 0) }));
    struct Case {
        char const* name;
        double stored;
        std::vector<std::string> content;
        uint64_t timecodeScale;
        double rate;
    };
    uint64_t const ms = 1000000;
    Case const cases[] = {
        { "stored 30", 30, { every(12, 40) }, ms, 30 },
        { "guessed 50", 0, { every(12, 20) }, ms, 50 },
        { "guessed over the first second", 0, { at({ 0, 500, 1000, 1010, 1020 }) }, ms, 2 },
        { "guessed over the first 100 blocks", 0, { at(hundredThenLate) }, ms, 100 },
        { "guessed in microseconds across clusters", 0, clusterPerBlock, 1000, 50 },
        { "guessed from its own track", 0,
            { Cluster(0, { SimpleBlock(1, 0), SimpleBlock(2, 5), SimpleBlock(2, 7), SimpleBlock(1, 20) }) }, ms, 50 },
        { "stored negative", -5, { every(12, 40) }, ms, 25 },
        { "stored 200", 200, { every(12, 40) }, ms, 25 },
        { "stored not a number", NAN, { every(12, 40) }, ms, 25 },
        { "stored infinity", INFINITY, { every(12, 40) }, ms, 25 },
        { "no cluster", 0, {}, ms, 25 },
        { "one block", 0, { every(1, 40) }, ms, 25 },
        { "a span of 0", 0, { every(5, 0) }, ms, 25 },
        { "guessed 0.5", 0, { every(3, 2000) }, ms, 25 },
    };
    for (Case const& c : cases) {
        std::vector<std::string> children
            = { Info(c.timecodeScale), Tracks({ { 1, 1, "V_VP8", c.stored }, { 2, 1, "V_VP9" } }) };
        children.insert(children.end(), c.content.begin(), c.content.end());
        std::string const path = WriteFile(folder, "rate.webm", File(children));
        ClsVideoDecoder decoder;
        ASSERT_TRUE(decoder.Init(path.c_str(), true)) << c.name;
        EXPECT_DOUBLE_EQ(decoder.GetRefreshRate(), c.rate) << c.name;
    }
}

// A fault of the file, not of the program: no assertion, the next track plays.
TEST(VideoDecoderTest, AnEntryWithoutATrackNumberIsSkipped)
{
    TempFolder folder;
    using namespace webmWriter;
    std::string const path
        = WriteFile(folder, "unnumbered.webm", File({ Info(), Tracks({ { 0, 1, "V_VP9" }, { 1, 1, "V_VP8" } }) }));
    ClsVideoDecoder decoder;
    EXPECT_TRUE(decoder.Init(path.c_str(), true));
}

// The fixture's key frame rewritten to announce 16383 x 16383 (847 bytes of file): libvpx would size its
// buffers for that before decoding anything.
TEST(VideoDecoderTest, AFileAnnouncingHugeFramesIsRefusedBeforeTheDecoderSeesThem)
{
    TempFolder folder;
    std::string const path = WriteFile(folder, "bomb.webm",
        Patched("colours-vp8.webm", std::string("\x9d\x01\x2a\x40\x00\x30\x00", 7),
            std::string("\x9d\x01\x2a\xff\x3f\xff\x3f", 7)));
    ClsVideoDecoder decoder;
    std::string traced;
    std::optional<size_t> peak = AllocationPeakDuring([&] {
        traced = StderrDuring([&] {
            if (decoder.Init(path.c_str(), false))
                decoder.OnMessage(1, nullptr);
        });
    });
    EXPECT_FALSE(decoder.IsInit());
    EXPECT_NE(traced.find("Error: the video's frames are larger than 4096 x 4096: "), std::string::npos) << traced;
    if (peak) {
        EXPECT_LT(*peak, 4u << 20) << "bytes held at most";
    }
}

TEST(VideoDecoderTest, AFullHdVideoStillPlays)
{
    ClsVideoDecoder decoder;
    ClsVideoRenderer renderer;
    Subscribe(decoder, Fixture("still-1080p-vp9.webm"), false, { { &renderer, { 192, 108 } } });
    ASSERT_TRUE(decoder.OnMessage(1, nullptr));
    EXPECT_TRUE(Near(FrontOf(renderer).Centre(), g_colours[0]));
}

TEST(VideoDecoderTest, EndsOnTheLastFrameWithoutLoopAndStartsAgainWithIt)
{
    for (bool loop : { false, true }) {
        ClsVideoDecoder decoder;
        ClsVideoRenderer renderer;
        Subscribe(decoder, Fixture("colours-vp9.webm"), loop, { { &renderer, { 64, 48 } } });
        for (int k = 0; k < g_frames; k++)
            ASSERT_TRUE(decoder.OnMessage(1, nullptr)) << loop;
        EXPECT_EQ(decoder.OnMessage(1, nullptr), loop);
        // Without loop the last frame stays; with it, tick 13 shows frame 1.
        EXPECT_TRUE(Near(FrontOf(renderer).Centre(), g_colours[loop ? 0 : g_frames - 1])) << loop;
        if (!loop) {
            // A tick the timer had queued before it stopped does not start the video again.
            EXPECT_FALSE(decoder.OnMessage(1, nullptr));
            EXPECT_TRUE(Near(FrontOf(renderer).Centre(), g_colours[g_frames - 1]));
        }
    }
}

TEST(VideoDecoderTest, HostileFilesPlayTheirRealFramesWithoutFault)
{
    TempFolder folder;
    std::vector<DecodedFrame> const real = PlayAll(Fixture("colours-vp9.webm"));
    ASSERT_EQ(real.size(), size_t(g_frames));
    // The track header claims another width than the frames have: converted at their own size regardless.
    for (int claimed : { 16, 200 }) {
        std::string const path = WriteFile(folder, "width.webm",
            Patched("colours-vp9.webm", std::string("\xB0\x81\x40", 3), std::string("\xB0\x81", 2) + char(claimed)));
        std::vector<DecodedFrame> const frames = PlayAll(path);
        ASSERT_EQ(frames.size(), real.size()) << claimed;
        for (size_t k = 0; k < frames.size(); k++)
            EXPECT_TRUE(frames[k].bytes == real[k].bytes) << claimed << " frame " << k + 1;
    }
    // Cut inside the cluster's last block, just before the cues: its size runs past the end of the file; the
    // whole blocks before it play.
    std::string const bytes = ReadFile(Fixture("colours-vp9.webm"));
    size_t const cues = bytes.rfind("\x1C\x53\xBB\x6B");
    ASSERT_NE(cues, std::string::npos);
    std::string const cut = WriteFile(folder, "cut.webm", bytes.substr(0, cues - 10));
    std::vector<DecodedFrame> const frames = PlayAll(cut);
    ASSERT_GE(frames.size(), 1u);
    ASSERT_LT(frames.size(), size_t(g_frames));
    for (size_t k = 0; k < frames.size(); k++)
        EXPECT_TRUE(frames[k].bytes == real[k].bytes) << "cut, frame " << k + 1;
}

TEST(VideoDecoderTest, ALoopingVideoWithNothingDecodableEndsItsTick)
{
    TempFolder folder;
    using namespace webmWriter;
    std::string const path = WriteFile(folder, "junk.webm",
        File({ Info(), Tracks({ { 1, 1, "V_VP8" } }),
            Cluster(0, { SimpleBlock(1, 0, "not a frame"), SimpleBlock(1, 40, "nor this") }) }));
    ClsVideoDecoder decoder;
    ClsVideoRenderer renderer;
    Subscribe(decoder, path, true, { { &renderer, { 64, 48 } } });
    EXPECT_FALSE(decoder.OnMessage(1, nullptr));
    // Still the black the resize made.
    EXPECT_EQ(FrontOf(renderer).bytes, std::string(64 * 48 * 4, '\0'));
}

TEST(VideoRendererTest, RenderersOfDifferentSizesEachGetTheFrameScaled)
{
    ClsVideoDecoder decoder;
    ClsVideoRenderer small;
    ClsVideoRenderer wide;
    Subscribe(decoder, Fixture("colours-vp8.webm"), true, { { &small, { 16, 12 } }, { &wide, { 150, 20 } } });
    ASSERT_TRUE(decoder.OnMessage(1, nullptr));
    for (auto [renderer, w, h] : { std::tuple(&small, 16u, 12u), std::tuple(&wide, 150u, 20u) }) {
        DecodedFrame frame = FrontOf(*renderer);
        ASSERT_EQ(frame.width, w);
        ASSERT_EQ(frame.height, h);
        EXPECT_EQ(frame.stride, w * 4);
        EXPECT_TRUE(Near(frame.At(0, 0), g_colours[0])) << w;
        EXPECT_TRUE(Near(frame.At(w - 1, h - 1), g_colours[0])) << w;
    }
    // A resize keeps the picture on show, scaled, and the next frame arrives at the new size.
    ASSERT_TRUE(small.Resize(40, 30));
    DecodedFrame resized = FrontOf(small);
    ASSERT_EQ(resized.width, 40u);
    EXPECT_TRUE(Near(resized.Centre(), g_colours[0]));
    ASSERT_TRUE(decoder.OnMessage(1, nullptr));
    DecodedFrame next = FrontOf(small);
    ASSERT_EQ(next.width, 40u);
    ASSERT_EQ(next.height, 30u);
    EXPECT_TRUE(Near(next.Centre(), g_colours[1]));
}

// A frame of another shape than the renderer covers it in its own proportions, its middle cut out and scaled:
// a phone's portrait video on a wide output is not flattened. A resize keeps the picture on show unstretched too.
TEST(VideoRendererTest, AFrameOfAnotherShapeCoversTheRendererUnstretchedAndCentred)
{
    TempFolder folder;
    std::string const path = folder.File("portrait.webm");
    ASSERT_TRUE(WriteTestWebm(path, WithSquare(32, 64, 12, 28, 8)));
    auto squareIn = [](DecodedFrame const& frame) {
        return FindRedSquare(int(frame.width), int(frame.height), [&](int x, int y) {
            Colour const pixel = frame.At(unsigned(x), unsigned(y));
            return pixel[0] > 200 && pixel[1] < 128;
        });
    };
    ClsVideoDecoder decoder;
    ClsVideoRenderer renderer;
    Subscribe(decoder, path, true, { { &renderer, { 160, 90 } } });
    ASSERT_TRUE(decoder.OnMessage(1, nullptr));
    // Rows 23 to 40 of the 64, five times their size: the square's 8 x 8 from (12, 28) shows 40 x 40.
    EXPECT_TRUE(ShowsNear(squareIn(FrontOf(renderer)), { 60, 25, 40, 40 }, 2, 3));

    // Turned upright, the picture on show is cut anew from what it showed, and stays square.
    ASSERT_TRUE(renderer.Resize(90, 160));
    ShownSquare const kept = squareIn(FrontOf(renderer));
    EXPECT_GT(kept.width, 0);
    EXPECT_NEAR(kept.width, kept.height, 3) << kept;
    // The next frame: columns all 32, rows 3 to 59, 2.8 times their size.
    ASSERT_TRUE(decoder.OnMessage(1, nullptr));
    EXPECT_TRUE(ShowsNear(squareIn(FrontOf(renderer)), { 34, 70, 22, 22 }, 2, 3));
}

TEST(VideoRendererTest, ResizeRefusesNegativeSizesAndEmptiesAtZero)
{
    ClsVideoDecoder decoder;
    ClsVideoRenderer renderer;
    Subscribe(decoder, Fixture("colours-vp8.webm"), true, { { &renderer, { 32, 24 } } });
    ASSERT_TRUE(decoder.OnMessage(1, nullptr));
    DecodedFrame const before = FrontOf(renderer);
    EXPECT_FALSE(renderer.Resize(-1, 5));
    DecodedFrame const after = FrontOf(renderer);
    EXPECT_EQ(after.width, 32u);
    EXPECT_TRUE(after.bytes == before.bytes);

    EXPECT_TRUE(renderer.Resize(0, 0));
    DecodedFrame empty = FrontOf(renderer);
    EXPECT_FALSE(empty.hasPixels);
    EXPECT_EQ(empty.width, 0u);
    EXPECT_EQ(empty.height, 0u);
    // Frames keep coming into nothing.
    EXPECT_TRUE(decoder.OnMessage(1, nullptr));
    EXPECT_FALSE(FrontOf(renderer).hasPixels);
}

TEST(VideoRendererTest, SubscriptionsStartAndStopTheDecoderAndEndCleanly)
{
    ClsVideoDecoder decoder;
    ASSERT_TRUE(decoder.Init(Fixture("colours-vp8.webm").c_str(), true));
    ClsVideoRenderer shown;
    ClsVideoRenderer other;
    shown.Init(&decoder);
    shown.Start();
    EXPECT_TRUE(decoder.IsRunning());
    // Not subscribed: refused, and the decoder keeps running for the one that is.
    EXPECT_FALSE(decoder.RemoveRenderer(&other));
    EXPECT_TRUE(decoder.IsRunning());
    // Bound to another decoder, the renderer leaves the first, which stops with no one left.
    ClsVideoDecoder second;
    shown.Init(&second);
    EXPECT_FALSE(decoder.IsRunning());
    EXPECT_FALSE(decoder.RemoveRenderer(&shown));

    // A decoder that goes first lets its renderers go: stopping them later touches nothing freed.
    auto first = std::make_unique<ClsVideoDecoder>();
    ASSERT_TRUE(first->Init(Fixture("colours-vp9.webm").c_str(), true));
    other.Init(first.get());
    other.Start();
    first.reset();
    EXPECT_TRUE(other.Stop());
}

// ---- across threads: also run under ThreadSanitizer (`make tsan`) ----

// Counts the ticks its timer delivers.
class CountingDecoder : public ClsVideoDecoder {
public:
    bool OnMessage(int id, void* data) override
    {
        ticks++;
        return ClsVideoDecoder::OnMessage(id, data);
    }
    std::atomic<int> ticks { 0 };
};

TEST(VideoThreadsTest, TheTimerPacesFramesAndStopsAfterTheLastWithoutLoop)
{
    CountingDecoder decoder;
    ASSERT_TRUE(decoder.Init(Fixture("colours-vp8.webm").c_str(), false));
    ClsVideoRenderer renderer;
    renderer.Init(&decoder);
    renderer.Resize(8, 8);
    auto const start = std::chrono::steady_clock::now();
    renderer.Start();
    auto const deadline = start + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        DecodedFrame frame = FrontOf(renderer);
        if (frame.hasPixels && Near(frame.Centre(), g_colours[g_frames - 1]))
            break;
        std::this_thread::sleep_for(5ms);
    }
    // 12 ticks 40 ms apart, the first after one interval.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 12 * 40ms);
    EXPECT_TRUE(Near(FrontOf(renderer).Centre(), g_colours[g_frames - 1]));
    // The tick after the last frame stops the timer: no further ticks, and the last frame stays.
    while (decoder.ticks < g_frames + 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_GE(decoder.ticks, g_frames + 1);
    // One more tick may have been queued while the last one ran on a slow machine, and may be handled only
    // now; it changes nothing. A tick after it would show by the fifth tick of a timer of the same pace, however
    // slowly the machine runs.
    ClsMessageLoop witnessLoop;
    TickWitness witness;
    ASSERT_TRUE(witnessLoop.Start(0));
    ClsTimer pace;
    ASSERT_TRUE(pace.Start(&witnessLoop, &witness, 0, nullptr, 40));
    bool const paced = witness.WaitForTicks(5);
    pace.Stop();
    witnessLoop.Stop();
    EXPECT_TRUE(paced);
    EXPECT_LE(decoder.ticks, g_frames + 2);
    EXPECT_TRUE(Near(FrontOf(renderer).Centre(), g_colours[g_frames - 1]));
    renderer.Stop();
    EXPECT_FALSE(decoder.IsRunning());
}

// True when every pixel of the front image is the same: a frame is never seen half swapped or half scaled.
bool FrontIsWhole(ClsVideoRenderer& renderer)
{
    unsigned char* pixels = nullptr;
    unsigned int w = 0, h = 0, stride = 0;
    renderer.GetImage(pixels, w, h, stride);
    bool whole = true;
    for (unsigned int y = 0; pixels && y < h && whole; y++) {
        for (unsigned int x = 0; x < w && whole; x++)
            whole = std::equal(pixels + y * stride + x * 4, pixels + y * stride + x * 4 + 4, pixels);
    }
    renderer.ReleaseImage();
    return whole;
}

TEST(VideoThreadsTest, ARenderThreadReadsFramesWhileTicksRunAndTheViewResizes)
{
    ClsVideoDecoder decoder;
    ClsVideoRendererHandle renderer = std::make_shared<ClsVideoRenderer>();
    Subscribe(decoder, Fixture("colours-vp9.webm"), true, { { renderer.get(), { 32, 24 } } });
    std::atomic<bool> ticking { true };
    std::atomic<int> torn { 0 };
    // The draw node's copy of the handle, as a render thread holds it.
    std::thread render([&torn, &ticking, held = renderer] {
        while (ticking) {
            if (!FrontIsWhole(*held))
                torn++;
        }
    });
    // Ticks on a thread of their own, as on the decoder's loop.
    std::thread ticks([&decoder, &ticking] {
        for (int tick = 0; tick < 5 * g_frames; tick++)
            decoder.OnMessage(1, nullptr);
        ticking = false;
    });
    for (int i = 0; ticking; i++) {
        renderer->Resize(i % 2 ? 48 : 20, i % 3 ? 36 : 10);
        std::this_thread::yield();
    }
    ticks.join();
    render.join();
    EXPECT_EQ(torn, 0);
}

TEST(VideoThreadsTest, TheLastHolderOfARendererFreesItOnItsOwnThread)
{
    auto decoder = std::make_unique<ClsVideoDecoder>();
    ClsVideoRendererHandle view = std::make_shared<ClsVideoRenderer>();
    Subscribe(*decoder, Fixture("colours-vp9.webm"), true, { { view.get(), { 16, 16 } } });
    ASSERT_TRUE(decoder->OnMessage(1, nullptr));
    std::atomic<bool> viewGone { false };
    std::thread render([&viewGone, held = ClsVideoRendererHandle(view)]() mutable {
        while (!viewGone)
            FrontIsWhole(*held);
        EXPECT_EQ(held.use_count(), 1);
        held.reset();
    });
    // The view goes first, as when the loop thread drops a background while its draw node is still shown.
    view->Stop();
    view.reset();
    decoder.reset();
    viewGone = true;
    render.join();
}

} // namespace
