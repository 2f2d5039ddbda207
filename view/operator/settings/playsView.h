// ClsPlaysView: the in-program song play report, a table titled "Plays". It loads the signed-in user's plays
// that lasted longer than 30 seconds, newest first, and lists none of them: on this platform the settings
// screen opens the web host's plays page instead, which is the report people read. Made anew each time it is
// opened, its content built once in Init. Loop thread only.
#pragma once

#include "gui/tables/tableView.h"

class ClsPlaysView : public ClsTableView {
public:
    ClsPlaysView() = default;
    ~ClsPlaysView() override;

    // Titles the screen and builds it. Returns the table's Init.
    bool Init();
    bool ReloadAll();
};
