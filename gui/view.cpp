/*
 * Sets the interface font name that is used until the shell sets another.
 */
#include "gui/view.h"

ClsString ClsView::s_font_name = "regular.ttf";
