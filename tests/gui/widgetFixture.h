// The set-up every widget test shares: the resources folder of the build (the interface fonts and the icon
// fonts the build draws), the fake clock, and the process-wide style values and modal host put back after
// each test, so a test that applies the start-up style leaves the defaults to the next.
#pragma once

#include "gui/tables/styles.h"
#include "gui/views/atOnce.h"
#include "gui/views/view.h"
#include "tests/support/core/fakeClock.h"
#include "tests/support/gui/widgetStatics.h"

#include <gtest/gtest.h>

// The widget values the program's style step sets at start-up, where they differ from the defaults.
inline void ApplyStartupWidgetStyle()
{
    setWidgetStyles();
}

class WidgetTest : public FakeClockTest {
protected:
    WidgetTest()
    {
        g_directoryResource = PSALM_RESOURCE_DIR;
        ClsView::s_font_name = "inter-regular.ttf";
        ClsView::s_bold_font_name = "inter-bold.ttf";
    }

    // A counted view of the type, placed and sized at once.
    template <typename View> static ClsPointer<View> Make(int x, int y, int width, int height)
    {
        ClsPointer<View> view(new View);
        PlaceAtOnce(*view, x, y, width, height);
        return view;
    }
    // Lets every animation started so far run to its end.
    void Settle(ClsAnimatedValue& value)
    {
        m_clock.Advance(1000);
        value.DoAnimation();
    }

private:
    decltype(SaveWidgetStatics()) m_saved = SaveWidgetStatics();
    decltype(SaveControlStatics()) m_savedControls = SaveControlStatics();
};
