// The base of every view. For now it holds only the process-wide interface values that layers below the view
// tree already read: slide pagination measures text in the interface's regular font.
#pragma once

#include "core/base/string2.h"

class ClsView {
public:
    // File name of the interface's regular font inside the resources folder; the shell sets it with the
    // interface style at start-up.
    static ClsString s_font_name;
};
