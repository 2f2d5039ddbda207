#include "gui/graphics/surface.h"

#include "gui/graphics/resample.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// The product of the factors when every one is non-negative and it stays within a signed 32-bit count, the
// largest buffer a surface takes; -1 otherwise. Each step is checked, so no intermediate product wraps.
long long BufferBytes(std::initializer_list<long long> factors)
{
    long long bytes = 1;
    for (long long factor : factors) {
        if (factor < 0 || __builtin_mul_overflow(bytes, factor, &bytes) || bytes > INT_MAX)
            return -1;
    }
    return bytes;
}

} // namespace

ClsSurface::ClsSurface(ClsSurface&& other) noexcept
{
    *this = std::move(other);
}

ClsSurface& ClsSurface::operator=(ClsSurface&& other) noexcept
{
    if (this == &other)
        return *this;
    Free();
    m_nSize = other.m_nSize;
    m_pPixels = other.m_pPixels;
    m_rect = other.m_rect;
    m_nScale = other.m_nScale;
    m_nStride = other.m_nStride;
    m_bOwner = other.m_bOwner;
    m_pBuffer = other.m_pBuffer;
    // The source must not free what it handed over.
    other.m_bOwner = false;
    other.Free();
    return *this;
}

bool ClsSurface::Free()
{
    if (m_bOwner)
        std::free(m_pBuffer);
    m_nSize = 0;
    m_pPixels = nullptr;
    m_rect.Clear();
    m_nScale = 1;
    m_nStride = 0;
    m_bOwner = false;
    m_pBuffer = nullptr;
    return true;
}

bool ClsSurface::Own(ClsRect const& rect, int scale, unsigned long stride, unsigned long bytes)
{
    // calloc hands large buffers out as fresh zero pages, so a full frame costs no pass of its own. A
    // surface of no area still gets a real address, which tells it apart from a failed allocation.
    unsigned char* buffer = static_cast<unsigned char*>(std::calloc(bytes ? bytes : 1, 1));
    if (!buffer)
        return false;
    m_nSize = bytes;
    m_pBuffer = buffer;
    long long const originOffset = (long long)rect.m_y1 * scale * (long long)stride + (long long)rect.m_x1 * scale * 4;
    m_pPixels = buffer - originOffset;
    m_rect = rect;
    m_nScale = scale;
    m_nStride = stride;
    m_bOwner = true;
    return true;
}

bool ClsSurface::Alloc(int width, int height, int scale, unsigned long stride)
{
    Free();
    if (scale < 1 || width < 0 || height < 0)
        return false;
    long long const rowBytes = BufferBytes({ width, scale, 4 });
    if (rowBytes < 0)
        return false;
    long long bytes;
    if (stride) {
        if ((unsigned long)rowBytes > stride)
            return false;
        bytes = BufferBytes({ height, scale, (long long)stride });
    } else {
        stride = (unsigned long)rowBytes;
        bytes = BufferBytes({ rowBytes, height, scale });
    }
    if (bytes < 0)
        return false;
    return Own(ClsRect(0, 0, width, height), scale, stride, (unsigned long)bytes);
}

bool ClsSurface::AllocLike(ClsSurface const& other)
{
    if (m_rect == other.m_rect && m_nScale == other.m_nScale)
        return true;
    ClsRect const rect = other.m_rect;
    int const scale = other.m_nScale;
    Free();
    if (scale < 1)
        return false;
    long long const rowBytes = BufferBytes({ (long long)rect.m_x2 - rect.m_x1, scale, 4 });
    long long const bytes = BufferBytes({ rowBytes, (long long)rect.m_y2 - rect.m_y1, scale });
    if (rowBytes < 0 || bytes < 0)
        return false;
    return Own(rect, scale, (unsigned long)rowBytes, (unsigned long)bytes);
}

bool ClsSurface::Set(unsigned char* pixels, int x1, int y1, int x2, int y2, int scale, unsigned long stride)
{
    Free();
    m_pPixels = pixels;
    m_rect.m_x1 = x1;
    m_rect.m_y1 = y1;
    m_rect.m_x2 = x2;
    m_rect.m_y2 = y2;
    m_nScale = scale;
    m_nStride = stride;
    // An inverted rectangle covers no rows.
    m_nSize = (unsigned long)(std::max(0LL, (long long)y2 - y1) * (long long)stride);
    return true;
}

bool ClsSurface::CopyFrom(ClsSurface const& other)
{
    if (!m_pPixels || !other.m_pPixels)
        return false;
    long long const rowFrom = (long long)m_rect.m_y1 * m_nScale, rowTo = (long long)m_rect.m_y2 * m_nScale;
    long long const otherRowFrom = (long long)other.m_rect.m_y1 * other.m_nScale;
    long long const otherRowTo = (long long)other.m_rect.m_y2 * other.m_nScale;
    if (m_rect.m_x2 <= m_rect.m_x1 || other.m_rect.m_x2 <= other.m_rect.m_x1 || rowFrom >= rowTo
        || otherRowFrom >= otherRowTo)
        return true;
    // A row longer than the source's would read beyond its pixels: only the columns both have are copied.
    long long const width = std::min((long long)(m_rect.m_x2 - m_rect.m_x1) * m_nScale,
        (long long)(other.m_rect.m_x2 - other.m_rect.m_x1) * other.m_nScale);
    unsigned char* to = m_pPixels + rowFrom * (long long)m_nStride + (long long)m_rect.m_x1 * m_nScale * 4;
    unsigned char const* from = other.m_pPixels + otherRowFrom * (long long)other.m_nStride
        + (long long)other.m_rect.m_x1 * other.m_nScale * 4;
    for (long long row = rowFrom, otherRow = otherRowFrom; row < rowTo && otherRow < otherRowTo; row++, otherRow++) {
        std::memmove(to, from, (size_t)width * 4);
        to += m_nStride;
        from += other.m_nStride;
    }
    return true;
}

bool ClsSurface::ScaleFrom(ClsSurface const& other, int width, int height, int scale)
{
    if (!other.m_pPixels || width < 1 || height < 1 || scale < 1)
        return false;
    long long const sourceWidth = (long long)other.m_rect.m_x2 * other.m_nScale;
    long long const sourceHeight = (long long)other.m_rect.m_y2 * other.m_nScale;
    // The resampler reads packed rows from the origin; anything else would be read as skewed rows, or
    // beyond the buffer.
    if (sourceWidth < 1 || sourceHeight < 1 || sourceWidth > INT_MAX || sourceHeight > INT_MAX
        || (long long)other.m_nStride != sourceWidth * 4)
        return false;
    // Resampled into a fresh surface first: other may be this very surface.
    ClsSurface scaled;
    if (!scaled.Alloc(width, height, scale, 0)) {
        Free();
        return false;
    }
    Resize_HQ_4ch(
        other.m_pPixels, (int)sourceWidth, (int)sourceHeight, scaled.m_pPixels, width * scale, height * scale);
    *this = std::move(scaled);
    return true;
}

bool ClsSurface::Get(
    unsigned char*& pixels, int& x1, int& y1, int& x2, int& y2, int& scale, unsigned long& stride) const
{
    pixels = m_pPixels;
    x1 = m_rect.m_x1;
    y1 = m_rect.m_y1;
    x2 = m_rect.m_x2;
    y2 = m_rect.m_y2;
    scale = m_nScale;
    stride = m_nStride;
    return true;
}
