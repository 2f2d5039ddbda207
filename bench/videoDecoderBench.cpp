#include "gui/video/videoDecoder.h"
#include "tests/support/core/tempFolder.h"

#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <cstdio>
#include <cstdlib>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <vector>

// A background video's tick at 1080p (read, decode, convert, one same-size renderer's scale) beside vpxdec
// decoding the same file with the same single thread. The file is made here by vpxenc: 5 seconds of a moving,
// noisy picture in VP9. Goals: decode within 10% of vpxdec, convert and scale under 1 ms together, a tick
// within 10 ms. Everything runs on one processor, so the decoder opens with one thread, as vpxdec does; read
// the CPU column, which other work on the machine does not stretch.

namespace {

int const Width = 1920;
int const Height = 1080;
int const Frames = 125; // 5 seconds at 25 frames a second

// The calling thread, and everything it starts (libvpx's threads, vpxdec), on the processor it is on now.
void UseOneProcessor()
{
    static bool const pinned = [] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        return sched_setaffinity(0, sizeof one, &one) == 0;
    }();
    (void)pinned;
}

// A diagonal ramp that moves every frame, colour fields drifting against it, and noise on every sample: a
// picture that compresses like filmed footage rather than like a test card.
void WriteFrame(FILE* out, int frame, unsigned int& seed)
{
    std::vector<unsigned char> plane(size_t(Width) * Height);
    for (int y = 0; y < Height; y++) {
        for (int x = 0; x < Width; x++) {
            seed = seed * 1664525 + 1013904223;
            plane[size_t(y) * Width + x] = (unsigned char)(16 + ((x + y + 6 * frame) % 200) + (seed >> 28));
        }
    }
    fwrite("FRAME\n", 1, 6, out);
    fwrite(plane.data(), 1, plane.size(), out);
    for (int shift : { 2 * frame, -3 * frame }) {
        std::vector<unsigned char> chroma(size_t(Width / 2) * (Height / 2));
        for (int y = 0; y < Height / 2; y++) {
            for (int x = 0; x < Width / 2; x++) {
                seed = seed * 1664525 + 1013904223;
                chroma[size_t(y) * (Width / 2) + x]
                    = (unsigned char)(64 + ((x + shift + 2000) / 4 + y / 3) % 128 + (seed >> 29));
            }
        }
        fwrite(chroma.data(), 1, chroma.size(), out);
    }
}

double Seconds(rusage const& usage)
{
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::string const& Video()
{
    static TempFolder folder;
    static std::string const path = [] {
        std::string made = folder.File("moving-1080p.webm");
        std::string command = "vpxenc --quiet --codec=vp9 --passes=1 --good --cpu-used=8 --threads=3 --row-mt=1 "
                              "--end-usage=vbr --target-bitrate=6000 -o '"
            + made + "' - 2>/dev/null";
        FILE* encoder = popen(command.c_str(), "w");
        if (!encoder)
            return std::string();
        fprintf(encoder, "YUV4MPEG2 W%d H%d F25:1 Ip A1:1 C420jpeg\n", Width, Height);
        unsigned int seed = 1;
        for (int frame = 0; frame < Frames; frame++)
            WriteFrame(encoder, frame, seed);
        return pclose(encoder) == 0 ? made : std::string();
    }();
    return path;
}

void VideoTick(benchmark::State& state)
{
    UseOneProcessor();
    if (Video().empty()) {
        state.SkipWithError("vpxenc (vpx-tools) could not make the video");
        return;
    }
    ClsVideoDecoder decoder;
    ClsVideoRenderer renderer;
    decoder.Init(Video().c_str(), true);
    renderer.Init(&decoder);
    renderer.Resize(Width, Height);
    renderer.Start();
    // Init again stops the decoder's own loop and timer: the benchmark makes every tick.
    decoder.Init(Video().c_str(), true);
    for (auto _ : state) {
        if (!decoder.OnMessage(1, nullptr)) {
            state.SkipWithError("a tick delivered no frame");
            break;
        }
    }
    renderer.Stop();
}
// One pass over the file, as vpxdec makes: the key frame and every frame after it.
BENCHMARK(VideoTick)->Iterations(Frames)->Unit(benchmark::kMillisecond);

// The tick's share after decoding: I420 to red, green, blue, alpha, then one renderer's scale at its own size.
void VideoConvertAndScale(benchmark::State& state)
{
    std::vector<unsigned char> planes(size_t(Width) * Height * 3 / 2, 128);
    std::vector<unsigned char> output(size_t(Width) * Height * 4);
    unsigned char* y = planes.data();
    unsigned char* u = y + size_t(Width) * Height;
    unsigned char* v = u + size_t(Width) * Height / 4;
    ClsVideoRenderer renderer;
    renderer.Resize(Width, Height);
    for (auto _ : state) {
        libyuv::ConvertFromI420(
            y, Width, u, Width / 2, v, Width / 2, output.data(), Width * 4, Width, Height, libyuv::FOURCC_ABGR);
        renderer.OnDecode(output.data(), Width, Height);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(VideoConvertAndScale)->Unit(benchmark::kMillisecond);

// vpxdec on the same file, per frame: the processor time it took, as the tick's is read, since other work
// on the machine stretches wall-clock figures; its summary line tells the frames.
void VpxdecFrame(benchmark::State& state)
{
    UseOneProcessor();
    if (Video().empty()) {
        state.SkipWithError("vpxenc (vpx-tools) could not make the video");
        return;
    }
    std::string const command = "vpxdec --noblit --summary --threads=1 '" + Video() + "' 2>&1";
    for (auto _ : state) {
        rusage before;
        getrusage(RUSAGE_CHILDREN, &before);
        FILE* decoder = popen(command.c_str(), "r");
        char line[512] = "";
        int decoded = 0;
        int shown = 0;
        long long us = 0;
        while (decoder && fgets(line, sizeof line, decoder)) {
            if (sscanf(line, "%d decoded frames/%d showed frames in %lld us", &decoded, &shown, &us) == 3)
                break;
        }
        if (decoder)
            pclose(decoder);
        rusage after;
        getrusage(RUSAGE_CHILDREN, &after);
        if (decoded <= 0) {
            state.SkipWithError("vpxdec (vpx-tools) gave no summary");
            break;
        }
        state.SetIterationTime((Seconds(after) - Seconds(before)) / decoded);
        state.counters["wall_ms"] = double(us) / 1e3 / decoded;
    }
}
// Each iteration is a whole pass over the file.
BENCHMARK(VpxdecFrame)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
