/*
 * Scales the inner proportions so that one side equals the outer's. It rounds the other side to
 * the nearest pixel in 64-bit arithmetic, bounds it and centres the result.
 */
#include "core/base/centredFit.h"

#include <algorithm>

ClsPlacedRect CentredFit(int outerWidth, int outerHeight, long long innerWidth, long long innerHeight, eFit fit)
{
    ClsPlacedRect placed { 0, 0, outerWidth, outerHeight };
    if (innerWidth < 1 || innerHeight < 1 || outerWidth < 1 || outerHeight < 1)
        return placed;
    bool const cover = fit == fitCover;
    long long const width = outerWidth;
    long long const height = outerHeight;
    // Wider than the outer's proportions: a cover takes the outer's height, a fit inside its width.
    bool const wider = innerWidth * height > innerHeight * width;
    // For 1920 by 1080 with a 4 by 3 fit inside, 5760 > 4320 is false, so width = (4320 + 1) / 3 =
    // 1440 and x = 240.
    if (wider == cover)
        placed.width = int((height * innerWidth + innerHeight / 2) / innerHeight);
    else
        placed.height = int((width * innerHeight + innerWidth / 2) / innerWidth);
    if (cover) {
        placed.width = std::max(placed.width, outerWidth);
        placed.height = std::max(placed.height, outerHeight);
    } else {
        // A fit keeps every side at least one pixel and never larger than the outer.
        placed.width = std::clamp(placed.width, 1, outerWidth);
        placed.height = std::clamp(placed.height, 1, outerHeight);
    }
    placed.x = (outerWidth - placed.width) / 2;
    placed.y = (outerHeight - placed.height) / 2;
    return placed;
}
