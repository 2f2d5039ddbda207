// Picture files written at test time through the libraries' own write APIs, in the layouts the readers must
// bring to 8-bit RGBA: PNGs of every colour type and depth, JPEGs and TIFFs, plus the ways a download goes
// wrong (cut short, a header announcing a huge picture). The fuzz seeds in fuzz/corpus/ were written by these.
#pragma once

#include "gui/graphics/surface.h"
#include "tests/support/gui/testSurface.h"

#include <png.h>
#include <tiffio.h>

#include <cstdio>
// jpeglib.h needs stdio's FILE first.
#include <jpeglib.h>

#include <csetjmp>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Every device pixel of a loaded picture, row by row from its origin.
inline std::vector<Rgba> SurfacePixels(ClsSurface const& surface)
{
    unsigned char* pixels;
    int x1, y1, x2, y2, scale;
    unsigned long stride;
    surface.Get(pixels, x1, y1, x2, y2, scale, stride);
    std::vector<Rgba> all;
    for (int py = 0; pixels && py < y2 * scale; py++) {
        for (int px = 0; px < x2 * scale; px++) {
            unsigned char const* p = pixels + size_t(py) * stride + size_t(px) * 4;
            all.push_back(Rgba { p[0], p[1], p[2], p[3] });
        }
    }
    return all;
}

inline ClsRect SurfaceRect(ClsSurface const& surface)
{
    unsigned char* pixels;
    int x1, y1, x2, y2, scale;
    unsigned long stride;
    surface.Get(pixels, x1, y1, x2, y2, scale, stride);
    return ClsRect(x1, y1, x2, y2);
}

inline std::vector<unsigned char> ReadFileBytes(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool WriteFileBytes(std::string const& path, std::vector<unsigned char> const& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// A PNG as the file stores it: rows packed at the bit depth, 16-bit samples big-endian.
struct PngFixture {
    uint32_t width = 0;
    uint32_t height = 0;
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<unsigned char> transparency; // the tRNS alphas of the palette entries
    std::vector<unsigned char> rows; // height rows, each as png_get_rowbytes gives it
};

namespace pictureFixtureDetail {

// Runs libpng's writer inside a frame that holds no destructors, as its error path jumps back here.
inline bool WritePngStream(FILE* stream, PngFixture const& fixture, png_bytepp rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, stream);
    png_set_IHDR(png, info, fixture.width, fixture.height, fixture.bitDepth, fixture.colourType,
        fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    if (!fixture.palette.empty())
        png_set_PLTE(png, info, fixture.palette.data(), int(fixture.palette.size()));
    if (!fixture.transparency.empty())
        png_set_tRNS(png, info, fixture.transparency.data(), int(fixture.transparency.size()), nullptr);
    png_write_info(png, info);
    if (rows) {
        png_write_image(png, rows);
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return true;
}

inline bool WritePng(std::string const& path, PngFixture const& fixture, bool headerOnly)
{
    // Rows packed one after another: a row holds the bytes of the whole fixture divided by its height.
    std::vector<png_bytep> rows(fixture.height);
    size_t const rowBytes = fixture.height ? fixture.rows.size() / fixture.height : 0;
    for (uint32_t y = 0; y < fixture.height && !headerOnly; y++)
        rows[y] = const_cast<png_bytep>(fixture.rows.data()) + y * rowBytes;
    FILE* stream = fopen(path.c_str(), "wb");
    if (!stream)
        return false;
    bool const written = WritePngStream(stream, fixture, headerOnly ? nullptr : rows.data());
    return fclose(stream) == 0 && written;
}

} // namespace pictureFixtureDetail

inline bool WritePngFixture(std::string const& path, PngFixture const& fixture)
{
    return pictureFixtureDetail::WritePng(path, fixture, false);
}

// The signature and the header chunk alone: a file announcing a picture it does not hold.
inline bool WritePngHeader(std::string const& path, uint32_t width, uint32_t height)
{
    PngFixture header;
    header.width = width;
    header.height = height;
    return pictureFixtureDetail::WritePng(path, header, true);
}

// Puts a chunk header announcing length bytes of the given chunk type right after the header chunk, with
// nothing of its data behind it: the rest of the picture follows.
inline bool InsertPngChunkHeader(std::string const& path, uint32_t length, char const type[4])
{
    std::vector<unsigned char> bytes = ReadFileBytes(path);
    size_t const afterHeader = 8 + 4 + 4 + 13 + 4;
    if (bytes.size() < afterHeader)
        return false;
    unsigned char const header[8] = { (unsigned char)(length >> 24), (unsigned char)(length >> 16),
        (unsigned char)(length >> 8), (unsigned char)length, (unsigned char)type[0], (unsigned char)type[1],
        (unsigned char)type[2], (unsigned char)type[3] };
    bytes.insert(bytes.begin() + long(afterHeader), header, header + 8);
    return WriteFileBytes(path, bytes);
}

// rgb: width × height pixels of 3 bytes. progressive writes the picture in several scans; fullChroma keeps
// every colour sample (4:4:4) instead of one for each 2 × 2 pixels.
inline bool WriteJpegFixture(std::string const& path, int width, int height, std::vector<unsigned char> const& rgb,
    int quality = 90, bool progressive = false, bool fullChroma = false)
{
    FILE* stream = fopen(path.c_str(), "wb");
    if (!stream)
        return false;
    jpeg_compress_struct jpeg {};
    jpeg_error_mgr errors;
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    jpeg_stdio_dest(&jpeg, stream);
    jpeg.image_width = JDIMENSION(width);
    jpeg.image_height = JDIMENSION(height);
    jpeg.input_components = 3;
    jpeg.in_color_space = JCS_RGB;
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, quality, TRUE);
    if (fullChroma)
        jpeg.comp_info[0].h_samp_factor = jpeg.comp_info[0].v_samp_factor = 1;
    if (progressive)
        jpeg_simple_progression(&jpeg);
    jpeg_start_compress(&jpeg, TRUE);
    while (jpeg.next_scanline < jpeg.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.data()) + size_t(jpeg.next_scanline) * width * 3;
        jpeg_write_scanlines(&jpeg, &row, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    return fclose(stream) == 0;
}

// The offset of the first marker 0xFF code in a JPEG file, or 0 when there is none.
inline size_t JpegMarkerOffset(std::vector<unsigned char> const& bytes, unsigned char code)
{
    for (size_t i = 2; i + 1 < bytes.size(); i++) {
        if (bytes[i] == 0xFF && bytes[i + 1] == code)
            return i;
    }
    return 0;
}

// Rewrites the frame header's size, baseline or progressive: the data stays that of the picture it was written
// for.
inline bool PatchJpegSize(std::string const& path, uint16_t width, uint16_t height)
{
    std::vector<unsigned char> bytes = ReadFileBytes(path);
    size_t frame = JpegMarkerOffset(bytes, 0xC0);
    if (frame == 0)
        frame = JpegMarkerOffset(bytes, 0xC2);
    if (frame == 0 || frame + 9 > bytes.size())
        return false;
    // FF C0, length (2), precision (1), height (2), width (2).
    bytes[frame + 5] = (unsigned char)(height >> 8);
    bytes[frame + 6] = (unsigned char)height;
    bytes[frame + 7] = (unsigned char)(width >> 8);
    bytes[frame + 8] = (unsigned char)width;
    return WriteFileBytes(path, bytes);
}

// The layout of a TIFF with one strip for the whole picture.
struct TiffLayout {
    uint32_t width;
    uint32_t height;
    int samplesPerPixel;
    int bitsPerSample;
    uint16_t photometric;
};

// Writes the layout's tags, then the strip with write(tiff, bytes the layout says the strip holds); false when
// the file cannot be made or write reports failure.
template <typename WriteStrip> bool WriteTiff(std::string const& path, TiffLayout const& layout, WriteStrip&& write)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, layout.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, layout.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bitsPerSample);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, layout.samplesPerPixel);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, layout.height);
    if (layout.samplesPerPixel == 4 || layout.samplesPerPixel == 2) {
        uint16_t const extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    tmsize_t const bytes = tmsize_t(layout.width) * layout.height * layout.samplesPerPixel * layout.bitsPerSample / 8;
    bool const written = write(tiff, bytes);
    TIFFClose(tiff);
    return written;
}

// samples: width × height pixels of samplesPerPixel samples, each bitsPerSample wide in the machine's order;
// grey below three samples, RGB from three, the last one alpha when there are two or four.
inline bool WriteTiffFixture(std::string const& path, uint32_t width, uint32_t height, int samplesPerPixel,
    int bitsPerSample, void const* samples)
{
    uint16_t const photometric = samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    return WriteTiff(
        path, { width, height, samplesPerPixel, bitsPerSample, photometric }, [&](TIFF* tiff, tmsize_t bytes) {
            return TIFFWriteEncodedStrip(tiff, 0, const_cast<void*>(samples), bytes) == bytes;
        });
}

// A TIFF whose one strip of 16 bytes stands for an RGB picture of the size given.
inline bool WriteTiffHeader(std::string const& path, uint32_t width, uint32_t height)
{
    return WriteTiff(path, { width, height, 3, 8, PHOTOMETRIC_RGB }, [](TIFF* tiff, tmsize_t) {
        unsigned char strip[16] = {};
        return TIFFWriteRawStrip(tiff, 0, strip, sizeof strip) == sizeof strip;
    });
}

// A TIFF that opens but that libtiff's RGBA reader refuses: an RGB picture of one channel.
inline bool WriteTiffRgbOfOneChannel(std::string const& path, uint32_t width, uint32_t height)
{
    return WriteTiff(path, { width, height, 1, 8, PHOTOMETRIC_RGB }, [](TIFF* tiff, tmsize_t bytes) {
        std::vector<unsigned char> strip(size_t(bytes), 0x80);
        return TIFFWriteEncodedStrip(tiff, 0, strip.data(), bytes) == bytes;
    });
}

// A TIFF directory without the size tags, which a TIFF must have.
inline bool WriteTiffWithoutSize(std::string const& path)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        return false;
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    bool const written = TIFFWriteDirectory(tiff) == 1;
    TIFFClose(tiff);
    return written;
}
