// Where the output window goes for each set of screens and output settings.
#include "platform/outputPlacement.h"

#include <gtest/gtest.h>

namespace {

// The projector's rectangle begins at x 1440, right where the laptop's width ends; the inset cases
// below read the four numbers as x, y, width and height.
ClsScreenRect const kLaptop { 0, 0, 1440, 900 };
ClsScreenRect const kProjector { 1440, 0, 1920, 1080 };

struct PlacementCase {
    char const* name;
    std::vector<ClsScreenRect> screens;
    int mainIndex;
    bool shouldShow;
    int monitor;
    bool fullScreen;
    // A default-constructed choice stands for no output window at all.
    ClsOutputChoice expected;
};

// Every choice built here has its first field set to true, which the default choice used for
// 'none' does not.
ClsOutputChoice On(int screen, ClsScreenRect frame, bool borderless, bool above)
{
    return ClsOutputChoice { true, screen, frame, borderless, above };
}

TEST(OutputPlacement, ChoosesTheScreenAndGeometryFromTheSettings)
{
    // The full-screen-off cases inset the frame by 10 on each side: the projector's { 1440, 0,
    // 1920, 1080 } becomes { 1450, 10, 1900, 1060 }.
    ClsOutputChoice const none;
    PlacementCase const cases[] = {
        { "one screen, the first other screen", { kLaptop }, 0, true, 1, true, none },
        { "two screens, the first other screen", { kLaptop, kProjector }, 0, true, 1, true,
            On(1, kProjector, true, true) },
        { "the operator on the second screen", { kLaptop, kProjector }, 1, true, 1, true, On(0, kLaptop, true, true) },
        { "monitor 3 is the second screen", { kLaptop, kProjector }, 0, true, 3, true, On(1, kProjector, true, true) },
        { "monitor 4 of two screens", { kLaptop, kProjector }, 0, true, 4, true, none },
        { "monitor 0", { kLaptop, kProjector }, 0, true, 0, true, none },
        { "should not show", { kLaptop, kProjector }, 0, false, 1, true, none },
        { "no screens", {}, 0, true, 2, true, none },
        { "full screen off: a window inset by 10", { kLaptop, kProjector }, 0, true, 1, false,
            On(1, { 1450, 10, 1900, 1060 }, false, true) },
        { "the operator's own screen is not above", { kLaptop }, 0, true, 2, false,
            On(0, { 10, 10, 1420, 880 }, false, false) },
    };
    for (PlacementCase const& test : cases) {
        // The case's name is streamed into the failure message, so a failing row can be
        // identified.
        EXPECT_EQ(
            chooseOutput(test.screens, test.mainIndex, test.shouldShow, test.monitor, test.fullScreen), test.expected)
            << test.name;
    }
}

} // namespace
