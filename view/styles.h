// The interface style of the program: colours, fonts and the widgets' shapes, set once at launch by the shell
// before any view is built.
#pragma once

void setStyles();
