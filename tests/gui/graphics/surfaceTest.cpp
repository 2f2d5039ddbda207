/*
 * Tests for ClsSurface, a four-byte-per-pixel buffer described by a rectangle, a scale and a row
 * stride. It either holds memory from Alloc, AllocLike or ScaleFrom, or points at a caller's
 * buffer given to Set. Of reads that state back through Get into a Geometry. ExpectEmpty checks
 * the state shared by a default-constructed surface, one after Free, one after a refused Alloc or
 * AllocLike, and one that has been moved from. The tests cover size arithmetic, refusal of sizes
 * that overflow, borrowing, moves, AllocLike reuse, clipped row copies in CopyFrom, and the inputs
 * ScaleFrom accepts.
 */
#include "gui/graphics/surface.h"
#include "tests/support/gui/testSurface.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Every field except pixels starts at a value the empty state never has. ExpectEmpty can only pass
// if Get really writes the coordinates, scale and stride.
struct Geometry {
    unsigned char* pixels = nullptr;
    int x1 = -1, y1 = -1, x2 = -1, y2 = -1, scale = -1;
    unsigned long stride = 1;
};

Geometry Of(ClsSurface const& surface)
{
    Geometry g;
    EXPECT_TRUE(surface.Get(g.pixels, g.x1, g.y1, g.x2, g.y2, g.scale, g.stride));
    return g;
}

void ExpectEmpty(ClsSurface const& surface)
{
    Geometry const g = Of(surface);
    EXPECT_EQ(g.pixels, nullptr);
    EXPECT_EQ(g.x1, 0);
    EXPECT_EQ(g.y1, 0);
    EXPECT_EQ(g.x2, 0);
    EXPECT_EQ(g.y2, 0);
    EXPECT_EQ(g.scale, 1);
    EXPECT_EQ(g.stride, 0u);
}

bool AllZero(unsigned char const* bytes, unsigned long count)
{
    for (unsigned long i = 0; i < count; i++) {
        if (bytes[i])
            return false;
    }
    return true;
}

TEST(SurfaceTest, AllocGivesAZeroedBufferOfTheScaledSize)
{
    ClsSurface surface;
    ExpectEmpty(surface);
    // Stride 0 asks for packed rows of 100 × 2 × 4 = 800 bytes. There are 50 × 2 = 100 rows,
    // giving 80000 bytes. The rectangle stays in unscaled units, and the scale is reported
    // separately.
    ASSERT_TRUE(surface.Alloc(100, 50, 2, 0));
    Geometry g = Of(surface);
    EXPECT_EQ(surface.GetSize(), 80000u);
    EXPECT_EQ(g.stride, 800u);
    EXPECT_EQ(g.scale, 2);
    EXPECT_EQ(ClsRect(g.x1, g.y1, g.x2, g.y2), ClsRect(0, 0, 100, 50));
    EXPECT_TRUE(AllZero(g.pixels, 80000));

    // An explicit stride of 64, wider than the 40-byte row, is used as given. The size becomes 64
    // × 10 = 640, and the padding bytes are zeroed too.
    ASSERT_TRUE(surface.Alloc(10, 10, 1, 64));
    g = Of(surface);
    EXPECT_EQ(g.stride, 64u);
    EXPECT_EQ(surface.GetSize(), 640u);
    EXPECT_TRUE(AllZero(g.pixels, 640));

    EXPECT_TRUE(surface.Free());
    ExpectEmpty(surface);
}

TEST(SurfaceTest, AllocRefusesSizesItCannotHoldAndLeavesTheSurfaceEmpty)
{
    // Each case starts from a surface that already holds a buffer, so a refusal must also drop
    // that buffer. Scale 2 on 16384 × 8192 reaches 2^31 again. A stride of 256 over 2^24 rows
    // reaches 2^32 bytes, although a packed row would need only 40.
    struct {
        int width, height, scale;
        unsigned long stride;
    } const cases[] = {
        { -1, 10, 1, 0 },
        { 10, -1, 1, 0 },
        { 10, 10, 0, 0 },
        { 10, 10, -2, 0 },
        // 32768 × 16384 × 4 is 2^31 bytes, one beyond the limit; each factor fits an int.
        { 32768, 16384, 1, 0 },
        { 16384, 8192, 2, 0 },
        { 1 << 30, 1 << 30, 1 << 30, 0 },
        { 10, 1 << 24, 1, 1 << 8 },
        { 10, 10, 1, ULONG_MAX },
        // A stride that cannot hold a row would let every row run into the next and the last past the end.
        { 10, 10, 1, 39 },
        { 10, 10, 2, 40 },
    };
    for (auto const& c : cases) {
        ClsSurface surface;
        ASSERT_TRUE(surface.Alloc(4, 4, 1, 0));
        EXPECT_FALSE(surface.Alloc(c.width, c.height, c.scale, c.stride))
            << c.width << " x " << c.height << " @" << c.scale << " stride " << c.stride;
        ExpectEmpty(surface);
    }
    ClsSurface empty;
    // A zero-by-zero allocation succeeds and keeps a non-null pointer with size 0, unlike the
    // empty state.
    EXPECT_TRUE(empty.Alloc(0, 0, 3, 0));
    EXPECT_NE(Of(empty).pixels, nullptr);
    EXPECT_EQ(empty.GetSize(), 0u);
}

TEST(SurfaceTest, ABorrowedSurfaceNeverFreesOrTouchesItsPixels)
{
    std::vector<unsigned char> buffer(40 * 10, 7);
    {
        ClsSurface surface;
        EXPECT_TRUE(surface.Set(buffer.data(), 1, 2, 9, 10, 1, 40));
        // A borrowed surface's size is stride × rows: 40 × (10 − 2) = 320.
        EXPECT_EQ(surface.GetSize(), 320u);
        ClsSurface inverted;
        inverted.Set(buffer.data(), 0, 9, 4, 2, 1, 40);
        // Set keeps the corners as given rather than swapping them, and a rectangle whose y1
        // exceeds y2 has size 0.
        EXPECT_EQ(inverted.GetSize(), 0u);
        Geometry const g = Of(surface);
        EXPECT_EQ(g.pixels, buffer.data());
        EXPECT_EQ(ClsRect(g.x1, g.y1, g.x2, g.y2), ClsRect(1, 2, 9, 10));
        // Moving a borrowed surface leaves the source empty, exactly as with an owned one.
        ClsSurface moved(std::move(surface));
        ExpectEmpty(surface);
        ClsSurface other;
        ASSERT_TRUE(other.Alloc(2, 2, 1, 0));
        // Setting an owned surface frees its own buffer first (AddressSanitizer would report a leak).
        other.Set(buffer.data(), 0, 0, 10, 10, 1, 40);
    }
    // Under AddressSanitizer a free of the borrowed buffer would already have failed above.
    EXPECT_EQ(std::vector<unsigned char>(buffer.size(), 7), buffer);
}

TEST(SurfaceTest, MovingHandsTheBufferOverAndLeavesTheSourceEmpty)
{
    ClsSurface a;
    ASSERT_TRUE(a.Alloc(3, 2, 2, 0));
    unsigned char* const pixels = Of(a).pixels;
    ClsSurface b(std::move(a));
    ExpectEmpty(a);
    EXPECT_EQ(Of(b).pixels, pixels);
    ClsSurface c;
    ASSERT_TRUE(c.Alloc(1, 1, 1, 0));
    c = std::move(b);
    EXPECT_EQ(Of(c).pixels, pixels);
    // Three by two at scale 2 is 6 × 4 pixels, which at 4 bytes each comes to 96 bytes. Move
    // assignment puts b's buffer in place of the one c had allocated.
    EXPECT_EQ(c.GetSize(), 96u);
    ExpectEmpty(b);
}

TEST(SurfaceTest, AllocLikeKeepsAMatchingBufferAndOtherwiseAllocatesPacked)
{
    ClsSurface picture;
    ASSERT_TRUE(picture.Alloc(6, 4, 2, 0));
    ClsSurface copy;
    ASSERT_TRUE(copy.AllocLike(picture));
    Geometry g = Of(copy);
    EXPECT_EQ(ClsRect(g.x1, g.y1, g.x2, g.y2), ClsRect(0, 0, 6, 4));
    EXPECT_EQ(g.scale, 2);
    // The copy takes the picture's rectangle and scale but packs its rows: 6 × 2 × 4 = 48 bytes,
    // times 8 rows = 384.
    EXPECT_EQ(g.stride, 48u);
    EXPECT_EQ(copy.GetSize(), 384u);
    g.pixels[5] = 99;
    ASSERT_TRUE(copy.AllocLike(picture));
    // A buffer that already matches is kept as it is, neither reallocated nor zeroed, so the 99
    // written above survives.
    EXPECT_EQ(Of(copy).pixels, g.pixels);
    EXPECT_EQ(Of(copy).pixels[5], 99);

    // A rectangle away from (0, 0): the buffer covers the rectangle alone and the origin stays the origin.
    std::vector<unsigned char> frame(100 * 4 * 20);
    ClsSurface area;
    area.Set(frame.data(), 10, 5, 14, 8, 1, 400);
    ASSERT_TRUE(copy.AllocLike(area));
    g = Of(copy);
    EXPECT_EQ(ClsRect(g.x1, g.y1, g.x2, g.y2), ClsRect(10, 5, 14, 8));
    EXPECT_EQ(copy.GetSize(), 48u);
    // Only the 4 × 3 rectangle is allocated, packed at 16 bytes per row, giving 48 bytes.
    EXPECT_EQ(g.stride, 16u);
    // The first byte of the top-left pixel (10, 5) and the alpha byte of the bottom-right pixel
    // (13, 7) mark the corners for CopyFrom.
    frame[5 * 400 + 10 * 4] = 1;
    frame[7 * 400 + 13 * 4 + 3] = 2;
    ASSERT_TRUE(copy.CopyFrom(area));
    // Get's pointer is addressed from (0, 0). The rectangle's first pixel therefore lies y1 ×
    // stride + x1 × 4 = 5 × 16 + 40 = 120 bytes past it.
    unsigned char* const first = g.pixels + 5 * g.stride + 10 * 4;
    EXPECT_EQ(first[0], 1);
    EXPECT_EQ(first[2 * g.stride + 3 * 4 + 3], 2);

    ClsSurface bad;
    bad.Set(frame.data(), 0, 0, 10, 10, 0, 400);
    // A source with scale 0 is refused, and the surface that was asked to match it ends empty.
    EXPECT_FALSE(copy.AllocLike(bad));
    ExpectEmpty(copy);
}

TEST(SurfaceTest, CopyFromCopiesTheRowsBothSurfacesHave)
{
    TestSurface source(4, 3, 1);
    for (int y = 0; y < 3; y++) {
        for (int x = 0; x < 4; x++)
            source.Put(x, y, Rgba { (unsigned char)x, (unsigned char)y, 9, 255 });
    }
    // A destination wider and taller than the source takes the source's columns and rows only.
    TestSurface destination(6, 5, 1, Rgba { 1, 1, 1, 1 });
    ClsSurface target;
    // The target borrows the destination over (1, 1) to (7, 6), one pixel in from its origin. The
    // clip set next marks the 4 × 3 area the copy is expected to write.
    target.Set(destination.Origin(), 1, 1, 7, 6, 1, destination.Stride());
    destination.SetClip(ClsRect(1, 1, 5, 4));
    EXPECT_TRUE(target.CopyFrom(source.Surface()));
    for (int y = 0; y < 3; y++) {
        for (int x = 0; x < 4; x++)
            EXPECT_TRUE(destination.PixelIs(1 + x, 1 + y, Rgba { (unsigned char)x, (unsigned char)y, 9, 255 }));
    }
    EXPECT_TRUE(destination.UnchangedOutsideClip());

    // A narrower destination takes as much of each row as it holds, and stops at its own last row.
    TestSurface small(2, 2, 1);
    EXPECT_TRUE(small.Surface().CopyFrom(source.Surface()));
    // Only the top-left 2 × 2 of the source fits, so pixel (1, 1) carries x = 1 and y = 1.
    EXPECT_TRUE(small.PixelIs(1, 1, Rgba { 1, 1, 9, 255 }));
    EXPECT_TRUE(small.UnchangedOutsideClip());

    ClsSurface none;
    // An empty surface on either side makes CopyFrom fail.
    EXPECT_FALSE(none.CopyFrom(source.Surface()));
    EXPECT_FALSE(target.CopyFrom(none));
    ClsSurface inverted;
    inverted.Set(destination.Origin(), 5, 0, 2, 3, 1, destination.Stride());
    destination.Remember();
    // An inverted destination rectangle is accepted but no bytes are written.
    EXPECT_TRUE(inverted.CopyFrom(source.Surface()));
    EXPECT_TRUE(destination.Unchanged());
}

TEST(SurfaceTest, ScaleFromResamplesAPackedPictureAndRefusesAnythingElse)
{
    ClsSurface picture;
    ASSERT_TRUE(picture.Alloc(2, 2, 1, 0));
    unsigned char* pixels = Of(picture).pixels;
    std::memset(pixels, 255, 16);
    ClsSurface scaled;
    // The packed 2 × 2 picture is resampled into 3 × 2 at scale 2. That is 6 × 4 pixels with
    // 24-byte rows, and every byte stays 255.
    ASSERT_TRUE(scaled.ScaleFrom(picture, 3, 2, 2));
    Geometry g = Of(scaled);
    EXPECT_EQ(ClsRect(g.x1, g.y1, g.x2, g.y2), ClsRect(0, 0, 3, 2));
    EXPECT_EQ(g.scale, 2);
    EXPECT_EQ(g.stride, 24u);
    for (int i = 0; i < 6 * 4 * 4; i++)
        ASSERT_EQ(g.pixels[i], 255) << i;

    // Scaling a surface from itself reads it before replacing it.
    ASSERT_TRUE(scaled.ScaleFrom(scaled, 1, 1, 1));
    EXPECT_EQ(Of(scaled).pixels[3], 255);

    ClsSurface padded;
    // A 12-byte stride is wider than the 8 bytes a packed 2-pixel row needs. This makes the
    // picture non-packed, and the refused table shows ScaleFrom rejecting it.
    ASSERT_TRUE(padded.Alloc(2, 2, 1, 12));
    ClsSurface empty;
    struct {
        ClsSurface const* source;
        int width, height, scale;
    } const refused[] = {
        { &picture, 0, 2, 1 },
        { &picture, 2, 0, 1 },
        { &picture, 2, 2, 0 },
        { &picture, -3, 2, 1 },
        { &padded, 2, 2, 1 },
        { &empty, 2, 2, 1 },
    };
    for (auto const& c : refused) {
        ClsSurface kept;
        ASSERT_TRUE(kept.Alloc(1, 1, 1, 0));
        unsigned char* const before = Of(kept).pixels;
        EXPECT_FALSE(kept.ScaleFrom(*c.source, c.width, c.height, c.scale)) << c.width << " x " << c.height;
        // Each refusal leaves the surface holding the same buffer it had before.
        EXPECT_EQ(Of(kept).pixels, before);
    }
}

} // namespace
