/*
 * Copies FreeType coverage into owned 8-bit bitmaps, derives blurred and pre-masked shadow bitmaps
 * from them, and blends coverage into a surface's pixels in one colour. Each draw function hands
 * Blit a row blend. Blit clips the bitmap's placement to the surface through Clip, then calls that
 * blend once per covered row with the row's first pixel, its coverage and its count. draw_bitmap
 * uses PlainBlend, which skips or fills whole blocks of 4 or 8 pixels and blends the rest in
 * vector lanes or one pixel at a time. The other three blend pixel by pixel through EachPixel, and
 * the gamma forms use the shared tables from Gamma().
 */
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
    // Entry i is byte i's linear value scaled to 0-65535; the 16 bits keep dark bytes apart, so
    // byte 1 becomes 9 here where 8 bits would round it to 0.
    uint16_t toLinear[256];
    // Indexed by any 16-bit linear value, so Blend turns its average back into a byte with one
    // lookup.
    uint8_t toGamma[65536];

    GammaTables()
    {
        for (int i = 0; i < 256; i++)
            toLinear[i] = uint16_t(std::lround(std::pow(i / 255.0, 1.6) * 65535.0));
        for (int j = 0; j < 65536; j++)
            toGamma[j] = uint8_t(std::clamp(std::lround(std::pow(j / 65535.0, 0.625) * 255.0), 0L, 255L));
    }

    // Weighted average of the two bytes in linear light, k/255 of it the colour, rounded, then
    // mapped back to a byte. The sum is at most 255 × 65535, which fits an unsigned, and the
    // quotient is at most 65535, a valid index. Example: k 128, colour 255, old 0 gives (128 ×
    // 65535 + 127) / 255 = 32896, which maps back to about 166 rather than a plain blend's 128.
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

// Places the bitmap's top-left at (x × scale + left, y × scale − top) and clips that rectangle to
// the target; the 64-bit origins keep x × scale from overflowing int. Returns false, drawing
// nothing, for an empty bitmap, an empty target or no overlap. Example: scale 2, x 10, left 3 give
// originX 23; if the clip starts at device column 25, coverage starts at column 2 of the first
// visible row.
bool Clip(ClsGlyphBitmap const& bitmap, int x, int y, int left, int top, BlitArea& blit)
{
    if (bitmap.IsEmpty() || blit.target.IsEmpty())
        return false;
    long long const originX = (long long)x * blit.target.scale + left;
    long long const originY = (long long)y * blit.target.scale - top;
    blit.area = blit.target.Clipped(originX, originY, originX + bitmap.width, originY + bitmap.rows);
    if (blit.area.IsEmpty())
        return false;
    // Rows advance downward in memory by |pitch|, as ClsGlyphBitmap::Row does, whatever the
    // pitch's sign.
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
    // Pixels are 4 bytes apart and coverage 1 byte apart; a count of 0 blends nothing.
    return [blend](unsigned char* pixel, unsigned char const* coverage, long long count) {
        for (long long i = 0; i < count; i++, pixel += 4)
            blend(pixel, unsigned(coverage[i]));
    };
}

unsigned ScaledCoverage(unsigned k, unsigned char opacity)
{
    // Rounded k × opacity / 255, always 0-255. Opacity 255 returns k untouched, so full coverage
    // stays exactly 255 and keeps the exact-colour path. Example: k 255, opacity 128 gives (32640
    // + 127) / 255 = 128.
    return opacity == 255 ? k : (k * opacity + 127) / 255;
}

// The plain blend of one colour: a pixel of coverage k between none and full becomes
// old + floor(((colour − old) × k + 128) / 256) in each channel, which is (old × (256 − k) + colour × k + 128)
// >> 8 (old × 256 passes the floor unchanged), and alpha 255.
struct PlainBlend {
    // The colour as one opaque pixel, written whole where coverage is full.
    uint32_t packed;
    // The colour's red-and-blue lanes and its green lane, masked apart as One blends them.
    uint32_t redBlue;
    uint32_t green;
    unsigned opacity; // each coverage k weighs ScaledCoverage(k, opacity)
    // The colour, and 255 in the alpha lanes, in the lanes of both block sizes: made once a glyph, not once a row.
    PixelBlock<4>::Lanes lanes4, opaque4;
    PixelBlock<8>::Lanes lanes8, opaque8;

    PlainBlend(colourRGB c, unsigned char alpha)
        : packed(OpaquePixel(c.r, c.g, c.b))
        , redBlue(packed & 0x00FF00FFu)
        , green(packed & 0x0000FF00u)
        , opacity(alpha)
    {
        PixelBlock<4>::Every(lanes4, c.r, c.g, c.b, 255);
        PixelBlock<4>::Every(opaque4, 0, 0, 0, 255);
        PixelBlock<8>::Every(lanes8, c.r, c.g, c.b, 255);
        PixelBlock<8>::Every(opaque8, 0, 0, 0, 255);
    }

    void One(unsigned char* pixel, unsigned k) const
    {
        // No coverage leaves the pixel untouched, its alpha included.
        if (k == 0)
            return;
        // Full coverage writes the colour exactly, because the >> 8 blend falls short there: old
        // 0, colour 255 and k 255 give (65025 + 128) >> 8 = 254.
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
        // Example for one lane: old 0, colour 255, k 128 give (32640 + 128) >> 8 = 128. The final
        // mask drops whatever a lane's result carried or borrowed into the gap beside it.
        uint32_t const newRedBlue = (oldRedBlue + (((redBlue - oldRedBlue) * k + 0x00800080u) >> 8)) & 0x00FF00FFu;
        uint32_t const newGreen = (oldGreen + (((green - oldGreen) * k + 0x00008000u) >> 8)) & 0x0000FF00u;
        uint32_t const blended = newRedBlue | newGreen | 0xFF000000u;
        std::memcpy(pixel, &blended, 4);
    }

    // Glyphs are mostly runs of no coverage and of full coverage: a block of pixels is skipped or filled whole
    // (at full opacity), and the edges between blend a block at a time in vector lanes, the coverage scaled
    // there too. Moves the three on past the blocks done.
    template <int Pixels, bool Scaled>
    PIXEL_BLOCK_INLINE void Blocks(unsigned char*& pixel, unsigned char const*& coverage, long long& count) const
    {
        using Block = PixelBlock<Pixels>;
        using Lanes = typename Block::Lanes;
        Lanes const& lanes = Colour<Pixels>(lanes4, lanes8);
        Lanes const& opaque = Colour<Pixels>(opaque4, opaque8);
        // A block's coverage is read as one integer: all bytes 0 means skip, all bytes 255 means
        // fill. For 4 pixels only the low 32 bits are read and the rest stay 0 from the
        // initialiser, so full is 0xFFFFFFFF.
        uint64_t const none = 0, full = Pixels == 8 ? ~uint64_t(0) : 0xFFFFFFFFu;
        for (; count >= Pixels; count -= Pixels, pixel += Block::kBytes, coverage += Pixels) {
            uint64_t covers = 0;
            std::memcpy(&covers, coverage, Pixels);
            if (covers == none)
                continue;
            // Only unscaled rows fill, since with opacity below 255 a coverage of 255 scales below
            // 255 and must blend.
            if (!Scaled && covers == full) {
                FillRun(pixel, Pixels, packed);
                continue;
            }
            Lanes k1, k2, d1, d2;
            // Each pixel's coverage goes into all four of its lanes, alpha included; Blend then
            // sets alpha through opaque.
            Block::SpreadBytes(coverage, k1, k2);
            if constexpr (Scaled) {
                // (k × opacity + 127) / 255, as x / 255 = (x + 1 + (x >> 8)) >> 8 for x up to 65534.
                uint16_t const weight = uint16_t(opacity);
                // Example: k 255 and opacity 200 give x = 51127, and (51127 + 1 + 199) >> 8 = 200,
                // as ScaledCoverage gives. Opacity here is at most 254, so the largest x is 255 ×
                // 254 + 127 = 64897, and the sum after it still fits a 16-bit lane.
                Lanes const x1 = k1 * weight + 127, x2 = k2 * weight + 127;
                k1 = (x1 + 1 + (x1 >> 8)) >> 8;
                k2 = (x2 + 1 + (x2 >> 8)) >> 8;
            }
            // Both halves are loaded, blended and stored in place; the loop header then moves
            // pixel, coverage and count past the block.
            Block::Load(pixel, d1, d2);
            Blend(d1, k1, lanes, opaque);
            Blend(d2, k2, lanes, opaque);
            Block::Store(pixel, d1, d2);
        }
    }

    template <int Pixels>
    static PIXEL_BLOCK_INLINE typename PixelBlock<Pixels>::Lanes const& Colour(
        PixelBlock<4>::Lanes const& four, PixelBlock<8>::Lanes const& eight)
    {
        // Picks at compile time the constant made for this block size, so the 8-pixel loop reads
        // the 32-byte lanes and the 4-pixel loop the 16-byte ones.
        if constexpr (Pixels == 4)
            return four;
        else
            return eight;
    }

    template <typename Lanes>
    static PIXEL_BLOCK_INLINE void Blend(Lanes& old, Lanes const& k, Lanes const& lanes, Lanes const& opaque)
    {
        Lanes blended;
        // Same rounded formula as One, so pixels blended in blocks and singly come out the same.
        BlendLanes(old, lanes, k, blended);
        // Full coverage takes the colour itself; no coverage keeps the pixel, alpha included.
        Lanes const full = (Lanes)(k == 255);
        Lanes const some = (Lanes)(k != 0);
        // Example: k 255 takes the colour and alpha 255 from lanes. k 0 keeps blended, which
        // equals old there, and ORs in nothing.
        old = ((blended & ~full) | (lanes & full)) | (opaque & some);
    }

    void Row(unsigned char* pixel, unsigned char const* coverage, long long count) const
    {
        // Opacity is tested once per row, so the block loops carry no branch on it.
        if (opacity == 255)
            RowOf<false>(pixel, coverage, count);
        else
            RowOf<true>(pixel, coverage, count);
    }

    template <bool Scaled> void RowOf(unsigned char* pixel, unsigned char const* coverage, long long count) const
    {
#if PIXEL_HAS_AVX2
        // UseAvx2 asks at run time, so the AVX2 body runs only on a processor that has it.
        if (UseAvx2()) {
            RowAvx2<Scaled>(pixel, coverage, count);
            return;
        }
#endif
        // Blocks leaves 0-3 pixels in count, and these go through One with the same scaled
        // coverage.
        Blocks<4, Scaled>(pixel, coverage, count);
        for (; count > 0; count--, pixel += 4)
            One(pixel, ScaledCoverage(*coverage++, (unsigned char)opacity));
    }

#if PIXEL_HAS_AVX2
    template <bool Scaled>
    PIXEL_AVX2 void RowAvx2(unsigned char* pixel, unsigned char const* coverage, long long count) const
    {
        // After the 8-pixel blocks, at most one 4-pixel block and then 0-3 single pixels remain.
        // Example: count 15 is one block of 8, one of 4 and 3 singles.
        Blocks<8, Scaled>(pixel, coverage, count);
        Blocks<4, Scaled>(pixel, coverage, count);
        for (; count > 0; count--, pixel += 4)
            One(pixel, ScaledCoverage(*coverage++, (unsigned char)opacity));
    }
#endif
};

} // namespace

bool CopyGlyphCoverage(FT_LibraryRec_* library, FT_Bitmap_ const& source, ClsGlyphBitmap& copy)
{
    // copy is emptied first, so every false return leaves an empty bitmap.
    copy = ClsGlyphBitmap();
    FT_Bitmap converted;
    FT_Bitmap_Init(&converted);
    FT_Bitmap const* grey = &source;
    unsigned char spread = 1;
    // Alignment 1 unpacks one bit a pixel into one byte a pixel. converted's memory is released on
    // every return after this point.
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
    // Takes |pitch| × rows bytes, so each row's padding past width is copied too. A zero-size
    // bitmap, such as a space's, leaves copy empty and still succeeds.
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
    // A negative blur acts as 0 and pads nothing.
    blur = std::max(blur, 0);
    // Example: width 10, pitch 12, rows 14 and blur 3 give pitch 18 and 20 rows. Glyph row r lands
    // in padded row r + 3 from column 3, and the shadow is 16 wide.
    int const pitch = std::abs(glyph.pitch) + 2 * blur;
    int const rows = glyph.rows + 2 * blur;
    size_t const bytes = size_t(pitch) * size_t(rows);
    // The () zero-fills padded, so the margins and the bytes past width in each row read as no
    // coverage.
    std::unique_ptr<unsigned char[]> padded(new (std::nothrow) unsigned char[bytes]());
    shadow.buffer.reset(new (std::nothrow) unsigned char[bytes]);
    if (!padded || !shadow.buffer) {
        // Resetting frees shadow's buffer when only padded failed; padded frees itself.
        shadow = ClsGlyphBitmap();
        return false;
    }
    for (int row = 0; row < glyph.rows; row++)
        std::memcpy(&padded[size_t(row + blur) * size_t(pitch) + size_t(blur)], glyph.Row(row), size_t(glyph.width));
    // Reads padded and writes shadow's buffer, both pitch × rows bytes.
    gaussianBlurMono(padded.get(), shadow.buffer.get(), pitch, rows, blur);
    shadow.rows = rows;
    shadow.width = glyph.width + 2 * blur;
    shadow.pitch = pitch;
    return true;
}

bool PrepareShadowBitmap(ClsGlyphBitmap const& shadow, ClsGlyphBitmap const& glyph, unsigned char opacity, int glyphX,
    int glyphY, ClsGlyphBitmap& prepared)
{
    prepared = ClsGlyphBitmap();
    if (shadow.IsEmpty())
        return true;
    // Rows are packed at the shadow's width, dropping the source rows' padding bytes.
    int const pitch = shadow.width;
    prepared.buffer.reset(new (std::nothrow) unsigned char[size_t(pitch) * size_t(shadow.rows)]);
    if (!prepared.buffer)
        return false;
    for (int j = 0; j < shadow.rows; j++) {
        unsigned char const* from = shadow.Row(j);
        unsigned char* to = prepared.buffer.get() + size_t(j) * size_t(pitch);
        // Example: glyphX −2 and glyphY −2 pair shadow pixel (5, 4) with glyph pixel (3, 2). A row
        // outside the glyph leaves over null, so nothing in it is hidden.
        int const glyphRow = j + glyphY;
        unsigned char const* over
            = glyph.IsEmpty() || glyphRow < 0 || glyphRow >= glyph.rows ? nullptr : glyph.Row(glyphRow);
        for (int i = 0; i < shadow.width; i++) {
            int const glyphColumn = i + glyphX;
            // Only full glyph coverage hides the shadow; partial coverage blends over what lies
            // beneath, so the shadow there must stay.
            bool const hidden = over && glyphColumn >= 0 && glyphColumn < glyph.width && over[glyphColumn] == 255;
            to[i] = hidden ? 0 : (unsigned char)ScaledCoverage(from[i], opacity);
        }
    }
    prepared.rows = shadow.rows;
    prepared.width = shadow.width;
    prepared.pitch = pitch;
    return true;
}

void draw_bitmap(ClsGlyphBitmap const& bitmap, ClsSurface const& surface, int x, int y, int left, int top,
    colourRGB colour, unsigned char opacity)
{
    // Built once per call, so the colour's lanes are made once a glyph and not once a row.
    PlainBlend const blend(colour, opacity);
    Blit(bitmap, surface, x, y, left, top, opacity,
        [&](unsigned char* pixel, unsigned char const* coverage, long long count) {
            blend.Row(pixel, coverage, count);
        });
}

void draw_bitmap_gamma(ClsGlyphBitmap const& bitmap, ClsSurface const& surface, int x, int y, int left, int top,
    colourRGB colour, unsigned char opacity)
{
    GammaTables const& gamma = Gamma();
    uint32_t const packed = OpaquePixel(colour.r, colour.g, colour.b);
    // Unlike draw_bitmap, every pixel goes through the gamma tables one at a time, with no block
    // paths.
    Blit(bitmap, surface, x, y, left, top, opacity, EachPixel([&](unsigned char* pixel, unsigned k) {
        // Same scaling and the same 0 and 255 cases as PlainBlend, so only partly covered pixels
        // differ from draw_bitmap.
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
        // A zero weight leaves the pixel as it was, alpha included.
        if (a == 0)
            return;
        // Weights 255 − a and a, then a shift by 8. Example: old 0, colour 200, a 128 give (200 ×
        // 128) >> 8 = 100.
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
        // Same weight as draw_bitmap1, averaged in linear light. There is no separate case for a =
        // 255: the tables decide that pixel too.
        pixel[0] = gamma.Blend(a, colour.r, pixel[0]);
        pixel[1] = gamma.Blend(a, colour.g, pixel[1]);
        pixel[2] = gamma.Blend(a, colour.b, pixel[2]);
        pixel[3] = 255;
    }));
}
