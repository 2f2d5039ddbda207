/*
 * Default pop hook: always allows the pop and ignores the view passed.
 */
#include "gui/stackableView.h"

bool ClsStackableView::OnPopView(ClsPointer<ClsStackableView>)
{
    return true;
}
