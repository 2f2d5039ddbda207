// Where the output window goes: the pure choice of screen and window geometry from the screens the system
// reports and the output settings of the output root view. The shell applies the answer to a real window.
#pragma once

#include <vector>

struct ClsScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(ClsScreenRect const&) const = default;
};

struct ClsOutputChoice {
    // False: no output window; the rest is meaningless.
    bool show = false;
    int screen = -1;
    // The window's rectangle in the desktop's coordinates: the screen's frame when borderless, otherwise
    // inset by kOutputInset on each side.
    ClsScreenRect frame;
    bool borderless = false;
    // Always on top: the output is on another screen than the operator's.
    bool above = false;
    bool operator==(ClsOutputChoice const&) const = default;
};

inline constexpr int kOutputInset = 10;

// monitor 0: none; 1: the first screen that is not the operator's (mainIndex); k >= 2: screen k - 2.
ClsOutputChoice chooseOutput(
    std::vector<ClsScreenRect> const& screens, int mainIndex, bool shouldShow, int monitor, bool fullScreen);
