#include "gui/graphics/displayTiff.h"

#include "core/base/trace.h"
#include "gui/graphics/pictureLimits.h"

#include <tiffio.h>

#include <bit>
#include <memory>

namespace {

struct TiffClose {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

} // namespace

bool ClsDisplayTiff::OpenFile(ClsString const& file, ClsSurface& surface)
{
    std::unique_ptr<TIFF, TiffClose> tiff(TIFFOpen(file, "r"));
    if (!tiff)
        return false;
    // A tag the file lacks leaves these as they are: zero fails below.
    uint32_t width = 0;
    uint32_t length = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &length);
    if (!PictureSizeAllowed(width, length)) {
        Trace("Error: TIFF picture of %u x %u refused: %s\n", width, length, static_cast<char const*>(file));
        return false;
    }
    if (!surface.Alloc(int(width), int(length), 1, 0))
        return false;
    unsigned char* pixels;
    int x1, y1, x2, y2, scale;
    unsigned long stride;
    surface.Get(pixels, x1, y1, x2, y2, scale, stride);
    // libtiff packs each pixel as A << 24 | B << 16 | G << 8 | R: in memory red, green, blue, alpha.
    static_assert(std::endian::native == std::endian::little);
    if (!TIFFReadRGBAImageOriented(
            tiff.get(), width, length, reinterpret_cast<uint32_t*>(pixels), ORIENTATION_TOPLEFT, 0))
        Trace("Warning: TIFF picture read incompletely: %s\n", static_cast<char const*>(file));
    return true;
}
