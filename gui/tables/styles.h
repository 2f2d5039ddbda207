// The interface style of the program: colours, fonts, the widgets' shapes and the table rows' spacing, set once
// at launch by the shell before any view is built. It lives with the tables, the top part of gui/, as it styles
// both the widgets and the table rows.
#pragma once

void setStyles();
// The widgets' part of it alone: what the widget tests draw with.
void setWidgetStyles();
