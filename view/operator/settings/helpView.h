// ClsHelpView: a read-only help topic, a list of titled paragraphs under the topic's title. The rows are built
// again at every change of width, so that the paragraphs wrap to the screen. The one topic of the program is
// "How slides work", which the slide editor opens from its help button. Created anew each time it is opened
// and pushed on the opener's stack. Loop thread only.
#pragma once

#include "core/base/list.h"
#include "gui/tables/tableView.h"

#include <utility>

class ClsHelpView : public ClsTableView {
public:
    ClsHelpView() = default;
    ~ClsHelpView() override;

    // Before Init: the title and the paragraphs, in the order they are shown.
    void SetHelpTitle(ClsString const& title) { m_helpTitle = title; }
    void AddSection(ClsString const& title, ClsString const& text);
    // Titles the table and builds the rows. True.
    bool Init();
    bool Free();
    // One header and one paragraph row per section, wrapped at the screen's width, and a blank footer.
    void ReloadAll();

    // The "How slides work" topic, ready for Init.
    static ClsPointer<ClsHelpView> CreateSlidePagesHelp();

    // The table's own, then the rows again at the new width; the table's answer.
    bool OnResize(int width, int height) override;

private:
    using ClsTableView::AddSection;

    ClsString m_helpTitle;
    ClsList<std::pair<ClsString, ClsString>> m_sections;
};
