// A white picture with a red square on it, and where that square shows in whatever was drawn from it: a square
// drawn square was not stretched, and its place tells how the picture was cut and centred. Pictures and videos
// of backgrounds use it alike.
#pragma once

#include "tests/support/core/pngFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>

inline TestPicture WithSquare(int width, int height, int x, int y, int side)
{
    TestPicture picture { width, height, {} };
    for (int row = 0; row < height; row++) {
        for (int column = 0; column < width; column++) {
            bool const inside = column >= x && column < x + side && row >= y && row < y + side;
            picture.rgba.insert(
                picture.rgba.end(), { 255, (unsigned char)(inside ? 0 : 255), (unsigned char)(inside ? 0 : 255), 255 });
        }
    }
    return picture;
}

struct ShownSquare {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(ShownSquare const&) const = default;
    friend std::ostream& operator<<(std::ostream& out, ShownSquare const& s)
    {
        return out << "(" << s.x << ", " << s.y << ", " << s.width << ", " << s.height << ")";
    }
};

// The bounds of the red pixels of a width x height drawing; red(x, y) tells whether a pixel is red. 0 x 0 when
// none is.
template <typename IsRed> ShownSquare FindRedSquare(int width, int height, IsRed red)
{
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            if (red(x, y)) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return {};
    return { left, top, right - left + 1, bottom - top + 1 };
}

// Whether the square shows at most place pixels from where it is expected and its sides at most size pixels
// off: resampling blurs an edge by a pixel or two, a stretch moves it by many.
inline testing::AssertionResult ShowsNear(ShownSquare const& shown, ShownSquare const& expected, int place, int size)
{
    bool const near = std::abs(shown.x - expected.x) <= place && std::abs(shown.y - expected.y) <= place
        && std::abs(shown.width - expected.width) <= size && std::abs(shown.height - expected.height) <= size;
    if (near)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the square shows at " << shown << ", not near " << expected << " (within "
                                       << place << " of its place, " << size << " of its sides)";
}
