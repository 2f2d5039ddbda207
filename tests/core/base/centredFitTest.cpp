#include "core/base/centredFit.h"

#include <gtest/gtest.h>
#include <ostream>

// Found by the failure messages beside the type, in the global namespace.
static void PrintTo(ClsPlacedRect const& r, std::ostream* out)
{
    *out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

namespace {

TEST(CentredFitTest, FitsInsideOrCoversInTheInnersProportionsCentred)
{
    struct Case {
        char const* what;
        int outerWidth, outerHeight;
        long long innerWidth, innerHeight;
        eFit fit;
        ClsPlacedRect placed;
    };
    Case const cases[] = {
        // A phone's portrait video over a full-HD output: as wide as the output, its middle rows shown.
        { "portrait covering wide", 1920, 1080, 1080, 1920, fitCover, { 0, -1166, 1920, 3413 } },
        // The same seen from the video: the part of each frame the output shows.
        { "wide inside portrait", 1080, 1920, 1920, 1080, fitInside, { 0, 656, 1080, 608 } },
        { "4:1 covering 16:9", 160, 90, 400, 100, fitCover, { -100, 0, 360, 90 } },
        { "16:9 inside a square preview", 80, 80, 1920, 1080, fitInside, { 0, 17, 80, 45 } },
        { "the outer's own shape, covering", 1920, 1080, 32, 18, fitCover, { 0, 0, 1920, 1080 } },
        { "the outer's own shape, inside", 1920, 1080, 32, 18, fitInside, { 0, 0, 1920, 1080 } },
        { "nothing to fit", 1920, 1080, 0, 0, fitInside, { 0, 0, 1920, 1080 } },
        { "no room", 0, 1080, 32, 18, fitCover, { 0, 0, 0, 1080 } },
        // A sliver rounds to at least one pixel, so a cut of it still has something to scale.
        { "a sliver inside", 100, 100, 1, 10000, fitInside, { 49, 0, 1, 100 } },
    };
    for (Case const& c : cases)
        EXPECT_EQ(CentredFit(c.outerWidth, c.outerHeight, c.innerWidth, c.innerHeight, c.fit), c.placed) << c.what;
}

} // namespace
