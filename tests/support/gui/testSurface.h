// The drawing test harness: a surface of a given logical size, scale and fill inside a border of sentinel
// pixels, with device pixel access, a checksum of the clip area and the checks every drawing test makes:
// exact pixels, nothing changed outside the clip, two drawings alike. A failed check writes what was drawn as
// a PNG into "drawing-failures/" beside the test program and names the file in its message.
#pragma once

#include "gui/graphics/surface.h"
#include "tests/support/core/pngFiles.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <string>
#include <vector>

struct Rgba {
    unsigned char r = 0;
    unsigned char g = 0;
    unsigned char b = 0;
    unsigned char a = 0;
    bool operator==(Rgba const&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, Rgba const& pixel)
{
    return out << "(" << int(pixel.r) << ", " << int(pixel.g) << ", " << int(pixel.b) << ", " << int(pixel.a) << ")";
}

// Where a failed drawing check of the running test puts its pictures: "<suite>.<test><suffix>.png".
inline std::string DrawingFailurePath(std::string const& suffix)
{
    testing::TestInfo const* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "outside-a-test";
    for (char& c : name) {
        if (c == '/')
            c = '_';
    }
    std::error_code ignored;
    std::filesystem::create_directories("drawing-failures", ignored);
    return (std::filesystem::current_path() / "drawing-failures" / (name + suffix + ".png")).string();
}

class TestSurface {
public:
    // Device pixels of sentinel around the logical area on every side: a write beyond the surface lands there.
    static constexpr int kGuard = 4;
    static constexpr Rgba kSentinel { 0xDE, 0xAD, 0xBE, 0xEF };

    TestSurface(int width, int height, int scale, Rgba fill = {})
        : m_nWidth(width)
        , m_nHeight(height)
        , m_nScale(scale)
        , m_nDeviceWidth(width * scale + 2 * kGuard)
        , m_nDeviceHeight(height * scale + 2 * kGuard)
        , m_bytes(size_t(m_nDeviceWidth) * size_t(m_nDeviceHeight) * 4)
    {
        for (int py = -kGuard; py < m_nDeviceHeight - kGuard; py++) {
            for (int px = -kGuard; px < m_nDeviceWidth - kGuard; px++)
                Write(px, py, InsideArea(px, py) ? fill : kSentinel);
        }
        SetClip(ClsRect(0, 0, width, height));
        Remember();
    }
    TestSurface(TestSurface const&) = delete;
    TestSurface& operator=(TestSurface const&) = delete;

    // Narrows what may be drawn to a part of the logical area, as the draw tree hands a child its visible part;
    // the origin stays where it is.
    void SetClip(ClsRect const& clip)
    {
        m_clip = clip;
        m_surface.Set(Origin(), clip.m_x1, clip.m_y1, clip.m_x2, clip.m_y2, m_nScale, Stride());
    }
    ClsSurface const& Surface() const { return m_surface; }
    ClsSurface& Surface() { return m_surface; }
    ClsRect const& Clip() const { return m_clip; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int Scale() const { return m_nScale; }
    unsigned long Stride() const { return (unsigned long)m_nDeviceWidth * 4; }
    unsigned char* Origin() { return m_bytes.data() + (size_t(kGuard) * Stride() + kGuard * 4); }
    unsigned char const* Origin() const { return m_bytes.data() + (size_t(kGuard) * Stride() + kGuard * 4); }

    // Device coordinates from the origin; the guard lies at -kGuard to -1 and just beyond the logical area.
    Rgba At(int px, int py) const
    {
        unsigned char const* p = Byte(px, py);
        return Rgba { p[0], p[1], p[2], p[3] };
    }

    // Setting up the picture to draw over: each of these also remembers the result as the state before drawing.
    void Put(int px, int py, Rgba pixel)
    {
        Write(px, py, pixel);
        Remember();
    }
    void Fill(Rgba pixel)
    {
        ForEachAreaPixel([&](int px, int py) { Write(px, py, pixel); });
        Remember();
    }
    void FillRandom(std::mt19937& random)
    {
        std::uniform_int_distribution<int> byte(0, 255);
        ForEachAreaPixel([&](int px, int py) {
            Write(px, py,
                Rgba { (unsigned char)byte(random), (unsigned char)byte(random), (unsigned char)byte(random),
                    (unsigned char)byte(random) });
        });
        Remember();
    }
    // Both surfaces of one size, scale and guard; the surface keeps its own buffer, which its view borrows.
    void CopyPixelsFrom(TestSurface const& other)
    {
        std::copy(other.m_bytes.begin(), other.m_bytes.begin() + std::min(other.m_bytes.size(), m_bytes.size()),
            m_bytes.begin());
        Remember();
    }
    void Remember() { m_before = m_bytes; }

    // FNV-1a over the bytes of the clip area, row by row.
    uint32_t ClipChecksum() const
    {
        uint32_t hash = 2166136261u;
        for (int py = m_clip.m_y1 * m_nScale; py < m_clip.m_y2 * m_nScale; py++) {
            for (int px = m_clip.m_x1 * m_nScale; px < m_clip.m_x2 * m_nScale; px++) {
                unsigned char const* p = Byte(px, py);
                for (int i = 0; i < 4; i++)
                    hash = (hash ^ p[i]) * 16777619u;
            }
        }
        return hash;
    }

    testing::AssertionResult UnchangedOutsideClip() const { return UnchangedWhere(true); }
    testing::AssertionResult Unchanged() const { return UnchangedWhere(false); }

    testing::AssertionResult PixelIs(int px, int py, Rgba expected) const
    {
        Rgba const actual = At(px, py);
        if (actual == expected)
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
            << "device pixel (" << px << ", " << py << ") is " << actual << ", expected " << expected << WrittenTo("");
    }

    // Every byte alike, the guard included; on failure both pictures and their difference are written.
    testing::AssertionResult SameAs(TestSurface const& expected) const
    {
        if (m_bytes == expected.m_bytes)
            return testing::AssertionSuccess();
        size_t first = 0;
        while (first < m_bytes.size() && m_bytes[first] == expected.m_bytes[first])
            first++;
        int const px = int(first / 4 % size_t(m_nDeviceWidth)) - kGuard;
        int const py = int(first / 4 / size_t(m_nDeviceWidth)) - kGuard;
        WriteTestPng(DrawingFailurePath(".expected"), expected.WholePicture());
        WriteTestPng(DrawingFailurePath(".diff"), Difference(WholePicture(), expected.WholePicture()));
        return testing::AssertionFailure()
            << "first difference at device pixel (" << px << ", " << py << "): " << At(px, py) << " against "
            << expected.At(px, py) << WrittenTo("");
    }

    // The logical area alone, as goldens hold it.
    TestPicture AreaPicture() const
    {
        TestPicture picture { m_nWidth * m_nScale, m_nHeight * m_nScale, {} };
        for (int py = 0; py < picture.height; py++) {
            unsigned char const* row = Byte(0, py);
            picture.rgba.insert(picture.rgba.end(), row, row + picture.width * 4);
        }
        return picture;
    }
    TestPicture WholePicture() const { return TestPicture { m_nDeviceWidth, m_nDeviceHeight, m_bytes }; }

    // Magenta where the two differ, the first picture's grey level where they agree.
    static TestPicture Difference(TestPicture const& actual, TestPicture const& expected)
    {
        TestPicture diff { actual.width, actual.height, std::vector<unsigned char>(actual.rgba.size()) };
        for (size_t i = 0; i + 3 < actual.rgba.size(); i += 4) {
            bool const same
                = i + 3 < expected.rgba.size() && std::equal(&actual.rgba[i], &actual.rgba[i] + 4, &expected.rgba[i]);
            unsigned char const grey = (unsigned char)((actual.rgba[i] + actual.rgba[i + 1] + actual.rgba[i + 2]) / 6);
            unsigned char const pixel[4] = { same ? grey : (unsigned char)255, same ? grey : (unsigned char)0,
                same ? grey : (unsigned char)255, 255 };
            std::copy(pixel, pixel + 4, &diff.rgba[i]);
        }
        return diff;
    }

private:
    unsigned char* Byte(int px, int py) { return Origin() + (long)py * (long)Stride() + (long)px * 4; }
    unsigned char const* Byte(int px, int py) const { return Origin() + (long)py * (long)Stride() + (long)px * 4; }
    void Write(int px, int py, Rgba pixel)
    {
        unsigned char* p = Byte(px, py);
        p[0] = pixel.r;
        p[1] = pixel.g;
        p[2] = pixel.b;
        p[3] = pixel.a;
    }
    bool InsideArea(int px, int py) const
    {
        return px >= 0 && py >= 0 && px < m_nWidth * m_nScale && py < m_nHeight * m_nScale;
    }
    bool InsideClip(int px, int py) const
    {
        return px >= m_clip.m_x1 * m_nScale && px < m_clip.m_x2 * m_nScale && py >= m_clip.m_y1 * m_nScale
            && py < m_clip.m_y2 * m_nScale;
    }
    template <typename Visit> void ForEachAreaPixel(Visit visit)
    {
        for (int py = 0; py < m_nHeight * m_nScale; py++) {
            for (int px = 0; px < m_nWidth * m_nScale; px++)
                visit(px, py);
        }
    }

    testing::AssertionResult UnchangedWhere(bool outsideClipOnly) const
    {
        int changed = 0;
        int firstX = 0, firstY = 0;
        for (int py = -kGuard; py < m_nDeviceHeight - kGuard; py++) {
            for (int px = -kGuard; px < m_nDeviceWidth - kGuard; px++) {
                if (outsideClipOnly && InsideClip(px, py))
                    continue;
                size_t const at = size_t(Byte(px, py) - m_bytes.data());
                if (std::equal(&m_bytes[at], &m_bytes[at] + 4, &m_before[at]))
                    continue;
                if (changed++ == 0) {
                    firstX = px;
                    firstY = py;
                }
            }
        }
        if (changed == 0)
            return testing::AssertionSuccess();
        size_t const at = size_t(Byte(firstX, firstY) - m_bytes.data());
        Rgba const before { m_before[at], m_before[at + 1], m_before[at + 2], m_before[at + 3] };
        WriteTestPng(DrawingFailurePath(".before"), TestPicture { m_nDeviceWidth, m_nDeviceHeight, m_before });
        return testing::AssertionFailure()
            << changed << " device pixels changed" << (outsideClipOnly ? " outside the clip" : "") << ", the first at ("
            << firstX << ", " << firstY << ") from " << before << " to " << At(firstX, firstY) << WrittenTo("");
    }

    std::string WrittenTo(std::string const& suffix) const
    {
        std::string const path = DrawingFailurePath(suffix);
        return WriteTestPng(path, WholePicture()) ? "; drawn picture in " + path : "; could not write " + path;
    }

    int m_nWidth;
    int m_nHeight;
    int m_nScale;
    int m_nDeviceWidth;
    int m_nDeviceHeight;
    std::vector<unsigned char> m_bytes;
    std::vector<unsigned char> m_before;
    ClsRect m_clip;
    ClsSurface m_surface; // borrows m_bytes
};
