// ClsServiceItemTextRowView: one item of a service's running order in the service editor. Its rightmost 45
// pixels are the edit table's drag handle, and the pointer turns into the pointing hand there, so that the
// operator can see where a row is picked up. Loop thread only.
#pragma once

#include "gui/tables/tableTextRowView.h"

class ClsServiceItemTextRowView : public ClsTableTextRowView {
public:
    // The pointing hand over the handle (true); elsewhere the cursor is left alone (false).
    bool OnSetCursor(int x, int y, ClsView::eCursor& cursor) override;
};
