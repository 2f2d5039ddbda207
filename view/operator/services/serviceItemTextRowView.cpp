/*
 * Gives a service item row a pointing-hand cursor over its rightmost 45 pixels.
 */
#include "view/operator/services/serviceItemTextRowView.h"

bool ClsServiceItemTextRowView::OnSetCursor(int x, int y, ClsView::eCursor& cursor)
{
    (void)y;
    if (x <= int(GetWidth().FinalValue()) - 45)
        return false;
    cursor = cursorPointingHand;
    return true;
}
