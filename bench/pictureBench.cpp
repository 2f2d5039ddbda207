/*
 * Writes two test files once into the temporary directory, both from the same synthetic
 * photograph. Each file is then timed two ways: loaded through the program's reader and scaled to
 * 1080p, and decoded by libjpeg or libpng straight into a buffer. Both file functions keep the
 * path in a function-local static, so the first call writes the file and later calls only return
 * the path.
 */
#include "bench/photograph.h"
#include "gui/graphics/displayJpeg.h"
#include "gui/graphics/displayPng.h"
#include "gui/graphics/surface.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstring>
// jpeglib.h needs stdio's FILE first.
#include <jpeglib.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

// A background as it arrives: a 4000 × 3000 photograph as JPEG and a 1920 × 1080 PNG, each loaded and brought
// to a 1920 × 1080 frame with ScaleFrom, beside the bare library decode of the same file. Every load writes
// into fresh memory, whose first touch costs the kernel's page faults: run with
// GLIBC_TUNABLES=glibc.malloc.mmap_threshold=1000000000:glibc.malloc.trim_threshold=4000000000 to keep the
// freed pages and see the decoding alone.
namespace {

std::string const& JpegFile()
{
    // The lambda runs on the first call only, and C++ makes that first initialisation happen once
    // even if calls race.
    static std::string const path = [] {
        std::string file = (std::filesystem::temp_directory_path() / "psalmlantern-bench-4000x3000.jpg").string();
        ClsSurface picture;
        Photograph(picture, 4000, 3000);
        ClsDisplayJpeg().SaveFile(file.c_str(), picture, 85);
        return file;
    }();
    return path;
}

std::string const& PngFile()
{
    static std::string const path = [] {
        std::string file = (std::filesystem::temp_directory_path() / "psalmlantern-bench-1920x1080.png").string();
        ClsSurface picture;
        Photograph(picture, 1920, 1080);
        unsigned char* p;
        int x1, y1, x2, y2, scale;
        unsigned long stride;
        picture.Get(p, x1, y1, x2, y2, scale, stride);
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = 1920;
        image.height = 1080;
        image.format = PNG_FORMAT_RGB;
        std::vector<unsigned char> rgb;
        // Keeps the first three bytes of each four-byte pixel and drops alpha, to match
        // PNG_FORMAT_RGB. 1920 × 1080 pixels give 6,220,800 bytes.
        for (size_t i = 0; i < size_t(1920) * 1080; i++)
            rgb.insert(rgb.end(), p + i * 4, p + i * 4 + 3);
        // A row stride of 0 lets libpng derive each row's length from the width and format, here
        // 1920 × 3 bytes. png_image_free then releases whatever the write left behind.
        png_image_write_to_file(&image, file.c_str(), 0, rgb.data(), 0, nullptr);
        png_image_free(&image);
        return file;
    }();
    return path;
}

template <typename Reader> void LoadAndScale(benchmark::State& state, std::string const& file)
{
    for (auto _ : state) {
        // Both surfaces are destroyed at the end of each iteration, so the next load starts from
        // empty surfaces again.
        ClsSurface loaded;
        ClsSurface frame;
        // A failed open or scale marks the benchmark as errored and leaves the loop at once, so no
        // further timing is recorded.
        if (!Reader().OpenFile(file.c_str(), loaded) || !frame.ScaleFrom(loaded, 1920, 1080, 1)) {
            state.SkipWithError("could not load");
            return;
        }
        benchmark::DoNotOptimize(frame);
    }
}

void BM_Jpeg4000x3000LoadedAndScaledTo1080p(benchmark::State& state)
{
    LoadAndScale<ClsDisplayJpeg>(state, JpegFile());
}
BENCHMARK(BM_Jpeg4000x3000LoadedAndScaledTo1080p)->Unit(benchmark::kMillisecond);

void BM_Png1920x1080LoadedAndScaledTo1080p(benchmark::State& state)
{
    LoadAndScale<ClsDisplayPng>(state, PngFile());
}
BENCHMARK(BM_Png1920x1080LoadedAndScaledTo1080p)->Unit(benchmark::kMillisecond);

// The bare decodes allocate their output each time too, as a load does.
void BM_Jpeg4000x3000BareDecode(benchmark::State& state)
{
    for (auto _ : state) {
        // 4000 × 3000 × 3 = 36,000,000 bytes, three bytes a pixel for the RGB output requested
        // below.
        std::unique_ptr<unsigned char[]> rgb(new unsigned char[size_t(4000) * 3000 * 3]);
        FILE* file = fopen(JpegFile().c_str(), "rb");
        jpeg_decompress_struct jpeg {};
        jpeg_error_mgr errors;
        jpeg.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&jpeg);
        jpeg_stdio_src(&jpeg, file);
        jpeg_read_header(&jpeg, TRUE);
        // libjpeg only honours the output colour space if it is set between reading the header and
        // starting decompression.
        jpeg.out_color_space = JCS_RGB;
        jpeg_start_decompress(&jpeg);
        while (jpeg.output_scanline < jpeg.output_height) {
            JSAMPROW row = rgb.get() + size_t(jpeg.output_scanline) * jpeg.output_width * 3;
            jpeg_read_scanlines(&jpeg, &row, 1);
        }
        jpeg_finish_decompress(&jpeg);
        jpeg_destroy_decompress(&jpeg);
        fclose(file);
        benchmark::DoNotOptimize(rgb.get());
    }
}
BENCHMARK(BM_Jpeg4000x3000BareDecode)->Unit(benchmark::kMillisecond);

void BM_Png1920x1080BareDecode(benchmark::State& state)
{
    for (auto _ : state) {
        // 1920 × 1080 × 4 = 8,294,400 bytes.
        std::unique_ptr<unsigned char[]> rgba(new unsigned char[size_t(1920) * 1080 * 4]);
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_file(&image, PngFile().c_str());
        // Setting RGBA between begin and finish makes libpng expand the file's RGB rows to four
        // bytes a pixel, matching the buffer. Stride 0 in the finish call again means rows packed
        // by width.
        image.format = PNG_FORMAT_RGBA;
        png_image_finish_read(&image, nullptr, rgba.get(), 0, nullptr);
        benchmark::DoNotOptimize(rgba.get());
    }
}
BENCHMARK(BM_Png1920x1080BareDecode)->Unit(benchmark::kMillisecond);

} // namespace
