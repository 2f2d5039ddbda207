/*
 * Lays out a table's title bar with the scrolled list under it, and draws the band and the
 * background. Init adds the list's scroll view to the table without handing over ownership.
 * SetTitle, Resize and Draw then keep the list below the room the title takes.
 */
#include "gui/tables/tableFrame.h"

#include "gui/tables/tableView.h"

int ClsTableFrame::TitleRoom() const
{
    return m_bTitled ? ClsTableView::s_title_height : 0;
}

bool ClsTableFrame::Init(ClsView& table)
{
    if (!m_title.Init())
        return false;
    PlaceAtOnce(Scroll(), 0, TitleRoom());
    return table.AddChild(ClsPointer<ClsView>::NotOwning(&Scroll()));
}

void ClsTableFrame::SetTitle(ClsView& table, ClsString const& title)
{
    m_title.SetText(title);
    if (!m_bTitled) {
        m_bTitled = true;
        m_list.Fit(TitleRoom(), FinalWidth(table), FinalHeight(table));
    }
    table.SetChanged(true);
}

void ClsTableFrame::Resize(int width, int height)
{
    SizeAtOnce(Scroll(), width, height - TitleRoom());
    Scroll().SetMaxX(width);
}

void ClsTableFrame::Draw(ClsViewDraw& node, int width, int height) const
{
    m_title.Draw(node, width);
    AddFilledRect(node, 0, ClsTableView::s_title_height, width, height, ClsView::s_background_colour);
}
