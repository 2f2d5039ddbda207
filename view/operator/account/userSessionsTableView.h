// ClsUserSessionsTableView: the list of an account's signed-in computers inside the signed-in computers view.
// It only hands its row selections up to that view, which builds the rows and keeps what they stand for.
// Loop thread only.
#pragma once

#include "gui/tables/tableView.h"

class ClsUserSessionsTableView : public ClsTableView {
public:
    ClsUserSessionsTableView() = default;
    ~ClsUserSessionsTableView() override = default;

    // Passes the selection to the parent when it is a ClsUserSessionsView. True.
    bool OnRowSelected(unsigned long section, unsigned long row) override;
};
