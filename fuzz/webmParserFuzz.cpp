// Plays arbitrary bytes as a background video under AddressSanitizer: backgrounds arrive over plain HTTP, so
// every size, offset and dimension the file states must be checked before it is used. Each input is indexed,
// then played to its end with two renderers of different sizes, and played again looping past its end.
#include "gui/video/videoDecoder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <unistd.h>

namespace {

// The decoder reads files: each input is written to one file of this process, made once and removed at exit.
std::string const& InputPath()
{
    static std::string const path = [] {
        char pattern[] = "/tmp/webmParserFuzz-XXXXXX";
        int fd = mkstemp(pattern);
        if (fd < 0)
            abort();
        close(fd);
        return std::string(pattern);
    }();
    static bool const removedAtExit = std::atexit([] { unlink(InputPath().c_str()); }) == 0;
    (void)removedAtExit;
    return path;
}

// Ticks a video without loop until it ends; a tick that delivers consumes a frame, so the count is finite.
int PlayThrough(ClsVideoDecoder& decoder)
{
    int delivered = 0;
    while (decoder.OnMessage(1, nullptr))
        delivered++;
    return delivered;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    FILE* file = fopen(InputPath().c_str(), "wb");
    if (!file || fwrite(data, 1, size, file) != size)
        abort();
    fclose(file);

    ClsVideoDecoder decoder;
    if (!decoder.Init(InputPath().c_str(), false))
        return 0;
    ClsVideoRenderer wide;
    ClsVideoRenderer small;
    for (auto [renderer, w, h] : { std::tuple(&wide, 24, 9), std::tuple(&small, 5, 7) }) {
        renderer->Init(&decoder);
        renderer->Resize(w, h);
        renderer->Start();
    }
    // Init again stops the decoder's own threads and rewinds, keeping the renderers: the ticks are ours.
    decoder.Init(InputPath().c_str(), false);
    int frames = PlayThrough(decoder);
    // Looping, two ticks past the end: the wrap to the first cluster, and a file that never gives a frame.
    decoder.Init(InputPath().c_str(), true);
    for (int tick = 0; tick < frames + 2; tick++)
        decoder.OnMessage(1, nullptr);
    return 0;
}
