#include "gui/graphics/displayJpeg.h"

#include "core/base/trace.h"
#include "core/system/file.h"
#include "gui/graphics/pictureLimits.h"

#include <cstdint>
#include <cstdio>
// jpeglib.h needs stdio's FILE first; jerror.h names the warnings.
#include <jpeglib.h>

#include <jerror.h>

namespace {

// What an error exit throws: the library's state stays usable for jpeg_destroy_*.
struct JpegFailed { };

void TraceMessage(j_common_ptr common)
{
    char text[JMSG_LENGTH_MAX];
    (*common->err->format_message)(common, text);
    Trace("%s\n", text);
}

[[noreturn]] void HandleError(j_common_ptr common)
{
    TraceMessage(common);
    throw JpegFailed();
}

// The error manager with the count of premature-end warnings: libjpeg meets the end of a cut file inside the
// picture data with a warning and grey rows, which a download cut short must not pass for a picture. A file cut
// and then closed by a marker (its end, FF D9) shows as data that stops before the marker: the same cut.
struct JpegErrors {
    jpeg_error_mgr manager;
    int nPrematureEnds = 0;
};

bool IsPrematureEnd(int code)
{
    return code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER;
}

void HandleMessage(j_common_ptr common, int level)
{
    if (level >= 0)
        return;
    auto* errors = reinterpret_cast<JpegErrors*>(common->err);
    bool const prematureEnd = IsPrematureEnd(common->err->msg_code);
    // Like the library's own handler, only the first warning is told: damaged data can warn on every block.
    if (prematureEnd ? errors->nPrematureEnds == 0 : common->err->num_warnings == 0)
        TraceMessage(common);
    if (prematureEnd)
        errors->nPrematureEnds++;
    common->err->num_warnings++;
}

jpeg_error_mgr* UseErrors(JpegErrors& errors)
{
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = HandleError;
    errors.manager.emit_message = HandleMessage;
    return &errors.manager;
}

// Runs work on a fresh compressor or decompressor whose library errors throw; false when one did. The library's
// object is destroyed either way, before the caller closes the file. It starts zeroed, so that destroying it
// is safe whichever step failed.
template <typename Jpeg, typename Work> bool WithJpeg(Work&& work)
{
    Jpeg jpeg {};
    JpegErrors errors;
    jpeg.err = UseErrors(errors);
    bool done = true;
    try {
        work(jpeg, errors);
    } catch (JpegFailed const&) {
        done = false;
    }
    jpeg_destroy(reinterpret_cast<j_common_ptr>(&jpeg));
    return done;
}

// A file read in several scans (progressive ones are) is decoded from a copy of all its coefficients, two bytes
// for every sample of every component, which libjpeg allocates on top of the picture.
uint64_t CoefficientBytes(jpeg_decompress_struct const& jpeg)
{
    if (!jpeg_has_multiple_scans(const_cast<jpeg_decompress_struct*>(&jpeg)))
        return 0;
    uint64_t bytes = 0;
    for (int i = 0; i < jpeg.num_components; i++) {
        jpeg_component_info const& component = jpeg.comp_info[i];
        uint64_t const h = uint64_t(component.h_samp_factor);
        uint64_t const v = uint64_t(component.v_samp_factor);
        uint64_t const across = (component.width_in_blocks + h - 1) / h * h;
        uint64_t const down = (component.height_in_blocks + v - 1) / v * v;
        bytes += across * down * sizeof(JBLOCK);
    }
    return bytes;
}

// The eighths of the picture's size to decode at: the fewest that still give at least width × height; all
// eight for 0 × 0.
unsigned int ScaleEighths(jpeg_decompress_struct const& jpeg, int width, int height)
{
    if (width <= 0 && height <= 0)
        return 8;
    auto covers = [&](unsigned int eighths) {
        return (uint64_t(jpeg.image_width) * eighths + 7) / 8 >= uint64_t(width)
            && (uint64_t(jpeg.image_height) * eighths + 7) / 8 >= uint64_t(height);
    };
    unsigned int eighths = 1;
    while (eighths < 8 && !covers(eighths))
        eighths++;
    return eighths;
}

// At least atLeastWidth × atLeastHeight; 0 × 0 for the whole picture.
void Decompress(jpeg_decompress_struct& jpeg, JpegErrors const& errors, ClsSurface& surface, int atLeastWidth = 0,
    int atLeastHeight = 0)
{
    // libjpeg's own memory is held to the picture budget too: past it the library fails rather than allocates.
    jpeg.mem->max_memory_to_use = long(g_nPictureMaxBytes);
    jpeg_read_header(&jpeg, TRUE);
    if (!PictureSizeAllowed(jpeg.image_width, jpeg.image_height)) {
        Trace("Error: JPEG picture too large: %u x %u\n", jpeg.image_width, jpeg.image_height);
        throw JpegFailed();
    }
    uint64_t const coefficients = CoefficientBytes(jpeg);
    if (coefficients > g_nPictureMaxBytes) {
        Trace("Error: JPEG picture of %u x %u needs %llu bytes to decode\n", jpeg.image_width, jpeg.image_height,
            static_cast<unsigned long long>(coefficients));
        throw JpegFailed();
    }
    jpeg.out_color_space = JCS_RGB;
    jpeg.scale_num = ScaleEighths(jpeg, atLeastWidth, atLeastHeight);
    jpeg.scale_denom = 8;
    jpeg_start_decompress(&jpeg);
    int const width = int(jpeg.output_width);
    if (!surface.Alloc(width, int(jpeg.output_height), 1, 0))
        throw JpegFailed();
    unsigned char* pixels;
    int x1, y1, x2, y2, scale;
    unsigned long stride;
    surface.Get(pixels, x1, y1, x2, y2, scale, stride);
    JSAMPARRAY row = (*jpeg.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&jpeg), JPOOL_IMAGE, width * 3, 1);
    while (jpeg.output_scanline < jpeg.output_height) {
        unsigned char* out = pixels + size_t(jpeg.output_scanline) * stride;
        jpeg_read_scanlines(&jpeg, row, 1);
        unsigned char const* in = row[0];
        for (int x = 0; x < width; x++, in += 3, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 255;
        }
    }
    jpeg_finish_decompress(&jpeg);
    if (errors.nPrematureEnds > 0)
        throw JpegFailed();
}

void Compress(jpeg_compress_struct& jpeg, ClsSurface const& surface, int quality)
{
    unsigned char* pixels;
    int x1, y1, x2, y2, scale;
    unsigned long stride;
    surface.Get(pixels, x1, y1, x2, y2, scale, stride);
    int const width = (x2 - x1) * scale;
    jpeg.image_width = JDIMENSION(width);
    jpeg.image_height = JDIMENSION((y2 - y1) * scale);
    jpeg.input_components = 3;
    jpeg.in_color_space = JCS_RGB;
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, quality, TRUE);
    jpeg_start_compress(&jpeg, TRUE);
    JSAMPARRAY row = (*jpeg.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&jpeg), JPOOL_IMAGE, width * 3, 1);
    // The rectangle's own top-left device pixel: the origin pointer may lie outside the buffer.
    unsigned char const* topLeft = pixels + long(y1) * scale * long(stride) + long(x1) * scale * 4;
    while (jpeg.next_scanline < jpeg.image_height) {
        unsigned char const* in = topLeft + size_t(jpeg.next_scanline) * stride;
        unsigned char* out = row[0];
        for (int x = 0; x < width; x++, in += 4, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
        jpeg_write_scanlines(&jpeg, row, 1);
    }
    jpeg_finish_compress(&jpeg);
}

} // namespace

bool ClsDisplayJpeg::OpenFile(ClsString const& file, ClsSurface& surface)
{
    return OpenFile(file, surface, 0, 0);
}

bool ClsDisplayJpeg::OpenFile(ClsString const& file, ClsSurface& surface, int width, int height)
{
    ClsFile input;
    if (!input.Open(file, false, false))
        return false;
    return WithJpeg<jpeg_decompress_struct>([&](jpeg_decompress_struct& jpeg, JpegErrors const& errors) {
        jpeg_create_decompress(&jpeg);
        jpeg_stdio_src(&jpeg, input.GetStream());
        Decompress(jpeg, errors, surface, width, height);
    });
}

bool ClsDisplayJpeg::SaveFile(ClsString const& file, ClsSurface& surface, int quality)
{
    unsigned char* pixels;
    int x1, y1, x2, y2, scale;
    unsigned long stride;
    surface.Get(pixels, x1, y1, x2, y2, scale, stride);
    if (!pixels)
        return false;
    ClsFile output;
    if (!output.Open(file, true, false))
        return false;
    bool const written = WithJpeg<jpeg_compress_struct>([&](jpeg_compress_struct& jpeg, JpegErrors const&) {
        jpeg_create_compress(&jpeg);
        jpeg_stdio_dest(&jpeg, output.GetStream());
        Compress(jpeg, surface, quality);
    });
    return output.Close() && written;
}
