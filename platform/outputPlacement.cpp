/*
 * Maps the monitor setting to a screen index, then fills the choice from that screen's bounds; any
 * refusal returns the default choice, whose show is false.
 */
#include "platform/outputPlacement.h"

#include <cstddef>

namespace {

int ChooseScreen(int count, int mainIndex, int monitor)
{
    // Monitor 1 takes the lowest index other than mainIndex; with one screen there is none, so -1.
    if (monitor == 1) {
        for (int i = 0; i < count; i++) {
            if (i != mainIndex)
                return i;
        }
        return -1;
    }
    // Monitor 3 with two screens gives index 1; monitor 4 there, 0 or a negative value gives -1.
    if (monitor >= 2 && monitor - 2 < count)
        return monitor - 2;
    return -1;
}

} // namespace

ClsOutputChoice chooseOutput(
    std::vector<ClsScreenRect> const& screens, int mainIndex, bool shouldShow, int monitor, bool fullScreen)
{
    ClsOutputChoice choice;
    if (!shouldShow)
        return choice;
    choice.screen = ChooseScreen(int(screens.size()), mainIndex, monitor);
    if (choice.screen < 0)
        return choice;
    choice.show = true;
    choice.borderless = fullScreen;
    choice.above = choice.screen != mainIndex;
    ClsScreenRect const& frame = screens[std::size_t(choice.screen)];
    choice.frame = fullScreen ? frame
                              : ClsScreenRect { frame.x + kOutputInset, frame.y + kOutputInset,
                                    frame.width - 2 * kOutputInset, frame.height - 2 * kOutputInset };
    return choice;
}
