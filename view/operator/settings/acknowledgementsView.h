// ClsAcknowledgementsView: the program's legal notice and the acknowledgement of the time-stretching library,
// two paragraphs built again at every change of width so that they wrap to the screen. The settings screen
// opens it from its "Acknowledgements" row, anew each time. Loop thread only.
#pragma once

#include "gui/tables/tableView.h"

class ClsAcknowledgementsView : public ClsTableView {
public:
    ClsAcknowledgementsView() = default;
    ~ClsAcknowledgementsView() override;

    // Titles the table "Acknowledgements" and builds the rows. True.
    bool Init();
    bool Free();
    void ReloadAll();

    // "Copyright © <the year the program was built> PsalmLantern. All rights reserved."
    static ClsString LegalNotice();

    // The table's own, then the rows again at the new width; the table's answer.
    bool OnResize(int width, int height) override;
};
