#include "gui/graphics/glyphBitmap.h"

#include "gui/graphics/blur.h"
#include "gui/graphics/colour.h"
#include "gui/graphics/devicePixels.h"
#include "gui/graphics/pixelVectors.h"
#include "gui/graphics/surface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Linear light is coverage-weighted in 16 bits: to-linear = (i / 255)^1.6, to-gamma its inverse.
struct GammaTables {
    uint16_t toLinear[256];
    uint8_t toGamma[65536];

    GammaTables()
    {
        for (int i = 0; i < 256; i++)
            toLinear[i] = uint16_t(std::lround(std::pow(i / 255.0, 1.6) * 65535.0));
        for (int j = 0; j < 65536; j++)
            toGamma[j] = uint8_t(std::clamp(std::lround(std::pow(j / 65535.0, 0.625) * 255.0), 0L, 255L));
    }

    unsigned char Blend(unsigned k, unsigned char colour, unsigned char old) const
    {
        return toGamma[(k * toLinear[colour] + (255 - k) * toLinear[old] + 127) / 255];
    }
};

// Built by the first render thread that needs them; the others wait for that one (a function-local static).
GammaTables const& Gamma()
{
    static GammaTables const tables;
    return tables;
}

// The device pixels the bitmap covers inside the surface's clip area, and their coverage.
struct BlitArea {
    DevicePixels target;
    DeviceArea area;
    unsigned char const* coverage = nullptr; // of the area's first pixel
    long pitch = 0;
};

bool Clip(ClsGlyphBitmap const& bitmap, int x, int y, int left, int top, BlitArea& blit)
{
    if (bitmap.IsEmpty() || blit.target.IsEmpty())
        return false;
    long long const originX = (long long)x * blit.target.scale + left;
    long long const originY = (long long)y * blit.target.scale - top;
    blit.area = blit.target.Clipped(originX, originY, originX + bitmap.width, originY + bitmap.rows);
    if (blit.area.IsEmpty())
        return false;
    blit.pitch = std::abs(bitmap.pitch);
    blit.coverage = bitmap.Row(int(blit.area.top - originY)) + (blit.area.left - originX);
    return true;
}

// Walks the covered rows, handing blendRow each row's first pixel, its coverage and the pixel count.
template <typename BlendRow>
void Blit(ClsGlyphBitmap const& bitmap, ClsSurface const& surface, int x, int y, int left, int top,
    unsigned char opacity, BlendRow&& blendRow)
{
    BlitArea blit { DevicePixels(surface), {}, nullptr, 0 };
    if (opacity == 0 || !Clip(bitmap, x, y, left, top, blit))
        return;
    long long const columns = blit.area.right - blit.area.left;
    for (long long py = blit.area.top; py < blit.area.bottom; py++)
        blendRow(blit.target.At(blit.area.left, py), blit.coverage + (py - blit.area.top) * blit.pitch, columns);
}

// A row blend made of a pixel blend: blend(pixel, coverage) for each pixel.
template <typename BlendPixel> auto EachPixel(BlendPixel blend)
{
    return [blend](unsigned char* pixel, unsigned char const* coverage, long long count) {
        for (long long i = 0; i < count; i++, pixel += 4)
            blend(pixel, unsigned(coverage[i]));
    };
}

unsigned ScaledCoverage(unsigned k, unsigned char opacity)
{
    return opacity == 255 ? k : (k * opacity + 127) / 255;
}

// The plain blend of one colour: a pixel of coverage k between none and full becomes
// old + floor(((colour − old) × k + 128) / 256) in each channel, which is (old × (256 − k) + colour × k + 128)
// >> 8 (old × 256 passes the floor unchanged), and alpha 255.
struct PlainBlend {
    uint32_t packed;
    uint32_t redBlue;
    uint32_t green;
    PixelLanes lanes;

    explicit PlainBlend(colourRGB colour)
        : packed(OpaquePixel(colour.r, colour.g, colour.b))
        , redBlue(packed & 0x00FF00FFu)
        , green(packed & 0x0000FF00u)
        , lanes(EveryPixel(colour.r, colour.g, colour.b, 255))
    {
    }

    void One(unsigned char* pixel, unsigned k) const
    {
        if (k == 0)
            return;
        if (k == 255) {
            std::memcpy(pixel, &packed, 4);
            return;
        }
        // Red and blue move together in one multiplication, green in another: the lanes are 16 bits apart, so
        // a lane's negative difference borrows only from bits the masks clear.
        uint32_t old;
        std::memcpy(&old, pixel, 4);
        uint32_t const oldRedBlue = old & 0x00FF00FFu;
        uint32_t const oldGreen = old & 0x0000FF00u;
        uint32_t const newRedBlue = (oldRedBlue + (((redBlue - oldRedBlue) * k + 0x00800080u) >> 8)) & 0x00FF00FFu;
        uint32_t const newGreen = (oldGreen + (((green - oldGreen) * k + 0x00008000u) >> 8)) & 0x0000FF00u;
        uint32_t const blended = newRedBlue | newGreen | 0xFF000000u;
        std::memcpy(pixel, &blended, 4);
    }

    // Glyphs are mostly runs of no coverage and of full coverage: four pixels at a time are skipped or filled
    // whole, and the edges between blend four at a time in vector lanes.
    void Row(unsigned char* pixel, unsigned char const* coverage, long long count) const
    {
        long long i = 0;
        for (; i + 4 <= count; i += 4, pixel += 16)
            Four(pixel, coverage + i);
        for (; i < count; i++, pixel += 4)
            One(pixel, coverage[i]);
    }

    void Four(unsigned char* pixels, unsigned char const* coverage) const
    {
        uint32_t four;
        std::memcpy(&four, coverage, 4);
        if (four == 0)
            return;
        if (four == 0xFFFFFFFFu) {
            FillRun(pixels, 4, packed);
            return;
        }
        PixelLanes const k01 = { coverage[0], coverage[0], coverage[0], coverage[0], coverage[1], coverage[1],
            coverage[1], coverage[1] };
        PixelLanes const k23 = { coverage[2], coverage[2], coverage[2], coverage[2], coverage[3], coverage[3],
            coverage[3], coverage[3] };
        PixelLanes first, second;
        LoadFourPixels(pixels, first, second);
        StoreFourPixels(pixels, Blend(first, k01), Blend(second, k23));
    }

    PixelLanes Blend(PixelLanes old, PixelLanes k) const
    {
        PixelLanes const blended = (old * (256 - k) + lanes * k + 128) >> 8;
        // Full coverage takes the colour itself; no coverage keeps the pixel, alpha included.
        PixelLanes const full = (PixelLanes)(k == 255);
        PixelLanes const some = (PixelLanes)(k != 0);
        return ((blended & ~full) | (lanes & full)) | (OpaqueLanes() & some);
    }
};

} // namespace

bool CopyGlyphCoverage(FT_LibraryRec_* library, FT_Bitmap_ const& source, ClsGlyphBitmap& copy)
{
    copy = ClsGlyphBitmap();
    FT_Bitmap converted;
    FT_Bitmap_Init(&converted);
    FT_Bitmap const* grey = &source;
    unsigned char spread = 1;
    if (source.pixel_mode == FT_PIXEL_MODE_MONO) {
        if (FT_Bitmap_Convert(library, &source, &converted, 1) != 0) {
            FT_Bitmap_Done(library, &converted);
            return false;
        }
        grey = &converted;
        spread = 255; // the conversion gives 0 and 1
    } else if (source.pixel_mode != FT_PIXEL_MODE_GRAY) {
        return true;
    }
    size_t const bytes = size_t(std::abs(grey->pitch)) * grey->rows;
    if (bytes > 0) {
        copy.buffer.reset(new (std::nothrow) unsigned char[bytes]);
        if (!copy.buffer) {
            FT_Bitmap_Done(library, &converted);
            return false;
        }
        for (size_t i = 0; i < bytes; i++)
            copy.buffer[i] = (unsigned char)(grey->buffer[i] * spread);
        copy.rows = int(grey->rows);
        copy.width = int(grey->width);
        copy.pitch = grey->pitch;
    }
    FT_Bitmap_Done(library, &converted);
    return true;
}

bool MakeShadowBitmap(ClsGlyphBitmap const& glyph, int blur, ClsGlyphBitmap& shadow)
{
    shadow = ClsGlyphBitmap();
    if (glyph.IsEmpty())
        return true;
    blur = std::max(blur, 0);
    int const pitch = std::abs(glyph.pitch) + 2 * blur;
    int const rows = glyph.rows + 2 * blur;
    size_t const bytes = size_t(pitch) * size_t(rows);
    std::unique_ptr<unsigned char[]> padded(new (std::nothrow) unsigned char[bytes]());
    shadow.buffer.reset(new (std::nothrow) unsigned char[bytes]);
    if (!padded || !shadow.buffer) {
        shadow = ClsGlyphBitmap();
        return false;
    }
    for (int row = 0; row < glyph.rows; row++)
        std::memcpy(&padded[size_t(row + blur) * size_t(pitch) + size_t(blur)], glyph.Row(row), size_t(glyph.width));
    gaussianBlurMono(padded.get(), shadow.buffer.get(), pitch, rows, blur);
    shadow.rows = rows;
    shadow.width = glyph.width + 2 * blur;
    shadow.pitch = pitch;
    return true;
}

void draw_bitmap(ClsGlyphBitmap const& bitmap, ClsSurface const& surface, int x, int y, int left, int top,
    colourRGB colour, unsigned char opacity)
{
    PlainBlend const blend(colour);
    if (opacity == 255) {
        Blit(bitmap, surface, x, y, left, top, opacity,
            [&](unsigned char* pixel, unsigned char const* coverage, long long count) {
                blend.Row(pixel, coverage, count);
            });
        return;
    }
    Blit(bitmap, surface, x, y, left, top, opacity,
        [&](unsigned char* pixel, unsigned char const* coverage, long long count) {
            // Coverage scaled by the opacity, in pieces of a size no glyph row reaches.
            unsigned char scaled[256];
            for (long long done = 0; done < count; done += 256) {
                long long const n = std::min(count - done, 256LL);
                for (long long i = 0; i < n; i++)
                    scaled[i] = (unsigned char)ScaledCoverage(coverage[done + i], opacity);
                blend.Row(pixel + done * 4, scaled, n);
            }
        });
}

void draw_bitmap_gamma(ClsGlyphBitmap const& bitmap, ClsSurface const& surface, int x, int y, int left, int top,
    colourRGB colour, unsigned char opacity)
{
    GammaTables const& gamma = Gamma();
    uint32_t const packed = OpaquePixel(colour.r, colour.g, colour.b);
    Blit(bitmap, surface, x, y, left, top, opacity, EachPixel([&](unsigned char* pixel, unsigned k) {
        k = ScaledCoverage(k, opacity);
        if (k == 0)
            return;
        if (k == 255) {
            std::memcpy(pixel, &packed, 4);
            return;
        }
        pixel[0] = gamma.Blend(k, colour.r, pixel[0]);
        pixel[1] = gamma.Blend(k, colour.g, pixel[1]);
        pixel[2] = gamma.Blend(k, colour.b, pixel[2]);
        pixel[3] = 255;
    }));
}

void draw_bitmap1(ClsGlyphBitmap const& bitmap, ClsSurface const& surface, int x, int y, int left, int top,
    colourRGB colour, unsigned char opacity)
{
    Blit(bitmap, surface, x, y, left, top, opacity, EachPixel([&](unsigned char* pixel, unsigned k) {
        unsigned const a = opacity == 255 ? k : blend(opacity, (unsigned char)k);
        if (a == 0)
            return;
        pixel[0] = (unsigned char)((pixel[0] * (255 - a) + colour.r * a) >> 8);
        pixel[1] = (unsigned char)((pixel[1] * (255 - a) + colour.g * a) >> 8);
        pixel[2] = (unsigned char)((pixel[2] * (255 - a) + colour.b * a) >> 8);
        pixel[3] = 255;
    }));
}

void draw_bitmap_gamma1(ClsGlyphBitmap const& bitmap, ClsSurface const& surface, int x, int y, int left, int top,
    colourRGB colour, unsigned char opacity)
{
    GammaTables const& gamma = Gamma();
    Blit(bitmap, surface, x, y, left, top, opacity, EachPixel([&](unsigned char* pixel, unsigned k) {
        unsigned const a = opacity == 255 ? k : blend(opacity, (unsigned char)k);
        if (a == 0)
            return;
        pixel[0] = gamma.Blend(a, colour.r, pixel[0]);
        pixel[1] = gamma.Blend(a, colour.g, pixel[1]);
        pixel[2] = gamma.Blend(a, colour.b, pixel[2]);
        pixel[3] = 255;
    }));
}
