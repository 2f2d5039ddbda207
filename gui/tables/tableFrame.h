// ClsTableFrame: what the reorderable table and the grid put around their content: a title bar that takes
// room from the first SetTitle on, even while the title is empty (a new service's name is typed into it, and
// rows that moved under the pointer at the first letter would take the next click), with its colour band drawn
// either way, and the scrolled list under it over the theme background. The table holding it passes itself in. Loop
// thread only.
#pragma once

#include "gui/tables/tableList.h"
#include "gui/tables/tableTitle.h"

class ClsTableFrame {
public:
    ClsTableTitle& Title() { return m_title; }
    ClsTableTitle const& Title() const { return m_title; }
    ClsTableList& List() { return m_list; }
    ClsScrollView& Scroll() { return m_list.Scroll(); }
    // The title bar's height once a title was set, else 0.
    int TitleRoom() const;

    // Loads the title font and adds the scroll view to the table under the title bar; false, adding nothing,
    // when the font cannot be loaded.
    bool Init(ClsView& table);
    // The first title moves the list down under the bar.
    void SetTitle(ClsView& table, ClsString const& title);
    // The list fills the table below the title bar; its content is as wide as the table.
    void Resize(int width, int height);
    // The band (whether or not there is a title), the title, the theme background below the band.
    void Draw(ClsViewDraw& node, int width, int height) const;

private:
    ClsTableTitle m_title;
    ClsTableList m_list;
    bool m_bTitled = false;
};
