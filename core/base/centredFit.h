// Where a rectangle of one shape stands centred in or over another. A background picture or video covers the
// output in its own proportions, cut where it runs over, and the operator's preview shows the output's whole
// frame inside itself (view/output); the video renderer cuts each frame to its own shape (gui/video). One
// rounding for all of them, so the preview cuts a video as the output does.
#pragma once

struct ClsPlacedRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(ClsPlacedRect const&) const = default;
};

enum eFit : int {
    fitInside, // the largest rectangle of the shape that fits in the outer one
    fitCover, // the smallest that covers it, running over two of its edges
};

// The rectangle of the proportions innerWidth by innerHeight, fitted to an outer one outerWidth by outerHeight
// and centred on it, in the outer's coordinates (negative where a cover runs over). Rounded to the nearest
// pixel, so an inner of the outer's own proportions comes out at exactly the outer's size. Any side below 1
// gives the outer rectangle itself.
ClsPlacedRect CentredFit(int outerWidth, int outerHeight, long long innerWidth, long long innerHeight, eFit fit);
