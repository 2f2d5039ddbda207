/*
 * The default pop notice: the popped screen is ignored and true returned.
 */
#include "gui/widgets/stackableView.h"

bool ClsStackableView::OnPopView(ClsPointer<ClsStackableView>)
{
    return true;
}
