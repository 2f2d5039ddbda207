// ClsSurface: a view onto 32-bit pixels (bytes red, green, blue, alpha) with a logical rectangle that may be
// drawn into, a scale between logical units and device pixels, and a row stride. Frame buffers, loaded
// pictures, video frames and the sub-areas handed to child draw nodes are all surfaces; only some own their
// pixels. A surface belongs to one thread at a time.
#pragma once

#include "gui/graphics/rect.h"

class ClsSurface {
public:
    ClsSurface() = default;
    ~ClsSurface() { Free(); }
    // Copying would either share a buffer two owners free or leave a view that outlives its pixels: a copy of
    // the pixels is AllocLike and CopyFrom. Moving hands the buffer over and leaves the source empty.
    ClsSurface(ClsSurface const&) = delete;
    ClsSurface& operator=(ClsSurface const&) = delete;
    ClsSurface(ClsSurface&& other) noexcept;
    ClsSurface& operator=(ClsSurface&& other) noexcept;

    // Frees an owned buffer (a borrowed one is left alone) and resets to the empty surface: no pixels,
    // rectangle (0, 0, 0, 0), scale 1, stride 0. Always true.
    bool Free();

    // An owned, zero-filled buffer of width × height logical units at scale; the rectangle becomes
    // (0, 0, width, height). A stride of 0 packs the rows (width × scale × 4 bytes); a given stride must hold
    // a row. False, with the surface empty, for negative sizes, a scale below 1, a stride too small for a row,
    // a byte count beyond 2^31 − 1, or when memory runs out.
    bool Alloc(int width, int height, int scale, unsigned long stride);
    // An owned, zero-filled, packed buffer for other's rectangle and scale. When this surface already has
    // exactly that rectangle and scale, it is kept with its pixels. Fails as Alloc does.
    bool AllocLike(ClsSurface const& other);
    // A borrowed view: nothing is copied and the pixels are never freed through this surface. pixels is the
    // address of logical (0, 0), which need not lie inside the rectangle. Always true.
    bool Set(unsigned char* pixels, int x1, int y1, int x2, int y2, int scale, unsigned long stride);

    // Copies other's rectangle into this one row by row, top-left onto top-left, as many device rows and
    // columns as both have. False when either surface has no pixels.
    bool CopyFrom(ClsSurface const& other);
    // Replaces this surface with an owned buffer of width × height at scale, resampled from the whole of
    // other's buffer from its origin to its bottom-right corner. other must have packed rows (stride =
    // x2 × scale × 4), as a loaded picture has. False, leaving this surface as it was, when other has no
    // pixels, no area or unpacked rows, or any size or the scale is below 1; false with this surface empty
    // when the allocation fails.
    bool ScaleFrom(ClsSurface const& other, int width, int height, int scale);

    // Always true.
    bool Get(unsigned char*& pixels, int& x1, int& y1, int& x2, int& y2, int& scale, unsigned long& stride) const;
    // The byte count recorded for the buffer.
    unsigned long GetSize() const { return m_nSize; }

private:
    // Takes a fresh zero-filled owned buffer of `bytes` for the rectangle, scale and stride given; the origin
    // pointer is placed so that the rectangle's top-left device pixel is the buffer's first byte.
    bool Own(ClsRect const& rect, int scale, unsigned long stride, unsigned long bytes);

    unsigned long m_nSize = 0;
    unsigned char* m_pPixels = nullptr; // the address of logical (0, 0); owned through m_pBuffer or borrowed
    ClsRect m_rect;
    int m_nScale = 1;
    unsigned long m_nStride = 0;
    bool m_bOwner = false;
    unsigned char* m_pBuffer = nullptr; // the allocation when owner, else null
};
