// The interface's regular and bold faces from the build's resources folder, as the benchmarks of screens and
// slides measure and draw them.
#pragma once

#include "core/base/directories.h"
#include "gui/views/view.h"

inline void UseInterfaceFaces()
{
    g_directoryResource = PSALM_RESOURCE_DIR;
    ClsView::s_font_name = "inter-regular.ttf";
    ClsView::s_bold_font_name = "inter-bold.ttf";
}
