// ClsTableViewBase: the base of the three table kinds (the sectioned table, the reorderable table and the
// grid). Rows find their table through it and report clicks, selections and value changes to it; each kind
// passes them on to its screen in its own terms. Loop thread only.
#pragma once

#include "gui/views/atOnce.h"
#include "gui/widgets/stackableView.h"

class ClsViewDraw;

class ClsTableViewBase : public ClsStackableView {
public:
    // A row was clicked; true when the click was handled, which keeps the selection from being reported.
    virtual bool OnRowCellClicked(unsigned long section, unsigned long row, unsigned long cell);
    // A selectable row was clicked and the click was not handled.
    virtual bool OnRowCellSelected(unsigned long section, unsigned long row, unsigned long cell);
    // A row's value (text, toggle segment, slider value) changed.
    virtual bool OnRowCellChanged(unsigned long section, unsigned long row, unsigned long cell);

    // The table a row is shown in: the row's parent is a scroll view's content, whose scroll view is a child
    // of the table. Null for a row outside a table, so its reports go nowhere.
    static ClsTableViewBase* FindTable(ClsView const& row);
};

// The side the sectioned table and the reorderable table share: a row's reports arrive by section and row
// (the cell is 0 there) at the three operations the screen overrides.
class ClsSectionedTableBase : public ClsTableViewBase {
public:
    bool OnRowCellClicked(unsigned long section, unsigned long row, unsigned long cell) override;
    bool OnRowCellSelected(unsigned long section, unsigned long row, unsigned long cell) override;
    bool OnRowCellChanged(unsigned long section, unsigned long row, unsigned long cell) override;

    // A screen that handles a click answers true, which keeps the selection from being reported.
    virtual bool OnRowClicked(unsigned long section, unsigned long row);
    virtual bool OnRowSelected(unsigned long section, unsigned long row);
    // By default marks the table changed.
    virtual bool OnRowChanged(unsigned long section, unsigned long row);
};

// The truncated final size, the size a view is heading for.
int FinalWidth(ClsView const& view);
int FinalHeight(ClsView const& view);
// A filled rectangle whose colour and alpha may still be fading; the node keeps copies of both.
void AddFilledRect(ClsViewDraw& node, int x1, int y1, int x2, int y2, ClsColour const& colour,
    ClsAnimatedValue const& alpha = AtOnce(255));
