// The interface style of the program: colours, fonts and the widgets' shapes, set once at launch by the shell
// before any view is built.
#pragma once

void setStyles();
// The widgets' part of it alone: what the widget tests draw with.
void setWidgetStyles();
