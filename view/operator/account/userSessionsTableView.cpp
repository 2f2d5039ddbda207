/*
 * Hands each row selection to a parent sessions view; under any other parent the selection is
 * dropped.
 */
#include "view/operator/account/userSessionsTableView.h"

#include "view/operator/account/userSessionsView.h"

bool ClsUserSessionsTableView::OnRowSelected(unsigned long section, unsigned long row)
{
    if (auto* owner = dynamic_cast<ClsUserSessionsView*>(GetParent().Get()))
        owner->OnRowSelected(section, row);
    return true;
}
