// Own pictures as the background chooser imports them: ten 6000 × 4000 camera JPEGs, each copied into
// "visual/User/", decoded, brought to 144 × 90 with ScaleFrom and written as a JPEG at quality 90
// (ImportOwnBackground, which the chooser runs for each chosen file on the loop thread, so the operator's window
// waits this long). Beside it djpeg and cjpeg do the same work from one shell: cp, djpeg at 1/8 (the decode the
// import does, which reads all of the file at an eighth of the samples), and cjpeg at quality 90 of a 144 × 90
// picture (the tools have no resampler, so the peer does no scaling step). The figure to read is the seconds
// per picture.
#include "bench/photograph.h"
#include "bench/require.h"
#include "core/base/directories.h"
#include "gui/graphics/displayJpeg.h"
#include "tests/support/core/tempFolder.h"
#include "view/operator/pickers/ownBackground.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kPictures = 10;

// Ten camera pictures in "chosen/", a support folder for the import, and the peer's 144 × 90 picture as PPM.
class OwnPictures {
public:
    OwnPictures()
    {
        std::filesystem::create_directories(m_folder.File("chosen"));
        ClsSurface picture;
        Photograph(picture, 6000, 4000);
        Require(ClsDisplayJpeg().SaveFile(Picture(0).c_str(), picture, 90), "write the camera picture");
        for (int i = 1; i < kPictures; i++)
            std::filesystem::copy_file(Picture(0), Picture(i));
        ClsSurface small;
        Photograph(small, g_ownSmallWidth, g_ownSmallHeight);
        std::ofstream ppm(m_folder.File("small.ppm"), std::ios::binary);
        ppm << "P6\n" << g_ownSmallWidth << " " << g_ownSmallHeight << "\n255\n";
        unsigned char* p;
        int x1, y1, x2, y2, scale;
        unsigned long stride;
        small.Get(p, x1, y1, x2, y2, scale, stride);
        for (int y = 0; y < g_ownSmallHeight; y++) {
            for (int x = 0; x < g_ownSmallWidth; x++)
                ppm.write(reinterpret_cast<char const*>(p + size_t(y) * stride + size_t(x) * 4), 3);
        }
        std::filesystem::create_directories(m_folder.File("support"));
        std::filesystem::create_directories(m_folder.File("peer"));
        g_directoryContent = m_folder.File("support/").c_str();
    }

    std::string Picture(int i) const { return m_folder.File("chosen/photo" + std::to_string(i) + ".jpg"); }
    std::string Folder() const { return m_folder.Path(); }
    // Empties the folder the import copies into.
    void ClearOwn() const { std::filesystem::remove_all(m_folder.File("support/visual")); }

private:
    TempFolder m_folder;
};

OwnPictures& Shared()
{
    static OwnPictures s_pictures;
    return s_pictures;
}

void BM_OwnPicturesImported(benchmark::State& state)
{
    OwnPictures& pictures = Shared();
    for (auto _ : state) {
        for (int i = 0; i < kPictures; i++) {
            ClsString file;
            ClsString small;
            Require(ImportOwnBackground(pictures.Picture(i).c_str(), ".jpg", 1, file, small) == eOwnImport::imported
                    && file != small,
                "import a picture with its small copy");
        }
        state.PauseTiming();
        pictures.ClearOwn();
        state.ResumeTiming();
    }
    state.counters["s_per_picture"]
        = benchmark::Counter(kPictures, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OwnPicturesImported)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_OwnPicturesCpDjpegCjpeg(benchmark::State& state)
{
    OwnPictures& pictures = Shared();
    std::string const command = "cd '" + pictures.Folder() + "' && for i in 0 1 2 3 4 5 6 7 8 9; do "
        + "cp chosen/photo$i.jpg peer/$i.jpg && djpeg -scale 1/8 -outfile peer/$i.ppm peer/$i.jpg && "
        + "cjpeg -quality 90 -outfile 'peer/'$i'(sm).jpg' small.ppm || exit 1; done && rm -f peer/*";
    for (auto _ : state)
        Require(std::system(command.c_str()) == 0, "cp, djpeg and cjpeg the pictures");
    state.counters["s_per_picture"]
        = benchmark::Counter(kPictures, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OwnPicturesCpDjpegCjpeg)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
