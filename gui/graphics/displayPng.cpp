#include "gui/graphics/displayPng.h"

#include "core/base/trace.h"
#include "core/system/file.h"
#include "gui/graphics/pictureLimits.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>

namespace {

// Every transformation that brings a PNG to 8-bit RGBA, in the order libpng wants them.
void ExpandToRgba(png_structp png, png_infop info)
{
    int const bitDepth = png_get_bit_depth(png, info);
    int const colourType = png_get_color_type(png, info);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    // libpng adds no filler where the transparency chunk has already given the picture an alpha channel.
    if (colourType == PNG_COLOR_TYPE_RGB || colourType == PNG_COLOR_TYPE_PALETTE || colourType == PNG_COLOR_TYPE_GRAY)
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Without it png_read_image still de-interlaces, but warns first.
    png_set_interlace_handling(png);
}

// libpng only warns about an ancillary chunk longer than its own limit (8,000,000 bytes) and then allocates
// whatever the chunk's length says, up to 2^31 bytes for a file of a few bytes. Nothing a picture within the
// limits needs comes near this (its rows are read straight into the surface), so larger requests are refused
// and libpng skips the chunk or fails the read.
constexpr png_alloc_size_t s_nLargestAllocation = 16 << 20;

png_voidp LimitedMalloc(png_structp, png_alloc_size_t size)
{
    return size <= s_nLargestAllocation ? malloc(size) : nullptr;
}

void LimitedFree(png_structp, png_voidp memory)
{
    free(memory);
}

// libpng reports errors by jumping back into this frame, past every destructor between here and the error:
// so nothing here has one, and everything the error path must release is reachable from the volatile locals.
bool ReadPng(FILE* stream, ClsSurface& surface)
{
    png_structp png = png_create_read_struct_2(
        PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr, nullptr, LimitedMalloc, LimitedFree);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    png_bytepp volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        free(rows);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // The header is refused before anything is allocated for the picture.
    png_set_user_limits(png, g_nPictureMaxSide, g_nPictureMaxSide);
    png_init_io(png, stream);
    png_set_sig_bytes(png, 0);
    png_read_info(png, info);
    png_uint_32 const width = png_get_image_width(png, info);
    png_uint_32 const height = png_get_image_height(png, info);
    if (!PictureSizeAllowed(width, height))
        png_error(png, "picture too large");
    ExpandToRgba(png, info);
    png_read_update_info(png, info);
    size_t const rowBytes = png_get_rowbytes(png, info);
    if (!surface.Alloc(int(width), int(height), 1, rowBytes))
        png_error(png, "no memory for the picture");
    unsigned char* pixels;
    int x1, y1, x2, y2, scale;
    unsigned long stride;
    surface.Get(pixels, x1, y1, x2, y2, scale, stride);
    rows = static_cast<png_bytepp>(malloc(sizeof(png_bytep) * height));
    if (!rows)
        png_error(png, "no memory for the rows");
    for (png_uint_32 y = 0; y < height; y++)
        rows[y] = pixels + size_t(y) * stride;
    png_read_image(png, rows);
    free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

bool ClsDisplayPng::OpenFile(ClsString const& file, ClsSurface& surface)
{
    ClsFile input;
    if (!input.Open(file, false, false))
        return false;
    return ReadPng(input.GetStream(), surface);
}
